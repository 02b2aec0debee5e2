#pragma once
// SDL's pixel formats as the layer's layouts: the one translation for window surfaces, display
// modes and framebuffers.

#include <cstdint>

#include "platform/gdi/pixels.h"

// The layout of pixels in an SDL pixel format (SDL_PIXELFORMAT_...). False for formats the layer
// cannot draw into: palettised formats (their palette is SDL's, not the layer's fixed one),
// packed formats under 16 bits, and anything make_layout refuses.
bool layout_of_sdl_format(uint32_t sdl_format, PixelLayout* layout);
