// Windows of other X clients (the display settings' preview area) as parents of our windows.

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/sdl/screen_state.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_backend.h"

namespace {

// Gives an X window of another client a record in our window table, so that our windows can have
// it as parent. adopt_foreign_window leaves the X id in pending_foreign and creates a window of a
// class of its own; is_pending_foreign tells that creation from others, and attach_pending_foreign
// wraps the existing X window in SDL instead of making a new one. The other client may destroy its
// window whenever it likes, so the error handler marks the record foreign_gone, after which
// geometry queries fail and adoption passes it over.
constexpr char foreign_class[] = "cfx foreign window";
unsigned long pending_foreign = 0;  // the X window adopt_foreign_window is making a record for

LResult foreign_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

// Errors of X requests (mostly a host that destroyed our preview's parent) must never end the
// program, as Xlib's own handler would.
int ignore_x_error(Display*, XErrorEvent* error) {
    // Touches just our own table, because an Xlib error handler must not send requests to the
    // server.
    ScreenState& state = screen_state();
    for (auto& [handle, window] : state.windows)
        if (window.foreign && window.xid == error->resourceid &&
            (error->error_code == BadWindow || error->error_code == BadDrawable))
            window.foreign_gone = true;
    return 0;
}

}  // namespace

void watch_x_errors() {
    XSetErrorHandler(ignore_x_error);
}

// The class name is needed besides the pending id, as another window could be created while the
// adoption is under way.
bool is_pending_foreign(const CreateStruct& create) {
    return pending_foreign && std::strcmp(create.class_name, foreign_class) == 0;
}

bool attach_pending_foreign(ScreenWindow& window) {
    window.foreign = true;
    window.xid = pending_foreign;
    window.visible = true;
    window.sdl = SDL_CreateWindowFrom(reinterpret_cast<void*>(window.xid));
    if (!window.sdl) return false;
    SDL_SetWindowData(window.sdl, "cfx", reinterpret_cast<void*>(uintptr_t(window.handle)));
    set_native_window(window.handle, window.sdl);
    // SDL listens to nothing of a window it did not make; button presses stay with the host,
    // since only one client may select them.
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller has, so it must be
    // filled in before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.sdl, &info) && info.subsystem == SDL_SYSWM_X11)
        XSelectInput(info.info.x11.display, Window(window.xid),
                     ExposureMask | StructureNotifyMask | VisibilityChangeMask | FocusChangeMask |
                         KeyPressMask | KeyReleaseMask | PointerMotionMask | EnterWindowMask |
                         LeaveWindowMask);
    watch_visibility(window);
    foreign_geometry(window, &window.rect);
    return true;
}

bool foreign_geometry(const ScreenWindow& window, Rect* rect) {
    Display* display = own_display();
    if (!display || window.foreign_gone) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, Window(window.xid), &attributes)) return false;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the X parent, so the window's own corner is
    // translated to the root instead. A corner at (100, 50) and a size of 152 by 112 give 100, 50,
    // 252, 162.
    if (!XTranslateCoordinates(display, Window(window.xid), attributes.root, 0, 0, &x, &y, &child))
        return false;
    *rect = Rect{x, y, x + attributes.width, y + attributes.height};
    return true;
}

WindowHandle adopt_foreign_window(unsigned long x11_window) {
    ScreenState& state = screen_state();
    Display* display = own_display();
    if (!state.x11 || !display || !x11_window) return 0;
    // Adopting the same window twice answers the same handle; a record marked gone does not count,
    // as X may give its id to a new window.
    for (const auto& [handle, window] : state.windows)
        if (window.foreign && window.xid == x11_window && !window.foreign_gone) return handle;
    XWindowAttributes attributes;
    XSync(display, False);
    if (!XGetWindowAttributes(display, Window(x11_window), &attributes)) return 0;
    // The initialiser of a static runs once, so the class is registered at the first adoption.
    static bool registered = [] {
        WindowClass window_class;
        window_class.procedure = foreign_procedure;
        window_class.class_name = foreign_class;
        return register_class(window_class);
    }();
    (void)registered;
    // Set just for the length of create_window: left standing, it would make a later window of
    // this class attach to the old X window.
    pending_foreign = x11_window;
    WindowHandle handle = create_window(0, foreign_class, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                        attributes.width, attributes.height, 0, 0, nullptr);
    pending_foreign = 0;
    return handle;
}

unsigned long x11_root_window() {
    Display* display = own_display();
    return screen_state().x11 && display ? DefaultRootWindow(display) : 0;
}
