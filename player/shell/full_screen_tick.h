#pragma once
// One tick of a DirectDraw show: the movie change, the frame, its copy into the frame surface,
// the info line, and its presentation on the screen in one of the three presentation modes.

#include <cstdint>

#include "platform/gdi/rect.h"

// Where the frame surface goes on the back buffer, and whether the back buffer is filled with
// the band colour first.
struct FramePlacement {
    Rect dest;
    bool fill_bands = false;
};

// The colour of the bands around a frame that does not cover the screen (red 0x20, green 0x40,
// blue 0x20, as a COLORREF).
constexpr uint32_t band_colour = 0x204020;

// Presentation modes: 0 (and any unknown value) proportional zoom, 1 stretch over the whole
// screen, 2 copy without zoom. small_preview: a preview of a small or medium movie, whose zoom is
// held within 1024 × 768.
FramePlacement place_frame(int32_t mode, int32_t screen_width, int32_t screen_height,
                           int32_t frame_width, int32_t frame_height, bool small_preview);

// 0 on success; otherwise the display error, which frame_tick handles.
int32_t full_screen_tick();
