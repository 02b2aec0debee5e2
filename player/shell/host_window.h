#pragma once
// A show in a window another program owns (a screen-saver host's, or a preview's parent) keeps
// to that window's size: when the owner resizes it, the show window and the display follow.

#include "platform/window/window.h"

// Compares the parent's client size with the one the display was set up for, at most every
// 100 ms, and sets the display up again at the new size. False when that set-up failed.
bool follow_parent_size(WindowHandle window);
