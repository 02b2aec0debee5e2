// Whether anything of a native window can be seen, as the X server tells it: the window must be
// viewable (mapped, and every ancestor too: a window manager's frame, a host's dialog) and not
// covered entirely by other windows.
//
// The server reports covering (VisibilityNotify) on the window itself, but the mapping of an
// ancestor only to whoever watches that ancestor; so each ancestor is watched for its structure,
// and the ancestry is walked anew when a window of it changes parents (a window manager takes a
// window into its frame, or gives it back). After any such notification the window's map state
// is asked for once, the next time somebody wants to know.

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/sdl/screen_state.h"

namespace {

// The connection SDL reads events from: what is selected there arrives among SDL's events.
Display* event_display(const ScreenWindow& window) {
    if (!window.sdl || !screen_state().x11) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window.sdl, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

bool watches(const ScreenWindow& window, unsigned long xid) {
    return window.xid == xid || std::find(window.ancestors.begin(), window.ancestors.end(), xid) !=
                                    window.ancestors.end();
}

// Watches the ancestors from the window up to the root (selecting before asking, so that no
// change between the two goes unheard; added to whatever this connection listens to there) and
// asks whether the window is viewable now.
void look_again(ScreenWindow& window) {
    window.visibility_known = true;
    Display* display = event_display(window);
    if (!display || window.foreign_gone) return;
    std::vector<unsigned long> ancestors;
    for (Window at = Window(window.xid);;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (!parent || parent == root) break;
        XWindowAttributes attributes;
        if (!watches(window, parent) && XGetWindowAttributes(display, parent, &attributes))
            XSelectInput(display, parent, attributes.your_event_mask | StructureNotifyMask);
        ancestors.push_back(parent);
        at = parent;
    }
    window.ancestors = std::move(ancestors);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, Window(window.xid), &attributes))
        window.viewable = attributes.map_state == IsViewable;
}

}  // namespace

void watch_visibility(ScreenWindow& window) {
    Display* display = event_display(window);
    if (!display) return;
    if (!window.foreign) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_GetWindowWMInfo(window.sdl, &info);
        window.xid = info.info.x11.window;
    }
    // Added to what this connection already listens to on the window (SDL's own events).
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, Window(window.xid), &attributes)) return;
    XSelectInput(display, Window(window.xid),
                 attributes.your_event_mask | StructureNotifyMask | VisibilityChangeMask);
    window.visibility_known = false;
}

void note_visibility_event(const XEvent& event) {
    for (auto& [handle, window] : screen_state().windows) {
        if (!window.xid || !watches(window, event.xany.window)) continue;
        switch (event.type) {
            case VisibilityNotify:
                if (event.xvisibility.window != window.xid) break;
                window.obscured = event.xvisibility.state == VisibilityFullyObscured;
                window.visibility_known = false;
                break;
            case MapNotify:
            case UnmapNotify:
            case ReparentNotify:
                window.visibility_known = false;
                break;
            default:
                break;
        }
    }
}

bool window_seen(WindowHandle handle) {
    // Without a screen the window draws into whatever stands in for one (a test's).
    if (!screen_state().open) return is_window(handle);
    if (!is_window_visible(handle)) return false;
    ScreenWindow* top = top_level_of(handle);
    if (!top || top->minimized) return false;
    if (!top->xid) return true;  // no X server to ask: a shown window counts as seen
    if (!top->visibility_known) look_again(*top);
    return top->viewable && !top->obscured;
}
