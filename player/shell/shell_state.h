#pragma once
// What the shell keeps for the whole run, in one object: how the shows take input and frames,
// the keep-alive's timing, the preview's last reload, the wallpaper button's toggle and the
// About box installed by the program's entry. A fresh object is the shell of a program just
// started: a new run in the same process (tests) assigns one.

#include <cstdint>

#include "platform/sdl/screen_windows.h"
#include "platform/window/window.h"

namespace shell {

struct ShellState {
    // The switch was c: the SuperCfg dialog is owned by the foreground window.
    bool supercfg_owned = false;
    // Frames are made while no message waits (windowed show); cleared while minimised.
    bool render_when_idle = false;
    // When the sound player was last told that sound is wanted; 0: never.
    uint32_t keep_alive_time = 0;
    // The show window could be seen when the loop last looked.
    bool show_seen = true;
    // The preview presents its last frame again on a timer (stopped while it cannot be seen).
    bool presentation_timer = false;

    // Input state.
    bool close_allowed = false;    // WM_CLOSE is ignored by the screen saver while false
    bool first_move_seen = false;  // the screen saver had its first mouse notification
    Point wake_reference;          // mouse motion is measured against this cursor position
    int32_t level_selector = 0;    // which level the F-keys change: 0 mix, 1 contrast, 2 brightness
    // What the preview's settings reload compares against; -1 until the first reload.
    int32_t last_applied_size_index = -1;
    int32_t last_seen_effects_level = -1;

    // Starts true; the Configure dialog's wallpaper button flips it before each use.
    bool wallpaper_toggle = true;

    // Opens the About box over the window (menu command 1000); installed by the program's
    // entry, since the dialogs stand above the shell. Null: the command does nothing.
    void (*open_about_box)(WindowHandle owner) = nullptr;
};

ShellState& state();

}  // namespace shell
