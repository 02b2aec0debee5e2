#pragma once
// The X screen's present size as the server has it. SDL learns the desktop's mode once, when it
// starts, and never hears of a mode another program sets later; the server tells every client
// that listens to the root window, so the size costs one round trip in all and none per call.
// Kept apart from the other screen code because Xlib's names clash with ours.

// False when the program does not run on an X display.
bool x11_screen_size(int* width, int* height);
