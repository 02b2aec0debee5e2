#pragma once
// The frame composer: turns the loaded movie picture into the frame that is shown, once per
// tick. It keeps the movie's scene twice — a template built by the movie style at zoom 1 and an
// active copy at the displayed size, bound to the prepared source picture — owns the source
// picture (the movie cropped, zoomed and colour-corrected), steers the first camera with the
// mouse and fades the emblem in on its 30-second cycle. There is exactly one composer; what it
// keeps is the show's state (show_state.h).

#include <cstdint>
#include <memory>

#include "player/engine/scene.h"
#include "player/picture/picture.h"
#include "player/show/show_state.h"

// Makes the next frame; true when the source was rebuilt or the scene drew. fit: at
// frame_width × frame_height (else at zoom 1); force: rebuild the source; reset: have the style
// build a new template. out (when given) receives the frame.
bool compose_frame(Picture** out, bool fit, bool force, bool reset);

// True when source_picture was (re)made.
bool prepare_source(double zoom_x, double zoom_y, bool force);

struct CropMargins {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
// Sets size_class from the movie picture's size and gives the crop margins; returns the size
// factor.
double movie_crop(int32_t width, int32_t height, CropMargins* margins);

// 0.5, 1.0 or 2.0 by size_class.
double size_factor();

// Sets frame_width × frame_height: the native frame reduced to fit the window and the live
// picture size, never enlarged.
void fit_frame_size(int32_t window_width, int32_t window_height);

// Crossfades the emblem into the centre of the frame: fades in over 2 s, holds `peak`, fades out
// over the last 2 s of `cycle_length`.
void blend_emblem(Picture& frame, const Picture& emblem, double seconds, double cycle_length,
                  double peak);

// Takes the cursor's position as the last one, so that the next frame's mouse motion is measured
// from here (display set-up does this).
void take_cursor_position();
