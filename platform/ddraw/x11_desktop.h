#pragma once
// The X screen's present size and its monitors as the server has them. SDL learns the desktop
// once, when it starts, and never hears of a mode another program sets later or of a monitor
// plugged in or out; the server tells every client that listens to the root window, so each
// answer costs one round trip when it changed and none per call otherwise.
// Kept apart from the other screen code because Xlib's names clash with ours.

#include <vector>

#include "platform/gdi/rect.h"

// False when the program does not run on an X display.
bool x11_screen_size(int* width, int* height);

// The monitors as RandR has them (Xinerama's screens where RandR cannot tell), the primary one
// first, in root-window coordinates. False when the program does not run on an X display or the
// server knows of no monitors; then the whole screen is the one monitor.
bool x11_monitors(std::vector<Rect>* monitors);
