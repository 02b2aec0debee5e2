#include "platform/ddraw/x11_screen_size.h"

#include <X11/Xlib.h>

namespace {

struct RootSize {
    Display* display = nullptr;
    bool known = false;
    int width = 0;
    int height = 0;
};

bool query_root_size(RootSize& root) {
    Window window = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(root.display, DefaultRootWindow(root.display), &window, &x, &y, &w, &h,
                      &border, &depth))
        return false;
    root.width = int(w);
    root.height = int(h);
    return true;
}

RootSize& root_size() {
    // One connection of our own for the life of the program, opened on first use. It listens to
    // the root window, which every change of the screen's size (RandR or a mode set) resizes, so
    // the size is asked for once and then follows those events without a round trip per call.
    static RootSize root = [] {
        RootSize r;
        r.display = XOpenDisplay(nullptr);
        if (!r.display) return r;
        XSelectInput(r.display, DefaultRootWindow(r.display), StructureNotifyMask);
        r.known = query_root_size(r);
        return r;
    }();
    return root;
}

}  // namespace

bool x11_screen_size(int* width, int* height) {
    RootSize& root = root_size();
    if (!root.display) return false;
    const Window root_window = DefaultRootWindow(root.display);
    while (XPending(root.display) > 0) {
        XEvent event;
        XNextEvent(root.display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == root_window) {
            root.width = event.xconfigure.width;
            root.height = event.xconfigure.height;
            root.known = true;
        }
    }
    if (!root.known) root.known = query_root_size(root);
    if (!root.known) return false;
    *width = root.width;
    *height = root.height;
    return true;
}
