#pragma once
// How large dialogs are drawn: the desktop's scale, 1 at 96 dots per inch. A dialog, its font and
// every part of its controls grow with it, so that a dialog on a 192 dpi screen is as large to
// the eye, and as sharp, as on a 96 dpi one.

// The scale a desktop asks for: GDK_SCALE when set (whole numbers), else QT_SCALE_FACTOR, else
// the "Xft.dpi" entry of the X resource database divided by 96; 1 when none gives a usable
// number. Scales are kept between 1 and 4: below 1 the dialog font would fall under the size it
// can be read at. Any argument may be null.
double scale_from(const char* gdk_scale, const char* qt_scale_factor, const char* x_resources);

// The scale of dialogs made from now on: the one set, else this desktop's (read once from the
// environment and the X server).
double dialog_scale();
// Fixes the scale of dialogs made from now on; 0 goes back to the desktop's.
void set_dialog_scale(double scale);
