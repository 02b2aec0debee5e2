#pragma once
// The X screen's present size, asked of the server itself. SDL learns the desktop's mode once,
// when it starts, and never hears of a mode another program sets later; the server knows.
// Kept apart from the other screen code because Xlib's names clash with ours.

// False when the program does not run on an X display.
bool x11_screen_size(int* width, int* height);
