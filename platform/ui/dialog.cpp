// Dialogs: creation from templates, the modal loop, the dialog keyboard and the painting of the
// whole dialog.

#include "platform/ui/dialog.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/gdi/classic_draw.h"
#include "platform/gdi/font.h"
#include "platform/sdl/window_dc.h"
#include "platform/ui/ui_scale.h"
#include "platform/ui/ui_state.h"
#include "platform/window/virtual_keys.h"

namespace {

constexpr char dialog_class[] = "cfx dialog";
constexpr char control_class[] = "cfx control";

// The product is taken in 64 bits, so it can't overflow. Half the denominator is added away from
// zero before the truncating division: 7 * 6 / 4 is 10.5 and gives 44 / 4 = 11, and -7 gives -11.
// The denominator must be positive.
int mul_div(int value, int numerator, int denominator) {
    int64_t product = int64_t(value) * numerator;
    // Rounded to the nearest, halves away from zero.
    return int((product >= 0 ? product + denominator / 2 : product - denominator / 2) /
               denominator);
}

// The dialog's own procedure sees each message first, once create_dialog has stored its record;
// messages sent while the window is being created find none and take the default path.
LResult dialog_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    DialogRecord* record = find_dialog(window);
    if (record && record->procedure) {
        intptr_t handled = record->procedure(window, message, wparam, lparam);
        // A nonzero answer ends the handling, except for two messages: WM_DESTROY must still drop
        // the record and WM_PAINT must still draw the controls. The procedure may have destroyed
        // the dialog by now, so record is not touched again.
        if (handled && message != WM_DESTROY && message != WM_PAINT) return handled;
    }
    switch (message) {
        case WM_PAINT:
            redraw_dialog(window);
            validate_window(window);
            return 0;
        case WM_CLOSE:
            // The close box is Cancel.
            send_message(window, WM_COMMAND, make_wparam(IDCANCEL, BN_CLICKED),
                         LParam(get_dlg_item(window, IDCANCEL)));
            return 0;
        case WM_DESTROY:
            // From here find_dialog returns null for this window, which is how create_dialog and
            // dialog_box notice that the dialog has gone. Pointers to its record are dead.
            dialogs().erase(window);
            return 0;
        default:
            return def_window_proc(window, message, wparam, lparam);
    }
}

bool register_classes() {
    // The initializer of a local static runs once, so the classes are registered when the first
    // dialog is made and later calls just return.
    static const bool registered = [] {
        WindowClass dialog;
        dialog.procedure = dialog_procedure;
        dialog.class_name = dialog_class;
        dialog.cursor = IDC_ARROW;
        WindowClass control;
        control.procedure = control_procedure;
        control.class_name = control_class;
        register_class(dialog);
        register_class(control);
        return true;
    }();
    return registered;
}

// The controls that Tab visits, in order.
std::vector<WindowHandle> tab_stops(WindowHandle dialog) {
    // Built afresh at each call, in the order the controls were created, so controls hidden or
    // disabled since the last call drop out.
    std::vector<WindowHandle> stops;
    if (DialogRecord* record = find_dialog(dialog))
        for (WindowHandle control : record->controls)
            if (takes_focus(control)) stops.push_back(control);
    return stops;
}

void move_focus(WindowHandle dialog, int step) {
    std::vector<WindowHandle> stops = tab_stops(dialog);
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), get_focus());
    // If the focus is on none of the stops, a step forward starts from -1 and lands on the first,
    // and a step back starts from 0 and wraps to the last.
    int index = it == stops.end() ? (step > 0 ? -1 : 0) : int(it - stops.begin());
    int count = int(stops.size());
    // The remainder of a negative number is negative in C++, hence the added count: with 3 stops,
    // going back from 0 gives (-1 + 3) % 3 = 2.
    set_focus(stops[size_t(((index + step) % count + count) % count)]);
}

void press_command(WindowHandle dialog, int id) {
    WindowHandle control = get_dlg_item(dialog, id);
    // A disabled button swallows its command. A missing one does not: the command goes out with
    // lParam 0, so Escape works in a dialog without a Cancel button.
    if (control && !is_window_enabled(control)) return;
    send_message(dialog, WM_COMMAND, make_wparam(uint32_t(id), BN_CLICKED), LParam(control));
}

