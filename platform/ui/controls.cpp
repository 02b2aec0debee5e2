// The controls: their state, their answers to the control messages, mouse handling and the
// classic grey drawing.

#include <algorithm>

#include "platform/ui/ui_state.h"
#include "platform/window/classic_draw.h"
#include "platform/window/window_dc.h"

namespace {

constexpr int check_box_size = 13;
constexpr int thumb_width = 11;
constexpr int channel_margin = 8;  // from the control's sides to the channel's ends
constexpr int tick_area = 6;       // above the thumb, for ticks on top

uint32_t button_type(const ControlState& state) {
    return state.style & BS_TYPEMASK;
}

bool enabled(WindowHandle control) {
    return is_window_enabled(control) && is_window_enabled(get_parent(control));
}

std::string text_of(WindowHandle control) {
    return window_text(control);
}

void draw_label(DeviceContext* dc, int x, int y, const std::string& text, bool on) {
    if (on) {
        draw_text_at(dc, x, y, text, colour_text);
    } else {
        draw_disabled_text_at(dc, x, y, text);
    }
}

// A pattern of face and white, every other pixel: the look of a checked toggle button.
void fill_dither(DeviceContext* dc, const Rect& r) {
    fill_rect(dc, r, colour_face);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left + ((y - r.top) & 1); x < r.right; x += 2)
            set_pixel(dc, x, y, colour_highlight);
}

void draw_push_button(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    Rect r = s.rect;
    bool on = enabled(control);
    bool is_default = current_default_button(record.dialog) == control;
    bool toggled = (s.style & BS_PUSHLIKE) && s.check == BST_CHECKED;
    bool mixed = (s.style & BS_PUSHLIKE) && s.check == BST_INDETERMINATE;
    bool down = s.pressed || toggled;
    Rect face = r;
    if (is_default) {
        frame_rect(dc, r, colour_text);
        face = inset_rect(r, 1);
    }
    if (down && !toggled) {
        fill_rect(dc, face, colour_face);
        frame_rect(dc, face, colour_shadow);
    } else if (toggled) {
        fill_dither(dc, face);
        draw_sunken_edge(dc, face);
    } else {
        if (mixed) {
            fill_dither(dc, inset_rect(face, 2));
        } else {
            fill_rect(dc, face, colour_face);
        }
        draw_raised_edge(dc, face);
    }
    std::string text = text_of(control);
    int w = text_width(dc, text), h = text_height(dc);
    int shift = down ? 1 : 0;
    draw_label(dc, r.left + (r.width() - w) / 2 + shift, r.top + (r.height() - h) / 2 + shift, text,
               on && !mixed);
    if (mixed && on)
        draw_text_at(dc, r.left + (r.width() - w) / 2, r.top + (r.height() - h) / 2, text,
                     colour_shadow);
    if (get_focus() == control) {
        int inset = is_default ? 4 : 3;
        draw_focus_rect(dc, inset_rect(r, inset));
    }
}

// The tick of a checked box: seven columns of three pixels, down to the third, then up.
void draw_check_mark(DeviceContext* dc, int x, int y, COLORREF colour) {
    for (int i = 0; i < 7; ++i) {
        int top = i <= 2 ? 2 + i : 6 - i;
        for (int k = 0; k < 3; ++k)
            set_pixel(dc, x + i, y + top + k, colour);
    }
}

void draw_check_box(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    Rect r = s.rect;
    bool on = enabled(control);
    fill_rect(dc, r, colour_face);
    bool left_text = (s.style & BS_LEFTTEXT) != 0;
    int box_x = left_text ? r.right - check_box_size : r.left;
    int box_y = r.top + (r.height() - check_box_size) / 2;
    Rect box{box_x, box_y, box_x + check_box_size, box_y + check_box_size};
    bool mixed = s.check == BST_INDETERMINATE;
    if (mixed || !on || s.pressed) {
        fill_dither(dc, inset_rect(box, 2));
    } else {
        fill_rect(dc, inset_rect(box, 2), colour_window);
    }
    if (s.pressed && !mixed) fill_rect(dc, inset_rect(box, 2), colour_face);
    draw_sunken_edge(dc, box);
    if (s.check != BST_UNCHECKED)
        draw_check_mark(dc, box.left + 3, box.top + 3, mixed || !on ? colour_shadow : colour_text);
    std::string text = text_of(control);
    int w = text_width(dc, text), h = text_height(dc);
    int tx = left_text ? r.left : box.right + 4;
    int ty = r.top + (r.height() - h) / 2;
    draw_label(dc, tx, ty, text, on);
    if (get_focus() == control && !text.empty())
        draw_focus_rect(dc, Rect{tx - 1, ty, tx + w + 1, ty + h + 1});
}

