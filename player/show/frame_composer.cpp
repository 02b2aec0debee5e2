/*
 * Builds the shown frame in stages. prepare_source crops, zooms, recolours and dithers the movie
 * picture; compose_frame binds the active scene to that source, updates it and blends the emblem
 * over its output. fit_frame_size runs the same path at zoom 1 to learn the native size, then sets
 * the frame size that a later fitted compose_frame reads. The stages share the show's state, where
 * frame_picture is a borrowed pointer into the active scene and is set again after each bind.
 */
#include "player/show/frame_composer.h"

#include <algorithm>

#include "common/millisecond_clock.h"
#include "player/data/data_state.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/engine/colour_mixer.h"
#include "player/engine/colour_steps.h"
#include "player/engine/movie_styles.h"
#include "player/show/colour_source.h"
#include "player/startup/startup_state.h"

namespace {

// Milliseconds from `start` to `now`; a clock reading before the start counts as none.
int32_t elapsed_ms(uint32_t now, uint32_t start) {
    // The unsigned subtraction survives a wrap of the millisecond counter: start 0xFFFFFFF0 and
    // now 0x10 give 32.
    int32_t difference = int32_t(now - start);
    return difference < 0 ? 0 : difference;
}

template <typename T>
T clamp_index(T index, int count) {
    return index < 0 ? 0 : index >= count ? T(count - 1) : index;
}

// The bits per channel that the display (and the chosen colour depth) can show.
int32_t precision_bits() {
    // The coarser of the two limits wins: a 16-bit display gives 5, a chosen depth of 24 gives 24
    // / 3 = 8, and the result is 5.
    int32_t p = startup::state().display_bpp >= 24 ? 8 : startup::state().display_bpp >= 15 ? 5 : 3;
    return std::min(
        p, depth_bits[clamp_index(data::state().settings.color_depth_index, depth_bits_count)] / 3);
}

// Needs source_picture and active_scene to exist. The scene owns its output, so the pointer is
// fetched again after the bind rather than kept from before.
void bind_active() {
    show::state().active_scene->bind_and_renew(show::state().source_picture.get(), 0, true);
    show::state().frame_picture = show::state().active_scene->output.get();
}

void restart_cycle_on_change(uint32_t now) {
    // emblem_seen trails emblem_shown by one check, so a difference means that somebody toggled
    // the emblem since then, be it this cycle or a key press.
    if (show::state().emblem_seen != show::state().emblem_shown) {
        show::state().emblem_seen = show::state().emblem_shown;
        show::state().cycle_start = now;
    }
}

// The emblem shows for 10 s every 30 s; a toggle of emblem_shown restarts the count.
void run_emblem_cycle(uint32_t now) {
    int32_t seconds = elapsed_ms(now, show::state().cycle_start) / 1000;
    int32_t length = show::state().emblem_shown ? 10 : 20;
    // The second condition protects a toggle made from outside. If the emblem is switched on 12 s
    // into its hidden phase, 12 is already past the shown length of 10 and it would be switched
    // off again at once; instead the flip is skipped and the count restarts below.
    if (seconds >= length && show::state().emblem_seen == show::state().emblem_shown)
        show::state().emblem_shown = !show::state().emblem_shown;
    restart_cycle_on_change(now);
}

// The cursor's motion since the last frame, when it may steer the camera.
void mouse_motion(int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    int32_t x = 0, y = 0;
    if (startup::state().read_cursor_position && startup::state().read_cursor_position(&x, &y)) {
        // Until a position was taken (normally by the display set-up) there is nothing to
        // measure from: a first reading gives no motion rather than a jump from the origin.
        if (show::state().cursor_known) {
            *dx = x - show::state().last_cursor_x;
            *dy = y - show::state().last_cursor_y;
        }
        show::state().last_cursor_x = x;
        show::state().last_cursor_y = y;
        show::state().cursor_known = true;
    }
    // The motion is dropped only after the position has been stored, so movement made while
    // steering is off does not turn into one big jump when it is allowed again.
    if ((startup::state().start_mode == StartMode::WindowedShow &&
         !startup::state().window_active) ||
        data::state().settings.enable_mouse_moving == 0) {
        *dx = *dy = 0;
    }
}

}  // namespace

