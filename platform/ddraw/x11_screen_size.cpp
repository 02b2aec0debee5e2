#include "platform/ddraw/x11_screen_size.h"

#include <X11/Xlib.h>

bool x11_screen_size(int* width, int* height) {
    // One connection of our own for the life of the program, opened on first use.
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border,
                      &depth)) {
        return false;
    }
    *width = int(w);
    *height = int(h);
    return true;
}
