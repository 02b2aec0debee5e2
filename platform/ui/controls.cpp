// The controls' classic grey look, drawn at their dialog's scale, and the trackbar geometry that
// the drawing and the mouse share.

#include <algorithm>
#include <cmath>

#include "platform/gdi/classic_draw.h"
#include "platform/sdl/window_dc.h"
#include "platform/ui/stop_sign.h"
#include "platform/ui/ui_state.h"

namespace {

// The classic look's sizes at 96 dpi, in pixels.
constexpr int check_box_size = 13;
constexpr int thumb_width = 11;
constexpr int thumb_height = 21;
constexpr int channel_margin = 8;  // from the control's sides to the channel's ends
constexpr int tick_area = 6;       // above the thumb, for ticks on top
constexpr int text_gap = 4;        // between a check box and its text
constexpr int icon_size = 32;      // a system icon, centred in its static

// The low four bits pick one kind, they are not flags, so kinds are compared whole. 0x1003 gives
// 3, BS_AUTOCHECKBOX, with BS_PUSHLIKE masked away.
uint32_t button_type(const ControlState& state) {
    return state.style & BS_TYPEMASK;
}

// A control also counts as disabled while its dialog is, so the controls of an owner that
// dialog_box has disabled are drawn grey if they are redrawn meanwhile.
bool enabled(WindowHandle control) {
    return is_window_enabled(control) && is_window_enabled(get_parent(control));
}

// The sizes of one control's look at its dialog's scale.
struct Look {
    double scale;
    const TextFont* font;
    // Through scaled, so a size never shrinks to nothing: it is at least one pixel.
    int px(int pixels) const { return scaled(pixels, scale); }
    // Lines of whole pixels, wider only from 1.75 on, so that edges stay sharp between.
    int line() const { return std::max(1, int(scale + 0.25)); }
};

Look look_of(const ControlState& s) {
    return Look{s.scale, dialog_font_for(s.scale)};
}

void draw_label(DeviceContext* dc, const Look& look, int x, int y, const std::string& text,
                bool on) {
    if (on) {
        draw_text_at(dc, x, y, text, colour_text, look.font);
    } else {
        draw_disabled_text_at(dc, x, y, text, look.font, look.line());
    }
}

// A pattern of face and white, every other pixel (in squares of the line width): the look of a
// checked toggle button.
void fill_dither(DeviceContext* dc, const Rect& r, int cell = 1) {
    fill_rect(dc, r, colour_face);
    // Odd rows start one cell further right, which makes the chequer. With cells of 2 from the
    // corner, row 0 is white at 0-2 and 4-6, the next at 2-4 and 6-8. Clipping to r cuts the cells
    // that would stick out at the right and bottom.
    for (int y = r.top; y < r.bottom; y += cell)
        for (int x = r.left + (((y - r.top) / cell) & 1) * cell; x < r.right; x += 2 * cell)
            fill_rect(dc, intersect_rect(Rect{x, y, x + cell, y + cell}, r), colour_highlight);
}

// A dotted focus frame, its dots as wide as the look's lines.
void draw_focus(DeviceContext* dc, const Look& look, const Rect& r) {
    int line = look.line();
    if (line == 1) {
        draw_focus_rect(dc, r);
        return;
    }
    // Dots and gaps are both one line wide, so the step is two lines. With lines of 2 the dots
    // cover 0-2, 4-6 and so on, clipped to r where the last one would pass the edge.
    for (int x = r.left; x < r.right; x += 2 * line) {
        fill_rect(dc, intersect_rect(Rect{x, r.top, x + line, r.top + line}, r), colour_text);
        fill_rect(dc, intersect_rect(Rect{x, r.bottom - line, x + line, r.bottom}, r), colour_text);
    }
    for (int y = r.top; y < r.bottom; y += 2 * line) {
        fill_rect(dc, intersect_rect(Rect{r.left, y, r.left + line, y + line}, r), colour_text);
        fill_rect(dc, intersect_rect(Rect{r.right - line, y, r.right, y + line}, r), colour_text);
    }
}

void draw_push_button(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    const Look look = look_of(s);
    const int line = look.line();
    Rect r = s.rect;
    bool on = enabled(control);
    // The default button follows the focus, so moving the focus between push buttons changes the
    // look of the one left as well as the one entered.
    bool is_default = current_default_button(record.dialog) == control;
    // The check state counts here just for BS_PUSHLIKE buttons; an ordinary push button ignores
    // it.
    bool toggled = (s.style & BS_PUSHLIKE) && s.check == BST_CHECKED;
    bool mixed = (s.style & BS_PUSHLIKE) && s.check == BST_INDETERMINATE;
    bool down = s.pressed || toggled;
    Rect face = r;
    if (is_default) {
        // frame_rect is called once per pixel of the line width, each ring one pixel further in.
        // The face then shrinks by the same amount, so that filling it leaves the black frame
        // standing.
        for (int i = 0; i < line; ++i)
            frame_rect(dc, inset_rect(r, i), colour_text);
        face = inset_rect(r, line);
    }
    // A checked toggle keeps its dithered, sunken look even while it is pressed; the flat pressed
    // look is for the rest, a mixed one included.
    if (down && !toggled) {
        fill_rect(dc, face, colour_face);
        for (int i = 0; i < line; ++i)
            frame_rect(dc, inset_rect(face, i), colour_shadow);
    } else if (toggled) {
        fill_dither(dc, face, line);
        draw_sunken_edge(dc, face, line);
    } else {
        if (mixed) {
            fill_dither(dc, inset_rect(face, 2 * line), line);
        } else {
            fill_rect(dc, face, colour_face);
        }
        draw_raised_edge(dc, face, line);
    }
    std::string text = window_text(control);
    int w = text_width(dc, text, look.font), h = text_height(dc, look.font);
    // The label moves right and down by one line with the face, both while pressed and for as long
    // as a toggle stays checked.
    int shift = down ? line : 0;
    draw_label(dc, look, r.left + (r.width() - w) / 2 + shift, r.top + (r.height() - h) / 2 + shift,
               text, on && !mixed);
    // A mixed button that is enabled gets its text a second time in the shadow colour, over the
    // disabled look drawn just before. A disabled one keeps the disabled look alone.
    if (mixed && on)
        draw_text_at(dc, r.left + (r.width() - w) / 2, r.top + (r.height() - h) / 2, text,
                     colour_shadow, look.font);
    // The default button's face starts one line further in, so its focus frame does too: 4 pixels
    // against 3 at scale 1, 8 against 6 at scale 2.
    if (get_focus() == control) draw_focus(dc, look, inset_rect(r, look.px(is_default ? 4 : 3)));
}

// The tick of a checked box: seven columns of three pixels, down to the third, then up (each
// pixel a square of the line width on a scaled desktop).
void draw_check_mark(DeviceContext* dc, const Look& look, int x, int y, COLORREF colour) {
    int cell = look.line();
    for (int i = 0; i < 7; ++i) {
        // The tops run 2, 3, 4, 3, 2, 1, 0. With three cells per column the lowest ends at 7, so
        // the tick fills a square of 7 by 7 cells.
        int top = i <= 2 ? 2 + i : 6 - i;
        fill_rect(dc, Rect{x + i * cell, y + top * cell, x + (i + 1) * cell, y + (top + 3) * cell},
                  colour);
    }
}

void draw_check_box(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    const Look look = look_of(s);
    const int line = look.line();
    Rect r = s.rect;
    bool on = enabled(control);
    fill_rect(dc, r, colour_face);
    bool left_text = (s.style & BS_LEFTTEXT) != 0;
    // The box is 13 lines of the look: its edge and tick keep their proportions.
    int size = check_box_size * line;
    // BS_LEFTTEXT puts the box at the control's right edge; the text then starts at the left edge,
    // not next to the box.
    int box_x = left_text ? r.right - size : r.left;
    int box_y = r.top + (r.height() - size) / 2;
    Rect box{box_x, box_y, box_x + size, box_y + size};
    // The edge takes two lines on each side of the 13, which leaves a well of 9 lines for the
    // background and the tick.
    Rect well = inset_rect(box, 2 * line);
    bool mixed = s.check == BST_INDETERMINATE;
    if (mixed || !on || s.pressed) {
        fill_dither(dc, well, line);
    } else {
        fill_rect(dc, well, colour_window);
    }
    // This paints over the dither put down above: a pressed box shows a plain face, and the dither
    // remains for a mixed box or a disabled one that isn't pressed.
    if (s.pressed && !mixed) fill_rect(dc, well, colour_face);
    draw_sunken_edge(dc, box, line);
    // Mixed boxes carry the tick as well, in the shadow colour. Starting three lines in centres
    // it: 3 + 7 + 3 makes the 13 lines of the box.
    if (s.check != BST_UNCHECKED)
        draw_check_mark(dc, look, box.left + 3 * line, box.top + 3 * line,
                        mixed || !on ? colour_shadow : colour_text);
    std::string text = window_text(control);
    int w = text_width(dc, text, look.font), h = text_height(dc, look.font);
    int tx = left_text ? r.left : box.right + look.px(text_gap);
    int ty = r.top + (r.height() - h) / 2;
    draw_label(dc, look, tx, ty, text, on);
    // The focus frame surrounds the text, not the box, so a check box without text shows no focus.
    if (get_focus() == control && !text.empty())
        draw_focus(dc, look, Rect{tx - line, ty, tx + w + line, ty + h + line});
}

void draw_group_box(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const Look look = look_of(record.state);
    Rect r = record.state.rect;
    std::string text = window_text(control);
    int h = text_height(dc, look.font);
    // The frame starts half a text height down, so that its top line runs through the middle of
    // the caption. The height is taken even for an empty caption, which keeps the frame in the
    // same place.
    draw_etched_rect(dc, Rect{r.left, r.top + h / 2, r.right, r.bottom}, look.line());
    if (!text.empty()) {
        int w = text_width(dc, text, look.font);
        // Erases the frame's line behind the caption, from 6 to 10 plus the text's width, while
        // the text starts at 8: a gap of 2 pixels on each side at scale 1. It has to come after
        // the frame and before the label.
        fill_rect(dc, Rect{r.left + look.px(6), r.top, r.left + look.px(10) + w, r.top + h},
                  colour_face);
        draw_label(dc, look, r.left + look.px(8), r.top, text, enabled(control));
    }
}

void draw_static(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    const Look look = look_of(s);
    Rect r = s.rect;
    // The whole rectangle is cleared first, so that a shorter new text leaves nothing of a longer
    // old one.
    fill_rect(dc, r, colour_face);
    std::string text = window_text(control);
    if ((s.style & SS_TYPEMASK) == SS_ICON) {
        // The icon shrinks to fit a small control and stays square: at scale 1.5 it wants 48
        // pixels, but in a static of 40 by 60 it gets 40. A name other than stop_icon_name leaves
        // the static blank.
        const int side = std::min({look.px(icon_size), r.width(), r.height()});
        const int x = r.left + (r.width() - side) / 2, y = r.top + (r.height() - side) / 2;
        if (text == stop_icon_name) draw_stop_sign(dc, Rect{x, y, x + side, y + side});
        return;
    }
    if (text.empty()) return;
    int w = text_width(dc, text, look.font), h = text_height(dc, look.font);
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
    draw_label(dc, look, x, y, text, enabled(control));
}

void draw_trackbar(DeviceContext* dc, WindowHandle control, const ControlRecord& record) {
    const ControlState& s = record.state;
    const Look look = look_of(s);
    const int line = look.line();
    Rect r = s.rect;
    bool on = enabled(control);
    fill_rect(dc, r, colour_face);
    int margin = look.px(channel_margin);
    int left = r.left + margin, right = r.right - margin;
    int thumb_top = r.top + look.px((s.style & TBS_NOTICKS) ? 2 : tick_area);
    // The thumb is cut short in a low control, to stay clear of the bottom edge. Without ticks, in
    // a control 30 high at scale 1, it runs from 2 to 23; the channel, 4 lines high around its
    // middle, then starts at 10.
    int thumb_bottom = std::min(r.bottom - look.px(2), thumb_top + look.px(thumb_height));
    int channel_y = (thumb_top + thumb_bottom) / 2 - 2 * line;
    draw_sunken_edge(dc, Rect{left - 2 * line, channel_y, right + 2 * line, channel_y + 4 * line},
                     line);
    if (!(s.style & TBS_NOTICKS)) {
        COLORREF tick = on ? colour_text : colour_shadow;
        int span = s.range_max - s.range_min;
        // Ticks go through trackbar_thumb_x on a copy of the state with another position, so each
        // tick stands exactly where the thumb's middle comes to rest at that value.
        auto tick_at = [&](int position) {
            ControlState at = s;
            at.position = position;
            int x = r.left + trackbar_thumb_x(at);
            fill_rect(dc, Rect{x, r.top + line, x + line, r.top + 4 * line}, tick);
        };
        tick_at(s.range_min);
        // An empty range has a single tick, at the left end. With TBS_AUTOTICKS every whole
        // position gets one, so a range of 0 to 100 draws 101; without it the two ends alone do.
        if (span > 0) {
            if (s.style & TBS_AUTOTICKS)
                for (int p = s.range_min + 1; p < s.range_max; ++p)
                    tick_at(p);
            tick_at(s.range_max);
        }
    }
    int cx = r.left + trackbar_thumb_x(s);
    int half = trackbar_thumb_half_width(s);
    // One pixel for the middle and half on either side: 5 + 1 + 5 gives 11 at scale 1. The width
    // is therefore odd at every scale, 23 at scale 2.
    Rect thumb{cx - half, thumb_top, cx + half + 1, thumb_bottom};
    if (on) {
        fill_rect(dc, thumb, colour_face);
    } else {
        fill_dither(dc, thumb, line);
    }
    draw_raised_edge(dc, thumb, line);
    if (get_focus() == control) draw_focus(dc, look, r);
}

}  // namespace

