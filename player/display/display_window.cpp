/*
 * Picks the link that calls about the window go through: the installed one if the display state
 * holds one, else a built-in fallback. The pointer is looked up on each call, so a reference kept
 * from earlier does not follow a later change. The fallback asks the current screen for rectangles
 * and answers requests to move or size with plain success.
 */
#include "player/display/display_window.h"

#include "platform/ddraw/screen.h"
#include "player/display/display_state.h"

namespace {

// Windows as the DirectDraw screen sees them: a client area on the screen and nothing else.
class ScreenOnlyLink : public DisplayWindowLink {
  public:
    bool window_rect(WindowHandle window, Rect* rect) override {
        return client_rect_on_screen(window, rect);
    }
    // True here does not mean that the window has moved.
    bool move_window(WindowHandle, const Rect&, bool) override { return true; }
    bool size_client_area(WindowHandle, int32_t, int32_t, bool) override { return true; }
    bool leave_topmost(WindowHandle) override { return true; }
    bool move_corner(WindowHandle, int32_t, int32_t) override { return true; }
    // Without a current screen it answers false and leaves rect unwritten.
    bool work_area(Rect* rect) override {
        Screen* screen = current_screen();
        if (!screen) return false;
        ScreenMode mode = screen->desktop_mode();
        *rect = Rect{0, 0, mode.width, mode.height};
        return true;
    }
    bool client_rect_on_screen(WindowHandle window, Rect* rect) override {
        Screen* screen = current_screen();
        return screen && screen->client_rect(window, rect);
    }
    bool has_menu(WindowHandle) override { return false; }
    bool set_show_menu(WindowHandle, bool) override { return true; }
};

ScreenOnlyLink screen_only_link;

}  // namespace

void set_display_window_link(DisplayWindowLink* link) {
    display::state().installed_link = link;
}

DisplayWindowLink& display_window_link() {
    return display::state().installed_link ? *display::state().installed_link : screen_only_link;
}
