#pragma once
// The classic grey look, shared by the menu bar and the dialog controls: the system colours,
// filled rectangles, raised and sunken edges, focus rectangles and text with an underlined
// mnemonic letter ("&").

#include <string>

#include "platform/gdi/gdi.h"

constexpr COLORREF colour_face = rgb(212, 208, 200);  // 3D face, dialog background
constexpr COLORREF colour_highlight = rgb(255, 255, 255);
constexpr COLORREF colour_light = rgb(212, 208, 200);
constexpr COLORREF colour_shadow = rgb(128, 128, 128);
constexpr COLORREF colour_dark_shadow = rgb(64, 64, 64);
constexpr COLORREF colour_text = rgb(0, 0, 0);
constexpr COLORREF colour_grey_text = rgb(128, 128, 128);
constexpr COLORREF colour_window = rgb(255, 255, 255);
constexpr COLORREF colour_selection = rgb(10, 36, 106);
constexpr COLORREF colour_selection_text = rgb(255, 255, 255);

void fill_rect(DeviceContext* dc, const Rect& rect, COLORREF colour);
void frame_rect(DeviceContext* dc, const Rect& rect, COLORREF colour);
// Two-line edges of buttons and wells; line is the width of each of the two lines, more than one
// pixel on a scaled desktop.
void draw_raised_edge(DeviceContext* dc, const Rect& rect, int line = 1);
void draw_sunken_edge(DeviceContext* dc, const Rect& rect, int line = 1);
// The etched line of group boxes and menu separators.
void draw_etched_rect(DeviceContext* dc, const Rect& rect, int line = 1);
void draw_etched_line(DeviceContext* dc, int left, int right, int y);
// A dotted rectangle, every other pixel.
void draw_focus_rect(DeviceContext* dc, const Rect& rect);

// The text without its "&" marks, and the index of the marked letter in it (-1 for none).
std::string strip_mnemonic(const std::string& text, int* marked);
// The width and height of text (marks stripped) in the dialog font, or in the font given (the
// dialog font at a scaled size).
int text_width(DeviceContext* dc, const std::string& text, const TextFont* font = nullptr);
int text_height(DeviceContext* dc, const TextFont* font = nullptr);
// Draws text in the dialog font (or the font given), transparent, marks stripped and the marked
// letter underlined.
void draw_text_at(DeviceContext* dc, int x, int y, const std::string& text, COLORREF colour,
                  const TextFont* font = nullptr);
// Disabled text: embossed, white offset down-right (by offset pixels) under grey.
void draw_disabled_text_at(DeviceContext* dc, int x, int y, const std::string& text,
                           const TextFont* font = nullptr, int offset = 1);
