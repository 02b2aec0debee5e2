// The on-screen backend over SDL2: native windows, geometry, full screen, foreign parents, the
// wait for input, and the defaults of def_window_proc that need a screen.

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/sdl/screen_state.h"
#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_state.h"

namespace {

// Marks the records made for adopted windows. window_created takes its foreign path only when the
// class has this name and pending_foreign is set.
constexpr char foreign_class[] = "cfx foreign window";
// Nonzero only while adopt_foreign_window is inside create_window, which is how the X id reaches
// window_created.
unsigned long pending_foreign = 0;  // the X window adopt_foreign_window is making a record for

// Errors of X requests (mostly a host that destroyed our preview's parent) must never end the
// program, as Xlib's own handler would.
int ignore_x_error(Display*, XErrorEvent* error) {
    // An X error handler must not issue X requests itself, so this only marks the record;
    // after_events destroys the window later.
    ScreenState& state = screen_state();
    for (auto& [handle, window] : state.windows)
        if (window.foreign && window.xid == error->resourceid &&
            (error->error_code == BadWindow || error->error_code == BadDrawable))
            window.foreign_gone = true;
    return 0;
}

// Null without X11 or when the connection could not be opened, so callers have to check it.
Display* own_display() {
    return static_cast<Display*>(screen_state().own_display);
}

// Fills in the foreign window's rectangle in screen coordinates, such as {300, 200, 452, 312} for
// a 152 × 112 window at (300, 200). On failure *rect is left alone, so callers passing the
// record's own rectangle keep the last known one.
bool foreign_geometry(const ScreenWindow& window, Rect* rect) {
    Display* display = own_display();
    if (!display || window.foreign_gone) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, Window(window.xid), &attributes)) return false;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a place relative to the window's X parent; translating (0, 0) to the
    // root gives the place on the screen.
    if (!XTranslateCoordinates(display, Window(window.xid), attributes.root, 0, 0, &x, &y, &child))
        return false;
    *rect = Rect{x, y, x + attributes.width, y + attributes.height};
    return true;
}

