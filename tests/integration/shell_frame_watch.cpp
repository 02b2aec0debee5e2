// Watches the screen for the end-to-end tests, so that they wait on what a running show draws
// instead of sleeping for a time that is too long on a quiet machine and too short on a busy one.
//   shell_frame_watch changes <count> <seconds> [<width>x<height>+<x>+<y>]
//     until the region (the whole screen unless told) changed that often: a show that drew a few
//     new frames has dealt with every input sent before them.
//   shell_frame_watch colours <count> <seconds> <width>x<height>+<x>+<y>
//     until the region shows more than that many colours: a picture, not a blank window.
// Exit 0 once seen, 1 when the time ran out first, 2 on bad arguments or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

struct ScreenArea {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
};

// The area's pixels as the server keeps them; empty when the server refused (an area off the
// screen).
std::vector<unsigned long> grab(Display* display, Window root, const ScreenArea& area) {
    XImage* image =
        XGetImage(display, root, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(std::size_t(area.width) * area.height);
    for (unsigned y = 0; y < area.height; ++y)
        for (unsigned x = 0; x < area.width; ++x)
            pixels.push_back(XGetPixel(image, int(x), int(y)));
    XDestroyImage(image);
    return pixels;
}

std::size_t colour_count(const std::vector<unsigned long>& pixels) {
    return std::unordered_set<unsigned long>(pixels.begin(), pixels.end()).size();
}

int usage() {
    std::fprintf(stderr,
                 "usage: shell_frame_watch changes <count> <seconds> [WxH+X+Y]\n"
                 "       shell_frame_watch colours <count> <seconds> WxH+X+Y\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return usage();
    const bool changes = std::strcmp(argv[1], "changes") == 0;
    if (!changes && (std::strcmp(argv[1], "colours") != 0 || argc != 5)) return usage();
    const int count = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (!display || count < 1 || seconds <= 0) return 2;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    ScreenArea area{0, 0, unsigned(DisplayWidth(display, screen)),
                    unsigned(DisplayHeight(display, screen))};
    if (argc == 5 &&
        std::sscanf(argv[4], "%ux%u+%d+%d", &area.width, &area.height, &area.x, &area.y) != 4) {
        std::fprintf(stderr, "shell_frame_watch: an area is WxH+X+Y, not %s\n", argv[4]);
        return 2;
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    std::vector<unsigned long> last = grab(display, root, area);
    int seen = 0;
    bool done = !changes && colour_count(last) > std::size_t(count);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<unsigned long> now = grab(display, root, area);
        if (changes) {
            if (now != last) ++seen;
            done = seen >= count;
        } else {
            done = colour_count(now) > std::size_t(count);
        }
        last = std::move(now);
    }
    XCloseDisplay(display);
    return done ? 0 : 1;
}
