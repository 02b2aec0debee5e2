/*
 * Carries out the display code's window requests on the on-screen window layer and registers that
 * link together with the screen. Most methods forward one call with fixed flags and return its
 * success. Moving, sizing and menu changes do more: they correct the position, convert the client
 * size or skip a needless change.
 */
#include "player/shell/screen_links.h"

#include <algorithm>

#include "platform/ddraw/window_screen.h"
#include "platform/sdl/menu.h"
#include "platform/sdl/screen_windows.h"
#include "player/display/display_window.h"
#include "player/shell/show_windows.h"

namespace {

class WindowLayerLink : public DisplayWindowLink {
  public:
    bool window_rect(WindowHandle window, Rect* rect) override {
        return get_window_rect(window, rect);
    }
    // The placement kept from the window's first, tiny size would leave the grown window hanging
    // off the screen's right and bottom edges; a window that fits the work area is pulled in.
    bool move_window(WindowHandle window, const Rect& rect, bool repaint) override {
        // The leading :: reaches the window layer's function; without it the name would mean this
        // method.
        if (!::move_window(window, rect.left, rect.top, rect.width(), rect.height(), repaint))
            return false;
        Rect placed, area;
        // If either rectangle cannot be read, the move already made stands and counts as success.
        if (!get_window_rect(window, &placed) || !work_area(&area)) return true;
        int32_t x = placed.left, y = placed.top;
        // With a work area from 0 to 1920, a window placed from 1800 to 2440 is 520 too far right
        // and moves to 1280. A window wider than the area stops at its left edge.
        if (placed.right > area.right) x = std::max(area.left, x - (placed.right - area.right));
        if (placed.bottom > area.bottom) y = std::max(area.top, y - (placed.bottom - area.bottom));
        if (x == placed.left && y == placed.top) return true;
        return set_window_pos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bool size_client_area(WindowHandle window, int32_t width, int32_t height,
                          bool with_menu) override {
        Rect rect{0, 0, width, height};
        // The rectangle grows from client to outer size, so its corner may become negative; only
        // its width and height are used, and the window stays where it is.
        adjust_window_rect_ex(&rect, uint32_t(get_window_long_ptr(window, GWL_STYLE)), with_menu,
                              uint32_t(get_window_long_ptr(window, GWL_EXSTYLE)));
        return set_window_pos(window, 0, 0, 0, rect.width(), rect.height(),
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bool leave_topmost(WindowHandle window) override {
        // The topmost state is part of the stacking order, so SWP_NOZORDER must not be among these
        // flags.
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
        return ::client_rect_on_screen(window, rect);
    }
    bool has_menu(WindowHandle window) override { return get_menu(window) != 0; }
    bool set_show_menu(WindowHandle window, bool shown) override {
        // A window already in the wanted state is left alone, so no second menu is loaded.
        if (shown == (get_menu(window) != 0)) return true;
        return set_menu(window, shown ? load_menu(show_menu_resource) : 0);
    }
};

}  // namespace

void install_screen_links() {
    // Both objects are handed over by address, so they are static and outlive this call.
    static WindowScreen screen;
    static WindowLayerLink link;
    set_screen(&screen);
    set_display_window_link(&link);
}