// A window manager gives a window leaving full screen the placement it remembers, some time
// after we asked; a placement we set before that would be undone. Waits (at most half a second)
// until the server shows the window smaller than the screen again.
void wait_for_window_manager_restore(SDL_Window* sdl) {
    Display* display = own_display();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Other drivers have no X window to watch, so they return without waiting.
    if (!display || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    // Fifty rounds of 10 ms make up the half second. One dimension below the screen's is enough to
    // stop.
    for (int i = 0; i < 50; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return;
        if (attributes.width < screen_width || attributes.height < screen_height) break;
        SDL_Delay(10);
    }
    // Lets SDL take in the new geometry, as the caller asks SDL for position and size next.
    SDL_PumpEvents();
}

uint32_t style_of(WindowHandle window) {
    return uint32_t(get_window_long_ptr(window, GWL_STYLE));
}

// Changes only the stored style. The native window follows when apply_style next runs.
void set_style_bits(WindowHandle window, uint32_t bits, bool on) {
    uint32_t style = style_of(window);
    set_window_long_ptr(window, GWL_STYLE, intptr_t(on ? style | bits : style & ~bits));
}

// The size limits the window's procedure asks for (outer size).
MinMaxInfo min_max_info(WindowHandle window) {
    MinMaxInfo info;
    // Defaults for a procedure that ignores the message: anything from 1 to 32767. It has to be
    // sent, not posted, because lparam points to this local. The procedure may do anything
    // meanwhile, even destroy the window, so callers must not trust a record pointer taken
    // earlier.
    info.min_track_size = Point{1, 1};
    info.max_track_size = Point{32767, 32767};
    info.max_size = info.max_track_size;
    send_message(window, WM_GETMINMAXINFO, 0, LParam(&info));
    return info;
}

// Carries the stored style and size limits over to the native window. A full-screen window is
// skipped, and leave_window_full_screen calls this again once its flag is cleared.
void apply_style(ScreenWindow& window) {
    if (!window.sdl || window.foreign || window.full_screen) return;
    uint32_t style = style_of(window.handle);
    uint32_t ex_style = uint32_t(get_window_long_ptr(window.handle, GWL_EXSTYLE));
    SDL_SetWindowBordered(window.sdl, (style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
    MinMaxInfo info = min_max_info(window.handle);
    // Equal minimum and maximum sizes mean a fixed window, which is not resizable even with
    // WS_THICKFRAME.
    bool fixed = info.min_track_size == info.max_track_size;
    SDL_SetWindowResizable(window.sdl, (style & WS_THICKFRAME) && !fixed ? SDL_TRUE : SDL_FALSE);
    // SDL rejects limits of 0 or less, hence the floor of 1 here and below.
    SDL_SetWindowMinimumSize(window.sdl, std::max(1, info.min_track_size.x),
                             std::max(1, info.min_track_size.y));
    SDL_SetWindowMaximumSize(window.sdl, std::max(1, info.max_track_size.x),
                             std::max(1, info.max_track_size.y));
    SDL_SetWindowAlwaysOnTop(window.sdl, (ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

// Creates the native window on first need and does nothing when there is one. Children get false,
// since they are drawn inside their parent's native window.
bool make_native(ScreenWindow& window) {
    if (window.sdl) return true;
    if (!window.top_level || !screen_state().open) return false;
    // Created hidden so that its handle, style and limits are set before anyone sees it; callers
    // show it themselves.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    std::string title = window_text(window.handle);
    window.sdl = SDL_CreateWindow(title.c_str(), window.rect.left, window.rect.top,
                                  std::max(1, window.rect.width()),
                                  std::max(1, window.rect.height()), flags);
    if (!window.sdl) return false;
    // window_of_sdl reads this entry to get from an SDL event back to our window.
    SDL_SetWindowData(window.sdl, "cfx", reinterpret_cast<void*>(uintptr_t(window.handle)));
    set_native_window(window.handle, window.sdl);
    apply_style(window);
    return true;
}

// A minimised window reports size 0. Otherwise the client size is packed, so a 640 × 480 window
// with a menu bar reports 640 × 460.
void post_size(const ScreenWindow& window) {
    Rect client;
    if (!get_client_rect(window.handle, &client)) return;
    post_message(window.handle, WM_SIZE, window.minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                 window.minimized ? 0 : make_point_lparam(client.right, client.bottom));
}

void post_move(const ScreenWindow& window) {
    // Starts at (0, 0), so for a top-level window client_to_screen turns it into the screen place
    // of the client area, below any menu bar. A child reports its place in the parent's client
    // area.
    Point origin;
    if (window.top_level) {
        client_to_screen(window.handle, &origin);
    } else {
        origin = Point{window.rect.left, window.rect.top};
    }
    post_message(window.handle, WM_MOVE, 0, make_point_lparam(origin.x, origin.y));
}

// Holds no data itself: its hooks work on the records in screen_state(), keyed by handle. Creation
// adds a record and destruction removes it, while pump_events and wait_events hand SDL events to
// translate_event and then let after_events settle what several windows decide together.
class SdlBackend : public WindowBackend {
  public:
    // Adds the record, then either attaches the foreign window or works out a rectangle and, for a
    // visible top-level window, makes the native one. False means the creation failed and the
    // record has been erased again.
    bool window_created(WindowHandle handle, const CreateStruct& create) override {
        ScreenState& state = screen_state();
        ScreenWindow& window = state.windows[handle];
        window.handle = handle;
        window.parent = create.parent;
        window.top_level = !create.parent && !(create.style & WS_CHILD);
        window.visible = (create.style & WS_VISIBLE) != 0;
        {
            WindowState& table = window_state();
            // Held just for the class lookup. A class that is not found leaves the record's cursor
            // and menu as they were.
            std::lock_guard<std::mutex> guard(table.mutex);
            auto it = table.classes.find(create.class_name);
            if (it != table.classes.end()) {
                window.cursor = it->second.info.cursor;
                if (window.top_level && !create.menu && it->second.info.menu)
                    window.menu = load_menu(it->second.info.menu);
            }
        }
        // A menu passed by the creator takes the place of the class's menu, which is not loaded in
        // that case.
        if (window.top_level && create.menu) window.menu = MenuHandle(create.menu);

        if (std::strcmp(create.class_name, foreign_class) == 0 && pending_foreign) {
            window.foreign = true;
            window.xid = pending_foreign;
            // Visible whatever the style said, since is_window_visible asks every parent and a
            // preview child inside it must count as visible.
            window.visible = true;
            window.sdl = SDL_CreateWindowFrom(reinterpret_cast<void*>(window.xid));
            if (!window.sdl) {
                state.windows.erase(handle);
                return false;
            }
            SDL_SetWindowData(window.sdl, "cfx", reinterpret_cast<void*>(uintptr_t(handle)));
            set_native_window(handle, window.sdl);
            // SDL listens to nothing of a window it did not make; button presses stay with the
            // host, since only one client may select them.
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            // Selected on SDL's own connection, not on own_display, because SDL reads the events
            // of that connection.
            if (SDL_GetWindowWMInfo(window.sdl, &info) && info.subsystem == SDL_SYSWM_X11)
                XSelectInput(info.info.x11.display, Window(window.xid),
                             ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask |
                                 KeyReleaseMask | PointerMotionMask | EnterWindowMask |
                                 LeaveWindowMask);
            foreign_geometry(window, &window.rect);
            return true;
        }

        // Width and height default separately, and negative values are raised to 0. The native
        // window is still at least 1 × 1, see make_native.
        int width = create.width == CW_USEDEFAULT ? 640 : std::max(0, create.width);
        int height = create.height == CW_USEDEFAULT ? 480 : std::max(0, create.height);
        int x = create.x, y = create.y;
        // Only x decides about the default place; y is then ignored. With an 800 × 600 desktop and
        // a 640 × 480 window the place is (80, 60).
        if (window.top_level && create.x == CW_USEDEFAULT) {
            x = std::max(0, (get_system_metrics(SM_CXSCREEN) - width) / 2);
            y = std::max(0, (get_system_metrics(SM_CYSCREEN) - height) / 2);
        } else if (create.x == CW_USEDEFAULT) {
            x = y = 0;
        }
        window.rect = Rect{x, y, x + width, y + height};
        if (window.top_level && window.visible && !make_native(window)) {
            state.windows.erase(handle);
            return false;
        }
        if (window.top_level && window.visible) SDL_ShowWindow(window.sdl);
        if (window.visible) post_message(handle, WM_SHOWWINDOW, 1, 0);
        // As after creation on the desktop, the window hears of its size and place.
        post_size(window);
        post_move(window);
        if (window.visible) invalidate_tree(handle);
        if (!window.top_level && window.visible) invalidate_tree(window.parent);
        return true;
    }

    void window_destroyed(WindowHandle handle) override {
        ScreenState& state = screen_state();
        auto it = state.windows.find(handle);
        if (it == state.windows.end()) return;
        // Works on a copy, because the erase below ends the life of the record itself.
        ScreenWindow window = it->second;
        state.windows.erase(it);
        // Focus and capture are cleared without messages, since their window can no longer answer
        // them.
        if (state.focus == handle) state.focus = 0;
        if (state.capture == handle) state.capture = 0;
        if (window.full_screen) {
            SDL_EnableScreenSaver();
        }
        if (window.sdl) {
            // Order matters: the window table forgets the pointer before SDL destroys what it
            // points to.
            set_native_window(handle, nullptr);
            SDL_DestroyWindow(window.sdl);
        }
        if (window.menu) destroy_menu(window.menu);
        // The area the child covered belongs to its parent's picture and has to be painted again.
        if (!window.top_level && window.visible && window.parent) invalidate_tree(window.parent);
    }

    void window_text_changed(WindowHandle handle, const char* text) override {
        ScreenWindow* window = find_screen_window(handle);
        if (window && window->sdl && !window->foreign) SDL_SetWindowTitle(window->sdl, text);
    }

    void pump_events() override {
        // Clearing has to come before polling. An event taken in while the loop runs raises the
        // counter again, so the next wait returns at once instead of missing it.
        clear_wakes(screen_state().wake_fd);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translate_event(event);
        after_events();
    }

    void wait_events(int timeout_ms) override {
        ScreenState& state = screen_state();
        bool native = false;
        // Adopted windows count too, as they have an SDL window and their events come over the X
        // connection.
        for (const auto& [handle, window] : state.windows)
            native = native || window.sdl;
        if (state.x11 && native) {
            // SDL sleeps on the X connection and wakes for pushed events (wake()).
            SDL_Event event;
            // One event is handled for each wait; what else is queued stays for the next pump. On
            // a timeout nothing has changed, so after_events is not run.
            if (SDL_WaitEventTimeout(&event, timeout_ms < 0 ? -1 : timeout_ms)) {
                translate_event(event);
                after_events();
            }
            return;
        }
        // Without native windows (or a driver that cannot wait) nothing comes from SDL but
        // what this program pushes, and wake() counts that too.
        wait_for_wake(state.wake_fd, timeout_ms);
    }

    // Does both, as the waiting thread may be asleep in SDL or on the counter, depending on the
    // driver and on whether a native window exists.
    void wake() override {
        ScreenState& state = screen_state();
        count_wake(state.wake_fd);
        SDL_Event event;
        SDL_zero(event);
        event.type = state.wake_event;
        SDL_PushEvent(&event);
    }

    uint32_t key_character(WParam virtual_key, LParam key_data) override {
        uint32_t c = default_key_character(virtual_key);
        uint16_t mods = screen_state().modifiers;
        bool shift = (mods & KMOD_SHIFT) != 0;
        // The test is an exclusive or of Shift and Caps Lock. With Caps Lock on, Shift+A therefore
        // gives 'a'.
        if (c >= 'a' && c <= 'z' && (shift != ((mods & KMOD_CAPS) != 0))) c = c - 'a' + 'A';
        if (!c && !shift) {
            switch (virtual_key) {
                case VK_OEM_PLUS:
                    return '=';
                case VK_OEM_MINUS:
                    return '-';
                case VK_OEM_COMMA:
                    return ',';
                case VK_OEM_PERIOD:
                    return '.';
            }
        }
        (void)key_data;
        return c;
    }

    // Handles the defaults that need menus, cursors or native windows. True means the message is
    // finished and *result is its answer; false leaves it to the caller.
    bool default_window_proc(WindowHandle handle, uint32_t message, WParam wparam, LParam lparam,
                             LResult* result) override {
        ScreenState& state = screen_state();
        ScreenWindow* window = find_screen_window(handle);
        if (!window) return false;
        *result = 0;
        switch (message) {
            case WM_SYSKEYDOWN:
                if (wparam == VK_F4 && (lparam & (1 << 29))) {
                    WindowHandle top = top_level_of(handle) ? top_level_of(handle)->handle : handle;
                    // Sent as a system command instead of closing directly, so the top-level
                    // window's procedure can refuse or act on SC_CLOSE first.
                    send_message(top, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return true;
                }
                return false;
            case WM_SYSKEYUP: {
                ScreenWindow* top = top_level_of(handle);
                // The tap is judged before the mark is cleared on the next line; swapping the two
                // would make an Alt tap impossible.
                bool tap = wparam == VK_MENU && state.alt_tap_window == handle;
                if (wparam == VK_MENU) state.alt_tap_window = 0;
                if (top && top->menu && !top->full_screen && (tap || wparam == VK_F10)) {
                    run_menu_loop(top->handle, 0, true);
                    return true;
                }
                return false;
            }
            case WM_SYSCHAR: {
                ScreenWindow* top = top_level_of(handle);
                // The menu bar is not shown in full screen, so its mnemonics do not work there.
                if (!top || !top->menu || top->full_screen) return false;
                int popup = popup_with_mnemonic(*top, uint32_t(wparam));
                if (popup < 0) return false;
                run_menu_loop(top->handle, popup, true);
                return true;
            }
            case WM_NCLBUTTONDOWN: {
                ScreenWindow* top = top_level_of(handle);
                if (wparam != HTMENU || !top || !top->menu) return false;
                Rect outer;
                get_window_rect(top->handle, &outer);
                // popup_at wants a distance along the bar, so the outer left edge is taken off the
                // screen x. A negative answer means no title was hit, and the press is used up all
                // the same.
                int popup = popup_at(*top, get_x_lparam(lparam) - outer.left);
                if (popup >= 0) run_menu_loop(top->handle, popup, false);
                return true;
            }
            case WM_SETCURSOR: {
                // The parent may take the decision first, as for every child window.
                if (window->parent && send_message(window->parent, WM_SETCURSOR, wparam, lparam)) {
                    *result = 1;
                    return true;
                }
                // Inside the client area the class cursor is set and reported with result 1.
                // Without a class cursor the result stays 0 and the cursor is unchanged.
                if (low_word(uintptr_t(lparam)) == HTCLIENT && window->cursor) {
                    set_cursor(load_cursor(window->cursor));
                    *result = 1;
                } else if (low_word(uintptr_t(lparam)) != HTCLIENT && !window->parent) {
                    set_cursor(load_cursor(IDC_ARROW));
                }
                return true;
            }
            case WM_SYSCOMMAND:
                // The low four bits are reserved for the system's use and are cleared before
                // comparing. Commands not listed here, SC_CLOSE among them, go back to the caller.
                switch (wparam & 0xFFF0) {
                    case SC_MINIMIZE:
                        show_window(handle, SW_MINIMIZE);
                        return true;
                    case SC_RESTORE:
                        show_window(handle, SW_RESTORE);
                        return true;
                    case SC_KEYMENU:
                        if (window->menu) run_menu_loop(handle, 0, true);
                        return true;
                    default:
                        return false;
                }
            default:
                return false;
        }
    }

  private:
    // Runs after events have been translated, when the records show the new focus and any foreign
    // window that has gone.
    void after_events() {
        ScreenState& state = screen_state();
        std::vector<WindowHandle> gone;
        bool any_focus = false;
        for (const auto& [handle, window] : state.windows) {
            if (window.foreign && window.foreign_gone) gone.push_back(handle);
            any_focus = any_focus || (window.has_focus && !window.foreign);
        }
        // Destroying erases records, so it cannot happen inside the loop over the map above.
        for (WindowHandle handle : gone)
            destroy_window(handle);
        if (state.app_active && !any_focus) {
            // Cleared before posting, so the program is told once and not after every later batch
            // of events. The messages are posted, so no procedure runs while the map is being
            // walked.
            state.app_active = false;
            for (const auto& [handle, window] : state.windows)
                if (window.top_level && !window.foreign) post_message(handle, WM_ACTIVATEAPP, 0, 0);
        }
    }
};

SdlBackend backend;

// Every event SDL takes in (pushed by any thread, or read from the driver) ends a wait on the
// counter at once.
int count_event(void*, SDL_Event*) {
    count_wake(screen_state().wake_fd);
    return 1;
}

// A window belongs to its own tree, and handle 0 belongs to none.
bool in_tree(WindowHandle window, WindowHandle root) {
    for (WindowHandle w = window; w; w = get_parent(w))
        if (w == root) return true;
    return false;
}

}  // namespace

ScreenState& screen_state() {
    // Built on first use, so it is ready whichever source file asks first.
    static ScreenState state;
    return state;
}

// The pointer is good only while the record exists. Sending a message can destroy the window, so
// code that goes on afterwards has to look it up again.
ScreenWindow* find_screen_window(WindowHandle window) {
    ScreenState& state = screen_state();
    auto it = state.windows.find(window);
    return it == state.windows.end() ? nullptr : &it->second;
}

// Climbs to the record that owns the native window: a top-level or adopted window, or one without
// a parent. Null when the window or one of its ancestors has no record.
ScreenWindow* top_level_of(WindowHandle window) {
    for (ScreenWindow* w = find_screen_window(window); w; w = find_screen_window(w->parent))
        if (w->top_level || w->foreign || !w->parent) return w;
    return nullptr;
}

WindowHandle window_of_sdl(uint32_t sdl_window_id) {
    SDL_Window* sdl = SDL_GetWindowFromID(sdl_window_id);
    if (!sdl) return 0;
    WindowHandle handle = WindowHandle(reinterpret_cast<uintptr_t>(SDL_GetWindowData(sdl, "cfx")));
    // An event can still name a window whose record is already erased, so the stored handle is
    // checked before it is handed out.
    return find_screen_window(handle) ? handle : 0;
}

int shown_bar_height(const ScreenWindow& window) {
    return window.top_level && window.menu && !window.full_screen ? menu_bar_height : 0;
}

// Adds up the child offsets on the way to the native window, then its menu bar. A child at (10, 5)
// in a window with a bar starts at (10, 25), and a grandchild at (3, 4) inside it at (13, 29).
Point client_origin_in_native(WindowHandle handle) {
    Point origin;
    for (ScreenWindow* w = find_screen_window(handle); w; w = find_screen_window(w->parent)) {
        if (w->top_level || w->foreign || !w->parent) {
            origin.y += shown_bar_height(*w);
            break;
        }
        origin.x += w->rect.left;
        origin.y += w->rect.top;
    }
    return origin;
}

// The surface is fetched anew on each call, because SDL replaces it when the window is resized; a
// view must not be kept across that.
bool native_pixels(ScreenWindow& top, PixelView* view) {
    if (!top.sdl) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(top.sdl);
    if (!surface || !surface->pixels) return false;
    PixelLayout layout;
    const SDL_PixelFormat* f = surface->format;
    // Uses the storage size rather than the colour bits, so a 15-bit format held in two bytes is
    // described as 16 bits.
    if (!make_layout(f->BitsPerPixel == 24 ? 24 : f->BytesPerPixel * 8, f->Rmask, f->Gmask,
                     f->Bmask, &layout))
        return false;
    view->top = static_cast<uint8_t*>(surface->pixels);
    view->width = surface->w;
    view->height = surface->h;
    view->row_step = surface->pitch;
    view->layout = layout;
    return true;
}

void show_native_rect(ScreenWindow& top, const Rect& rect) {
    if (!top.sdl) return;
    PixelView view;
    if (!native_pixels(top, &view)) return;
    // Callers may pass parts that lie outside the window, so the rectangle is cut to the surface
    // and dropped when nothing is left.
    Rect r = intersect_rect(rect, view.bounds());
    if (r.empty()) return;
    SDL_Rect sdl_rect{r.left, r.top, r.width(), r.height()};
    SDL_UpdateWindowSurfaceRects(top.sdl, &sdl_rect, 1);
}

// Marks the window and its visible descendants for painting. A hidden child stops the descent, so
// what lies under it is skipped too.
void invalidate_tree(WindowHandle window) {
    ScreenState& state = screen_state();
    invalidate_window(window);
    std::vector<WindowHandle> children;
    for (const auto& [handle, w] : state.windows)
        if (w.parent == window && w.visible) children.push_back(handle);
    for (WindowHandle child : children)
        invalidate_tree(child);
}

// Safe to repeat: once open, it returns true without touching anything. The steps build on each
// other, and the backend is installed at the end.
bool open_screen() {
    ScreenState& state = screen_state();
    if (state.open) return true;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // On failure the state stays closed and no backend is installed, so windows remain plain
    // message targets.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    state.driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    state.x11 = state.driver == "x11";
    if (state.x11) {
        // Xlib has one error handler for the whole process, so this also covers errors on SDL's
        // connection.
        XSetErrorHandler(ignore_x_error);
        // A second connection for our own queries, so that they do not mix with the requests and
        // events of SDL's. It may be null, which own_display's users check.
        state.own_display = XOpenDisplay(nullptr);
        // SDL leaves raw window-system events off by default; enabled, they reach translate_event
        // like the rest.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    SDL_EnableScreenSaver();
    // Characters come from key_character, so SDL's separate text events are not wanted.
    SDL_StopTextInput();
    // Must precede the event watch, which counts on this descriptor as soon as it is added.
    state.wake_fd = make_wake_counter();
    state.wake_event = SDL_RegisterEvents(1);
    SDL_AddEventWatch(count_event, nullptr);
    state.open = true;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        int bits = int(SDL_BITSPERPIXEL(mode.format));
        // A padded 32-bit desktop format is reported as 24 bits by SDL, so it is noted by what a
        // pixel takes in memory.
        note_screen_caps(mode.w, mode.h, bits == 24 ? 32 : bits);
    }
    set_window_backend(&backend);
    return true;
}

bool screen_open() {
    return screen_state().open;
}

const char* screen_driver() {
    return screen_state().driver.c_str();
}

// Updates record and style, tells the procedure, and then acts on the native window. The last step
// also runs when visibility stays the same, so a window already shown can still be minimised,
// restored or raised.
bool show_window(WindowHandle handle, int command) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window) return false;
    bool was_visible = window->visible;
    bool show = command != SW_HIDE;
    // Without a native window a top-level window cannot be shown, so its record and style stay as
    // they were.
    if (window->top_level && show && !make_native(*window)) return was_visible;
    if (show != was_visible) {
        window->visible = show;
        set_style_bits(handle, WS_VISIBLE, show);
        send_message(handle, WM_SHOWWINDOW, show ? 1 : 0, 0);
        // The procedure may have destroyed the window while handling the message, so the old
        // pointer is not used any further.
        window = find_screen_window(handle);
        if (!window) return was_visible;
    }
    if (window->top_level && window->sdl) {
        switch (command) {
            case SW_HIDE:
                SDL_HideWindow(window->sdl);
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
                // Native windows start out hidden, so the window is shown before it is minimised.
                SDL_ShowWindow(window->sdl);
                SDL_MinimizeWindow(window->sdl);
                break;
            case SW_RESTORE:
                SDL_ShowWindow(window->sdl);
                SDL_RestoreWindow(window->sdl);
                break;
            default:
                SDL_ShowWindow(window->sdl);
                // These two commands show a window without taking the keyboard, so they skip the
                // raise.
                if (command != SW_SHOWNA && command != SW_SHOWNOACTIVATE)
                    SDL_RaiseWindow(window->sdl);
                break;
        }
    }
    if (show && window->top_level) draw_menu_bar(*window, -1);
    if (show) invalidate_tree(handle);
    // Whether a child appeared or vanished, the parent's picture around or beneath it has changed.
    if (!window->top_level && window->parent && show != was_visible)
        invalidate_tree(window->parent);
    return was_visible;
}

bool is_window_visible(WindowHandle handle) {
    for (ScreenWindow* w = find_screen_window(handle); w; w = find_screen_window(w->parent))
        if (!w->visible) return false;
    // The loop does not run at all for an unknown handle, so the last lookup keeps that case from
    // counting as visible.
    return find_screen_window(handle) != nullptr;
}

bool is_iconic(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    return window && window->minimized;
}

bool update_window(WindowHandle handle) {
    if (!find_screen_window(handle)) return false;
    Message message;
    // The limit stops the loop if a procedure leaves its area unpainted and WM_PAINT keeps coming
    // back.
    for (int guard = 0; guard < 256; ++guard) {
        if (!peek_message(&message, handle, WM_PAINT, WM_PAINT, PM_REMOVE)) break;
        dispatch_message(&message);
    }
    return true;
}

// Settles the new rectangle first and stores it, then moves the native window, then tells the
// procedure. Handlers of WM_MOVE and WM_SIZE that ask for the rectangle thus see the new one. The
// record is looked up again after messages that might have destroyed the window.
bool set_window_pos(WindowHandle handle, WindowHandle insert_after, int x, int y, int width,
                    int height, uint32_t flags) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || window->foreign) return false;
    // Of the insert-after values only the two topmost ones have an effect: they set or clear a
    // style bit that apply_style passes on further down.
    if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        if (!(flags & SWP_NOZORDER)) {
            uint32_t ex = uint32_t(get_window_long_ptr(handle, GWL_EXSTYLE));
            set_window_long_ptr(
                handle, GWL_EXSTYLE,
                intptr_t(insert_after == HWND_TOPMOST ? ex | WS_EX_TOPMOST : ex & ~WS_EX_TOPMOST));
        }
    }
    Rect old = window->rect;
    if (window->top_level && window->sdl && !window->full_screen) {
        int sx = 0, sy = 0;
        // The user may have moved the window through the window manager, so its real place is read
        // first. With SWP_NOMOVE it then stays where it is instead of jumping back to a stale one.
        SDL_GetWindowPosition(window->sdl, &sx, &sy);
        old = window->rect = Rect{sx, sy, sx + old.width(), sy + old.height()};
    }
    Rect next = old;
    if (!(flags & SWP_NOMOVE)) next = Rect{x, y, x + old.width(), y + old.height()};
    if (!(flags & SWP_NOSIZE)) {
        MinMaxInfo info = min_max_info(handle);
        window = find_screen_window(handle);
        if (!window) return false;
        // std::clamp needs a lower bound no greater than the upper. If a procedure asks for a
        // minimum of 300 and a maximum of 200, the lower bound becomes 200 and so does the width.
        width = std::clamp(width, std::min(info.min_track_size.x, info.max_track_size.x),
                           info.max_track_size.x);
        height = std::clamp(height, std::min(info.min_track_size.y, info.max_track_size.y),
                            info.max_track_size.y);
        // Counted from next.left and next.top, which already hold the new place: a width of 320 at
        // x = 50 gives a right edge of 370.
        next.right = next.left + std::max(0, width);
        next.bottom = next.top + std::max(0, height);
    }
    window->rect = next;
    // In full screen only the record changes; leaving full screen reads place and size back from
    // the native window.
    if (window->top_level && window->sdl && !window->full_screen) {
        apply_style(*window);
        if (next.width() != old.width() || next.height() != old.height())
            SDL_SetWindowSize(window->sdl, std::max(1, next.width()), std::max(1, next.height()));
        if (next.left != old.left || next.top != old.top)
            SDL_SetWindowPosition(window->sdl, next.left, next.top);
    }
    if (flags & SWP_SHOWWINDOW) show_window(handle, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) show_window(handle, SW_HIDE);
    window = find_screen_window(handle);
    if (!window) return true;
    if (next.left != old.left || next.top != old.top) {
        // WM_MOVE reports the client area, not the outer corner: an outer place of (100, 50) with
        // a menu bar is sent as (100, 70).
        Point origin{next.left, next.top + (window->top_level ? shown_bar_height(*window) : 0)};
        send_message(handle, WM_MOVE, 0, make_point_lparam(origin.x, origin.y));
    }
    window = find_screen_window(handle);
    if (window && (next.width() != old.width() || next.height() != old.height())) {
        Rect client;
        get_client_rect(handle, &client);
        // Sent, so the procedure has adapted its contents to the new size before the menu bar is
        // drawn and the repaint is requested.
        send_message(handle, WM_SIZE, SIZE_RESTORED,
                     make_point_lparam(client.right, client.bottom));
        if (ScreenWindow* top = top_level_of(handle)) draw_menu_bar(*top, -1);
    }
    // The window may be gone after WM_SIZE, which the lookup here catches. A child's parent is
    // repainted too, because the child's old place is uncovered.
    if (!(flags & SWP_NOREDRAW) && find_screen_window(handle)) {
        invalidate_tree(handle);
        if (!window->top_level && window->parent) invalidate_tree(window->parent);
    }
    return true;
}

bool move_window(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    return set_window_pos(window, 0, x, y, width, height,
                          SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Adopted and top-level windows refresh the record as they answer, since others can move them; a
// child's rectangle is worked out from its parent.
bool get_window_rect(WindowHandle handle, Rect* rect) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !rect) return false;
    // When the X server no longer gives an answer, the last known rectangle is returned.
    if (window->foreign) {
        if (foreign_geometry(*window, &window->rect)) {
        }
        *rect = window->rect;
        return true;
    }
    if (window->top_level) {
        if (window->sdl && !window->full_screen) {
            int x = 0, y = 0;
            SDL_GetWindowPosition(window->sdl, &x, &y);
            window->rect = Rect{x, y, x + window->rect.width(), y + window->rect.height()};
        }
        *rect = window->rect;
        return true;
    }
    // client_to_screen asks for the parent's rectangle, which comes back here, so the chain climbs
    // to the top. A child at (10, 5) in a window at (100, 50) with a menu bar starts at (110, 75).
    Point origin{window->rect.left, window->rect.top};
    client_to_screen(window->parent, &origin);
    *rect =
        Rect{origin.x, origin.y, origin.x + window->rect.width(), origin.y + window->rect.height()};
    return true;
}

bool get_client_rect(WindowHandle handle, Rect* rect) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !rect) return false;
    if (window->foreign) foreign_geometry(*window, &window->rect);
    // The menu bar is taken from the outer height, and the result stops at 0: 480 becomes 460, and
    // 10 becomes 0.
    int bar = shown_bar_height(*window);
    *rect = Rect{0, 0, window->rect.width(), std::max(0, window->rect.height() - bar)};
    return true;
}

