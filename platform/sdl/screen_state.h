#pragma once
// The on-screen backend's own records, shared by its files. Used on the program's thread only
// (wake() is the one exception and touches only the wake counter and SDL's thread-safe queue).

#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/pixels.h"
#include "platform/sdl/menu.h"
#include "platform/sdl/screen_windows.h"

struct ScreenWindow {
    WindowHandle handle = 0;
    WindowHandle parent = 0;
    bool top_level = false;
    Rect rect;  // outer rectangle: screen coordinates, or the parent's client coordinates
    SDL_Window* sdl = nullptr;
    bool foreign = false;   // stands for a window of another X client
    unsigned long xid = 0;  // the X window: the foreign one, or the native window's own
    bool foreign_gone = false;
    // What the X server said about seeing the X window (window_visibility.cpp): its ancestors
    // watched, whether it is viewable and whether other windows cover it entirely; the map state
    // is asked again once a notification made it stale.
    std::vector<unsigned long> ancestors;
    bool visibility_known = false;
    bool viewable = true;
    bool obscured = false;
    bool visible = false;
    bool minimized = false;
    bool has_focus = false;
    bool full_screen = false;
    bool covers_desktop = false;  // set_covers_desktop: made outside the window manager's care
    MenuHandle menu = 0;
    CursorHandle cursor = 0;  // the class cursor
};

struct ScreenState {
    bool open = false;
    std::string driver;
    bool x11 = false;
    void* own_display = nullptr;  // a second X connection for queries and the bell
    std::map<WindowHandle, ScreenWindow> windows;
    WindowHandle focus = 0;
    WindowHandle capture = 0;
    bool app_active = false;
    int cursor_count = 0;
    CursorHandle cursor = IDC_ARROW;
    int wake_fd = -1;
    uint32_t wake_event = 0;
    uint16_t modifiers = 0;  // SDL modifiers of the last key event
    bool alt_alone = false;  // Alt is down and no other key came since
    WindowHandle alt_tap_window = 0;
};

ScreenState& screen_state();
ScreenWindow* find_screen_window(WindowHandle window);
ScreenWindow* top_level_of(WindowHandle window);  // the window with the native window
WindowHandle window_of_sdl(uint32_t sdl_window_id);
// Height of the menu bar shown above the client area (0 without menu or in full screen).
int shown_bar_height(const ScreenWindow& window);
// Client-area origin of the window inside its native window's pixels.
Point client_origin_in_native(WindowHandle window);

// The native window's pixels as a view (the whole window), or false.
bool native_pixels(ScreenWindow& top, PixelView* view);
void show_native_rect(ScreenWindow& top, const Rect& rect);

// Turns one SDL event into messages (input.cpp).
void translate_event(const SDL_Event& event);

// Menu bar (menu_bar.cpp).
void draw_menu_bar(ScreenWindow& top, int hot_popup);
const MenuTemplate* menu_template_of(MenuHandle menu);
int popup_at(ScreenWindow& top, int x);  // index of the title at x in the bar, or -1
int popup_with_mnemonic(ScreenWindow& top, uint32_t character);
void run_menu_loop(WindowHandle top, int popup, bool by_keyboard);

// Tells memory device contexts what the screen is (window_dc.cpp).
void note_screen_caps(int width, int height, int bits_per_pixel);

// Sends the window and its shown descendants to be painted again.
void invalidate_tree(WindowHandle window);
// True when root is the window or one of its ancestors.
bool window_in_tree(WindowHandle window, WindowHandle root);

// The backend's second X connection (queries and the bell), nullptr without X.
typedef struct _XDisplay Display;
Display* own_display();

// Native windows and their styles (window_places.cpp).
uint32_t style_of(WindowHandle window);
void set_style_bits(WindowHandle window, uint32_t bits, bool on);
// Gives a top-level window its native window (hidden) when it has none yet.
bool make_native(ScreenWindow& window);
// Puts the window's styles and size limits on its native window.
void apply_style(ScreenWindow& window);
// Tell the window of its client size and of its place, as after a change.
void post_size(const ScreenWindow& window);
void post_move(const ScreenWindow& window);

// Foreign parents (foreign_windows.cpp).
// From now on X errors about foreign windows mark them gone instead of ending the program.
void watch_x_errors();
// The window being made is the record adopt_foreign_window asked for.
bool is_pending_foreign(const CreateStruct& create);
// Makes the record stand for the foreign X window: false when SDL cannot take the window.
bool attach_pending_foreign(ScreenWindow& window);
// The foreign window's rectangle on the screen as the X server has it now.
bool foreign_geometry(const ScreenWindow& window, Rect* rect);

// Whether the windows can be seen (window_visibility.cpp).
// Listens to the X window of a native window just made or adopted (setting xid for our own).
void watch_visibility(ScreenWindow& window);
// An X event that may change whether a watched window can be seen.
typedef union _XEvent XEvent;
void note_visibility_event(const XEvent& event);
