#pragma once
// Windows on the screen: native windows for our windows, their places and sizes, input, the
// cursor, the system metrics and the desktop.
//
// open_screen puts the layer on SDL2: from then on a top-level window gets a native window when
// it is first shown, a child window is drawn inside its parent's native window, and the input of
// the native windows arrives in the queue as the system's messages. Without open_screen (the
// sound generator) windows stay plain message targets and all of this answers "no screen".
//
// Geometry: window managers draw the frames, so a window's outer rectangle is its client area
// plus the layer's own menu bar (frame and caption metrics are 0). Top-level rectangles are in
// screen coordinates; a child's are in its parent's client coordinates.

#include <cstdint>

#include "platform/gdi/pixels.h"
#include "platform/gdi/rect.h"
#include "platform/window/window.h"

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// Points in the lparam of mouse messages and WM_MOVE: x in the low word, y in the high word,
// each a signed 16-bit number.
inline LParam make_point_lparam(int x, int y) {
    return LParam(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16);
}
inline int get_x_lparam(LParam lparam) {
    return int16_t(uint32_t(lparam) & 0xFFFF);
}
inline int get_y_lparam(LParam lparam) {
    return int16_t(uint32_t(lparam) >> 16 & 0xFFFF);
}
inline uint32_t low_word(uintptr_t value) {
    return uint32_t(value) & 0xFFFF;
}
inline uint32_t high_word(uintptr_t value) {
    return uint32_t(value) >> 16 & 0xFFFF;
}
inline uintptr_t make_wparam(uint32_t low, uint32_t high) {
    return uintptr_t((low & 0xFFFF) | (high & 0xFFFF) << 16);
}

// What WM_GETMINMAXINFO fills in (lparam points to it).
struct MinMaxInfo {
    Point reserved;
    Point max_size;
    Point max_position;
    Point min_track_size;
    Point max_track_size;
};

// Starts SDL video and installs the on-screen backend. False when there is no video driver at
// all; then windows stay plain message targets. Calling it again does nothing.
bool open_screen();
// True after a successful open_screen.
bool screen_open();
// Whether a display is named at all (DISPLAY, WAYLAND_DISPLAY, or a video driver asked for by
// name, as a test's headless one). Without one SDL falls back on an invisible screen, where a
// show or dialog nobody can see would run for ever.
bool display_named();
// The SDL video driver in use ("x11", "dummy", ...), "" without a screen.
const char* screen_driver();

// show_window commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Shows or hides the window (WM_SHOWWINDOW is sent when that changes); returns whether it was
// visible before.
bool show_window(WindowHandle window, int command);
bool is_window_visible(WindowHandle window);  // the window and all its parents are visible
// Whether anything of the window can be seen on the screen: it is visible, and its native window
// (its own, or the foreign window it is drawn into) is not minimised, unmapped (itself or an
// ancestor) nor covered entirely by other windows. Without an X server a visible window counts
// as seen, and without a screen any window. Drawing what nobody can see is wasted work.
bool window_seen(WindowHandle window);
bool is_iconic(WindowHandle window);  // minimised
// Paints at once what needs painting (the WM_PAINT of the window and its children).
bool update_window(WindowHandle window);

// set_window_pos flags and insert-after values.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOREDRAW = 0x0008;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
constexpr WindowHandle HWND_TOP = 0;
constexpr WindowHandle HWND_BOTTOM = 1;
constexpr WindowHandle HWND_TOPMOST = WindowHandle(-1);
constexpr WindowHandle HWND_NOTOPMOST = WindowHandle(-2);

// Places the window (outer rectangle). A size goes through the window's WM_GETMINMAXINFO limits.
// The style (GWL_STYLE, GWL_EXSTYLE) is applied to the native window on every call, so a style
// changed with set_window_long_ptr takes effect with the next call. WM_MOVE and WM_SIZE follow
// when the place or the size changed.
bool set_window_pos(WindowHandle window, WindowHandle insert_after, int x, int y, int width,
                    int height, uint32_t flags);
bool move_window(WindowHandle window, int x, int y, int width, int height, bool repaint);

