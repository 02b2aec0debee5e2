#pragma once
// The monitors a full-screen show is laid out on. Each monitor shows the one frame of the show
// on its own, placed and zoomed for the monitor's size by the presentation mode; the frame is
// made for the largest of them. A window, a preview or a changed display mode is one monitor.

#include <cstdint>
#include <vector>

#include "platform/gdi/rect.h"

// Where one monitor shows the frame: the monitor's rectangle and the frame's on the display.
// The frame may overhang the monitor (unzoomed, made for a larger one); the monitor shows the
// part inside it.
struct MonitorFrame {
    Rect monitor;
    Rect dest;
    bool operator==(const MonitorFrame&) const = default;
};

// The monitors of the display, in back-buffer coordinates: the screen's monitors within the
// desktop for a full-screen device at the desktop's mode (set_up_show_display says so), else the
// whole display as one.
std::vector<Rect> display_monitors();

// Takes the screen's monitors for the full-screen device at the desktop's mode of width ×
// height, or (follow false) the whole display as one monitor from now on.
void take_screen_monitors(bool follow, int32_t width, int32_t height);

// For a full-screen device that follows the screen's monitors: when a monitor was plugged in or
// out or moved, takes the new ones, clears the display's surfaces (a monitor gone leaves nothing
// behind) and makes the frame surface again when the largest monitor's size changed. DD_OK, or
// the error of the new frame surface.
int32_t follow_monitor_changes();

// fit_frame_size for the largest monitor (by area; the first of equal ones), or the whole
// display.
void fit_frame_to_display();

// The part of a frame of frame_width × frame_height placed at dest that a monitor shows: false
// when none; else the visible part of dest and the part of the frame it shows.
bool visible_part(const Rect& dest, const Rect& monitor, int32_t frame_width, int32_t frame_height,
                  Rect* shown, Rect* source);