// Adds the screen place of the client area to the point. For an unknown window the point is left
// unchanged.
bool client_to_screen(WindowHandle handle, Point* point) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !point) return false;
    Rect outer;
    get_window_rect(handle, &outer);
    point->x += outer.left;
    point->y += outer.top + shown_bar_height(*window);
    return true;
}

bool screen_to_client(WindowHandle handle, Point* point) {
    // Converting the client's (0, 0) gives its screen place, which is then subtracted from the
    // point.
    Point origin;
    if (!point || !client_to_screen(handle, &origin)) return false;
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

bool adjust_window_rect(Rect* rect, uint32_t style, bool has_menu) {
    return adjust_window_rect_ex(rect, style, has_menu, 0);
}

// A client rectangle of {0, 0, 640, 480} with a menu becomes {0, -20, 640, 480}, an outer height
// of 500. A child window has no menu bar and stays as it is.
bool adjust_window_rect_ex(Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style) {
    (void)ex_style;
    if (!rect) return false;
    // Frames and captions belong to the window manager; only the menu bar is ours.
    if (has_menu && !(style & WS_CHILD)) rect->top -= menu_bar_height;
    return true;
}

// Goes by the has_focus flags in the records, without asking SDL.
WindowHandle get_foreground_window() {
    for (const auto& [handle, window] : screen_state().windows)
        if (window.top_level && window.has_focus) return handle;
    return 0;
}

// Asks for the window to be raised; has_focus is not changed here. Windows without a native one,
// such as children, give false.
bool set_foreground_window(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !window->sdl) return false;
    SDL_RaiseWindow(window->sdl);
    return true;
}

