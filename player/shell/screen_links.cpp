#include "player/shell/screen_links.h"

#include <algorithm>

#include "platform/ddraw/screen.h"
#include "platform/ddraw/sdl_screen.h"
#include "platform/sdl/menu.h"
#include "platform/sdl/screen_windows.h"
#include "player/display/display_window.h"
#include "player/shell/show_windows.h"

namespace {

// The screen as the window layer has it: modes from SDL, everything about windows from the
// window table, so that full screen hides the menu bar and grabs the keyboard there as well.
class WindowLayerScreen : public Screen {
  public:
    ScreenMode desktop_mode() override {
        SdlScreen* sdl = default_sdl_screen();
        return sdl ? sdl->desktop_mode() : ScreenMode{640, 480, 32, 0, PixelLayout{}};
    }
    std::vector<ScreenMode> monitor_modes() override {
        SdlScreen* sdl = default_sdl_screen();
        return sdl ? sdl->monitor_modes() : std::vector<ScreenMode>{};
    }
    bool enter_full_screen(WindowHandle window, int width, int height, int refresh_rate) override {
        return enter_window_full_screen(window, width, height, refresh_rate);
    }
    void leave_full_screen(WindowHandle window) override { leave_window_full_screen(window); }
    bool holds_screen(WindowHandle window) override { return window_holds_screen(window); }
    bool client_rect(WindowHandle window, Rect* rect) override {
        return client_rect_on_screen(window, rect);
    }
    bool lock_framebuffer(WindowHandle window, PixelView* view) override {
        return lock_window_pixels(window, view);
    }
    void unlock_framebuffer(WindowHandle window, const Rect& changed) override {
        unlock_window_pixels(window, changed);
    }

    static bool client_rect_on_screen(WindowHandle window, Rect* rect) {
        if (!is_window_visible(window)) return false;
        Rect client;
        if (!get_client_rect(window, &client)) return false;
        Point top_left{client.left, client.top};
        Point bottom_right{client.right, client.bottom};
        if (!client_to_screen(window, &top_left) || !client_to_screen(window, &bottom_right))
            return false;
        *rect = Rect{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
        return true;
    }
};

class WindowLayerLink : public DisplayWindowLink {
  public:
    bool window_rect(WindowHandle window, Rect* rect) override {
        return get_window_rect(window, rect);
    }
    // The placement kept from the window's first, tiny size would leave the grown window hanging
    // off the screen's right and bottom edges; a window that fits the work area is pulled in.
    bool move_window(WindowHandle window, const Rect& rect, bool repaint) override {
        if (!::move_window(window, rect.left, rect.top, rect.width(), rect.height(), repaint))
            return false;
        Rect placed, area;
        if (!get_window_rect(window, &placed) || !work_area(&area)) return true;
        int32_t x = placed.left, y = placed.top;
        if (placed.right > area.right) x = std::max(area.left, x - (placed.right - area.right));
        if (placed.bottom > area.bottom) y = std::max(area.top, y - (placed.bottom - area.bottom));
        if (x == placed.left && y == placed.top) return true;
        return set_window_pos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bool size_client_area(WindowHandle window, int32_t width, int32_t height,
                          bool with_menu) override {
        Rect rect{0, 0, width, height};
        adjust_window_rect_ex(&rect, uint32_t(get_window_long_ptr(window, GWL_STYLE)), with_menu,
                              uint32_t(get_window_long_ptr(window, GWL_EXSTYLE)));
        return set_window_pos(window, 0, 0, 0, rect.width(), rect.height(),
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bool leave_topmost(WindowHandle window) override {
        return set_window_pos(window, HWND_NOTOPMOST, 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    bool move_corner(WindowHandle window, int32_t x, int32_t y) override {
        return set_window_pos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bool work_area(Rect* rect) override {
        return system_parameters_info(SPI_GETWORKAREA, 0, rect, 0);
    }
    bool client_rect_on_screen(WindowHandle window, Rect* rect) override {
        return WindowLayerScreen::client_rect_on_screen(window, rect);
    }
    bool has_menu(WindowHandle window) override { return get_menu(window) != 0; }
    bool set_show_menu(WindowHandle window, bool shown) override {
        if (shown == (get_menu(window) != 0)) return true;
        return set_menu(window, shown ? load_menu(show_menu_resource) : 0);
    }
};

}  // namespace

void install_screen_links() {
    static WindowLayerScreen screen;
    static WindowLayerLink link;
    set_screen(&screen);
    set_display_window_link(&link);
}
