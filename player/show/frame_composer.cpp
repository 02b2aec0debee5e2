#include "player/show/frame_composer.h"

#include <algorithm>

#include "common/millisecond_clock.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/engine/colour_mixer.h"
#include "player/engine/colour_steps.h"
#include "player/engine/movie_styles.h"
#include "player/show/colour_source.h"
#include "player/startup/startup_state.h"

std::unique_ptr<Scene> template_scene;
std::unique_ptr<Scene> active_scene;
Picture* frame_picture = nullptr;
int32_t native_width = 0;
int32_t native_height = 0;
int32_t frame_width = 1;
int32_t frame_height = 1;
std::unique_ptr<Picture> source_picture;
std::unique_ptr<Picture> emblem_scaled;
int32_t size_class = 0;
int32_t emblem_shown = 0;
int32_t emblem_seen = 0;
uint32_t cycle_start = 0;
int32_t effects_time = 0;
bool movie_changing = false;

namespace {

std::unique_ptr<Picture> source_cache;
std::unique_ptr<Picture> emblem_cache;
double last_zoom_x = 0.0;
double last_zoom_y = 0.0;
int32_t last_depth = -1;
bool cycle_started = false;
bool cursor_known = false;
int32_t last_cursor_x = 0;
int32_t last_cursor_y = 0;
bool fit_native_known = false;
int32_t fit_native_width = 0;
int32_t fit_native_height = 0;
std::unique_ptr<ColourMixer> emblem_mixer;

// Milliseconds from `start` to `now`; a clock reading before the start counts as none.
int32_t elapsed_ms(uint32_t now, uint32_t start) {
    int32_t difference = int32_t(now - start);
    return difference < 0 ? 0 : difference;
}

template <typename T>
T clamp_index(T index, int count) {
    return index < 0 ? 0 : index >= count ? T(count - 1) : index;
}

// The bits per channel that the display (and the chosen colour depth) can show.
int32_t precision_bits() {
    int32_t p = display_bpp >= 24 ? 8 : display_bpp >= 15 ? 5 : 3;
    return std::min(p, depth_bits[clamp_index(settings.color_depth_index, depth_bits_count)] / 3);
}

void bind_active() {
    active_scene->bind_and_renew(source_picture.get(), 0, true);
    frame_picture = active_scene->output.get();
}

void restart_cycle_on_change(uint32_t now) {
    if (emblem_seen != emblem_shown) {
        emblem_seen = emblem_shown;
        cycle_start = now;
    }
}

// The emblem shows for 10 s every 30 s; a toggle of emblem_shown restarts the count.
void run_emblem_cycle(uint32_t now) {
    int32_t seconds = elapsed_ms(now, cycle_start) / 1000;
    int32_t length = emblem_shown ? 10 : 20;
    if (seconds >= length && emblem_seen == emblem_shown) emblem_shown = !emblem_shown;
    restart_cycle_on_change(now);
}

// The cursor's motion since the last frame, when it may steer the camera.
void mouse_motion(int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    int32_t x = 0, y = 0;
    if (read_cursor_position && read_cursor_position(&x, &y)) {
        // Until a position was taken (normally by the display set-up) there is nothing to
        // measure from: a first reading gives no motion rather than a jump from the origin.
        if (cursor_known) {
            *dx = x - last_cursor_x;
            *dy = y - last_cursor_y;
        }
        last_cursor_x = x;
        last_cursor_y = y;
        cursor_known = true;
    }
    if ((start_mode == StartMode::WindowedShow && !window_active) ||
        settings.enable_mouse_moving == 0) {
        *dx = *dy = 0;
    }
}

}  // namespace

void take_cursor_position() {
    int32_t x = 0, y = 0;
    if (read_cursor_position && read_cursor_position(&x, &y)) {
        last_cursor_x = x;
        last_cursor_y = y;
        cursor_known = true;
    }
}

