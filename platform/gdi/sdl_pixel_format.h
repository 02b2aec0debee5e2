#pragma once
// SDL's pixel formats as the layer's layouts: the one translation for window surfaces, display
// modes and framebuffers.

#include <cstdint>

#include "platform/gdi/pixels.h"

// The layout of pixels in an SDL pixel format (SDL_PIXELFORMAT_...). SDL_PIXELFORMAT_INDEX8 is
// the layer's fixed palette: the windows of a palettised screen show it (x11_palette.h). False
// for formats the layer cannot draw into: other palettised formats, packed formats under 16 bits,
// and anything make_layout refuses.
bool layout_of_sdl_format(uint32_t sdl_format, PixelLayout* layout);
