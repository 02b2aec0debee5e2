#pragma once
// The program's icon, drawn at any size: rings of colour about the centre, as the show's tiles
// look from afar. The window icon (resource 101) is its 32-pixel form; the desktop's icons are
// the same drawing at the sizes the icon theme asks for.

#include <cstdint>

// The colour 0xAARRGGBB (alpha always 0xFF) of pixel (x, y) of the icon of size × size pixels.
uint32_t icon_pixel(int x, int y, int size);
