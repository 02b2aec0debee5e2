#pragma once
// What the display set-up does to the window it serves: the window's place and size, its menu
// bar, and where its client area lies on the screen. All of it goes through one link, so that
// the device code is the same on every screen: the shell installs the link of the on-screen
// window layer, tests one over a screen in memory. Styles are the window table's own
// (get_window_long_ptr), so they need no link.

#include <cstdint>

#include "platform/gdi/rect.h"
#include "platform/window/window.h"

class DisplayWindowLink {
  public:
    virtual ~DisplayWindowLink() = default;

    // The outer rectangle, in screen coordinates.
    virtual bool window_rect(WindowHandle window, Rect* rect) = 0;
    // Places the outer rectangle; the window's own size limits apply.
    virtual bool move_window(WindowHandle window, const Rect& rect, bool repaint) = 0;
    // Gives the window the outer size whose client area is width × height for its present
    // style, with or without room for a menu bar; no move, no z-order change, no activation.
    virtual bool size_client_area(WindowHandle window, int32_t width, int32_t height,
                                  bool with_menu) = 0;
    // Out of the topmost band (no move, size or activation).
    virtual bool leave_topmost(WindowHandle window) = 0;
    // Moves the outer rectangle's corner to (x, y), keeping the size.
    virtual bool move_corner(WindowHandle window, int32_t x, int32_t y) = 0;
    // The desktop less its panels.
    virtual bool work_area(Rect* rect) = 0;
    // The client area in screen coordinates.
    virtual bool client_rect_on_screen(WindowHandle window, Rect* rect) = 0;
    virtual bool has_menu(WindowHandle window) = 0;
    // The show's menu bar (menu resource 102) on or off.
    virtual bool set_show_menu(WindowHandle window, bool shown) = 0;
};

// Installs the link (owned by the caller, living while a display exists); nullptr returns to
// the default, which knows only what the DirectDraw screen knows: the client area on the screen.
// The default leaves places, sizes and menus alone.
void set_display_window_link(DisplayWindowLink* link);
DisplayWindowLink& display_window_link();
