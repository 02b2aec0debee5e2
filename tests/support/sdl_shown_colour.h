#pragma once
// What an SDL window's framebuffer shows, for the tests that draw into real windows. A
// palettised framebuffer shows its indexes through the window's X colormap, as the screen does;
// SDL's own palette of the surface plays no part in it.

#include <cstdint>

struct SDL_Window;

// The colour 0x00RRGGBB at a point of the window's framebuffer; 0xFFFFFFFF outside it or when
// the colour cannot be had.
uint32_t shown_colour(SDL_Window* window, int x, int y);