void draw_group_box(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    Rect r = record.state.rect;
    std::string text = text_of(control);
    int h = text_height(dc);
    draw_etched_rect(dc, Rect{r.left, r.top + h / 2, r.right, r.bottom});
    if (!text.empty()) {
        int w = text_width(dc, text);
        fill_rect(dc, Rect{r.left + 6, r.top, r.left + 10 + w, r.top + h}, colour_face);
        draw_label(dc, r.left + 8, r.top, text, enabled(control));
    }
}

void draw_static(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    Rect r = s.rect;
    fill_rect(dc, r, colour_face);
    std::string text = text_of(control);
    if (text.empty()) return;
    int w = text_width(dc, text), h = text_height(dc);
    int x = r.left;
    switch (s.style & SS_TYPEMASK) {
        case SS_CENTER:
            x = r.left + (r.width() - w) / 2;
            break;
        case SS_RIGHT:
            x = r.right - w;
            break;
        default:
            break;
    }
    int y = (s.style & SS_CENTERIMAGE) ? r.top + (r.height() - h) / 2 : r.top;
    draw_label(dc, x, y, text, enabled(control));
}

void draw_trackbar(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    Rect r = s.rect;
    bool on = enabled(control);
    fill_rect(dc, r, colour_face);
    int left = r.left + channel_margin, right = r.right - channel_margin;
    int thumb_top = r.top + ((s.style & TBS_NOTICKS) ? 2 : tick_area);
    int thumb_bottom = std::min(r.bottom - 2, thumb_top + 21);
    int channel_y = (thumb_top + thumb_bottom) / 2 - 2;
    draw_sunken_edge(dc, Rect{left - 2, channel_y, right + 2, channel_y + 4});
    if (!(s.style & TBS_NOTICKS)) {
        COLORREF tick = on ? colour_text : colour_shadow;
        int span = s.range_max - s.range_min;
        auto tick_at = [&](int position) {
            ControlState at = s;
            at.position = position;
            int x = r.left + trackbar_thumb_x(at);
            fill_rect(dc, Rect{x, r.top + 1, x + 1, r.top + 4}, tick);
        };
        tick_at(s.range_min);
        if (span > 0) {
            if (s.style & TBS_AUTOTICKS)
                for (int p = s.range_min + 1; p < s.range_max; ++p)
                    tick_at(p);
            tick_at(s.range_max);
        }
    }
    int cx = r.left + trackbar_thumb_x(s);
    Rect thumb{cx - thumb_width / 2, thumb_top, cx + thumb_width / 2 + 1, thumb_bottom};
    if (on) {
        fill_rect(dc, thumb, colour_face);
    } else {
        fill_dither(dc, thumb);
    }
    draw_raised_edge(dc, thumb);
    if (get_focus() == control) draw_focus_rect(dc, r);
}

}  // namespace

bool is_push_button(const ControlState& state) {
    if (state.kind != ControlKind::button) return false;
    uint32_t type = button_type(state);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return true;
    return (state.style & BS_PUSHLIKE) && type != BS_GROUPBOX;
}

bool is_check_box(const ControlState& state) {
    if (state.kind != ControlKind::button) return false;
    uint32_t type = button_type(state);
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}

int trackbar_thumb_x(const ControlState& s) {
    int left = channel_margin, right = s.rect.width() - channel_margin;
    int span = s.range_max - s.range_min;
    if (span <= 0 || right <= left) return left;
    return left + int(int64_t(s.position - s.range_min) * (right - left) / span);
}

int trackbar_position_at(const ControlState& s, int x) {
    int left = channel_margin, right = s.rect.width() - channel_margin;
    int span = s.range_max - s.range_min;
    if (span <= 0 || right <= left) return s.range_min;
    int64_t along = std::clamp(x - left, 0, right - left);
    // Nearest position to the point.
    return s.range_min + int((along * span + (right - left) / 2) / (right - left));
}

