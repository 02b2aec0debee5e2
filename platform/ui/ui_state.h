#pragma once
// The retained model of dialogs and controls, shared by the files of this module.

#include <map>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/dialog.h"

struct DialogRecord {
    DialogProc procedure = nullptr;
    double scale = 1;  // the dialog's size and look, fixed when it is made
    WindowHandle owner = 0;
    bool modal = false;
    bool ended = false;
    intptr_t result = 0;
    std::vector<WindowHandle> controls;  // in template order, which is the Tab order
};

struct ControlRecord {
    ControlState state;
    WindowHandle dialog = 0;
    bool dragging = false;  // a trackbar's thumb is held, or a button is held down
    int drag_offset = 0;
    bool key_pressed = false;  // Space went down on the button
};

std::map<WindowHandle, DialogRecord>& dialogs();
std::map<WindowHandle, ControlRecord>& controls();
DialogRecord* find_dialog(WindowHandle dialog);
ControlRecord* find_control(WindowHandle control);

// A length of the classic look at 96 dpi, at the scale: rounded, never below one pixel.
int scaled(int pixels, double scale);
// The dialog font at the scale.
const TextFont* dialog_font_for(double scale);
// The base units of the dialog font at the scale (6 × 13 at 1).
void base_units_at(double scale, int* base_x, int* base_y);

bool is_push_button(const ControlState& state);  // push buttons and push-like check boxes
bool is_check_box(const ControlState& state);
bool takes_focus(WindowHandle control);  // shown, enabled, a tab stop
// The push button Enter presses: the focused push button, else the default one; 0 for none.
WindowHandle current_default_button(WindowHandle dialog);

// Draws one control (clearing its rectangle first) into the dialog's window at once.
void redraw_control(WindowHandle control);
void draw_control(DeviceContext* dc, WindowHandle control);

// Trackbar geometry and moves (controls.cpp).
int trackbar_thumb_x(const ControlState& state);  // centre, control coordinates
int trackbar_position_at(const ControlState& state, int x);
int trackbar_thumb_half_width(const ControlState& state);
// Sets the position (clamped to the range) and tells the dialog with WM_HSCROLL.
void trackbar_scroll(WindowHandle control, uint32_t code, int position);
// A click (mouse or keyboard) on a button: check boxes change state, the dialog hears
// WM_COMMAND.
void click_button(WindowHandle control);

LResult control_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