double size_factor() {
    switch (size_class) {
        case 0:
            return 0.5;
        case 2:
            return 2.0;
        default:
            return 1.0;
    }
}

double movie_crop(int32_t width, int32_t height, CropMargins* margins) {
    size_class = (width <= 440 && height <= 330) ? 0 : (width <= 880 && height <= 660) ? 1 : 2;
    // Some pictures of the pack carry a frame of their own along their edges.
    CropMargins m;
    switch (movie_number) {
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
    double k = size_factor();
    margins->left = nearest_int(m.left * k);
    margins->right = nearest_int(m.right * k);
    margins->top = nearest_int(m.top * k);
    margins->bottom = nearest_int(m.bottom * k);
    return k;
}

bool prepare_source(double zoom_x, double zoom_y, bool force) {
    if (!force && !movie_changing && display_bpp == last_depth && zoom_x == last_zoom_x &&
        zoom_y == last_zoom_y) {
        return false;
    }
    // The active scene reads the old source picture until it is bound to the new one.
    if (active_scene) active_scene->unbind();
    frame_picture = nullptr;

    if (source_cache && emblem_cache && zoom_x == last_zoom_x && zoom_y == last_zoom_y &&
        !movie_changing) {
        source_picture->assign(*source_cache);
        emblem_scaled->assign(*emblem_cache);
    } else {
        source_picture.reset();
        emblem_scaled.reset();
        source_cache.reset();
        emblem_cache.reset();

        // Without a movie the show runs on black rather than on nothing.
        const Picture black(800, 600, 0);
        const Picture& movie =
            movie_picture && movie_picture->pixel_count() ? *movie_picture : black;
        CropMargins m;
        double k = movie_crop(movie.width, movie.height, &m);
        int32_t crop_width = movie.width - m.left - m.right;
        int32_t crop_height = movie.height - m.top - m.bottom;
        if (crop_width < 1 || crop_height < 1) {
            m = {};
            crop_width = movie.width;
            crop_height = movie.height;
        }
        Picture crop(crop_width, crop_height, 0);
        crop.copy_rect(0, 0, movie, m.left, m.top, movie.width - m.right - 1,
                       movie.height - m.bottom - 1);
        source_picture = std::make_unique<Picture>(crop, zoom_x, zoom_y);
        if (emblem_picture && emblem_picture->pixel_count()) {
            emblem_scaled = std::make_unique<Picture>(*emblem_picture, k * zoom_x, k * zoom_y);
            emblem_cache = std::make_unique<Picture>(*emblem_scaled);
        }
        source_cache = std::make_unique<Picture>(*source_picture);
    }

    apply_colour_source(*source_picture, settings.color_source_mode, &settings.transform_library,
                        &settings.color_library, settings.color_library2,
                        settings.color_correct_level * 0.1, uint32_t(settings.random_seed),
                        settings.random_power);
    if (settings.color_source_mode > 0) {
        apply_contrast(*source_picture, settings.sp_contrast_level * 0.01);
        apply_brightness(*source_picture, settings.sp_brightness_level * 0.004);
    }

    int32_t bits = precision_bits();
    uint32_t state = dither_picture(*source_picture, bits, 0);
    if (emblem_scaled) dither_picture(*emblem_scaled, bits, state);

    last_depth = display_bpp;
    last_zoom_x = zoom_x;
    last_zoom_y = zoom_y;
    return true;
}

bool compose_frame(Picture** out, bool fit, bool force, bool reset) {
    if (!cycle_started) {
        cycle_start = clock_ms();
        cycle_started = true;
    }
    if (reset) {
        active_scene.reset();
        template_scene.reset();
        frame_picture = nullptr;
    }
    if (!template_scene) {
        prepare_source(1.0, 1.0, true);
        template_scene = std::make_unique<Scene>();
        build_style_scene(*template_scene, movie_style);
        double k = size_factor();
        if (k != 1.0) template_scene = std::make_unique<Scene>(*template_scene, k, k);
        active_scene = std::make_unique<Scene>(*template_scene, 1.0, 1.0);
        bind_active();
        native_width = frame_picture->width;
        native_height = frame_picture->height;
    }

    double zoom_x = 1.0, zoom_y = 1.0;
    if (fit && native_width > 0 && native_height > 0) {
        zoom_x = double(frame_width) / double(native_width);
        zoom_y = double(frame_height) / double(native_height);
    }
    bool rebuilt = prepare_source(zoom_x, zoom_y, force);
    if (active_scene->zoom_x == zoom_x && active_scene->zoom_y == zoom_y) {
        if (rebuilt || !active_scene->bound()) bind_active();
    } else {
        active_scene = std::make_unique<Scene>(*template_scene, zoom_x, zoom_y);
        bind_active();
    }

    uint32_t now = clock_ms();
    run_emblem_cycle(now);

    int32_t dx, dy;
    mouse_motion(&dx, &dy);
    if (Layer* first = active_scene->layers[0].get(); first && first->camera) {
        first->camera->set_mouse(dx, dy);
        uint8_t automatic = settings.enable_camera_automoving != 0 ? 1 : 0;
        first->camera->set_auto(automatic, automatic);
    }

    bool drawn = active_scene->update();
    effects_time = active_scene->last_duration;

    if (emblem_shown) {
        uint32_t t0 = clock_ms();
        if (emblem_scaled && frame_picture) {
            blend_emblem(*frame_picture, *emblem_scaled, elapsed_ms(t0, cycle_start) * 0.001, 10.0,
                         0.5);
        }
        effects_time += elapsed_ms(clock_ms(), t0);
    }
    if (out) *out = frame_picture;
    return rebuilt || drawn;
}

void fit_frame_size(int32_t window_width, int32_t window_height) {
    if (!fit_native_known || movie_changing) {
        Picture* frame = nullptr;
        compose_frame(&frame, false, false, false);
        fit_native_width = frame ? frame->width : 1;
        fit_native_height = frame ? frame->height : 1;
        fit_native_known = true;
    }
    live_screensize_index = clamp_index(live_screensize_index, render_size_count);
    const RenderSize& limit = render_sizes[live_screensize_index];
    double w = std::min(window_width, limit.width);
    double h = std::min(window_height, limit.height);
    double z = std::min({w / fit_native_width, h / fit_native_height, 1.0});
    frame_width = std::max(1, nearest_int(fit_native_width * z));
    frame_height = std::max(1, nearest_int(fit_native_height * z));
}

void blend_emblem(Picture& frame, const Picture& emblem, double seconds, double cycle_length,
                  double peak) {
    double f = seconds < 2.0                   ? seconds * peak * 0.5
               : seconds <= cycle_length - 2.0 ? peak
                                               : (cycle_length - seconds) * peak * 0.5;
    if (!emblem_mixer) emblem_mixer = std::make_unique<ColourMixer>();
    emblem_mixer->set_factors(f, f, f);
    int32_t dx = 0, dy = 0, sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    if (centre_blit(frame.width, frame.height, dx, dy, emblem.width, emblem.height, sx0, sy0, sx1,
                    sy1)) {
        emblem_mixer->apply_blit(frame, dx, dy, emblem, sx0, sy0, sx1, sy1);
    }
}

void reset_composer() {
    active_scene.reset();
    template_scene.reset();
    frame_picture = nullptr;
    source_picture.reset();
    emblem_scaled.reset();
    source_cache.reset();
    emblem_cache.reset();
    native_width = native_height = 0;
    frame_width = frame_height = 1;
    last_zoom_x = last_zoom_y = 0.0;
    last_depth = -1;
    size_class = 0;
    emblem_shown = emblem_seen = 0;
    cycle_started = false;
    cursor_known = false;
    fit_native_known = false;
    effects_time = 0;
    movie_changing = false;
}
