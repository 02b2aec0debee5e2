#pragma once
// Start-up state of the player and the requests between its windows and the playlist, in one
// object: the shell sets them, the data, show and display modules read them, so they stand below
// all of those.

#include <cstdint>
#include <string>

#include "platform/window/window.h"

// The face the program shows, chosen once from the command line.
enum class StartMode {
    NoMode,
    SuperCfgDialog,
    ConfigureDialog,
    WindowedShow,
    SaverShow,
    Preview,
    PasswordRequest,
};

// "Chromaflux 9": the caption of every message box of the program.
extern const char* const product_caption;

namespace startup {

struct StartupState {
    StartMode start_mode = StartMode::NoMode;
    bool test_show = false;     // started with the switch t
    int32_t test_item = 0;      // the Transform Library item given with t
    int32_t preview_width = 0;  // the preview parent's client size, taken once at start
    int32_t preview_height = 0;
    WindowHandle preview_parent = 0;  // the window given with p

    // The foreground window at start, then the show or preview window once it exists.
    WindowHandle main_window = 0;

    // "Chromaflux 9 Lumivex Pack" and "Preview Chromaflux 9 Lumivex Pack", formed at start-up.
    std::string show_title;
    std::string preview_title;

    // Set by the show windows and consumed by the playlist.
    int32_t movie_step_request = 0;     // -1 or +1 from the arrow keys, 0 when none
    bool movie_change_request = false;  // the current movie was chosen anew elsewhere

    // Facts of the display the show was set up on, which the frame composer reads: the screen
    // size and its colour depth in bits per pixel.
    int32_t display_width = 0;
    int32_t display_height = 0;
    int32_t display_bpp = 32;

    // The show window of the windowed show is the active window.
    bool window_active = false;

    // Reads the cursor's screen position; installed by the windows layer, null where there is
    // none.
    bool (*read_cursor_position)(int32_t* x, int32_t* y) = nullptr;
};

StartupState& state();

}  // namespace startup

// A preview at least 400 pixels wide changes movies like the screen saver.
bool is_large_preview();
