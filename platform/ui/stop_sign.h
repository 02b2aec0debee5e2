#pragma once
// The stop sign of error boxes: a red octagon with a white rim and a white cross.

#include "platform/gdi/gdi.h"

// Draws the sign into the largest square centred in the rectangle, its edges smoothed against
// what the context holds there already.
void draw_stop_sign(DeviceContext* dc, const Rect& rect);
