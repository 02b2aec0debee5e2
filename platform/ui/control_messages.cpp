/*
 * Answers button and trackbar messages by reading or changing a ControlState, and works out the
 * check state that follows a click. Nothing here draws or sends messages: the caller gets a
 * StateAnswer with the result, whether the message was recognised, and whether to redraw. The
 * control's kind is not checked, so a message is answered by its number alone. Changes to the
 * trackbar's range or position end in clamp_position, which keeps the position valid.
 */
#include "platform/ui/control_messages.h"

#include <algorithm>

#include "platform/ui/ui_state.h"

namespace {

uint32_t button_type(const ControlState& state) {
    return state.style & BS_TYPEMASK;
}

bool holds_third_state(const ControlState& state) {
    uint32_t type = button_type(state);
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

// The position stays inside the range; an empty range (maximum below minimum) holds its
// minimum only.
void clamp_position(ControlState& s) {
    // std::clamp needs its bounds in order, so the upper one is raised to the minimum: a range of
    // 10 to 5 gives position 10.
    s.position = std::clamp(s.position, s.range_min, std::max(s.range_min, s.range_max));
}

}  // namespace

StateAnswer answer_button_message(ControlState& s, uint32_t message, WParam wparam, bool focused) {
    StateAnswer answer;
    answer.handled = true;
    switch (message) {
        case BM_GETCHECK:
            // Buttons that are neither check boxes nor push-like report 0, whatever check they
            // hold.
            answer.result = is_check_box(s) || (s.style & BS_PUSHLIKE) ? LResult(s.check) : 0;
            break;
        case BM_SETCHECK: {
            uint32_t check = uint32_t(wparam);
            // A box without a third state takes the indeterminate value as checked; the next line
            // does the same for values beyond the known ones, such as 7.
            if (check == BST_INDETERMINATE && !holds_third_state(s)) check = BST_CHECKED;
            if (check > BST_INDETERMINATE) check = BST_CHECKED;
            answer.redraw = check != s.check;
            s.check = check;
            break;
        }
        case BM_GETSTATE:
            answer.result =
                LResult(s.check | (s.pressed ? BST_PUSHED : 0) | (focused ? BST_FOCUS : 0));
            break;
        case BM_SETSTATE:
            s.pressed = wparam != 0;
            answer.redraw = true;
            break;
        default:
            answer.handled = false;
            break;
    }
    return answer;
}

StateAnswer answer_trackbar_message(ControlState& s, uint32_t message, WParam wparam,
                                    LParam lparam) {
    StateAnswer answer;
    answer.handled = true;
    switch (message) {
        case TBM_GETPOS:
            answer.result = s.position;
            break;
        case TBM_GETRANGEMIN:
            answer.result = s.range_min;
            break;
        case TBM_GETRANGEMAX:
            answer.result = s.range_max;
            break;
        case TBM_GETPAGESIZE:
            answer.result = s.page;
            break;
        case TBM_GETLINESIZE:
            answer.result = s.line;
            break;
        case TBM_SETPAGESIZE:
            // The setter answers with the previous size, so it is read before being overwritten.
            answer.result = s.page;
            s.page = int(lparam);
            break;
        case TBM_SETLINESIZE:
            answer.result = s.line;
            s.line = int(lparam);
            break;
        case TBM_SETRANGE:
            // Two signed 16-bit halves, as the system packs them.
            s.range_min = int16_t(uint32_t(lparam) & 0xFFFF);
            s.range_max = int16_t(uint32_t(lparam) >> 16 & 0xFFFF);
            clamp_position(s);
            answer.redraw = wparam != 0;
            break;
        case TBM_SETRANGEMIN:
            s.range_min = int(lparam);
            clamp_position(s);
            answer.redraw = wparam != 0;
            break;
        case TBM_SETRANGEMAX:
            s.range_max = int(lparam);
            clamp_position(s);
            answer.redraw = wparam != 0;
            break;
        case TBM_SETPOS:
            s.position = int(lparam);
            clamp_position(s);
            answer.redraw = true;
            break;
        default:
            answer.handled = false;
            break;
    }
    return answer;
}

// Computes the next state without storing it; click_button does that. A three-state box goes
// unchecked, checked, indeterminate, unchecked. An automatic two-state box that is not checked
// becomes checked.
uint32_t check_after_click(const ControlState& s) {
    switch (button_type(s)) {
        case BS_AUTOCHECKBOX:
            return s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        case BS_AUTO3STATE:
            return s.check == BST_UNCHECKED ? BST_CHECKED
                   : s.check == BST_CHECKED ? BST_INDETERMINATE
                                            : BST_UNCHECKED;
        default:
            return s.check;
    }
}
