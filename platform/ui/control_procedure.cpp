// The window procedure of every control: its record made at creation, the state messages, focus
// and enabling, and the mouse (presses, drags and channel clicks).

#include <algorithm>

#include "platform/ui/control_messages.h"
#include "platform/ui/ui_state.h"

namespace {

// A control in a disabled dialog counts as disabled, even when its own flag says enabled.
bool enabled(WindowHandle control) {
    return is_window_enabled(control) && is_window_enabled(get_parent(control));
}

bool takes_no_clicks(const ControlState& s) {
    return s.kind == ControlKind::static_text ||
           (s.kind == ControlKind::button && (s.style & BS_TYPEMASK) == BS_GROUPBOX);
}

// Fills the record that the other handlers look up. Without a template the control becomes static
// text, and for a child window the menu field carries its id. Returning 0 lets the creation go on.
LResult create_record(WindowHandle window, const CreateStruct* create) {
    auto* item = static_cast<const ControlTemplate*>(create->create_params);
    ControlRecord& made = controls()[window];
    made.dialog = create->parent;
    made.state.kind = item ? item->kind : ControlKind::static_text;
    made.state.style = create->style;
    made.state.id = int(create->menu);
    made.state.rect =
        Rect{create->x, create->y, create->x + create->width, create->y + create->height};
    if (DialogRecord* dialog = find_dialog(create->parent)) made.state.scale = dialog->scale;
    return 0;
}

// Losing the focus lets go of a held thumb or button.
void release_hold(WindowHandle window) {
    ControlRecord* record = find_control(window);
    if (!record || !(record->dragging || record->state.pressed)) return;
    // With dragging cleared, later moves and the button's release are ignored, so letting go of
    // the mouse no longer clicks.
    record->dragging = false;
    record->state.pressed = false;
    record->key_pressed = false;
    redraw_control(window);
}

void focus_or_enable_changed(WindowHandle window, uint32_t message) {
    ControlRecord* record = find_control(window);
    if (!record) return;
    WindowHandle dialog = record->dialog;
    redraw_control(window);
    // Enabling changes only this control's look; the default frame and a held press matter for
    // focus changes alone.
    if (message == WM_ENABLE) return;
    // The default frame follows the focus between push buttons.
    if (WindowHandle other = current_default_button(dialog))
        if (other != window) redraw_control(other);
    if (message == WM_KILLFOCUS) release_hold(window);
}

void trackbar_press(WindowHandle window, ControlRecord& record, int x) {
    ControlState& s = record.state;
    int thumb = trackbar_thumb_x(s);
    int half = trackbar_thumb_half_width(s);
    if (x >= thumb - half && x <= thumb + half) {
        record.dragging = true;
        // Keeps the distance between pointer and thumb, so the thumb does not jump. Pressed at 53
        // with the thumb at 50, the offset is 3, and a move to 73 asks for the position at 70.
        record.drag_offset = x - thumb;
        set_capture(window);
        return;
    }
    // A click on the channel moves a page toward the point.
    if (x < thumb) {
        trackbar_scroll(window, TB_PAGEUP, s.position - s.page);
    } else {
        trackbar_scroll(window, TB_PAGEDOWN, s.position + s.page);
    }
    // Looked up again, since the record may be gone after the scroll; the end of tracking then
    // reports the position actually reached.
    if (ControlRecord* again = find_control(window))
        trackbar_scroll(window, TB_ENDTRACK, again->state.position);
}

void mouse_down(WindowHandle window, int x) {
    ControlRecord* record = find_control(window);
    if (!record || !enabled(window) || takes_no_clicks(record->state)) return;
    set_focus(window);
    record = find_control(window);  // the focus change may have ended the dialog
    if (!record) return;
    if (record->state.kind == ControlKind::trackbar) {
        trackbar_press(window, *record, x);
        return;
    }
    // For a button, dragging means the mouse went down on it and is still held, while pressed says
    // whether it looks pushed in.
    record->dragging = true;
    record->state.pressed = true;
    set_capture(window);
    redraw_control(window);
}

void mouse_move(WindowHandle window, int x, int y) {
    ControlRecord* record = find_control(window);
    if (!record || !record->dragging) return;
    ControlState& s = record->state;
    if (s.kind == ControlKind::trackbar) {
        int position = trackbar_position_at(s, x - record->drag_offset);
        // Moves that leave the position unchanged send no scroll notice.
        if (position != s.position) trackbar_scroll(window, TB_THUMBTRACK, position);
        return;
    }
    // A held button shows pressed only while the pointer is over it.
    bool inside = x >= 0 && y >= 0 && x < s.rect.width() && y < s.rect.height();
    if (inside != s.pressed) {
        s.pressed = inside;
        redraw_control(window);
    }
}

void mouse_up(WindowHandle window) {
    ControlRecord* record = find_control(window);
    if (!record || !record->dragging) return;
    record->dragging = false;
    release_capture();
    ControlState& s = record->state;
    if (s.kind == ControlKind::trackbar) {
        trackbar_scroll(window, TB_THUMBPOSITION, s.position);
        if (ControlRecord* again = find_control(window))
            trackbar_scroll(window, TB_ENDTRACK, again->state.position);
        return;
    }
    // Read before it is cleared: mouse_move sets it to false when the pointer leaves the button,
    // so a release outside does not click.
    bool was_pressed = s.pressed;
    s.pressed = false;
    redraw_control(window);
    if (was_pressed) click_button(window);
}

}  // namespace

