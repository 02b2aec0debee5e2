#pragma once
// What the X server shows of an SDL window at a point: the pixel value of the window's visual,
// read back from the server. Kept apart from the tests because Xlib's names clash with ours.

#include <cstdint>

struct SDL_Window;

// 0xFFFFFFFF when the window is not on an X display or the server gives nothing back.
uint32_t x11_window_pixel(SDL_Window* window, int x, int y);
