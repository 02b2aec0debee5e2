/*
 * Reads one pixel from an SDL window's surface and returns it as 0x00RRGGBB. A direct-colour pixel
 * is decoded by the surface's format, while a palettised one is an index looked up in the window's
 * X colormap.
 */
#include "tests/support/sdl_shown_colour.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

uint32_t colour_of_index(SDL_Window* window, uint8_t index) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0xFFFFFFFF;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return 0xFFFFFFFF;
    XColor colour{};
    colour.pixel = index;
    XQueryColor(info.info.x11.display, attributes.colormap, &colour);
    // XColor channels are 16 bits wide, so the high byte is kept: a red of 0xFFFF becomes 0xFF in
    // bits 16 to 23.
    return uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 | (colour.blue >> 8);
}

}  // namespace

uint32_t shown_colour(SDL_Window* window, int x, int y) {
    SDL_Surface* fb = SDL_GetWindowSurface(window);
    if (!fb || x >= fb->w || y >= fb->h) return 0xFFFFFFFF;
    SDL_LockSurface(fb);
    const uint8_t* p =
        static_cast<const uint8_t*>(fb->pixels) + y * fb->pitch + x * fb->format->BytesPerPixel;
    // Zeroed first because the copy fills just BytesPerPixel bytes, which can be fewer than four.
    uint32_t v = 0;
    std::memcpy(&v, p, fb->format->BytesPerPixel);
    SDL_UnlockSurface(fb);
    if (SDL_ISPIXELFORMAT_INDEXED(fb->format->format)) return colour_of_index(window, uint8_t(v));
    Uint8 r, g, b;
    SDL_GetRGB(v, fb->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