void take_cursor_position() {
    int32_t x = 0, y = 0;
    if (startup::state().read_cursor_position && startup::state().read_cursor_position(&x, &y)) {
        show::state().last_cursor_x = x;
        show::state().last_cursor_y = y;
        show::state().cursor_known = true;
    }
}

double size_factor() {
    switch (show::state().size_class) {
        case 0:
            return 0.5;
        case 2:
            return 2.0;
        default:
            return 1.0;
    }
}

double movie_crop(int32_t width, int32_t height, CropMargins* margins) {
    // Both sides must fit a class: 500 x 300 is too wide for class 0 and lands in class 1.
    show::state().size_class = (width <= 440 && height <= 330)   ? 0
                               : (width <= 880 && height <= 660) ? 1
                                                                 : 2;
    // Some pictures of the pack carry a frame of their own along their edges.
    CropMargins m;
    switch (data::state().movie_number) {
        case 1:
            m = {15, 10, 5, 5};
            break;
        case 2:
            m = {19, 17, 8, 14};
            break;
        case 4:
            m = {23, 5, 1, 0};
            break;
        default:
            break;
    }
    // The margins above are for a class 1 picture and scale with the class: movie 1 in class 2
    // loses 30 pixels left, 20 right, 10 at the top and 10 at the bottom.
    double k = size_factor();
    margins->left = nearest_int(m.left * k);
    margins->right = nearest_int(m.right * k);
    margins->top = nearest_int(m.top * k);
    margins->bottom = nearest_int(m.bottom * k);
    return k;
}

bool prepare_source(double zoom_x, double zoom_y, bool force) {
    // Nothing that the prepared picture depends on here has changed, so it stays. Changed colour
    // settings are not compared; a caller that changed them has to pass force. last_depth starts
    // at -1, which makes the first call go through.
    if (!force && !show::state().movie_changing &&
        startup::state().display_bpp == show::state().last_depth &&
        zoom_x == show::state().last_zoom_x && zoom_y == show::state().last_zoom_y) {
        return false;
    }
    // The active scene reads the old source picture until it is bound to the new one.
    if (show::state().active_scene) show::state().active_scene->unbind();
    show::state().frame_picture = nullptr;

    // The colour steps and the dithering below work in place, so a forced rebuild at the same zoom
    // starts again from the clean copies and saves the cropping and scaling. Both copies must
    // exist; without an emblem picture there is no emblem_cache and the other branch runs.
    if (show::state().source_cache && show::state().emblem_cache &&
        zoom_x == show::state().last_zoom_x && zoom_y == show::state().last_zoom_y &&
        !show::state().movie_changing) {
        show::state().source_picture->assign(*show::state().source_cache);
        show::state().emblem_scaled->assign(*show::state().emblem_cache);
    } else {
        show::state().source_picture.reset();
        show::state().emblem_scaled.reset();
        show::state().source_cache.reset();
        show::state().emblem_cache.reset();

        // Without a movie the show runs on black rather than on nothing.
        const Picture black(800, 600, 0);
        const Picture& movie =
            data::state().movie_picture && data::state().movie_picture->pixel_count()
                ? *data::state().movie_picture
                : black;
        CropMargins m;
        double k = movie_crop(movie.width, movie.height, &m);
        int32_t crop_width = movie.width - m.left - m.right;
        int32_t crop_height = movie.height - m.top - m.bottom;
        // Margins that would leave nothing of a very small picture are dropped, and the whole
        // picture is used.
        if (crop_width < 1 || crop_height < 1) {
            m = {};
            crop_width = movie.width;
            crop_height = movie.height;
        }
        Picture crop(crop_width, crop_height, 0);
        // The source corner at the right and bottom is inclusive, hence the -1: an 800 pixel wide
        // movie with margins 15 and 10 gives columns 15 to 789, which are the 775 of crop_width.
        crop.copy_rect(0, 0, movie, m.left, m.top, movie.width - m.right - 1,
                       movie.height - m.bottom - 1);
        show::state().source_picture = std::make_unique<Picture>(crop, zoom_x, zoom_y);
        // The emblem takes the size factor as well as the zoom, so it keeps its proportion to
        // small and large movies alike.
        if (data::state().emblem_picture && data::state().emblem_picture->pixel_count()) {
            show::state().emblem_scaled =
                std::make_unique<Picture>(*data::state().emblem_picture, k * zoom_x, k * zoom_y);
            show::state().emblem_cache = std::make_unique<Picture>(*show::state().emblem_scaled);
        }
        // This copy has to be taken before the colour steps, or the next forced rebuild would
        // colour an already coloured picture.
        show::state().source_cache = std::make_unique<Picture>(*show::state().source_picture);
    }

    apply_colour_source(
        *show::state().source_picture, data::state().settings.color_source_mode,
        &data::state().settings.transform_library, &data::state().settings.color_library,
        data::state().settings.color_library2, data::state().settings.color_correct_level * 0.1,
        uint32_t(data::state().settings.random_seed), data::state().settings.random_power);
    // These two come on top of any contrast and brightness the source itself applied. A level of
    // 50 passes 0.5 as contrast and 0.2 as brightness.
    if (data::state().settings.color_source_mode > 0) {
        apply_contrast(*show::state().source_picture,
                       data::state().settings.sp_contrast_level * 0.01);
        apply_brightness(*show::state().source_picture,
                         data::state().settings.sp_brightness_level * 0.004);
    }

    int32_t bits = precision_bits();
    // The state returned by the first dither is handed to the second, so the emblem's dithering
    // carries on from the picture's instead of starting over at 0.
    uint32_t state = dither_picture(*show::state().source_picture, bits, 0);
    if (show::state().emblem_scaled) dither_picture(*show::state().emblem_scaled, bits, state);

    show::state().last_depth = startup::state().display_bpp;
    show::state().last_zoom_x = zoom_x;
    show::state().last_zoom_y = zoom_y;
    return true;
}

