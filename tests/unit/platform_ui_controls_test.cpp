// The controls' state messages and the desktop scale, on plain values: no window, no screen.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/control_messages.h"
#include "platform/ui/ui_scale.h"

namespace {

// Feeds plain values to the functions behind the controls and compares the answers with tables.
// The message functions change the ControlState they are given in place, and their answer says
// whether the message was known, whether to redraw and what to return. Button rows each start from
// a new state, while the trackbar rows form one sequence on a single state, so their order
// matters. The scale tests cover a function of three strings and then a setting shared by the
// whole program.
ControlState button(uint32_t style, uint32_t check = BST_UNCHECKED) {
    ControlState s;
    s.style = style;
    s.check = check;
    return s;
}

TEST(ControlMessages, SetCheckKeepsTheStatesAKindCanHold) {
    struct Case {
        uint32_t style, asked, held;
    } cases[] = {
        {BS_AUTOCHECKBOX, BST_CHECKED, BST_CHECKED},
        {BS_AUTOCHECKBOX, BST_INDETERMINATE, BST_CHECKED},  // only three-state boxes hold it
        {BS_CHECKBOX, 7, BST_CHECKED},                      // anything else counts as checked
        {BS_AUTO3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_3STATE | BS_PUSHLIKE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_AUTO3STATE, BST_UNCHECKED, BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        // Starts from the opposite state so that each set is a real change and must ask for a
        // redraw. Asking for unchecked starts from checked; everything else starts from unchecked.
        ControlState s = button(c.style, c.asked == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
        StateAnswer set = answer_button_message(s, BM_SETCHECK, c.asked, false);
        EXPECT_TRUE(set.handled && set.redraw) << c.style << " " << c.asked;
        EXPECT_EQ(s.check, c.held) << c.style << " " << c.asked;
        EXPECT_EQ(answer_button_message(s, BM_GETCHECK, 0, false).result, LResult(c.held));
        // Setting the same state again changes nothing that shows.
        EXPECT_FALSE(answer_button_message(s, BM_SETCHECK, s.check, false).redraw);
    }
    // A plain push button reads as unchecked whatever was set; the state tells pressed and
    // focused apart.
    ControlState push = button(BS_PUSHBUTTON, BST_CHECKED);
    // The stored check is hidden from BM_GETCHECK only: BM_GETSTATE below still reports
    // BST_CHECKED. The last argument tells whether the button has the focus, which the state
    // itself does not hold.
    EXPECT_EQ(answer_button_message(push, BM_GETCHECK, 0, false).result, 0);
    answer_button_message(push, BM_SETSTATE, 1, false);
    EXPECT_EQ(answer_button_message(push, BM_GETSTATE, 0, true).result,
              LResult(BST_CHECKED | BST_PUSHED | BST_FOCUS));
    // A message meant for another kind of control comes back as not handled.
    EXPECT_FALSE(answer_button_message(push, TBM_GETPOS, 0, false).handled);
}

TEST(ControlMessages, AClickGoesRoundTheAutomaticStatesOnly) {
    struct Case {
        uint32_t style, before, after;
    } cases[] = {
        {BS_AUTOCHECKBOX, BST_UNCHECKED, BST_CHECKED},
        {BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
        {BS_AUTO3STATE | BS_PUSHLIKE, BST_UNCHECKED, BST_CHECKED},
        {BS_AUTO3STATE | BS_PUSHLIKE, BST_CHECKED, BST_INDETERMINATE},
        {BS_AUTO3STATE | BS_PUSHLIKE, BST_INDETERMINATE, BST_UNCHECKED},
        {BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},  // the program ticks these itself
        {BS_3STATE, BST_CHECKED, BST_CHECKED},
        {BS_DEFPUSHBUTTON, BST_UNCHECKED, BST_UNCHECKED},
    };
    // The function answers the next state for a temporary button, so no row can influence another.
    for (const Case& c : cases)
        EXPECT_EQ(check_after_click(button(c.style, c.before)), c.after)
            << c.style << " " << c.before;
}

TEST(ControlMessages, TrackbarRangesKeepThePositionInside) {
    // Each row starts from the state the row before it left. Lowering the maximum to 10 pulls the
    // position from 32 to 10. In the packed range, -500 travels as the low half 65036 and must be
    // read back as a signed 16-bit number. A high half of 0xFFFF is -1, a maximum below the
    // minimum, and the position then stays at the minimum.
    struct Case {
        uint32_t message;
        LParam value;
        int min, max, position;
    } steps[] = {
        {TBM_SETRANGE, LParam(0 | 32 << 16), 0, 32, 0},
        {TBM_SETPOS, 40, 0, 32, 32},
        {TBM_SETRANGEMAX, 10, 0, 10, 10},
        {TBM_SETPOS, -3, 0, 10, 0},
        {TBM_SETRANGE, LParam(uint32_t(-500 & 0xFFFF) | 500u << 16), -500, 500, 0},
        {TBM_SETPOS, -700, -500, 500, -500},
        {TBM_SETRANGEMIN, -100, -100, 500, -100},
        {TBM_SETRANGE, LParam(0 | 0xFFFF << 16), 0, -1, 0},  // an empty library: one place
        {TBM_SETPOS, 5, 0, -1, 0},
    };
    ControlState s;
    s.kind = ControlKind::trackbar;
    for (const Case& c : steps) {
        // The 1 is the redraw flag. Redraw follows this flag even when the position stays put, as
        // in the last row, where 5 is held at 0; a button, in contrast, redraws only on a change.
        StateAnswer answer = answer_trackbar_message(s, c.message, 1, c.value);
        ASSERT_TRUE(answer.handled);
        EXPECT_TRUE(answer.redraw);
        EXPECT_EQ(answer_trackbar_message(s, TBM_GETRANGEMIN, 0, 0).result, c.min);
        EXPECT_EQ(answer_trackbar_message(s, TBM_GETRANGEMAX, 0, 0).result, c.max);
        EXPECT_EQ(answer_trackbar_message(s, TBM_GETPOS, 0, 0).result, c.position)
            << c.message << " " << c.value;
    }
    // Range changes without the redraw flag do not redraw; the steps answer their old value.
    EXPECT_FALSE(answer_trackbar_message(s, TBM_SETRANGEMAX, 0, 9).redraw);
    // The old values 20 and 1 are what a new trackbar state holds, since nothing above has set
    // either step.
    EXPECT_EQ(answer_trackbar_message(s, TBM_SETPAGESIZE, 0, 5).result, 20);
    EXPECT_EQ(answer_trackbar_message(s, TBM_GETPAGESIZE, 0, 0).result, 5);
    EXPECT_EQ(answer_trackbar_message(s, TBM_SETLINESIZE, 0, 2).result, 1);
    EXPECT_EQ(answer_trackbar_message(s, TBM_GETLINESIZE, 0, 0).result, 2);
    EXPECT_FALSE(answer_trackbar_message(s, BM_GETCHECK, 0, 0).handled);
}

TEST(DesktopScale, FromTheEnvironmentOrTheResourceDatabase) {
    // The scale is the dpi value divided by 96, so 192 gives 2. The key stands on the middle line,
    // which makes the search pass over a line first.
    const char* hidpi = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
    // The sources are tried from left to right, and an unusable one gives way to the next. In the
    // last row "2x" and "1.5abc" both have trailing letters, so the resources decide: 120 / 96 =
    // 1.25.
    struct Case {
        const char *gdk, *qt, *resources;
        double scale;
    } cases[] = {
        {nullptr, nullptr, nullptr, 1.0},
        {nullptr, nullptr, "", 1.0},
        {nullptr, nullptr, hidpi, 2.0},
        {nullptr, nullptr, "Xft.dpi: 144", 1.5},  // the last line has no line end
        {nullptr, nullptr, "Xft.dpi:\t96\n", 1.0},
        {nullptr, nullptr, "Xft.dpi:\t72\n", 1.0},     // never below 1
        {nullptr, nullptr, "Xft.dpi:\t960\n", 4.0},    // never above 4
        {nullptr, nullptr, "Xft.dpi:\tlarge\n", 1.0},  // no number
        {nullptr, nullptr, "Xft.dpix:\t192\n", 1.0},   // another key
        {nullptr, nullptr, "! Xft.dpi:\t192\n", 1.0},  // not at a line's start
        {"2", nullptr, "Xft.dpi:\t96\n", 2.0},         // the environment wins
        {"3", "1.5", hidpi, 3.0},
        {"1.5", nullptr, hidpi, 2.0},  // GTK takes whole factors only
        {"", "1.25", nullptr, 1.25},
        {"0", "nan", hidpi, 2.0},
        {"-2", "-1", nullptr, 1.0},
        {"2x", "1.5abc", "Xft.dpi:\t120\n", 1.25},
    };
    // Null strings are printed as a dash, because streaming a null character pointer is undefined.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(scale_from(c.gdk, c.qt, c.resources), c.scale)
            << (c.gdk ? c.gdk : "-") << " " << (c.qt ? c.qt : "-") << " "
            << (c.resources ? c.resources : "-");
}

TEST(DesktopScale, ASetScaleHoldsUntilCleared) {
    set_dialog_scale(2);
    EXPECT_EQ(dialog_scale(), 2.0);
    // A set scale is held to the same upper limit of 4 as one read from the desktop.
    set_dialog_scale(9);
    EXPECT_EQ(dialog_scale(), 4.0);
    set_dialog_scale(NAN);  // not a scale: the desktop's again
    // The desktop's own scale depends on the machine, so only its lower limit can be checked. It
    // is kept to compare with the value after the second clearing.
    double desktop = dialog_scale();
    EXPECT_GE(desktop, 1.0);
    // Puts another value in between, so that the last check shows that 0 really clears a set
    // scale.
    set_dialog_scale(1.5);
    set_dialog_scale(0);
    EXPECT_EQ(dialog_scale(), desktop);
}

}  // namespace
