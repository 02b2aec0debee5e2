/*
 * Makes one frame and brings it to the screen by one of two routes. Without the info line, the
 * picture is offered directly to present_picture. With it, or when the direct route is not
 * implemented, the picture is copied to the frame surface, blitted to the back buffer for each
 * monitor and presented. Both routes share one list of rectangles, which place_frame works out per
 * monitor. A negative display result ends the tick and goes to the caller.
 */
#include "player/shell/full_screen_tick.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "player/data/data_state.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/display/frame_presentation.h"
#include "player/display/info_text.h"
#include "player/display/monitor_layout.h"
#include "player/shell/frame_stats.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"

namespace {

// The cast cuts toward zero, so half is added away from zero first: 2.5 gives 3 and -2.5 gives -3.
int32_t nearest(double value) {
    return int32_t(value < 0 ? value - 0.5 : value + 0.5);
}

// Where each monitor shows the frame, placed for the monitor's own size.
std::vector<MonitorFrame> monitor_frames() {
    const bool small_preview =
        startup::state().start_mode == StartMode::Preview && show::state().size_class < 2;
    std::vector<MonitorFrame> frames;
    for (const Rect& monitor : display_monitors()) {
        const FramePlacement placement =
            place_frame(data::state().live_fullscrn_blt_mode, monitor.width(), monitor.height(),
                        show::state().frame_width, show::state().frame_height, small_preview);
        // place_frame counts from the monitor's own corner. On a monitor whose left edge is 1920,
        // a frame placed at x 240 lands at 2160.
        frames.push_back({monitor, offset_rect(placement.dest, monitor.left, monitor.top)});
    }
    return frames;
}

// The frame surface onto the back buffer at each monitor's place, with bands around it.
HRESULT frames_to_back(const std::vector<MonitorFrame>& frames) {
    for (const MonitorFrame& f : frames) {
        if (!(f.dest == f.monitor)) {
            if (HRESULT r = fill_back_around(band_colour, f.monitor, f.dest); r < 0) return r;
        }
        // A destination inside its monitor takes the whole frame surface; only an overhanging one
        // needs a source cut to match.
        if (rect_contains(f.monitor, f.dest)) {
            if (HRESULT r = blit_to_back(f.dest); r < 0) return r;
            continue;
        }
        // A frame made for a larger monitor and shown unzoomed overhangs a smaller one.
        Rect shown, source;
        if (visible_part(f.dest, f.monitor, show::state().frame_width, show::state().frame_height,
                         &shown, &source)) {
            if (HRESULT r = blit_to_back(shown, &source); r < 0) return r;
        }
    }
    return DD_OK;
}

}  // namespace

FramePlacement place_frame(int32_t mode, int32_t screen_width, int32_t screen_height,
                           int32_t frame_width, int32_t frame_height, bool small_preview) {
    FramePlacement placement;
    const Rect whole{0, 0, screen_width, screen_height};
    // A small preview leaves this branch only when both sides are larger, so 1280 × 768 is still
    // stretched. Otherwise it falls through to the zoom below, which holds it to 1024 × 768.
    if (mode == 1 && !(small_preview && screen_width > 1024 && screen_height > 768)) {
        placement.dest = whole;
        return placement;
    }
    if (mode == 2) {
        placement.fill_bands = screen_width != frame_width || screen_height != frame_height;
        // A frame larger than the screen gets a negative corner: 1280 on 1024 gives x = -128 and a
        // right edge of 1152. frames_to_back cuts off the overhang.
        const int32_t x = (screen_width - frame_width) / 2;
        const int32_t y = (screen_height - frame_height) / 2;
        placement.dest = Rect{x, y, x + frame_width, y + frame_height};
        return placement;
    }
    // The smaller ratio makes both sides fit. 640 × 480 on 1920 × 1080 has ratios 3 and 2.25, so
    // it becomes 1440 × 1080 at x = 240. Both frame sizes must be above 0.
    const double z =
        std::min(double(screen_width) / frame_width, double(screen_height) / frame_height);
    // Rounding may neither pass the screen edge nor leave a side at 0. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    int32_t w = std::clamp(nearest(frame_width * z), 1, std::max(1, screen_width));
    int32_t h = std::clamp(nearest(frame_height * z), 1, std::max(1, screen_height));
    if (small_preview) {
        w = std::min(w, 1024);
        h = std::min(h, 768);
    }
    const int32_t x = (screen_width - w) / 2;
    const int32_t y = (screen_height - h) / 2;
    placement.fill_bands = w != screen_width || h != screen_height;
    placement.dest = Rect{x, y, x + w, y + h};
    return placement;
}

int32_t full_screen_tick() {
    show::state().effects_time = 0;
    std::unique_ptr<Picture> depth_test;
    Picture* picture = nullptr;
    // The depth test replaces the movie for this tick, so no movie change is looked for. Its
    // picture is owned at function level because the plain pointer is used until the copy below.
    if (data::state().settings.show_depth_test) {
        depth_test =
            std::make_unique<Picture>(show::state().frame_width, show::state().frame_height, 0u);
        draw_depth_test(*depth_test);
        picture = depth_test.get();
    } else {
        show::state().movie_changing = movie_change_due();
        // The frame surface is created only after the fit, from the frame size as it stands then,
        // and the second compose_frame delivers the picture. movie_changing stays true through all
        // these steps.
        if (show::state().movie_changing) {
            // A playlist or movie that fails now leaves the show on what it had.
            load_playlist_entry(true);
            load_movie();
            compose_frame(nullptr, true, true, true);
            fit_frame_to_display();
            create_frame_surface(show::state().frame_width, show::state().frame_height);
            compose_frame(&picture, true, false, false);
            show::state().movie_changing = false;
        } else if (!compose_frame(&picture, true, false, false)) {
            return 0;
        }
    }

    const std::vector<MonitorFrame> frames = monitor_frames();
    // Without the info line over it, a full-screen frame goes straight onto the screen.
    if (picture && data::state().live_info_mode == 0) {
        HRESULT result = present_picture(*picture, frames, band_colour);
        // Only E_NOTIMPL leads on to the surface route; any other result, success or error, is
        // final for this tick.
        if (result != E_NOTIMPL) {
            if (result >= 0) note_frame_presented();
            return result;
        }
    }

    HRESULT result = copy_frame_to_surface(picture);
    if (result < 0) return result;

    if (data::state().live_info_mode != 0) {
        if (startup::state().start_mode != StartMode::WindowedShow) {
            // Keep the line away from the cursor, so that it never sits under it.
            int32_t x = 0, y = 0;
            if (startup::state().read_cursor_position &&
                startup::state().read_cursor_position(&x, &y)) {
                // Only the outer four rows at the top and bottom move the line. At a display
                // height of 768, y = 765 puts it at 4 and y = 2 puts it 50 above the frame's lower
                // edge; between them info_y keeps its value.
                if (y < 4)
                    display::state().info_y = show::state().frame_height - 50;
                else if (y >= startup::state().display_height - 4)
                    display::state().info_y = 4;
            }
        }
        // The line is drawn after the frame copy, which would otherwise cover it.
        result = update_info_text(false, true);
        if (result < 0) return result;
    }

    result = frames_to_back(frames);
    if (result < 0) return result;
    if (!display::state().display) return E_POINTER;
    result = display::state().display->present();
    if (result >= 0) note_frame_presented();
    return result;
}