bool get_window_rect(WindowHandle window, Rect* rect);  // outer rectangle, screen coordinates
bool get_client_rect(WindowHandle window, Rect* rect);  // (0, 0, client width, client height)
bool client_to_screen(WindowHandle window, Point* point);
bool screen_to_client(WindowHandle window, Point* point);
// Widens a client rectangle to the outer rectangle of a window with that style and menu.
bool adjust_window_rect(Rect* rect, uint32_t style, bool has_menu);
bool adjust_window_rect_ex(Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style);

// The top-level window of this program that has the keyboard, or 0.
WindowHandle get_foreground_window();
bool set_foreground_window(WindowHandle window);
// The window of this program that keyboard messages go to (a dialog's control, say).
WindowHandle set_focus(WindowHandle window);  // returns the previous focus
WindowHandle get_focus();
// Mouse messages go to the capture window, wherever the pointer is, until release_capture.
WindowHandle set_capture(WindowHandle window);
bool release_capture();
WindowHandle get_capture();
// Enabling a window sends WM_ENABLE; a disabled window gets no input.
bool enable_window(WindowHandle window, bool enable);
bool is_window_enabled(WindowHandle window);

// Whether Shift, Ctrl or Alt (VK_SHIFT, VK_CONTROL, VK_MENU) was held at the last key event.
bool is_key_down(uint32_t virtual_key);

// Cursors: ids of the system's cursors; load_cursor gives a cursor for set_cursor.
using CursorHandle = uintptr_t;
constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_CROSS = 32515;
constexpr uintptr_t IDC_HAND = 32649;
constexpr uintptr_t IDC_HELP = 32651;
CursorHandle load_cursor(uintptr_t id);
// 0 hides the cursor over our windows; returns the previous cursor.
CursorHandle set_cursor(CursorHandle cursor);
// Raises (show) or lowers the display counter; the cursor shows while it is at least 0.
int show_cursor(bool show);
// The pointer's place on the screen; false without a screen.
bool get_cursor_pos(Point* point);

// Non-client messages of the layer: a press on the menu bar is posted as WM_NCLBUTTONDOWN with
// HTMENU and the screen point, and the default procedure opens the menu.
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;

// WM_SETCURSOR / WM_NCHITTEST codes.
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTMENU = 5;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
// The height of the layer's menu bar.
constexpr int menu_bar_height = 20;
// Screen size from the desktop's mode (640 × 480 without a screen); frames and captions are 0.
int get_system_metrics(int index);

constexpr uint32_t SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA only (param points to a Rect): the desktop less panels.
bool system_parameters_info(uint32_t action, uint32_t uparam, void* param, uint32_t flags);

// A window of another program on this X display (the display settings' preview area) as a
// window of ours: a parent for a preview child drawn into it. Its rectangle follows the foreign
// window; when its owner destroys it, it is destroyed here too (children first, as always).
// 0 when there is no X display or no such window.
WindowHandle adopt_foreign_window(unsigned long x11_window);

// The root window of the X display's default screen; 0 when there is no X display.
unsigned long x11_root_window();

// For the display code: the pixels of the client area of a shown window (a child's part of its
// top-level window), row 0 at the top, in the screen's own pixel layout. Each successful lock is
// followed by one unlock, which shows the changed rectangle (client coordinates).
bool lock_window_pixels(WindowHandle window, PixelView* view);
void unlock_window_pixels(WindowHandle window, const Rect& changed);
// The native SDL_Window (as void*) of the window's top-level (or foreign) window, or nullptr.
void* native_sdl_window(WindowHandle window);

// Full screen on the desktop's display for a top-level window: the desktop's size keeps the
// mode, another size changes it (refresh 0: any). The menu bar is not shown meanwhile, the
// keyboard is grabbed, and the desktop may not blank. False when the mode cannot be had.
bool enter_window_full_screen(WindowHandle window, int width, int height, int refresh_rate);
void leave_window_full_screen(WindowHandle window);
// False while a full-screen window is minimised or without the keyboard focus.
bool window_holds_screen(WindowHandle window);

// Makes the top-level window one that covers the whole desktop, every monitor, in full screen
// at the desktop's size (a window manager gives a full-screen window one monitor only). Under X
// its native window is made outside the window manager's care, above every managed window, and
// it keeps the keyboard grabbed while full screen. Call before the window is first shown; it
// stays so for its life. Elsewhere, or for another size, full screen is as for any window.
void set_covers_desktop(WindowHandle window);
