#include "player/resources/icon_art.h"

uint32_t icon_pixel(int x, int y, int size) {
    if (size < 1) return 0;
    const int64_t dx = 2 * x - size + 1, dy = 2 * y - size + 1;
    // Scaled to the 32-pixel drawing, so that every size shows the same four rings.
    const int64_t ring = (dx * dx + dy * dy) * 32 * 32 / (int64_t(96) * size * size);
    const uint32_t colours[4] = {0xFFE04020, 0xFF20A0E0, 0xFF40C040, 0xFF202040};
    return colours[ring % 4];
}
