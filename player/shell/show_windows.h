#pragma once
// The show windows: the window of the windowed show and the screen saver, the preview window in
// a host's area, their procedures, the hotkeys and the mouse wake-up of the screen saver, and the
// private messages by which other copies of the program steer a preview.

#include <cstdint>

#include "platform/sdl/menu.h"
#include "platform/sdl/screen_windows.h"
#include "platform/window/window.h"
#include "player/display/display_device.h"

constexpr const char* show_window_class = "Pictovia Player";

// Resources of the show window.
constexpr int show_icon_resource = 101;
constexpr int show_menu_resource = 102;
constexpr int show_accelerator_resource = 103;

// Commands of menu 102 and accelerator table 103.
constexpr uint32_t command_about = 1000;
constexpr uint32_t command_exit = 1001;
constexpr uint32_t command_toggle_full_screen = 1002;
constexpr uint32_t command_web_page = 40001;

// Private messages a preview or screen saver accepts from other copies of the program.
constexpr uint32_t reload_settings_message = WM_APP + 1;  // the visual settings changed
constexpr uint32_t change_movie_message = WM_APP + 2;     // the current movie was chosen anew

// Makes the show window (class "Pictovia Player" with menu 102, a 1 × 1 client area; the display
// set-up sizes it), shows it with the show command and loads accelerator table 103. main_window
// becomes the window. 0 when the class or the window cannot be made.
WindowHandle create_show_window(int show_command, const AcceleratorTable** accelerators);

// Makes the preview window, a child at (0, 0) of the given size in the parent. 0 on failure.
WindowHandle create_preview_window(WindowHandle parent, int32_t width, int32_t height);

// set_up_display for a show window. A set-up can move the pointer (the window layer puts it back
// at its old place inside the window after full screen is entered or left); that move is the
// program's own, so the screen saver's wake-up measures from wherever the pointer is afterwards.
bool set_up_display_for_show(WindowHandle window, SetupReason reason);

// The preview's presentation timer: every 10 ms the last frame is presented again, so that the
// preview follows its host even between slow frames.
void start_presentation_timer(WindowHandle window);
void stop_presentation_timer(WindowHandle window);

// The show window stopped being seen (its presentation timer rests), or can be seen again (its
// last frame is presented at once, before the next one is made, and the timer goes on).
void show_hidden(WindowHandle window);
void show_seen_again(WindowHandle window);

// Removes every queued message of that kind for the window; returns how many.
int drain_messages(WindowHandle window, uint32_t message);

// The screen saver may close now, and is asked to.
void close_saver();

// The procedures of the screen saver (and preview) and of the windowed show.
LResult saver_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
LResult windowed_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
