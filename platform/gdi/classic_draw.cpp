/*
 * Builds the edges, lines and labels of the classic grey look out of clipped fills, single pixels
 * and text output. Edges and frames come down to one-pixel boxes, boxes to lines and lines to
 * fill_rect, which clips them and records what changed; the focus rectangle goes pixel by pixel
 * through set_pixel instead. The text functions select a font first and leave it selected, and
 * drawing text also leaves its colour and the transparent mode set, so a caller that relies on its
 * earlier state must restore it.
 */
#include "platform/gdi/classic_draw.h"

#include <algorithm>

#include "platform/gdi/font.h"

namespace {

void select_dialog_font(DeviceContext* dc, const TextFont* font) {
    // select_font would take nullptr as the context's default 8 × 16 font, so the dialog font is
    // put in its place first.
    select_font(dc, font ? font : stock_font(StockFont::dialog));
}

void hline(DeviceContext* dc, int left, int right, int y, COLORREF colour) {
    fill_rect(dc, Rect{left, y, right, y + 1}, colour);
}
void vline(DeviceContext* dc, int x, int top, int bottom, COLORREF colour) {
    fill_rect(dc, Rect{x, top, x + 1, bottom}, colour);
}

// One-pixel box: top and left in one colour, bottom and right in the other.
void box(DeviceContext* dc, const Rect& r, COLORREF top_left, COLORREF bottom_right) {
    if (r.empty()) return;
    // The bottom and right lines come last and run the full length, so they own two shared
    // corners: in a box 0,0,4,4 the top line covers x 0 to 2 and the right line takes x 3 of the
    // same row.
    hline(dc, r.left, r.right - 1, r.top, top_left);
    vline(dc, r.left, r.top, r.bottom - 1, top_left);
    hline(dc, r.left, r.right, r.bottom - 1, bottom_right);
    vline(dc, r.right - 1, r.top, r.bottom, bottom_right);
}

}  // namespace

void fill_rect(DeviceContext* dc, const Rect& rect, COLORREF colour) {
    const PixelView* target = dc ? dc->target() : nullptr;
    if (!target) return;
    Rect r = intersect_rect(rect, target->bounds());
    if (r.empty()) return;
    // fill_pixels neither clips nor records anything, so it must get the clipped r and never the
    // caller's rectangle.
    fill_pixels(*target, r, encode_rgb(target->layout, colorref_to_rgb(colour)));
    // Tell the context what changed, as its own drawing calls do.
    set_pixel(dc, r.left, r.top, colour);
    // The touched area grows by union, so two opposite corners cover the whole fill: pixels (2, 3)
    // and (9, 7) stand for 2,3,10,8.
    set_pixel(dc, r.right - 1, r.bottom - 1, colour);
}

void frame_rect(DeviceContext* dc, const Rect& rect, COLORREF colour) {
    box(dc, rect, colour, colour);
}

void draw_raised_edge(DeviceContext* dc, const Rect& rect, int line) {
    for (int i = 0; i < line; ++i) {
        box(dc, inset_rect(rect, i), colour_highlight, colour_dark_shadow);
        box(dc, inset_rect(rect, line + i), colour_light, colour_shadow);
    }
}

void draw_sunken_edge(DeviceContext* dc, const Rect& rect, int line) {
    for (int i = 0; i < line; ++i) {
        box(dc, inset_rect(rect, i), colour_shadow, colour_highlight);
        box(dc, inset_rect(rect, line + i), colour_dark_shadow, colour_light);
    }
}

void draw_etched_rect(DeviceContext* dc, const Rect& rect, int line) {
    // The white frame first, so that the grey one lies over it where they cross.
    for (int i = 0; i < line; ++i)
        frame_rect(dc,
                   Rect{rect.left + line + i, rect.top + line + i, rect.right - i, rect.bottom - i},
                   colour_highlight);
    for (int i = 0; i < line; ++i)
        frame_rect(dc,
                   Rect{rect.left + i, rect.top + i, rect.right - line - i, rect.bottom - line - i},
                   colour_shadow);
}

void draw_etched_line(DeviceContext* dc, int left, int right, int y) {
    hline(dc, left, right, y, colour_shadow);
    hline(dc, left, right, y + 1, colour_highlight);
}

void draw_focus_rect(DeviceContext* dc, const Rect& rect) {
    for (int x = rect.left; x < rect.right; x += 2) {
        set_pixel(dc, x, rect.top, colour_text);
        set_pixel(dc, x, rect.bottom - 1, colour_text);
    }
    for (int y = rect.top; y < rect.bottom; y += 2) {
        set_pixel(dc, rect.left, y, colour_text);
        set_pixel(dc, rect.right - 1, y, colour_text);
    }
}

std::string strip_mnemonic(const std::string& text, int* marked) {
    std::string out;
    if (marked) *marked = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&&" gives a plain "&", and a single "&" at the very end stays as text. Only the first
        // mark is reported: "A&&B&C" becomes "A&BC" with marked 3.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && marked && *marked < 0) *marked = int(out.size());
        }
        out += text[i];
    }
    return out;
}

int text_width(DeviceContext* dc, const std::string& text, const TextFont* font) {
    select_dialog_font(dc, font);
    std::string plain = strip_mnemonic(text, nullptr);
    int w = 0, h = 0;
    if (!get_text_extent_point(dc, plain.c_str(), int(plain.size()), &w, &h)) return 0;
    return w;
}

int text_height(DeviceContext* dc, const TextFont* font) {
    select_dialog_font(dc, font);
    TextMetrics metrics;
    return get_text_metrics(dc, &metrics) ? metrics.height : 13;
}

void draw_text_at(DeviceContext* dc, int x, int y, const std::string& text, COLORREF colour,
                  const TextFont* font) {
    select_dialog_font(dc, font);
    int marked = -1;
    std::string plain = strip_mnemonic(text, &marked);
    set_bk_mode(dc, TRANSPARENT);
    set_text_color(dc, colour);
    text_out(dc, x, y, plain.c_str(), int(plain.size()));
    if (marked >= 0) {
        int before = 0, letter = 0, h = 0;
        // The underline starts after the width of the text before the mark and is as wide as the
        // marked letter measured alone.
        get_text_extent_point(dc, plain.c_str(), marked, &before, &h);
        get_text_extent_point(dc, plain.c_str() + marked, 1, &letter, &h);
        TextMetrics metrics;
        int base = get_text_metrics(dc, &metrics) ? metrics.ascent + 1 : 11;
        // The underline grows with the font, one pixel for each 11 pixels of height.
        int thickness = std::max(1, (metrics.height + 6) / 13);
        fill_rect(dc, Rect{x + before, y + base, x + before + letter, y + base + thickness},
                  colour);
    }
}

void draw_disabled_text_at(DeviceContext* dc, int x, int y, const std::string& text,
                           const TextFont* font, int offset) {
    draw_text_at(dc, x + offset, y + offset, text, colour_highlight, font);
    draw_text_at(dc, x, y, text, colour_shadow, font);
}
