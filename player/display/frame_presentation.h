#pragma once
// How a frame reaches the pixels of the display: its conversion into the frame surface at every
// depth, the character-cell text art that replaces the picture on demand, the colour-depth test
// picture, and the fills and blits on the back buffer that the full-screen tick uses.

#include <cstdint>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "player/display/display_device.h"
#include "player/display/monitor_layout.h"
#include "player/picture/picture.h"

// Puts the picture centred into the frame surface (8-bit surfaces: at the corner, through GDI),
// or draws text art over the surface when settings.text_art_mode is 1 to 4. Without a picture
// the surface is cleared. 0 on success, 1 when the surface gave no memory, else the DirectDraw
// error.
HRESULT copy_frame_to_surface(const Picture* picture);

// GDI text in the default font (8 × 16 cells) on an opaque background.
HRESULT draw_text(SurfaceHolder* holder, const char* text, int32_t x, int32_t y,
                  COLORREF background, COLORREF colour);

// The surface pixel value that GDI gives the colour on this surface (0xFFFFFFFF when the
// surface cannot be locked). Pixel (0, 0) keeps what it held.
uint32_t surface_pixel_of(Surface* surface, COLORREF colour);

// The whole back buffer of the display in one colour.
HRESULT fill_back(COLORREF colour);
// The area of the back buffer but the rectangle in one colour: the bands around a frame that
// covers the rectangle next, without filling what the frame overwrites.
HRESULT fill_back_around(COLORREF colour, const Rect& area, const Rect& kept);
// The frame surface (or the source part of it) onto the rectangle of the back buffer, stretched
// when the sizes differ.
HRESULT blit_to_back(const Rect& rect, const Rect* source = nullptr);

// The frame straight onto the screen of a full-screen device, without the frame surface, the
// back buffer and the flip: on every monitor the picture stretched onto its rectangle and
// converted in one pass, the bands around it in the colour, filled only when the screen no longer
// holds them (and then what lies on no monitor black). The screen shows the pixels that
// copy_frame_to_surface, fill_back_around, blit_to_back and present would give it. E_NOTIMPL,
// with nothing drawn, where this way is closed: a windowed device, a depth made in memory, an
// 8-bit screen, text art, a picture of another size than the frame surface, a rectangle not
// inside its monitor or a monitor not inside the screen. Else 0 or the DirectDraw error.
HRESULT present_picture(const Picture& picture, const std::vector<MonitorFrame>& frames,
                        COLORREF colour);

// Fills the picture with the colour-depth test: seven bands (falling grey ramp, black, red,
// green and blue ramps, black, rising grey ramp) reduced to the chosen colour depth.
void draw_depth_test(Picture& picture);

// The bitmap that carries frames onto 8-bit surfaces lives from the first such frame on; this
// lets it go (program end, tests).
void release_frame_bitmap();