bool compose_frame(Picture** out, bool fit, bool force, bool reset) {
    if (!show::state().cycle_started) {
        show::state().cycle_start = clock_ms();
        show::state().cycle_started = true;
    }
    // Dropping the template makes the block below build everything again. frame_picture is cleared
    // along with the scene that owned it.
    if (reset) {
        show::state().active_scene.reset();
        show::state().template_scene.reset();
        show::state().frame_picture = nullptr;
    }
    if (!show::state().template_scene) {
        // This comes first because movie_crop, reached from here, sets the size_class that
        // size_factor reads below, and because bind_active needs a source picture.
        prepare_source(1.0, 1.0, true);
        show::state().template_scene = std::make_unique<Scene>();
        build_style_scene(*show::state().template_scene, data::state().movie_style);
        double k = size_factor();
        if (k != 1.0)
            show::state().template_scene =
                std::make_unique<Scene>(*show::state().template_scene, k, k);
        // The first active scene is at zoom 1, so the size of its output is the native size from
        // which the zooms below are worked out.
        show::state().active_scene =
            std::make_unique<Scene>(*show::state().template_scene, 1.0, 1.0);
        bind_active();
        show::state().native_width = show::state().frame_picture->width;
        show::state().native_height = show::state().frame_picture->height;
    }

    double zoom_x = 1.0, zoom_y = 1.0;
    if (fit && show::state().native_width > 0 && show::state().native_height > 0) {
        // A native frame of 800 x 600 shown at 400 x 300 gives 0.5 on both axes. The axes are
        // computed apart, so they may differ slightly after rounding.
        zoom_x = double(show::state().frame_width) / double(show::state().native_width);
        zoom_y = double(show::state().frame_height) / double(show::state().native_height);
    }
    bool rebuilt = prepare_source(zoom_x, zoom_y, force);
    if (show::state().active_scene->zoom_x == zoom_x &&
        show::state().active_scene->zoom_y == zoom_y) {
        // A rebuild has unbound the scene from the old source, so it must be bound again even
        // though its zoom still fits.
        if (rebuilt || !show::state().active_scene->bound()) bind_active();
    } else {
        // A new size is copied from the template, not from the previous active scene, so repeated
        // resizing does not add up rounding.
        show::state().active_scene =
            std::make_unique<Scene>(*show::state().template_scene, zoom_x, zoom_y);
        bind_active();
    }

    uint32_t now = clock_ms();
    run_emblem_cycle(now);

    int32_t dx, dy;
    mouse_motion(&dx, &dy);
    // Only the first layer's camera is steered, and this must precede update so that the motion
    // counts for this frame.
    if (Layer* first = show::state().active_scene->layers[0].get(); first && first->camera) {
        first->camera->set_mouse(dx, dy);
        uint8_t automatic = data::state().settings.enable_camera_automoving != 0 ? 1 : 0;
        first->camera->set_auto(automatic, automatic);
    }

    bool drawn = show::state().active_scene->update();
    show::state().effects_time = show::state().active_scene->last_duration;

    if (show::state().emblem_shown) {
        uint32_t t0 = clock_ms();
        if (show::state().emblem_scaled && show::state().frame_picture) {
            // Fade time runs from cycle_start, which run_emblem_cycle has just reset if the emblem
            // was toggled, so a newly shown emblem begins near zero strength.
            blend_emblem(*show::state().frame_picture, *show::state().emblem_scaled,
                         elapsed_ms(t0, show::state().cycle_start) * 0.001, 10.0, 0.5);
        }
        show::state().effects_time += elapsed_ms(clock_ms(), t0);
    }
    if (out) *out = show::state().frame_picture;
    return rebuilt || drawn;
}

