// The About box's procedure on a screen in memory: a move of the box over the windowed show
// puts the show's last frame up again; over a full-screen show, or without a display, it does
// nothing.

#include <gtest/gtest.h>

#include "player/dialogs/about_box.h"
#include "player/display/display_state.h"
#include "tests/unit/display_test_support.h"

namespace {

using namespace display_test;

class AboutBoxMove : public DisplayFixture {};

TEST_F(AboutBoxMove, PresentsTheWindowedShowAgainOnlyWhenThereIsOne) {
    struct Case {
        bool full, with_display;
        int presents;
    } cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        display::state().full_screen = c.full;
        startup::state().start_mode = c.full ? StartMode::SaverShow : StartMode::WindowedShow;
        ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
        ASSERT_EQ(display::state().full_screen, c.full);
        if (!c.with_display) release_display();
        const int before = screen.updates(window);
        EXPECT_EQ(about_procedure(0, WM_MOVE, 0, 0), 0);
        EXPECT_EQ(screen.updates(window) - before, c.presents) << c.full << c.with_display;
    }
}

}  // namespace
