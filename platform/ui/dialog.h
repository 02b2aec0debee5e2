#pragma once
// Dialogs made from templates in dialog units: modeless (create_dialog) and modal
// (dialog_box / end_dialog), their keyboard handling (is_dialog_message) and their controls.
//
// A dialog is a top-level window of the layer's dialog class. Its procedure sees
// WM_INITDIALOG once the controls exist (wParam: the first control that can take the focus;
// answering nonzero gives it the focus), WM_COMMAND from buttons (low word the id, high word
// BN_CLICKED, lParam the control) and from the keyboard (Enter: the default button, Esc: IDCANCEL
// 2), and WM_HSCROLL from trackbars; it answers nonzero for what it handled. The close box sends
// WM_COMMAND IDCANCEL.

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/window/message_queue.h"

// Dialog styles.
constexpr uint32_t DS_SETFONT = 0x0040;
constexpr uint32_t DS_MODALFRAME = 0x0080;
constexpr uint32_t DS_CENTER = 0x0800;

constexpr int IDC_STATIC = -1;
// The commands of the OK and Cancel buttons (Enter and Esc ask for them too).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct ControlTemplate {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::static_text;
    const char* text = "";
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    // WS_VISIBLE, WS_DISABLED, WS_TABSTOP, WS_GROUP and the kind's own styles.
    uint32_t style = WS_VISIBLE;
};

struct DialogTemplate {
    const char* title = "";
    int x = 0, y = 0, width = 0, height = 0;  // dialog units; the size is the client area's
    uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const char* font = "MS Sans Serif";  // every font maps to the layer's dialog font
    int font_size = 8;
    const ControlTemplate* controls = nullptr;
    int control_count = 0;
};

using DialogProc = intptr_t (*)(WindowHandle dialog, uint32_t message, WParam wparam,
                                LParam lparam);

// Makes the dialog and its controls, sends WM_INITDIALOG (lParam: init_param) and shows the
// dialog when its style has WS_VISIBLE. Returns the dialog window or 0. An owner is a window of
// this program or 0.
WindowHandle create_dialog(const DialogTemplate* dialog, WindowHandle owner, DialogProc procedure,
                           LParam init_param = 0);
// Runs the dialog modally: the owner is disabled meanwhile, messages are handled until
// end_dialog; returns end_dialog's result, or -1 when the dialog cannot be made. A WM_QUIT that
// arrives meanwhile ends the dialog (result 0) and is posted again for the program's loop.
intptr_t dialog_box(const DialogTemplate* dialog, WindowHandle owner, DialogProc procedure,
                    LParam init_param = 0);
// Ends a modal dialog with the result; a modeless one is hidden.
bool end_dialog(WindowHandle dialog, intptr_t result);

// Handles the message when it belongs to the dialog or its controls: the dialog keys (Tab,
// Shift+Tab, Enter, Esc, Space, arrows, Page Up/Down, Home, End) and dispatching. True when
// the message was taken (then the caller must not dispatch it).
bool is_dialog_message(WindowHandle dialog, const Message* message);

WindowHandle get_dlg_item(WindowHandle dialog, int id);
int get_dlg_ctrl_id(WindowHandle control);
LResult send_dlg_item_message(WindowHandle dialog, int id, uint32_t message, WParam wparam,
                              LParam lparam);
bool set_dlg_item_text(WindowHandle dialog, int id, const char* text);
std::string get_dlg_item_text(WindowHandle dialog, int id);
bool check_dlg_button(WindowHandle dialog, int id, uint32_t check);
uint32_t is_dlg_button_checked(WindowHandle dialog, int id);

// Dialog units into pixels by the dialog font's base units: x × base_x / 4, y × base_y / 8.
bool map_dialog_rect(WindowHandle dialog, Rect* rect);
// The base units of the dialog font at the scale of dialogs made now (ui_scale.h): its average
// character width and its height (6 × 13 for Liberation Sans at 11 pixels, at scale 1). A dialog
// keeps the scale it was made at.
void dialog_base_units(int* base_x, int* base_y);

// The classic dialog look draws into the dialog window; this paints it all again at once.
void redraw_dialog(WindowHandle dialog);
