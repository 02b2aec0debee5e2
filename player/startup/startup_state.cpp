#include "player/startup/startup_state.h"

StartMode start_mode = StartMode::NoMode;
bool test_show = false;
int32_t test_item = 0;
int32_t preview_width = 0;
int32_t preview_height = 0;
WindowHandle preview_parent = 0;
WindowHandle main_window = 0;
const char* const product_caption = "Chromaflux 9";
std::string show_title;
std::string preview_title;
int32_t movie_step_request = 0;
bool movie_change_request = false;
int32_t display_width = 0;
int32_t display_height = 0;
int32_t display_bpp = 32;
bool window_active = false;
bool (*read_cursor_position)(int32_t* x, int32_t* y) = nullptr;

bool is_large_preview() {
    return start_mode == StartMode::Preview && preview_width >= 400;
}
