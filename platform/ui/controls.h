#pragma once
// The controls of dialogs: push buttons, check boxes, statics, group boxes and trackbars, with
// the messages that set and read them. Each control is a child window of its dialog; the dialog
// draws it from its state in the classic grey look.

#include <cstdint>

#include "platform/sdl/screen_windows.h"
#include "platform/window/message_queue.h"

enum class ControlKind {
    button,       // push button, check box or group box, by its BS_ style
    static_text,  // text by its SS_ style
    trackbar,     // horizontal slider
};

// Button styles (the low four bits choose the kind).
constexpr uint32_t BS_PUSHBUTTON = 0x0000;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr uint32_t BS_CHECKBOX = 0x0002;
constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
constexpr uint32_t BS_3STATE = 0x0005;
constexpr uint32_t BS_AUTO3STATE = 0x0006;
constexpr uint32_t BS_GROUPBOX = 0x0007;
constexpr uint32_t BS_TYPEMASK = 0x000F;
constexpr uint32_t BS_LEFTTEXT = 0x0020;  // text left of the box
constexpr uint32_t BS_RIGHTBUTTON = BS_LEFTTEXT;
constexpr uint32_t BS_PUSHLIKE = 0x1000;  // a check box that looks like a push button

// Static styles.
constexpr uint32_t SS_LEFT = 0x0000;
constexpr uint32_t SS_CENTER = 0x0001;
constexpr uint32_t SS_RIGHT = 0x0002;
constexpr uint32_t SS_ICON = 0x0003;  // the system icon its text names (stop_icon_name)
constexpr uint32_t SS_TYPEMASK = 0x001F;
constexpr uint32_t SS_CENTERIMAGE = 0x0200;  // text centred vertically

// The system icons an SS_ICON static draws, by name.
constexpr char stop_icon_name[] = "stop";  // the stop sign of error boxes

// Trackbar styles.
constexpr uint32_t TBS_AUTOTICKS = 0x0001;
constexpr uint32_t TBS_HORZ = 0x0000;
constexpr uint32_t TBS_TOP = 0x0004;
constexpr uint32_t TBS_BOTH = 0x0008;
constexpr uint32_t TBS_NOTICKS = 0x0010;

// Button messages and states.
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr uint32_t BM_GETSTATE = 0x00F2;
constexpr uint32_t BM_SETSTATE = 0x00F3;
constexpr uint32_t BM_CLICK = 0x00F5;
constexpr uint32_t BST_UNCHECKED = 0;
constexpr uint32_t BST_CHECKED = 1;
constexpr uint32_t BST_INDETERMINATE = 2;
constexpr uint32_t BST_PUSHED = 4;
constexpr uint32_t BST_FOCUS = 8;
// WM_COMMAND notification (high word of wParam) of a clicked button.
constexpr uint32_t BN_CLICKED = 0;

// Trackbar messages.
constexpr uint32_t TBM_GETPOS = WM_USER;
constexpr uint32_t TBM_GETRANGEMIN = WM_USER + 1;
constexpr uint32_t TBM_GETRANGEMAX = WM_USER + 2;
constexpr uint32_t TBM_SETPOS = WM_USER + 5;    // wParam redraw, lParam position
constexpr uint32_t TBM_SETRANGE = WM_USER + 6;  // wParam redraw, lParam min | max << 16
constexpr uint32_t TBM_SETRANGEMIN = WM_USER + 7;
constexpr uint32_t TBM_SETRANGEMAX = WM_USER + 8;
constexpr uint32_t TBM_SETPAGESIZE = WM_USER + 21;
constexpr uint32_t TBM_GETPAGESIZE = WM_USER + 22;
constexpr uint32_t TBM_SETLINESIZE = WM_USER + 23;
constexpr uint32_t TBM_GETLINESIZE = WM_USER + 24;

// WM_HSCROLL codes of trackbars (low word of wParam; the position in the high word for the two
// thumb codes); lParam is the trackbar's window.
constexpr uint32_t TB_LINEUP = 0;
constexpr uint32_t TB_LINEDOWN = 1;
constexpr uint32_t TB_PAGEUP = 2;
constexpr uint32_t TB_PAGEDOWN = 3;
constexpr uint32_t TB_THUMBPOSITION = 4;
constexpr uint32_t TB_THUMBTRACK = 5;
constexpr uint32_t TB_TOP = 6;
constexpr uint32_t TB_BOTTOM = 7;
constexpr uint32_t TB_ENDTRACK = 8;

// What a control is, for tests and drawing; false for a window that is no control.
struct ControlState {
    ControlKind kind = ControlKind::button;
    uint32_t style = 0;
    int id = 0;
    Rect rect;  // in the dialog's client coordinates
    bool pressed = false;
    uint32_t check = BST_UNCHECKED;
    int range_min = 0, range_max = 100, line = 1, page = 20, position = 0;
    double scale = 1;  // of its dialog: the classic look's sizes are multiplied by it
};
bool control_state(WindowHandle control, ControlState* state);