// The common end of a mouse click and BM_CLICK. A disabled control or a group box ignores it.
void click_button(WindowHandle control) {
    ControlRecord* record = find_control(control);
    if (!record || !enabled(control)) return;
    ControlState& s = record->state;
    if ((s.style & BS_TYPEMASK) == BS_GROUPBOX) return;
    // Stored before WM_COMMAND goes out, so a dialog that asks for the check in its handler gets
    // the new state.
    s.check = check_after_click(s);
    redraw_control(control);
    // The last use of the record, because the dialog's handler may destroy the control.
    send_message(record->dialog, WM_COMMAND, make_wparam(uint32_t(s.id), BN_CLICKED),
                 LParam(control));
}

LResult control_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    // Handled before the lookup, as no record exists until create_record has made one.
    if (message == WM_CREATE)
        return create_record(window, reinterpret_cast<const CreateStruct*>(lparam));
    ControlRecord* record = find_control(window);
    // Messages that arrive before WM_CREATE or after WM_DESTROY find no record and get the default
    // treatment.
    if (!record) return def_window_proc(window, message, wparam, lparam);
    ControlState& s = record->state;
    // State messages are tried first, buttons then trackbars; what neither recognises goes on to
    // the switch below.
    StateAnswer answer = answer_button_message(s, message, wparam, get_focus() == window);
    if (!answer.handled) answer = answer_trackbar_message(s, message, wparam, lparam);
    if (answer.handled) {
        if (answer.redraw) redraw_control(window);
        return answer.result;
    }
    switch (message) {
        case WM_DESTROY:
            // Erasing ends the life of record and s, so nothing may use them after this.
            controls().erase(window);
            return 0;
        case WM_SETTEXT: {
            // The default procedure takes the new text first, so the redraw comes after the
            // change.
            LResult result = def_window_proc(window, message, wparam, lparam);
            redraw_control(window);
            return result;
        }
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            focus_or_enable_changed(window, message);
            return 0;
        case WM_SHOWWINDOW:
            redraw_dialog(record->dialog);
            return 0;
        case WM_PAINT:
            // Without validating, the window would stay due for painting and WM_PAINT would keep
            // coming.
            validate_window(window);  // the dialog paints its controls
            return 0;
        case BM_CLICK:
            click_button(window);
            return 0;
        case WM_LBUTTONDOWN:
            mouse_down(window, get_x_lparam(lparam));
            return 0;
        case WM_MOUSEMOVE:
            mouse_move(window, get_x_lparam(lparam), get_y_lparam(lparam));
            return 0;
        case WM_LBUTTONUP:
            mouse_up(window);
            return 0;
        default:
            return def_window_proc(window, message, wparam, lparam);
    }
}
