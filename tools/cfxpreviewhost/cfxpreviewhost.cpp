// cfxpreviewhost: plays the desktop's display settings for a screen saver's preview. It opens a
// window with a preview area (an X window of its own), starts the given command with that
// area's window id as its last argument, as the display settings start a preview, and can move
// itself so that the preview has to follow. Closing the window (or SIGTERM) destroys the area
// first, which ends a well-behaved preview, then waits for the command.
//
// Usage: cfxpreviewhost [--size WxH] [--move DX,DY] -- command [argument...]
//   --size  the preview area (default 152x112, the classic monitor picture's screen)
//   --move  every second the window steps by DX,DY and back again; arrow keys move it by 10

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/process.h"

namespace {

volatile sig_atomic_t ending = 0;

void on_signal(int) {
    ending = 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: cfxpreviewhost [--size WxH] [--move DX,DY] -- command [argument...]\n");
    return 2;
}

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The command's exit code once it ended (-1 while it runs).
int reap(Process& child) {
    int code = -1;
    return wait_process(child, 0, &code) == WaitResult::ended ? code : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 152, height = 112, step_x = 0, step_y = 0;
    int first = 1;
    for (; first < argc; ++first) {
        std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--size" && first + 1 < argc) {
            if (std::sscanf(argv[++first], "%dx%d", &width, &height) != 2) return usage();
        } else if (arg == "--move" && first + 1 < argc) {
            if (std::sscanf(argv[++first], "%d,%d", &step_x, &step_y) != 2) return usage();
        } else {
            return usage();
        }
    }
    if (first >= argc || width < 1 || height < 1 || width > 4096 || height > 4096) return usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cfxpreviewhost: no X display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    const int margin = 24;
    const unsigned long grey = 0xD4D0C8;  // as a 24-bit pixel; fine on deeper visuals too
    Window frame = XCreateSimpleWindow(
        display, RootWindow(display, screen), 60, 60, unsigned(width + 2 * margin),
        unsigned(height + 2 * margin), 0, BlackPixel(display, screen),
        DefaultDepth(display, screen) >= 24 ? grey : WhitePixel(display, screen));
    Window area =
        XCreateSimpleWindow(display, frame, margin, margin, unsigned(width), unsigned(height), 0,
                            BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, frame, "Display Settings");
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, frame, &delete_window, 1);
    XSelectInput(display, frame, StructureNotifyMask | KeyPressMask);
    XMapWindow(display, area);
    XMapWindow(display, frame);
    // Shown once the window manager maps it; a manager slow to do so holds nothing up.
    XSync(display, False);
    for (int waited = 0; waited < 3000; waited += 10) {
        bool mapped = false;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = mapped || (event.type == MapNotify && event.xmap.window == frame);
        }
        if (mapped) break;
        pollfd wait_fd{ConnectionNumber(display), POLLIN, 0};
        poll(&wait_fd, 1, 10);
    }
    XSync(display, False);

    // The command, with the area's id as one more argument; no shell is involved.
    std::vector<std::string> words(argv + first, argv + argc);
    words.push_back(std::to_string(static_cast<unsigned long>(area)));
    Process child;
    if (!start_process(words, &child)) {
        std::fprintf(stderr, "cfxpreviewhost: cannot start %s\n", words[0].c_str());
        return 1;
    }
    std::printf("%lu %d\n", static_cast<unsigned long>(area), int(child.pid));
    std::fflush(stdout);

    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    int x = 60, y = 60, code = -1;
    bool stepped = false;
    long next_move = now_ms() + 1000;
    while (!ending && code < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == delete_window)
                ending = 1;
            if (event.type == KeyPress) {
                KeySym key = XLookupKeysym(&event.xkey, 0);
                int dx = key == XK_Left ? -10 : key == XK_Right ? 10 : 0;
                int dy = key == XK_Up ? -10 : key == XK_Down ? 10 : 0;
                if (dx || dy) {
                    x += dx, y += dy;
                    XMoveWindow(display, frame, x, y);
                }
            }
        }
        if ((step_x || step_y) && now_ms() >= next_move) {
            int sign = stepped ? -1 : 1;
            x += sign * step_x, y += sign * step_y;
            stepped = !stepped;
            XMoveWindow(display, frame, x, y);
            XFlush(display);
            next_move += 1000;
        }
        code = reap(child);
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    // The area goes first: that is what ends a preview.
    XDestroyWindow(display, area);
    XSync(display, False);
    if (code < 0 && wait_process(child, 5000, &code) != WaitResult::ended) {
        kill(child.pid, SIGTERM);
        wait_process(child, wait_forever);
        code = 1;
    }
    XDestroyWindow(display, frame);
    XCloseDisplay(display);
    return code;
}
