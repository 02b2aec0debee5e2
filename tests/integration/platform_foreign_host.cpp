// A plain X window that another program draws into, steered from standard input: prints the
// window's id once it is mapped, then takes the commands "move X Y" and "destroy" (the window
// goes, the program stays until its input ends).

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 50, 50, 200, 150, 0,
                                        BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "cfx foreign host");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    // Shown once the window manager maps it; a manager slow to do so holds nothing up.
    XSync(display, False);
    for (int waited = 0; waited < 3000; waited += 10) {
        bool mapped = false;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = mapped || event.type == MapNotify;
        }
        if (mapped) break;
        pollfd wait_fd{ConnectionNumber(display), POLLIN, 0};
        poll(&wait_fd, 1, 10);
    }
    std::printf("%lu\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    std::string line;
    char c;
    bool alive = true;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        pollfd fds[2] = {{0, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        if (read(0, &c, 1) != 1) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        int x = 0, y = 0;
        if (alive && std::sscanf(line.c_str(), "move %d %d", &x, &y) == 2) {
            XMoveWindow(display, window, x, y);
        } else if (alive && line == "destroy") {
            XDestroyWindow(display, window);
            alive = false;
        }
        XSync(display, False);
        std::printf("done %s\n", line.c_str());
        std::fflush(stdout);
        line.clear();
    }
    XCloseDisplay(display);
    return 0;
}