void fit_frame_size(int32_t window_width, int32_t window_height) {
    // The native size is measured by composing a frame at zoom 1, which also advances the show by
    // one update. It is kept until a movie change.
    if (!show::state().fit_native_known || show::state().movie_changing) {
        Picture* frame = nullptr;
        compose_frame(&frame, false, false, false);
        show::state().fit_native_width = frame ? frame->width : 1;
        show::state().fit_native_height = frame ? frame->height : 1;
        show::state().fit_native_known = true;
    }
    data::state().live_screensize_index =
        clamp_index(data::state().live_screensize_index, render_size_count);
    const RenderSize& limit = render_sizes[data::state().live_screensize_index];
    double w = std::min(window_width, limit.width);
    double h = std::min(window_height, limit.height);
    // One factor for both axes keeps the proportions, and the 1.0 prevents enlarging: 800 x 600
    // within 640 x 600 gives 0.8, so the frame is 640 x 480. The lower bound of 1 below keeps the
    // zooms above zero.
    double z =
        std::min({w / show::state().fit_native_width, h / show::state().fit_native_height, 1.0});
    show::state().frame_width = std::max(1, nearest_int(show::state().fit_native_width * z));
    show::state().frame_height = std::max(1, nearest_int(show::state().fit_native_height * z));
}

void blend_emblem(Picture& frame, const Picture& emblem, double seconds, double cycle_length,
                  double peak) {
    // With a cycle of 10 s and a peak of 0.5, the factor is 0.25 at 1 s, 0.5 from 2 s to 8 s and
    // 0.25 again at 9 s.
    double f = seconds < 2.0                   ? seconds * peak * 0.5
               : seconds <= cycle_length - 2.0 ? peak
                                               : (cycle_length - seconds) * peak * 0.5;
    if (!show::state().emblem_mixer) show::state().emblem_mixer = std::make_unique<ColourMixer>();
    show::state().emblem_mixer->set_factors(f, f, f);
    int32_t dx = 0, dy = 0, sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    if (centre_blit(frame.width, frame.height, dx, dy, emblem.width, emblem.height, sx0, sy0, sx1,
                    sy1)) {
        show::state().emblem_mixer->apply_blit(frame, dx, dy, emblem, sx0, sy0, sx1, sy1);
    }
}