// Rounds to the nearest pixel, halves upwards: 3 at scale 1.5 is 4.5 and becomes 5. The result is
// at least 1, even for 0 pixels, so this is for sizes and not for coordinates.
int scaled(int pixels, double scale) {
    return std::max(1, int(std::lround(pixels * scale)));
}

const TextFont* dialog_font_for(double scale) {
    return dialog_font_at(scaled(dialog_font_pixels, scale));
}

// A check box with BS_PUSHLIKE is a push button here and still a check box for is_check_box, so
// the two tests don't exclude each other. A group box is neither, whatever its flags.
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

int trackbar_thumb_half_width(const ControlState& s) {
    return scaled(thumb_width, s.scale) / 2;
}

// The x is measured from the control's left side; drawing adds rect.left. At scale 1 a width of
// 216 leaves 8 to 208 for the thumb, so 25 in a range of 0 to 100 lies at 8 + 25 * 200 / 100 = 58.
// The product is 64 bits wide because a large range times the width can pass an int. An empty
// range or a control too narrow for its margins gives the left end, which also avoids dividing by
// zero.
int trackbar_thumb_x(const ControlState& s) {
    int margin = scaled(channel_margin, s.scale);
    int left = margin, right = s.rect.width() - margin;
    int span = s.range_max - s.range_min;
    if (span <= 0 || right <= left) return left;
    return left + int(int64_t(s.position - s.range_min) * (right - left) / span);
}

