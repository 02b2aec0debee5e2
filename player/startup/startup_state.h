#pragma once
// Start-up state of the player and the requests between its windows and the playlist: the shell
// sets them, the data, show and display modules read them, so they stand below all of those.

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

extern StartMode start_mode;
extern bool test_show;         // started with the switch t
extern int32_t test_item;      // the Transform Library item given with t
extern int32_t preview_width;  // the preview parent's client size, taken once at start
extern int32_t preview_height;
extern WindowHandle preview_parent;  // the window given with p

// The foreground window at start, then the show or preview window once it exists.
extern WindowHandle main_window;

// "Chromaflux 9": the caption of every message box of the program.
extern const char* const product_caption;
// "Chromaflux 9 Lumivex Pack" and "Preview Chromaflux 9 Lumivex Pack", formed at start-up.
extern std::string show_title;
extern std::string preview_title;

// Set by the show windows and consumed by the playlist.
extern int32_t movie_step_request;  // -1 or +1 from the arrow keys, 0 when none
extern bool movie_change_request;   // the current movie was chosen anew elsewhere

// A preview at least 400 pixels wide changes movies like the screen saver.
bool is_large_preview();

// Facts of the display the show was set up on, which the frame composer reads: the screen size
// and its colour depth in bits per pixel.
extern int32_t display_width;
extern int32_t display_height;
extern int32_t display_bpp;

// The show window of the windowed show is the active window.
extern bool window_active;

// Reads the cursor's screen position; installed by the windows layer, null where there is none.
extern bool (*read_cursor_position)(int32_t* x, int32_t* y);
