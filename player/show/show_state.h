#pragma once
// What the show keeps between frames, in one object: the composer's scenes and pictures, the
// frame sizes, the emblem's cycle, the colour source's last transforms, and the caches the composer
// keeps to skip work that would give the same picture again. A fresh object is the show of a
// program just started: a new run in the same process (tools, tests) assigns one.

#include <cstdint>
#include <memory>

#include "player/engine/colour_mixer.h"
#include "player/engine/scene.h"
#include "player/picture/color_records.h"
#include "player/picture/picture.h"

namespace show {

struct ShowState {
    std::unique_ptr<Scene> template_scene;
    std::unique_ptr<Scene> active_scene;
    Picture* frame_picture = nullptr;  // the active scene's output
    int32_t native_width = 0;          // frame size at zoom 1
    int32_t native_height = 0;
    int32_t frame_width = 1;  // displayed frame size, set by fit_frame_size; at least 1
    int32_t frame_height = 1;
    std::unique_ptr<Picture> source_picture;
    std::unique_ptr<Picture> emblem_scaled;
    int32_t size_class = 0;    // 0 small, 1 medium, 2 large movie picture
    int32_t emblem_shown = 0;  // SPACE toggles it
    int32_t emblem_seen = 0;
    uint32_t cycle_start = 0;
    int32_t effects_time = 0;     // milliseconds of scene update and emblem in the last frame
    bool movie_changing = false;  // a movie change is being carried out

    // The last transform the "Random Color" source made, and the last mix of the "Color Library"
    // source; kept for the dialog's buttons that store them into the libraries.
    ColorRecord random_colour{};
    ColorRecord mixed_colour{};

    // The composer's own: the source before the colour steps and the emblem at the last zoom,
    // with the zoom and depth they were made for.
    std::unique_ptr<Picture> source_cache;
    std::unique_ptr<Picture> emblem_cache;
    double last_zoom_x = 0.0;
    double last_zoom_y = 0.0;
    int32_t last_depth = -1;
    bool cycle_started = false;
    // The cursor position the next frame's mouse motion is measured from.
    bool cursor_known = false;
    int32_t last_cursor_x = 0;
    int32_t last_cursor_y = 0;
    // The native size the frame size was last fitted for.
    bool fit_native_known = false;
    int32_t fit_native_width = 0;
    int32_t fit_native_height = 0;
    std::unique_ptr<ColourMixer> emblem_mixer;
};

ShowState& state();

}  // namespace show