WindowHandle set_focus(WindowHandle window) {
    ScreenState& state = screen_state();
    WindowHandle previous = state.focus;
    if (window && !find_screen_window(window)) return previous;
    if (window == previous) return previous;
    // Stored before the messages go out, so handlers that call get_focus see the new window.
    // Either handler may destroy a window, which is why both are looked up just before sending.
    state.focus = window;
    if (previous && find_screen_window(previous)) send_message(previous, WM_KILLFOCUS, window, 0);
    if (window && find_screen_window(window)) send_message(window, WM_SETFOCUS, previous, 0);
    return previous;
}

WindowHandle get_focus() {
    ScreenState& state = screen_state();
    // A focus left on a window without a record reads as none.
    return find_screen_window(state.focus) ? state.focus : 0;
}

WindowHandle set_capture(WindowHandle window) {
    ScreenState& state = screen_state();
    WindowHandle previous = state.capture;
    // An unknown window ends the capture, whereas set_focus ignores one. SDL's capture keeps mouse
    // events coming when the pointer is outside our windows.
    state.capture = find_screen_window(window) ? window : 0;
    if (state.open) SDL_CaptureMouse(state.capture ? SDL_TRUE : SDL_FALSE);
    return previous;
}

bool release_capture() {
    ScreenState& state = screen_state();
    state.capture = 0;
    if (state.open) SDL_CaptureMouse(SDL_FALSE);
    return true;
}