// The keys a dialog handles itself; true when the key was one of them.
bool dialog_key_down(WindowHandle dialog, const Message* message) {
    WindowHandle focus = get_focus();
    ControlRecord* record = find_control(focus);
    // The focus may be in another dialog, whose controls must not react to this one's keys.
    if (record && record->dialog != dialog) record = nullptr;
    uint32_t key = uint32_t(message->wparam);
    // The trackbar comes before the general keys, so that arrows move its thumb and not the focus.
    // Tab, Return and Escape fall through to the switch below.
    if (record && record->state.kind == ControlKind::trackbar) {
        ControlState& s = record->state;
        switch (key) {
            case VK_LEFT:
            case VK_UP:
                trackbar_scroll(focus, TB_LINEUP, s.position - s.line);
                return true;
            case VK_RIGHT:
            case VK_DOWN:
                trackbar_scroll(focus, TB_LINEDOWN, s.position + s.line);
                return true;
            case VK_PRIOR:
                trackbar_scroll(focus, TB_PAGEUP, s.position - s.page);
                return true;
            case VK_NEXT:
                trackbar_scroll(focus, TB_PAGEDOWN, s.position + s.page);
                return true;
            case VK_HOME:
                trackbar_scroll(focus, TB_TOP, s.range_min);
                return true;
            case VK_END:
                trackbar_scroll(focus, TB_BOTTOM, std::max(s.range_min, s.range_max));
                return true;
            default:
                break;
        }
    }
    switch (key) {
        case VK_TAB:
            move_focus(dialog, is_key_down(VK_SHIFT) ? -1 : 1);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            // On a button the arrows walk through the same stops as Tab and wrap in the same way.
            // Without a focused button they are left to the window.
            if (record && record->state.kind == ControlKind::button) {
                move_focus(dialog, key == VK_LEFT || key == VK_UP ? -1 : 1);
                return true;
            }
            return false;
        case VK_RETURN: {
            // A focused push button is its own default, so Return presses it; from a check box it
            // presses the dialog's default button. If there is no default at all, the command is
            // IDOK.
            WindowHandle button = current_default_button(dialog);
            if (button) {
                ControlState s;
                control_state(button, &s);
                press_command(dialog, s.id);
            } else {
                press_command(dialog, IDOK);
            }
            return true;
        }
        case VK_ESCAPE:
            press_command(dialog, IDCANCEL);
            return true;
        case VK_SPACE:
            if (record && record->state.kind == ControlKind::button &&
                (record->state.style & BS_TYPEMASK) != BS_GROUPBOX) {
                // Bit 30 of lParam says that the key was down already. Space only pushes the
                // button in here; the click follows in dialog_key_up, which looks for key_pressed.
                // Repeats count as handled but change nothing.
                if (!(message->lparam & (LParam(1) << 30))) {  // not a repeat
                    record->key_pressed = true;
                    record->state.pressed = true;
                    redraw_control(focus);
                }
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool dialog_key_up(WindowHandle dialog, const Message* message) {
    WindowHandle focus = get_focus();
    ControlRecord* record = find_control(focus);
    if (!record || record->dialog != dialog) return false;
    uint32_t key = uint32_t(message->wparam);
    // key_pressed belongs to the control that had the focus when Space went down, so if the focus
    // has moved to another control since, letting go does not click that one.
    if (key == VK_SPACE && record->key_pressed) {
        // Both flags are cleared before the click, because its handler may end the dialog or
        // destroy the control, and the record is not used afterwards.
        record->key_pressed = false;
        record->state.pressed = false;
        click_button(focus);
        return true;
    }
    if (record->state.kind == ControlKind::trackbar) {
        switch (key) {
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
            case VK_PRIOR:
            case VK_NEXT:
            case VK_HOME:
            case VK_END:
                // Releasing a key that moves the thumb ends the tracking. The position is passed
                // on unchanged, so this normally just sends the message.
                trackbar_scroll(focus, TB_ENDTRACK, record->state.position);
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

// One map for the whole program, built at its first use. Adding entries to a std::map doesn't move
// the others, so a pointer from find_dialog or find_control holds until that very record is
// erased.
std::map<WindowHandle, DialogRecord>& dialogs() {
    static std::map<WindowHandle, DialogRecord> records;
    return records;
}

std::map<WindowHandle, ControlRecord>& controls() {
    static std::map<WindowHandle, ControlRecord> records;
    return records;
}

// Looks up without operator[], which would add an empty record for a window that is no dialog.
DialogRecord* find_dialog(WindowHandle dialog) {
    auto it = dialogs().find(dialog);
    return it == dialogs().end() ? nullptr : &it->second;
}

ControlRecord* find_control(WindowHandle control) {
    auto it = controls().find(control);
    return it == controls().end() ? nullptr : &it->second;
}

bool takes_focus(WindowHandle control) {
    ControlRecord* record = find_control(control);
    if (!record) return false;
    // The window's current style is read, not the copy in the control's state. WS_VISIBLE is the
    // control's own bit, so create_dialog can collect the stops while the dialog itself is still
    // hidden.
    uint32_t style = uint32_t(get_window_long_ptr(control, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// A push button with the focus wins, then the first control of type BS_DEFPUSHBUTTON, else 0. A
// check box that looks like a button (BS_PUSHLIKE) does not take over the default. A disabled
// button can be returned; press_command then ignores it.
WindowHandle current_default_button(WindowHandle dialog) {
    WindowHandle focus = get_focus();
    if (ControlRecord* record = find_control(focus))
        if (record->dialog == dialog && is_push_button(record->state) &&
            !(record->state.style & BS_PUSHLIKE))
            return focus;
    if (DialogRecord* record = find_dialog(dialog))
        for (WindowHandle control : record->controls)
            if (ControlRecord* c = find_control(control))
                if (c->state.kind == ControlKind::button &&
                    (c->state.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                    return control;
    return 0;
}

void base_units_at(double scale, int* base_x, int* base_y) {
    // Measured once for each scale a dialog was made at.
    static std::map<double, std::pair<int, int>> measured;
    auto it = measured.find(scale);
    if (it == measured.end()) {
        // Fallback units, 6 by 13 at scale 1, for when there is no device context or font or the
        // measuring fails. They are stored like measured ones, so a failure is not tried again at
        // that scale.
        int units_x = scaled(6, scale), units_y = scaled(13, scale);
        auto dc = create_compatible_dc(nullptr);
        const TextFont* font = dialog_font_for(scale);
        if (dc && font) {
            select_font(dc.get(), font);
            // The average width of the letters, rounded, as the classic dialogs measured it.
            static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            int w = 0, h = 0;
            TextMetrics metrics;
            if (get_text_extent_point(dc.get(), letters, 52, &w, &h) &&
                get_text_metrics(dc.get(), &metrics) && w > 0 && metrics.height > 0) {
                // w covers 52 letters, so w / 26 is twice their average width, and adding 1 before
                // halving rounds it. A width of 340 gives 13, then 14 / 2 = 7, for an average of
                // about 6.5.
                units_x = (w / 26 + 1) / 2;
                units_y = metrics.height;
            }
        }
        it = measured.emplace(scale, std::pair{units_x, units_y}).first;
    }
    if (base_x) *base_x = it->second.first;
    if (base_y) *base_y = it->second.second;
}

void dialog_base_units(int* base_x, int* base_y) {
    base_units_at(dialog_scale(), base_x, base_y);
}

// Dialog units are quarters of the base width across and eighths of the base height down: with
// base units of 6 by 13, 50 by 14 becomes 75 by 23 pixels. An existing dialog is mapped at the
// scale it was made at, dialog 0 at the current one. Each edge is mapped by itself, so controls
// that touch in the template also touch in pixels.
bool map_dialog_rect(WindowHandle dialog, Rect* rect) {
    DialogRecord* record = dialog ? find_dialog(dialog) : nullptr;
    if (!rect || (dialog && !record)) return false;
    int bx = 0, by = 0;
    base_units_at(record ? record->scale : dialog_scale(), &bx, &by);
    *rect = Rect{mul_div(rect->left, bx, 4), mul_div(rect->top, by, 8), mul_div(rect->right, bx, 4),
                 mul_div(rect->bottom, by, 8)};
    return true;
}

WindowHandle create_dialog(const DialogTemplate* dialog, WindowHandle owner, DialogProc procedure,
                           LParam init_param) {
    if (!dialog || !register_classes()) return 0;
    const double scale = dialog_scale();
    Rect client{0, 0, dialog->width, dialog->height};
    map_dialog_rect(0, &client);
    Rect place{dialog->x, dialog->y, dialog->x, dialog->y};
    map_dialog_rect(0, &place);
    int x = place.left, y = place.top;
    // Centring ignores the template's position. Otherwise that position counts from the owner's
    // client area, or from the screen if there is no owner.
    if (dialog->style & DS_CENTER) {
        Rect work;
        system_parameters_info(SPI_GETWORKAREA, 0, &work, 0);
        x = work.left + (work.width() - client.width()) / 2;
        y = work.top + (work.height() - client.height()) / 2;
    } else if (owner) {
        Point origin{x, y};
        client_to_screen(owner, &origin);
        x = origin.x, y = origin.y;
    }
    // WS_VISIBLE is held back so that the window appears after its controls exist and
    // WM_INITDIALOG has run; the template's flag is looked at again at the end.
    uint32_t style = (dialog->style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    WindowHandle window = create_window(0, dialog_class, dialog->title ? dialog->title : "", style,
                                        x, y, client.width(), client.height(), 0, 0, nullptr);
    if (!window) return 0;
    DialogRecord& record = dialogs()[window];
    record.procedure = procedure;
    record.owner = owner;
    // The scale must be in the record before the loop below, where map_dialog_rect reads it for
    // every control.
    record.scale = scale;
    for (int i = 0; i < dialog->control_count; ++i) {
        const ControlTemplate& item = dialog->controls[i];
        Rect r{item.x, item.y, item.x + item.width, item.y + item.height};
        map_dialog_rect(window, &r);
        WindowHandle control =
            create_window(0, control_class, item.text ? item.text : "", item.style | WS_CHILD,
                          r.left, r.top, r.width(), r.height(), window,
                          uintptr_t(intptr_t(item.id)), const_cast<ControlTemplate*>(&item));
        // A control that could not be made is left out and the dialog goes on without it. The
        // order of this list is the order of tabbing, drawing and searching by id.
        if (control) dialogs()[window].controls.push_back(control);
    }
    std::vector<WindowHandle> stops = tab_stops(window);
    WindowHandle first = stops.empty() ? 0 : stops.front();
    LResult focus_default = send_message(window, WM_INITDIALOG, first, init_param);
    if (!find_dialog(window)) return 0;  // the procedure ended it already
    // A nonzero answer to WM_INITDIALOG asks for the focus on the first stop, which was passed in
    // wParam; with zero the focus stays where the procedure put it.
    if (focus_default && first) set_focus(first);
    if ((dialog->style & WS_VISIBLE) && !is_window_visible(window)) show_window(window, SW_SHOW);
    return window;
}

// Runs the dialog until end_dialog marks it and returns that result. It returns -1 if the dialog
// can't be made or is destroyed during WM_INITDIALOG, and 0 if it is destroyed later without
// end_dialog or the program quits.
intptr_t dialog_box(const DialogTemplate* dialog, WindowHandle owner, DialogProc procedure,
                    LParam init_param) {
    WindowHandle window = create_dialog(dialog, owner, procedure, init_param);
    if (!window) return -1;
    DialogRecord* record = find_dialog(window);
    if (!record) return -1;
    record->modal = true;
    // An owner that was disabled before, by another modal dialog for instance, must stay so
    // afterwards; it is enabled again only if it was disabled here.
    bool owner_was_enabled = owner && is_window_enabled(owner);
    if (owner_was_enabled) enable_window(owner, false);
    // If the procedure called end_dialog during WM_INITDIALOG, the dialog is never shown here and
    // the loop stops at its first look.
    if (!record->ended && !is_window_visible(window)) show_window(window, SW_SHOW);
    intptr_t result = 0;
    bool quit = false;
    int quit_code = 0;
    for (;;) {
        // Looked up on every turn, since any message handled in the last one may have destroyed
        // the dialog and its record.
        record = find_dialog(window);
        if (!record) break;
        if (record->ended) {
            result = record->result;
            break;
        }
        Message message;
        // Takes messages for all windows, not just the dialog's, so the others keep painting while
        // it is open.
        int got = get_message(&message, 0, 0, 0);
        if (got <= 0) {
            quit = got == 0;
            quit_code = int(message.wparam);
            break;
        }
        if (!is_dialog_message(window, &message)) {
            translate_message(&message);
            dispatch_message(&message);
        }
    }
    if (owner_was_enabled) {
        // The owner is enabled before the dialog is destroyed. The other way round, the system
        // would find it disabled and could activate some other window.
        enable_window(owner, true);
        set_foreground_window(owner);
    }
    if (is_window(window)) destroy_window(window);
    // This loop has consumed the quit message, so it is posted again for the loop outside, which
    // would otherwise run on.
    if (quit) post_quit_message(quit_code);
    return result;
}

// Marks and hides the dialog but does not destroy it, so a handler can call this and still use the
// window. dialog_box destroys a modal one when its loop ends; a modeless one stays hidden, with
// its record, until something destroys it.
bool end_dialog(WindowHandle dialog, intptr_t result) {
    DialogRecord* record = find_dialog(dialog);
    if (!record) return false;
    record->ended = true;
    record->result = result;
    if (record->modal) {
        show_window(dialog, SW_HIDE);
        post_message(dialog, WM_NULL, 0, 0);  // the modal loop looks again
    } else {
        show_window(dialog, SW_HIDE);
    }
    return true;
}

bool is_dialog_message(WindowHandle dialog, const Message* message) {
    if (!message || !dialog || !find_dialog(dialog)) return false;
    bool ours = false;
    // Walks up the parents, so a message to a control counts as one to its dialog.
    for (WindowHandle w = message->window; w && !ours; w = get_parent(w))
        ours = w == dialog;
    if (!ours) return false;
    bool handled = false;
    if (message->message == WM_KEYDOWN) handled = dialog_key_down(dialog, message);
    if (message->message == WM_KEYUP) handled = dialog_key_up(dialog, message);
    if (message->message == WM_CHAR || message->message == WM_SYSCHAR) {
        uint32_t c = uint32_t(message->wparam);
        // The characters of Tab, Return, Escape and Space are dropped, since the dialog deals with
        // those keys when they go down.
        handled = c == '\t' || c == '\r' || c == 0x1B || c == ' ';
    }
    // A message the dialog has no use for is dispatched here, and the result is still true. The
    // caller must therefore not dispatch it again.
    if (!handled) {
        translate_message(message);
        dispatch_message(message);
    }
    return true;
}

// With duplicate ids the control created first is found.
WindowHandle get_dlg_item(WindowHandle dialog, int id) {
    DialogRecord* record = find_dialog(dialog);
    if (!record) return 0;
    for (WindowHandle control : record->controls)
        if (ControlRecord* c = find_control(control))
            if (c->state.id == id) return control;
    return 0;
}

int get_dlg_ctrl_id(WindowHandle control) {
    ControlRecord* record = find_control(control);
    return record ? record->state.id : 0;
}

// The 0 for a missing control can't be told from a message that answered 0; is_dlg_button_checked
// therefore reports BST_UNCHECKED for a control that isn't there.
LResult send_dlg_item_message(WindowHandle dialog, int id, uint32_t message, WParam wparam,
                              LParam lparam) {
    WindowHandle control = get_dlg_item(dialog, id);
    return control ? send_message(control, message, wparam, lparam) : 0;
}

bool set_dlg_item_text(WindowHandle dialog, int id, const char* text) {
    WindowHandle control = get_dlg_item(dialog, id);
    return control && set_window_text(control, text);
}

std::string get_dlg_item_text(WindowHandle dialog, int id) {
    WindowHandle control = get_dlg_item(dialog, id);
    return control ? window_text(control) : std::string();
}

bool check_dlg_button(WindowHandle dialog, int id, uint32_t check) {
    WindowHandle control = get_dlg_item(dialog, id);
    if (!control) return false;
    send_message(control, BM_SETCHECK, check, 0);
    return true;
}

uint32_t is_dlg_button_checked(WindowHandle dialog, int id) {
    return uint32_t(send_dlg_item_message(dialog, id, BM_GETCHECK, 0, 0));
}

void redraw_dialog(WindowHandle dialog) {
    DialogRecord* record = find_dialog(dialog);
    if (!record) return;
    auto dc = get_dc(dialog);
    if (!dc) return;
    Rect client;
    get_client_rect(dialog, &client);
    // The background has to come first, as it wipes everything; the controls then follow in order
    // of creation, later ones over earlier ones.
    fill_rect(dc.get(), client, colour_face);
    for (WindowHandle control : record->controls)
        draw_control(dc.get(), control);
    release_dc(dialog, std::move(dc));
}
