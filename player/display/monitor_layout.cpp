/*
 * Keeps the rectangles on which the frame is shown and sizes the frame for the largest.
 * take_screen_monitors stores the list in display::state(), display_monitors reads it, and
 * follow_monitor_changes compares it with the screen and rebuilds what depends on it. visible_part
 * uses only its arguments.
 */
#include "player/display/monitor_layout.h"

#include "platform/ddraw/screen.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/show/frame_composer.h"
#include "player/show/show_state.h"
#include "player/startup/startup_state.h"

namespace {

// Monitors are cut to the display and those wholly outside are dropped. The result is never empty:
// without any monitor it is the whole display.
std::vector<Rect> screen_monitors(int32_t width, int32_t height) {
    const Rect whole{0, 0, width, height};
    std::vector<Rect> found;
    if (Screen* screen = current_screen()) {
        for (const Rect& monitor : screen->monitors()) {
            const Rect r = intersect_rect(monitor, whole);
            if (!r.empty()) found.push_back(r);
        }
    }
    if (found.empty()) found.push_back(whole);
    return found;
}

// The strict comparison keeps the first of equal areas, and 64 bits keep the product from
// overflowing.
Rect largest(const std::vector<Rect>& monitors) {
    Rect best;
    for (const Rect& r : monitors)
        if (int64_t(r.width()) * r.height() > int64_t(best.width()) * best.height()) best = r;
    return best;
}

}  // namespace

std::vector<Rect> display_monitors() {
    const display::DisplayState& state = display::state();
    if (!state.monitors.empty()) return state.monitors;
    return {Rect{0, 0, startup::state().display_width, startup::state().display_height}};
}

void take_screen_monitors(bool follow, int32_t width, int32_t height) {
    display::DisplayState& state = display::state();
    state.monitors_follow_screen = follow;
    // An empty list is what makes display_monitors answer with the whole display, at the size
    // startup::state() holds at that moment.
    state.monitors = follow ? screen_monitors(width, height) : std::vector<Rect>{};
}

int32_t follow_monitor_changes() {
    display::DisplayState& state = display::state();
    if (!state.monitors_follow_screen || !state.display || state.display->windowed) return DD_OK;
    std::vector<Rect> now =
        screen_monitors(startup::state().display_width, startup::state().display_height);
    if (now == state.monitors) return DD_OK;
    state.monitors = std::move(now);
    clear_surface(state.display->back.get());
    clear_surface(state.display->primary.get());
    // The old size is noted before fit_frame_to_display can change it; the frame surface is made
    // again only if the two differ.
    const int32_t width = show::state().frame_width, height = show::state().frame_height;
    fit_frame_to_display();
    if (show::state().frame_width == width && show::state().frame_height == height) return DD_OK;
    return create_frame_surface(show::state().frame_width, show::state().frame_height);
}

void fit_frame_to_display() {
    const Rect target = largest(display_monitors());
    fit_frame_size(target.width(), target.height());
}

bool visible_part(const Rect& dest, const Rect& monitor, int32_t frame_width, int32_t frame_height,
                  Rect* shown, Rect* source) {
    *shown = intersect_rect(dest, monitor);
    if (shown->empty() || dest.empty() || frame_width <= 0 || frame_height <= 0) return false;
    // The frame's pixels under the visible part, at the zoom of dest.
    auto frame_x = [&](int32_t x) {
        // With dest from -100 to 900 and a frame 500 wide, screen column 0 maps to 100 × 500 /
        // 1000 = 50.
        return int32_t(int64_t(x - dest.left) * frame_width / dest.width());
    };
    auto frame_y = [&](int32_t y) {
        return int32_t(int64_t(y - dest.top) * frame_height / dest.height());
    };
    *source = Rect{frame_x(shown->left), frame_y(shown->top), frame_x(shown->right),
                   frame_y(shown->bottom)};
    // At fourfold zoom a strip of 3 columns at the left edge of dest maps to frame columns 0 to 0,
    // which is empty. shown has been written even when the result is false.
    return !source->empty();
}