WindowHandle get_capture() {
    ScreenState& state = screen_state();
    return find_screen_window(state.capture) ? state.capture : 0;
}

// Returns whether the window was disabled before, not whether the call worked.
bool enable_window(WindowHandle window, bool enable) {
    if (!is_own_window_handle(window) || !is_window(window)) return false;
    bool was_disabled = (style_of(window) & WS_DISABLED) != 0;
    // Nothing changes when the window is already in the wanted state: disabling a disabled one
    // returns true without WM_ENABLE.
    if (was_disabled == !enable) return was_disabled;
    set_style_bits(window, WS_DISABLED, !enable);
    // A disabled window gets no input, so it gives up the keyboard focus, and does so before it
    // hears of WM_ENABLE.
    if (!enable && screen_state().focus == window) set_focus(0);
    send_message(window, WM_ENABLE, enable ? 1 : 0, 0);
    return was_disabled;
}

bool is_window_enabled(WindowHandle window) {
    return is_window(window) && !(style_of(window) & WS_DISABLED);
}

bool is_key_down(uint32_t virtual_key) {
    // The masks cover the left and right key of each kind. Keys other than these three read as up.
    uint16_t mods = screen_state().modifiers;
    switch (virtual_key) {
        case VK_SHIFT:
            return (mods & KMOD_SHIFT) != 0;
        case VK_CONTROL:
            return (mods & KMOD_CTRL) != 0;
        case VK_MENU:
            return (mods & KMOD_ALT) != 0;
        default:
            return false;
    }
}

