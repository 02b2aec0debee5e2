/*
 * Copies a one-by-one image of the window from the X server and returns its raw pixel value, not
 * converted to RGB.
 */
#include "tests/support/x11_window_pixel.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

uint32_t x11_window_pixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0xFFFFFFFF;
    XImage* shot =
        XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!shot) return 0xFFFFFFFF;
    const auto pixel = uint32_t(XGetPixel(shot, 0, 0));
    // Destroying the image frees its data, so the pixel is taken out first.
    XDestroyImage(shot);
    return pixel;
}
