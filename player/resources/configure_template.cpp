/*
 * Describes the Configure dialog purely as constant data. The style constants are combined into
 * rows of id, kind, text, position, size and style, and the dialog template at the end takes in
 * those rows with their count. The rest of the program can know a control only by its id, so
 * changing an id breaks that link, while changing a position only alters the layout. Moving a row
 * changes the Tab order.
 */
#include "player/resources/configure_template.h"

#include <iterator>

namespace {

// The focus stops at controls with WS_TABSTOP, so captions and value labels are built without this
// constant. Button 2054 spells out its own style because it lacks WS_VISIBLE and is disabled: it
// starts out hidden.
constexpr uint32_t shown = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t button = shown | BS_PUSHBUTTON;
constexpr uint32_t check_box = shown | BS_AUTOCHECKBOX | BS_LEFTTEXT;
// The AUTO styles change state by themselves at a click. This one steps through three states,
// unlike the two of check_box, so whoever reads it must handle the indeterminate state too.
constexpr uint32_t push_like = shown | BS_AUTO3STATE | BS_PUSHLIKE;
constexpr uint32_t slider = shown | TBS_TOP;
constexpr uint32_t ticked_slider = slider | TBS_AUTOTICKS;
constexpr uint32_t caption = WS_VISIBLE | SS_LEFT;
// Slider, value label and caption ids lie 10 apart, as in 2010, 2020 and 2030; only slider 2045
// differs, with 2046 and 2047.
constexpr uint32_t value = WS_VISIBLE | SS_RIGHT;

using K = ControlKind;

// The texts of captions, value labels, check boxes and most buttons are set when the dialog
// opens; the template holds only the fixed ones. Left column first, then the colour column,
// then the right column: the Tab order.
const ControlTemplate configure_controls[] = {
    {2030, K::static_text, "", 15, 8, 72, 8, caption},
    {2020, K::static_text, "", 86, 8, 63, 8, value},
    {2010, K::trackbar, "", 14, 18, 136, 15, ticked_slider},
    {2041, K::static_text, "", 14, 44, 136, 86, WS_VISIBLE | SS_LEFT},
    {1005, K::button, "Help", 14, 141, 42, 15, button},
    {1008, K::button, "Preview", 108, 141, 42, 15, button},
    {1007, K::button, "Defaults", 14, 172, 42, 15, button},
    {1, K::button, "OK", 61, 172, 42, 15, shown | BS_DEFPUSHBUTTON},
    {1009, K::button, "Apply", 108, 172, 42, 15, button},
    {2056, K::button, "", 14, 203, 137, 15, button},
    {2054, K::button, "", 30, 238, 6, 6, WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
    {1010, K::button, "", 49, 234, 66, 15, button},
    {2032, K::static_text, "", 174, 8, 72, 8, caption},
    {2022, K::static_text, "", 245, 8, 63, 8, value},
    {2012, K::trackbar, "", 173, 18, 136, 15, ticked_slider},
    {2047, K::static_text, "", 174, 39, 72, 8, caption},
    {2046, K::static_text, "", 245, 39, 63, 8, value},
    {2045, K::trackbar, "", 173, 49, 136, 15, ticked_slider},
    {2042, K::button, "", 173, 80, 50, 15, button},
    {2043, K::button, "", 227, 80, 82, 15, button},
    {2035, K::static_text, "", 174, 100, 102, 8, caption},
    {2025, K::static_text, "", 272, 100, 36, 8, value},
    {2015, K::trackbar, "", 173, 110, 136, 15, slider},
    {2039, K::static_text, "", 174, 131, 102, 8, caption},
    {2029, K::static_text, "", 273, 131, 35, 8, value},
    {2019, K::trackbar, "", 173, 141, 136, 15, slider},
    {2036, K::static_text, "", 174, 162, 72, 8, caption},
    {2026, K::static_text, "", 245, 162, 63, 8, value},
    {2016, K::trackbar, "", 173, 172, 136, 15, slider},
    {2033, K::static_text, "", 174, 193, 72, 8, caption},
    {2023, K::static_text, "", 245, 193, 63, 8, value},
    {2013, K::trackbar, "", 173, 203, 136, 15, slider},
    {2038, K::static_text, "", 174, 224, 88, 8, caption},
    {2028, K::static_text, "", 253, 224, 55, 8, value},
    {2018, K::trackbar, "", 173, 234, 136, 15, slider},
    {IDC_STATIC, K::static_text, "reset", 223, 254, 16, 8, caption},
    {2053, K::button, "", 243, 256, 6, 6, button},
    {2037, K::static_text, "", 334, 8, 91, 8, caption},
    {2027, K::static_text, "", 414, 8, 53, 8, value},
    {2017, K::trackbar, "", 332, 18, 136, 15, slider},
    {2044, K::button, "", 332, 49, 137, 15, button},
    {2001, K::button, "", 332, 79, 136, 15, check_box},
    {2000, K::button, "", 332, 110, 136, 15, push_like},
    {2003, K::button, "", 332, 140, 136, 15, push_like},
    {2004, K::button, "", 332, 172, 136, 15, check_box},
    {2002, K::button, "", 332, 203, 136, 15, check_box},
    {2034, K::static_text, "", 333, 224, 72, 8, caption},
    {2024, K::static_text, "", 404, 224, 63, 8, value},
    {2014, K::trackbar, "", 332, 234, 136, 15, ticked_slider},
};

}  // namespace

// A const at namespace scope is local to its file unless declared extern first, so the include of
// the header is what makes this visible elsewhere. Dialog units are derived from the font, so
// another font or size rescales every control.
const DialogTemplate configure_dialog_template{
    "Configure Dialog",
    0,
    0,
    482,
    294,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    "MS Sans Serif",
    8,
    configure_controls,
    int(std::size(configure_controls)),
};
