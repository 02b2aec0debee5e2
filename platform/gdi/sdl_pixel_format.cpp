#include "platform/gdi/sdl_pixel_format.h"

#include <SDL2/SDL.h>

bool layout_of_sdl_format(uint32_t sdl_format, PixelLayout* layout) {
    if (sdl_format == SDL_PIXELFORMAT_INDEX8) {
        *layout = layout_palette8();
        return true;
    }
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_ISPIXELFORMAT_INDEXED(sdl_format) || SDL_BYTESPERPIXEL(sdl_format) < 2 ||
        !SDL_PixelFormatEnumToMasks(sdl_format, &bits, &r, &g, &b, &a))
        return false;
    // The storage size, not the colour depth: 5-5-5 lives in 16 bits, 8-8-8 in 24 or 32.
    return make_layout(SDL_BYTESPERPIXEL(sdl_format) * 8, r, g, b, layout);
}
