#pragma once
// 8-bit X screens with a palette (a PseudoColor visual): a pixel is an index into the colormap
// of its window. SDL alone makes its windows in the 8-bit TrueColor visual that such servers may
// offer beside it, for which SDL has no pixel format and so no framebuffer at all. On such a
// screen our windows take the palettised default visual, whose framebuffer SDL gives as
// SDL_PIXELFORMAT_INDEX8, and one colormap holding the layer's fixed palette (palette_colour),
// so that the indexes the layer draws show their colours.
// Kept apart from the other screen code because Xlib's names clash with ours.

#include <cstdint>

struct SDL_Window;

// Once SDL's video runs and before it makes a window: on a palettised X screen SDL makes its
// windows in the screen's default visual from then on. True on such a screen.
bool use_palette_visual();

// The SDL pixel format of our windows' framebuffers on a desktop of the format SDL reports:
// SDL_PIXELFORMAT_INDEX8 once use_palette_visual found a palettised screen, else the same.
uint32_t window_pixel_format(uint32_t desktop_format);

// Gives a window of the palettised visual the colormap of the fixed palette (one for the whole
// program); other windows keep theirs. The window manager shows it while the window has the focus.
void give_fixed_palette(SDL_Window* window);
// Shows the fixed palette's colormap on the screen now, for a palettised window outside the
// window manager's care (one that covers the screen); nothing for other windows.
void install_fixed_palette(SDL_Window* window);