// An id serves as its own handle. Unknown ids give 0, which set_cursor takes as a request to hide
// the cursor.
CursorHandle load_cursor(uintptr_t id) {
    switch (id) {
        case IDC_ARROW:
        case IDC_IBEAM:
        case IDC_WAIT:
        case IDC_CROSS:
        case IDC_HAND:
        case IDC_HELP:
            return id;
        default:
            return 0;
    }
}

namespace {

void apply_cursor() {
    ScreenState& state = screen_state();
    if (!state.open) return;
    // Each SDL cursor is created once and kept for reuse, as the cursor is set again and again
    // while the pointer moves.
    static std::map<CursorHandle, SDL_Cursor*> made;
    // Two conditions together show the cursor: one must be set, and show_cursor's counter must not
    // be below 0.
    if (state.cursor && state.cursor_count >= 0) {
        SDL_SystemCursor kind = SDL_SYSTEM_CURSOR_ARROW;
        switch (state.cursor) {
            case IDC_IBEAM:
                kind = SDL_SYSTEM_CURSOR_IBEAM;
                break;
            case IDC_WAIT:
                kind = SDL_SYSTEM_CURSOR_WAIT;
                break;
            case IDC_CROSS:
                kind = SDL_SYSTEM_CURSOR_CROSSHAIR;
                break;
            case IDC_HAND:
                kind = SDL_SYSTEM_CURSOR_HAND;
                break;
            default:  // the help cursor has no SDL shape of its own
                break;
        }
        SDL_Cursor*& cursor = made[state.cursor];
        if (!cursor) cursor = SDL_CreateSystemCursor(kind);
        // SDL is called only when something changes, here and for the visibility below.
        if (cursor && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
        if (SDL_ShowCursor(SDL_QUERY) != SDL_ENABLE) SDL_ShowCursor(SDL_ENABLE);
    } else if (SDL_ShowCursor(SDL_QUERY) != SDL_DISABLE) {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

}  // namespace

CursorHandle set_cursor(CursorHandle cursor) {
    ScreenState& state = screen_state();
    CursorHandle previous = state.cursor;
    state.cursor = cursor;
    apply_cursor();
    return previous;
}

// Calls have to balance: from 0, two hides give -2, and it takes two shows before the cursor is
// back.
int show_cursor(bool show) {
    ScreenState& state = screen_state();
    state.cursor_count += show ? 1 : -1;
    apply_cursor();
    return state.cursor_count;
}

bool get_cursor_pos(Point* point) {
    if (!point || !screen_state().open) return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = Point{x, y};
    return true;
}

int get_system_metrics(int index) {
    int width = 640, height = 480;
    SDL_DisplayMode mode;
    // Asks for the desktop's mode, not the current one, so a full-screen mode of another size does
    // not alter the metrics. It is read on each call and so follows a changed desktop.
    if (screen_state().open && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return width;
        case SM_CYSCREEN:
        case SM_CYFULLSCREEN:
            return height;
        case SM_CYMENU:
            return menu_bar_height;
        default:  // frames, borders and captions are the window manager's
            return 0;
    }
}

bool system_parameters_info(uint32_t action, uint32_t uparam, void* param, uint32_t flags) {
    (void)uparam, (void)flags;
    if (action != SPI_GETWORKAREA || !param) return false;
    Rect* rect = static_cast<Rect*>(param);
    SDL_Rect usable;
    if (screen_state().open && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        *rect = Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    } else {
        *rect = Rect{0, 0, get_system_metrics(SM_CXSCREEN), get_system_metrics(SM_CYSCREEN)};
    }
    return true;
}

namespace {

// An adopted window has no behaviour of its own on our side, so its messages get the defaults.
LResult foreign_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

}  // namespace

WindowHandle adopt_foreign_window(unsigned long x11_window) {
    ScreenState& state = screen_state();
    Display* display = own_display();
    if (!state.x11 || !display || !x11_window) return 0;
    // The same X window is adopted once, and later calls return the existing handle. A record
    // marked gone is not reused, as it is about to be destroyed.
    for (const auto& [handle, window] : state.windows)
        if (window.foreign && window.xid == x11_window && !window.foreign_gone) return handle;
    XWindowAttributes attributes;
    // Waits until the server has dealt with everything sent earlier on this connection, so the
    // query below starts from a settled state.
    XSync(display, False);
    if (!XGetWindowAttributes(display, Window(x11_window), &attributes)) return 0;
    // The initialiser of a static runs once, so the class is registered on the first adoption and
    // not again.
    static bool registered = [] {
        WindowClass window_class;
        window_class.procedure = foreign_procedure;
        window_class.class_name = foreign_class;
        return register_class(window_class);
    }();
    (void)registered;
    pending_foreign = x11_window;
    WindowHandle handle = create_window(0, foreign_class, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                        attributes.width, attributes.height, 0, 0, nullptr);
    // Reset at once, so a later window cannot be taken for a foreign one.
    pending_foreign = 0;
    return handle;
}

// Gives a view into the native surface limited to the window's client area. It refuses a window
// that is hidden or has a hidden ancestor, since its pixels would land on whatever is shown there.
bool lock_window_pixels(WindowHandle handle, PixelView* view) {
    ScreenWindow* top = top_level_of(handle);
    ScreenWindow* window = find_screen_window(handle);
    if (!top || !window || !view || !is_window_visible(handle)) return false;
    PixelView whole;
    if (!native_pixels(*top, &whole)) return false;
    Rect client;
    get_client_rect(handle, &client);
    Point origin = client_origin_in_native(handle);
    client = offset_rect(client, origin.x, origin.y);
    Rect inside = intersect_rect(client, whole.bounds());
    // Row 0, column 0 of the view must be the client's (0, 0), so a window cut off at the left or
    // top is refused. Cut off at the right or bottom it is merely smaller: 100 pixels wide at x =
    // 600 in a 640-wide surface gives a view of 40.
    if (inside.empty() || inside.left != client.left || inside.top != client.top) return false;
    *view = sub_view(whole, inside);
    return true;
}

void unlock_window_pixels(WindowHandle handle, const Rect& changed) {
    ScreenWindow* top = top_level_of(handle);
    if (!top || changed.empty()) return;
    // The changed rectangle is in client coordinates and the surface covers the whole native
    // window, so it is shifted the same way as in lock_window_pixels.
    Point origin = client_origin_in_native(handle);
    show_native_rect(*top, offset_rect(changed, origin.x, origin.y));
}

void* native_sdl_window(WindowHandle handle) {
    ScreenWindow* top = top_level_of(handle);
    return top ? top->sdl : nullptr;
}

// The record is marked full screen only after SDL has agreed. The flag then removes the menu bar
// from the geometry, so the client area becomes the whole width × height.
bool enter_window_full_screen(WindowHandle handle, int width, int height, int refresh_rate) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !window->top_level) return false;
    // show_window returns the earlier visibility, so false is normal for a window shown for the
    // first time. Whether a native window now exists is tested below.
    if (!window->sdl && !show_window(handle, SW_SHOW) && !find_screen_window(handle)) return false;
    window = find_screen_window(handle);
    if (!window || !window->sdl) return false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    int result = 0;
    // At the desktop's own size SDL's desktop full screen is used, which leaves the display mode
    // alone.
    if (width == desktop.w && height == desktop.h &&
        (refresh_rate == 0 || refresh_rate == desktop.refresh_rate)) {
        result = SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_DisplayMode wanted = desktop, found;
        wanted.w = width;
        wanted.h = height;
        wanted.refresh_rate = refresh_rate;
        // SDL's closest mode may be a larger one, for example 800 × 600 when 640 × 480 was asked
        // for, so anything but the exact size is turned down.
        if (!SDL_GetClosestDisplayMode(0, &wanted, &found) || found.w != width || found.h != height)
            return false;
        // The mode has to be chosen before the switch below, which uses it.
        if (SDL_SetWindowDisplayMode(window->sdl, &found) != 0) return false;
        result = SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN);
    }
    if (result != 0) return false;
    window->full_screen = true;
    // Raised and given the keyboard now; losing the focus later takes the screen away.
    window->has_focus = true;
    window->rect = Rect{0, 0, width, height};
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    SDL_SetWindowKeyboardGrab(window->sdl, SDL_TRUE);
    // A picture that runs without input must not be blanked. leave_window_full_screen, or
    // window_destroyed if the window goes first, allows the screen saver again.
    SDL_DisableScreenSaver();
    invalidate_tree(handle);
    return true;
}

void leave_window_full_screen(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !window->sdl || !window->full_screen) return;
    SDL_SetWindowKeyboardGrab(window->sdl, SDL_FALSE);
    SDL_SetWindowFullscreen(window->sdl, 0);
    // Cleared before the calls below, because apply_style does nothing for a full-screen window
    // and the menu bar counts only outside full screen.
    window->full_screen = false;
    wait_for_window_manager_restore(window->sdl);
    int x = 0, y = 0, w = 0, h = 0;
    // Place and size are read after the wait, so the record takes what the window manager
    // restored, not the full-screen rectangle.
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    window->rect = Rect{x, y, x + w, y + h};
    SDL_EnableScreenSaver();
    apply_style(*window);
    draw_menu_bar(*window, -1);
    invalidate_tree(handle);
}

bool window_holds_screen(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window) return false;
    // A window that is not in full screen has no screen to lose, so it counts as holding it.
    if (!window->full_screen) return true;
    if (window->minimized || !window->sdl) return false;
    if (screen_state().driver != "x11") return true;  // nothing can take it away there
    return window->has_focus;
}

// Used by input.cpp to tell whether a window lies in a tree.
bool window_in_tree(WindowHandle window, WindowHandle root) {
    return in_tree(window, root);
}
