#pragma once
// A 5 × 7 pixel font for the labels of contact sheets: digits, upper-case letters, space and a
// few signs. Unknown characters are drawn as blanks.

#include <cstdint>

#include "player/picture/picture.h"

// Draws text with its top-left corner at (x, y), each font pixel as a scale × scale square;
// clipped to the picture. Returns the x after the text.
int32_t draw_label(Picture& picture, int32_t x, int32_t y, const char* text, uint32_t colour,
                   int32_t scale);
