// A stand-in for the display settings' preview area: a plain X window of the given size that a
// preview is drawn into. Prints the window's id once it is mapped, then lives until it is told
// to end (SIGTERM) or its window is closed.
// With --over it is a window over all others at that place instead, as a screen locker's: no
// window manager moves it or gives it the focus, and it covers what lies below.
// Usage: shell_preview_host <width> <height> [--over <x> <y>]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile std::sig_atomic_t ending = 0;

void on_end(int) {
    ending = 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool over = argc == 6 && std::strcmp(argv[3], "--over") == 0;
    if (argc != 3 && !over) {
        std::fprintf(stderr, "usage: shell_preview_host <width> <height> [--over <x> <y>]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int x = over ? std::atoi(argv[4]) : 0;
    const int y = over ? std::atoi(argv[5]) : 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display || width < 1 || height < 1) return 1;
    std::signal(SIGTERM, on_end);
    std::signal(SIGINT, on_end);
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, unsigned(width),
                                        unsigned(height), 0, BlackPixel(display, screen),
                                        BlackPixel(display, screen));
    if (over) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    }
    XStoreName(display, window, "cfx preview host");
    // The window manager must not grow or shrink the area the preview was sized for.
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    std::printf("%lu\n", window);
    std::fflush(stdout);
    while (!ending) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 100);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
