/*
 * Finds out whether the X screen's default visual is an 8-bit palettised one and, if so, makes SDL
 * create its windows in it and gives them a shared colormap. use_palette_visual has to run first:
 * it sets palette_visual, which the other functions read. While that is 0, window_pixel_format
 * returns the desktop's format and the two palette functions do nothing.
 */
#include "platform/sdl/x11_palette.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

#include "platform/gdi/pixels.h"

namespace {

// The palettised default visual of the X screen, or 0 when it has none (or no X at all).
VisualID palette_visual = 0;

VisualID default_palette_visual() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return 0;
    // A connection of its own, opened just for the question and closed again before returning.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    VisualID found = 0;
    if (info && count > 0 && info->c_class == PseudoColor && info->depth == 8)
        found = info->visualid;
    if (info) XFree(info);
    XCloseDisplay(display);
    return found;
}

// The fixed palette as a colormap of the visual, made on the connection of the first window
// that needs it and kept while that connection lives.
Colormap fixed_palette_colormap(Display* display, Visual* visual, Window window) {
    static Display* made_on = nullptr;
    static Colormap colormap = 0;
    if (made_on == display && colormap) return colormap;
    // AllocAll makes all the cells writable from the start, so the 256 colours can be stored
    // without allocating cells first.
    colormap = XCreateColormap(display, window, visual, AllocAll);
    XColor colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = palette_colour(uint8_t(i));
        colours[i].pixel = static_cast<unsigned long>(i);
        // X takes 16 bits per channel. Multiplying by 0x101 repeats the byte, so 0xFF becomes
        // 0xFFFF and 0x80 becomes 0x8080, and full intensity stays full.
        colours[i].red = uint16_t(((rgb >> 16) & 0xFF) * 0x101);
        colours[i].green = uint16_t(((rgb >> 8) & 0xFF) * 0x101);
        colours[i].blue = uint16_t((rgb & 0xFF) * 0x101);
        colours[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, colormap, colours, 256);
    made_on = display;
    return colormap;
}

}  // namespace

bool use_palette_visual() {
    // Runs once; later calls return the first answer without asking the X server again.
    static const bool palettised = [] {
        palette_visual = default_palette_visual();
        if (!palette_visual) return false;
        char id[32];
        // The hint takes the visual's number as decimal text: 0x21 is passed as "33".
        std::snprintf(id, sizeof id, "%lu", static_cast<unsigned long>(palette_visual));
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
        return true;
    }();
    return palettised;
}

uint32_t window_pixel_format(uint32_t desktop_format) {
    return palette_visual ? uint32_t(SDL_PIXELFORMAT_INDEX8) : desktop_format;
}

namespace {

// The window's X connection and window when it was made in the palettised visual.
bool palettised_window(SDL_Window* window, Display** display, Window* x_window, Visual** visual) {
    if (!palette_visual || !window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // The window's actual visual decides, because a colormap can be set only on a window of the
    // same visual.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) ||
        XVisualIDFromVisual(attributes.visual) != palette_visual)
        return false;
    *display = info.info.x11.display;
    *x_window = info.info.x11.window;
    *visual = attributes.visual;
    return true;
}

}  // namespace

void give_fixed_palette(SDL_Window* window) {
    Display* display = nullptr;
    Window x_window = 0;
    Visual* visual = nullptr;
    if (!palettised_window(window, &display, &x_window, &visual)) return;
    XSetWindowColormap(display, x_window, fixed_palette_colormap(display, visual, x_window));
    // Xlib buffers requests; flushing sends them now rather than at some later call.
    XFlush(display);
}

void install_fixed_palette(SDL_Window* window) {
    Display* display = nullptr;
    Window x_window = 0;
    Visual* visual = nullptr;
    if (!palettised_window(window, &display, &x_window, &visual)) return;
    XInstallColormap(display, fixed_palette_colormap(display, visual, x_window));
    XFlush(display);
}
