/*
 * Answers questions about the X screen from a cache kept fresh by the server's events. Both public
 * functions go through current_facts, which drains waiting events and updates the one RootFacts
 * before anything is read. The size is taken from the event itself, while monitors are only marked
 * stale and asked for when next wanted. The cache and its connection are shared without a lock.
 */
#include "platform/ddraw/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace {

// The two known flags are separate because size and monitors are learned at different times.
// monitors_known with an empty list means that the server was asked and named none.
struct RootFacts {
    Display* display = nullptr;
    bool size_known = false;
    int width = 0;
    int height = 0;
    bool monitors_known = false;
    std::vector<Rect> monitors;
};

// Leaves size_known to the caller and the old size untouched on failure.
bool query_root_size(RootFacts& root) {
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

// An empty result stands for "cannot tell" and sends the caller to Xinerama. XRRGetMonitors needs
// RandR 1.5: version 1.5 gives 105 and passes, 1.4 gives 104 and does not.
std::vector<Rect> randr_monitors(Display* display) {
    std::vector<Rect> found;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        return found;
    int count = 0;
    // True asks for active monitors only. The array is Xlib's and goes back through
    // XRRFreeMonitors below.
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!info) return found;
    for (int i = 0; i < count; ++i) {
        const Rect r{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
        if (r.empty()) continue;
        // Putting the primary in front keeps the others in the server's order: A, B, C with B
        // primary becomes B, A, C.
        if (info[i].primary)
            found.insert(found.begin(), r);
        else
            found.push_back(r);
    }
    XRRFreeMonitors(info);
    return found;
}

std::vector<Rect> xinerama_monitors(Display* display) {
    std::vector<Rect> found;
    int event_base = 0, error_base = 0;
    if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display))
        return found;
    int count = 0;
    XineramaScreenInfo* info = XineramaQueryScreens(display, &count);
    if (!info) return found;
    for (int i = 0; i < count; ++i) {
        const Rect r{info[i].x_org, info[i].y_org, info[i].x_org + info[i].width,
                     info[i].y_org + info[i].height};
        // Cloned outputs are one monitor.
        if (!r.empty() && std::find(found.begin(), found.end(), r) == found.end())
            found.push_back(r);
    }
    XFree(info);
    return found;
}

RootFacts& root_facts() {
    // One connection of our own for the life of the program, opened on first use. It listens to
    // the root window, which every change of the screen's size (RandR or a mode set) and of its
    // monitors reconfigures, so the facts are asked for once and then again only after such an
    // event.
    static RootFacts root = [] {
        RootFacts r;
        r.display = XOpenDisplay(nullptr);
        if (!r.display) return r;
        // Events are selected before the size is asked for, so a change between the two requests
        // still arrives as an event and corrects the cache.
        XSelectInput(r.display, DefaultRootWindow(r.display), StructureNotifyMask);
        r.size_known = query_root_size(r);
        return r;
    }();
    return root;
}

// Takes in what the server told since the last call.
RootFacts* current_facts() {
    RootFacts& root = root_facts();
    if (!root.display) return nullptr;
    const Window root_window = DefaultRootWindow(root.display);
    // XPending does not wait for events, so this ends as soon as the queue is empty. After several
    // changes in a row the last event's size stands.
    while (XPending(root.display) > 0) {
        XEvent event;
        XNextEvent(root.display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == root_window) {
            root.width = event.xconfigure.width;
            root.height = event.xconfigure.height;
            root.size_known = true;
            root.monitors_known = false;
        }
    }
    return &root;
}

}  // namespace

bool x11_screen_size(int* width, int* height) {
    RootFacts* root = current_facts();
    if (!root) return false;
    // Tries again if the query at connection time failed and no event has brought a size since.
    if (!root->size_known) root->size_known = query_root_size(*root);
    if (!root->size_known) return false;
    *width = root->width;
    *height = root->height;
    return true;
}

bool x11_monitors(std::vector<Rect>* monitors) {
    RootFacts* root = current_facts();
    if (!root) return false;
    if (!root->monitors_known) {
        root->monitors = randr_monitors(root->display);
        if (root->monitors.empty()) root->monitors = xinerama_monitors(root->display);
        // Set even when both queries found nothing, so a server without monitor information is not
        // asked again on every call, only after the root window's next change.
        root->monitors_known = true;
    }
    if (root->monitors.empty()) return false;
    *monitors = root->monitors;
    return true;
}
