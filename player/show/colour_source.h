#pragma once
// The colour source step: the picture takes its colours from a random transform, a mix of two
// Color Library items or the current Transform Library item. The library indexes are handed
// back, since choosing an item may wrap them or step over disabled items.

#include <cstdint>

#include "player/picture/picture.h"

void apply_colour_source(Picture& picture, int32_t mode, int32_t* transform_index,
                         int32_t* colour_index, int32_t colour_index2, double mix, uint32_t seed,
                         int32_t power);

// "New Random": the random source, with the seed moved on past the 30 draws of the last one.
void new_random();
