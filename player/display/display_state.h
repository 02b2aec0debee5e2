#pragma once
// What the display module keeps for the whole run, in one object: the display device and the
// frame surface with its pixel format, the show window's saved placement, the info line, the
// text art's offset and the dialog preview's bitmap. A fresh object is the display of a
// program just started.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "player/display/display_device.h"
#include "player/display/display_window.h"
#include "player/display/info_text.h"
#include "player/display/pixel_format.h"

namespace display {

struct DisplayState {
    std::unique_ptr<DisplayDevice> display;
    std::unique_ptr<SurfaceHolder> frame_surface;
    // The format of the frame surface; read_frame_format keeps it current.
    PixelFormat frame_format;
    Rect saved_window_rect;  // the show window's placement, restored after a windowed set-up
    // The show runs full screen (else in a window). Set by the start-up and the Alt+Enter
    // toggle; the set-up falls back to the other form when this one cannot be had.
    bool full_screen = false;
    // The monitors the full-screen show is laid out on (monitor_layout.h); empty: the whole
    // display is one. monitors_follow_screen: they are the screen's and follow its changes.
    std::vector<Rect> monitors;
    bool monitors_follow_screen = false;
    // Shows the one error box of the program (codes 1 to 6 of the set-up); installed by the
    // shell. Without it failures are only returned.
    void (*report_display_error)(int32_t code) = nullptr;
    // The window link installed by the shell or a test; null: the screen's own windows.
    DisplayWindowLink* installed_link = nullptr;

    // Frames on an 8-bit surface go through this 32-bit DIB section.
    std::unique_ptr<DibSection> frame_bitmap;
    // Scroll offset of the text art: lowered by 16 on every text-art frame, so that each row's
    // digits move on by one cell row per frame.
    int32_t art_offset = 0;

    // The info line and the statistics period it reports.
    char info_text[info_text_size] = {};
    bool info_fixed = false;  // info_text holds a message, not statistics
    int32_t info_x = 4;       // where the line is drawn on the frame surface
    int32_t info_y = 4;
    bool period_started = false;
    uint32_t period_start = 0;
    int32_t period_frames = 0;

    // The Configure dialog's preview: marks that make the next preview frame start over (a new
    // style or settings that need a new scene, or a new movie picture as well), its bitmap and
    // what the last preview frame was made for.
    bool preview_rebuild = false;
    bool preview_new_picture = false;
    std::unique_ptr<DibSection> preview_bitmap;
    int32_t last_size_index = -1;
    int32_t last_mode_drawn = -1;
    int32_t last_effects_level = -1;
};

DisplayState& state();

}  // namespace display