void draw_control(DeviceContext* dc, WindowHandle control) {
    ControlRecord* record = find_control(control);
    if (!record || !is_window_visible(control)) return;
    const ControlState& s = record->state;
    switch (s.kind) {
        case ControlKind::static_text:
            draw_static(dc, control, *record);
            break;
        case ControlKind::trackbar:
            draw_trackbar(dc, control, *record);
            break;
        case ControlKind::button:
            if (button_type(s) == BS_GROUPBOX) {
                draw_group_box(dc, control, *record);
            } else if (is_push_button(s)) {
                draw_push_button(dc, control, *record);
            } else {
                draw_check_box(dc, control, *record);
            }
            break;
    }
}

void redraw_control(WindowHandle control) {
    ControlRecord* record = find_control(control);
    if (!record) return;
    if (record->state.kind == ControlKind::button && button_type(record->state) == BS_GROUPBOX) {
        redraw_dialog(record->dialog);  // it encloses other controls
        return;
    }
    auto dc = get_dc(record->dialog);
    if (!dc) return;
    if (is_window_visible(control)) {
        draw_control(dc.get(), control);
    } else {
        fill_rect(dc.get(), record->state.rect, colour_face);
    }
    release_dc(record->dialog, std::move(dc));
}

void trackbar_scroll(WindowHandle control, uint32_t code, int position) {
    ControlRecord* record = find_control(control);
    if (!record) return;
    ControlState& s = record->state;
    int top = std::max(s.range_min, s.range_max);
    position = std::clamp(position, s.range_min, top);
    if (position != s.position) {
        s.position = position;
        redraw_control(control);
    }
    WindowHandle dialog = record->dialog;
    uint32_t reported =
        (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? uint32_t(position) : 0;
    send_message(dialog, WM_HSCROLL, make_wparam(code, reported), LParam(control));
}

void click_button(WindowHandle control) {
    ControlRecord* record = find_control(control);
    if (!record || !enabled(control)) return;
    ControlState& s = record->state;
    uint32_t type = button_type(s);
    if (type == BS_GROUPBOX) return;
    if (type == BS_AUTOCHECKBOX) {
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else if (type == BS_AUTO3STATE) {
        s.check = s.check == BST_UNCHECKED ? BST_CHECKED
                  : s.check == BST_CHECKED ? BST_INDETERMINATE
                                           : BST_UNCHECKED;
    }
    redraw_control(control);
    send_message(record->dialog, WM_COMMAND, make_wparam(uint32_t(s.id), BN_CLICKED),
                 LParam(control));
}

bool control_state(WindowHandle control, ControlState* state) {
    ControlRecord* record = find_control(control);
    if (!record || !state) return false;
    *state = record->state;
    return true;
}

LResult control_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    ControlRecord* record = find_control(window);
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<const CreateStruct*>(lparam);
        auto* item = static_cast<const ControlTemplate*>(create->create_params);
        ControlRecord& made = controls()[window];
        made.dialog = create->parent;
        made.state.kind = item ? item->kind : ControlKind::static_text;
        made.state.style = create->style;
        made.state.id = int(create->menu);
        made.state.rect =
            Rect{create->x, create->y, create->x + create->width, create->y + create->height};
        return 0;
    }
    if (!record) return def_window_proc(window, message, wparam, lparam);
    ControlState& s = record->state;
    switch (message) {
        case WM_DESTROY:
            controls().erase(window);
            return 0;
        case WM_SETTEXT: {
            LResult result = def_window_proc(window, message, wparam, lparam);
            redraw_control(window);
            return result;
        }
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            redraw_control(window);
            // The default frame follows the focus between push buttons.
            if (message != WM_ENABLE)
                if (WindowHandle other = current_default_button(record->dialog))
                    if (other != window) redraw_control(other);
            if (message == WM_KILLFOCUS && find_control(window)) {
                if (ControlRecord* again = find_control(window)) {
                    if (again->dragging || again->state.pressed) {
                        again->dragging = false;
                        again->state.pressed = false;
                        again->key_pressed = false;
                        redraw_control(window);
                    }
                }
            }
            return 0;
        case WM_SHOWWINDOW:
            redraw_dialog(record->dialog);
            return 0;
        case WM_PAINT:
            validate_window(window);  // the dialog paints its controls
            return 0;
        case BM_GETCHECK:
            return is_check_box(s) || (s.style & BS_PUSHLIKE) ? LResult(s.check) : 0;
        case BM_SETCHECK: {
            uint32_t check = uint32_t(wparam);
            uint32_t type = button_type(s);
            if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                check = BST_CHECKED;
            if (check > BST_INDETERMINATE) check = BST_CHECKED;
            if (check != s.check) {
                s.check = check;
                redraw_control(window);
            }
            return 0;
        }
        case BM_GETSTATE:
            return LResult(s.check | (s.pressed ? BST_PUSHED : 0) |
                           (get_focus() == window ? BST_FOCUS : 0));
        case BM_SETSTATE:
            s.pressed = wparam != 0;
            redraw_control(window);
            return 0;
        case BM_CLICK:
            click_button(window);
            return 0;
        case TBM_GETPOS:
            return s.position;
        case TBM_GETRANGEMIN:
            return s.range_min;
        case TBM_GETRANGEMAX:
            return s.range_max;
        case TBM_GETPAGESIZE:
            return s.page;
        case TBM_GETLINESIZE:
            return s.line;
        case TBM_SETPAGESIZE: {
            int old = s.page;
            s.page = int(lparam);
            return old;
        }
        case TBM_SETLINESIZE: {
            int old = s.line;
            s.line = int(lparam);
            return old;
        }
        case TBM_SETRANGE:
        case TBM_SETRANGEMIN:
        case TBM_SETRANGEMAX:
        case TBM_SETPOS: {
            if (message == TBM_SETRANGE) {
                // Two signed 16-bit halves, as the system packs them.
                s.range_min = int16_t(uint32_t(lparam) & 0xFFFF);
                s.range_max = int16_t(uint32_t(lparam) >> 16 & 0xFFFF);
            } else if (message == TBM_SETRANGEMIN) {
                s.range_min = int(lparam);
            } else if (message == TBM_SETRANGEMAX) {
                s.range_max = int(lparam);
            } else {
                s.position = int(lparam);
            }
            s.position = std::clamp(s.position, s.range_min, std::max(s.range_min, s.range_max));
            if (wparam || message == TBM_SETPOS) redraw_control(window);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!enabled(window)) return 0;
            int x = get_x_lparam(lparam);
            if (s.kind == ControlKind::static_text ||
                (s.kind == ControlKind::button && button_type(s) == BS_GROUPBOX))
                return 0;
            set_focus(window);
            record = find_control(window);
            if (!record) return 0;
            if (s.kind == ControlKind::trackbar) {
                int thumb = trackbar_thumb_x(s);
                if (x >= thumb - thumb_width / 2 && x <= thumb + thumb_width / 2) {
                    record->dragging = true;
                    record->drag_offset = x - thumb;
                    set_capture(window);
                } else {
                    // A click on the channel moves a page toward the point.
                    if (x < thumb) {
                        trackbar_scroll(window, TB_PAGEUP, s.position - s.page);
                    } else {
                        trackbar_scroll(window, TB_PAGEDOWN, s.position + s.page);
                    }
                    if (find_control(window)) trackbar_scroll(window, TB_ENDTRACK, s.position);
                }
                return 0;
            }
            record->dragging = true;
            s.pressed = true;
            set_capture(window);
            redraw_control(window);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!record->dragging) return 0;
            int x = get_x_lparam(lparam), y = get_y_lparam(lparam);
            if (s.kind == ControlKind::trackbar) {
                int position = trackbar_position_at(s, x - record->drag_offset);
                if (position != s.position) trackbar_scroll(window, TB_THUMBTRACK, position);
                return 0;
            }
            bool inside = x >= 0 && y >= 0 && x < s.rect.width() && y < s.rect.height();
            if (inside != s.pressed) {
                s.pressed = inside;
                redraw_control(window);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!record->dragging) return 0;
            record->dragging = false;
            release_capture();
            if (s.kind == ControlKind::trackbar) {
                trackbar_scroll(window, TB_THUMBPOSITION, s.position);
                if (find_control(window)) trackbar_scroll(window, TB_ENDTRACK, s.position);
                return 0;
            }
            bool was_pressed = s.pressed;
            s.pressed = false;
            redraw_control(window);
            if (was_pressed) click_button(window);
            return 0;
        }
        default:
            return def_window_proc(window, message, wparam, lparam);
    }
}