// The inverse of trackbar_thumb_x, with x again from the control's left side. Points beyond the
// channel count as its ends. In a control 216 wide with range 0 to 100, x = 58 gives (50 * 100 +
// 100) / 200 = 25, and x = 59, halfway to the next, gives 26.
int trackbar_position_at(const ControlState& s, int x) {
    int margin = scaled(channel_margin, s.scale);
    int left = margin, right = s.rect.width() - margin;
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
            // Group boxes are picked out first, since is_push_button refuses them and they would
            // end up as check boxes. Any other button type that is no push button is drawn as a
            // check box.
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
        // draw_control skips hidden controls, so a control that has just been hidden is wiped off
        // the dialog here.
        fill_rect(dc.get(), record->state.rect, colour_face);
    }
    release_dc(record->dialog, std::move(dc));
}

void trackbar_scroll(WindowHandle control, uint32_t code, int position) {
    ControlRecord* record = find_control(control);
    if (!record) return;
    ControlState& s = record->state;
    // An inverted range is treated as the single value range_min, because std::clamp needs its
    // lower bound not to exceed the upper. Callers may pass positions outside the range, such as
    // the current one plus a page, and rely on this clamp.
    int top = std::max(s.range_min, s.range_max);
    position = std::clamp(position, s.range_min, top);
    if (position != s.position) {
        s.position = position;
        redraw_control(control);
    }
    // The dialog is told even if the position did not change, as with TB_ENDTRACK or a key pressed
    // at the end of the range. The new position is stored before the message goes out, so a
    // handler can read it. The handler may also destroy the dialog, so the record must not be used
    // after sending.
    WindowHandle dialog = record->dialog;
    // The two thumb codes alone carry the position; for the others the dialog has to ask the
    // trackbar for it.
    uint32_t reported =
        (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? uint32_t(position) : 0;
    send_message(dialog, WM_HSCROLL, make_wparam(code, reported), LParam(control));
}

// Hands out a copy, so changing it does not touch the control. On false, *state is left as it was.
bool control_state(WindowHandle control, ControlState* state) {
    ControlRecord* record = find_control(control);
    if (!record || !state) return false;
    *state = record->state;
    return true;
}
