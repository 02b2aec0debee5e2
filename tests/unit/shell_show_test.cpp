// The show on a screen in memory: the frame tick with a display that is taken away, a changed
// display mode and lost surfaces; the loop's end on a failed frame; the presentation geometry;
// the hotkeys of the screen saver and the windowed show and their effects on the live settings.

#include "tests/unit/display_test_support.h"

#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"
#include "player/data/data_state.h"
#include "player/display/display_state.h"
#include "player/shell/frame_loop.h"
#include "player/shell/full_screen_tick.h"
#include "player/shell/shell_state.h"
#include "player/shell/show_windows.h"
#include "player/startup/startup_state.h"

using namespace display_test;

namespace {

class ShellShow : public DisplayFixture {
  protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startup::state().main_window = window;
        shell::state() = shell::ShellState{};
        data::state().settings.enable_hotkeys = 1;
        data::state().settings.sleep_index = 4;
        data::state().settings.sp_brightness_level = 250;
        // Nothing of an earlier test waits in the queue.
        Message m;
        while (peek_message(&m, 0, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        Message m;
        while (peek_message(&m, 0, 0, 0, PM_REMOVE)) {
        }
        DisplayFixture::TearDown();
    }

    void key_up(uint32_t key) { saver_procedure(window, WM_KEYUP, key, 0); }
    void key_down(uint32_t key) { saver_procedure(window, WM_KEYDOWN, key, 0); }

    // Whether a WM_CLOSE for the window waits in the queue (taken out).
    bool close_posted() {
        Message m;
        return peek_message(&m, window, WM_CLOSE, WM_CLOSE, PM_REMOVE);
    }
};

}  // namespace

TEST_F(ShellShow, AFrameTickPresentsAFrame) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    const int before = screen.updates(window);
    EXPECT_EQ(frame_tick(window), 0);
    EXPECT_GT(screen.updates(window), before);
}

TEST_F(ShellShow, AScreenTakenAwayMakesNoFrameUntilItComesBack) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    ASSERT_EQ(frame_tick(window), 0);
    screen.set_screen_held(window, false);
    const int before = screen.updates(window);
    EXPECT_EQ(frame_tick(window), 0);
    EXPECT_EQ(frame_tick(window), 0);
    EXPECT_EQ(screen.updates(window), before);
    screen.set_screen_held(window, true);
    // The surfaces were lost meanwhile: the tick restores them and goes on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame_tick(window), 0);
    EXPECT_GT(screen.updates(window), before);
}

TEST_F(ShellShow, AChangedModeSetsTheWindowedShowUpAgainAtSixtySixty) {
    display::state().full_screen = false;
    startup::state().start_mode = StartMode::WindowedShow;
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    ASSERT_EQ(frame_tick(window), 0);
    screen.set_desktop_mode(mode(1024, 768, 32));
    EXPECT_EQ(frame_tick(window), 0);
    EXPECT_EQ(link.places[window].outer.left, 60);
    EXPECT_EQ(link.places[window].outer.top, 60);
    EXPECT_EQ(frame_tick(window), 0);
}

TEST_F(ShellShow, AModeChangeThatCannotBeSetUpAgainFailsTheFrameAndEndsTheLoop) {
    display::state().full_screen = false;
    startup::state().start_mode = StartMode::WindowedShow;
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    screen.set_desktop_mode(mode(1024, 768, 32));
    // Neither the window nor full screen can be had any more.
    link.fail_sizing = true;
    screen.refuse_all = true;
    EXPECT_LT(frame_tick(window), 0);
    EXPECT_EQ(run_saver_loop(), LoopEnd::frame_failed);
}

TEST_F(ShellShow, WithoutADisplayTheTickFails) {
    EXPECT_LT(frame_tick(window), 0);
}

TEST(ShellPlacement, PresentationModes) {
    struct Case {
        int32_t mode, sw, sh, fw, fh;
        bool small_preview;
        Rect dest;
        bool fill;
    };
    const Case cases[] = {
        // Proportional zoom: 720 × 540 on 1280 × 1024 is 1280 × 960 at (0, 32).
        {0, 1280, 1024, 720, 540, false, {0, 32, 1280, 992}, true},
        {0, 1024, 768, 720, 540, false, {0, 0, 1024, 768}, false},
        {7, 1024, 768, 720, 540, false, {0, 0, 1024, 768}, false},  // unknown: as 0
        // A small preview's zoom stays within 1024 × 768.
        {0, 1920, 1440, 640, 480, true, {448, 336, 1472, 1104}, true},
        // Stretch over the whole screen, unless a small preview on a large screen.
        {1, 1280, 1024, 720, 540, false, {0, 0, 1280, 1024}, false},
        {1, 1920, 1440, 640, 480, true, {448, 336, 1472, 1104}, true},
        {1, 1024, 768, 320, 200, true, {0, 0, 1024, 768}, false},
        // Copy without zoom, centred.
        {2, 1280, 1024, 720, 540, false, {280, 242, 1000, 782}, true},
        {2, 720, 540, 720, 540, false, {0, 0, 720, 540}, false},
        {2, 800, 600, 801, 599, false, {0, 0, 801, 599}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mode << " " << c.sw << "x" << c.sh << " " << c.fw << "x" << c.fh);
        const FramePlacement p = place_frame(c.mode, c.sw, c.sh, c.fw, c.fh, c.small_preview);
        EXPECT_EQ(p.dest, c.dest);
        EXPECT_EQ(p.fill_bands, c.fill);
    }
}

// Pixels of a region of what the window shows: how many are neither black nor the band colour
// (the picture), and whether all of them are the one value.
int picture_pixels(const PixelView& view, const Rect& region) {
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const uint32_t p = read_pixel(view, x, y) & 0xFFFFFF;
            count += p != 0 && p != band_colour;
        }
    return count;
}
bool all_pixels(const PixelView& view, const Rect& region, uint32_t value) {
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            if ((read_pixel(view, x, y) & 0xFFFFFF) != value) return false;
    return true;
}

// Two monitors of different sizes on the 1280 × 1024 desktop: each shows the frame placed for its
// own size, the frame is made for the larger one, nothing spills from one monitor onto the
// other, and a monitor unplugged is cleared and no longer drawn.
TEST_F(ShellShow, EveryMonitorShowsTheFrameFittedToIt) {
    const Rect left{0, 0, 768, 576}, right{768, 0, 1280, 384};
    const Rect off_monitors{0, 600, 1280, 1024};
    screen.set_monitors({right, left});  // the smaller one is the primary
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    // The 720 × 540 picture fits the larger monitor unzoomed.
    EXPECT_EQ(show::state().frame_width, 720);
    EXPECT_EQ(show::state().frame_height, 540);

    data::state().live_fullscrn_blt_mode = 0;  // zoomed: both monitors covered edge to edge
    ASSERT_EQ(frame_tick(window), 0);
    PixelView shown = screen.framebuffer(window);
    for (const Rect& corner : {Rect{0, 0, 8, 8}, Rect{760, 568, 768, 576}, Rect{768, 0, 776, 8},
                               Rect{1272, 376, 1280, 384}})
        EXPECT_GT(picture_pixels(shown, corner), 48) << corner.left << "," << corner.top;
    EXPECT_TRUE(all_pixels(shown, off_monitors, 0));

    // Unzoomed, the frame is larger than the right monitor: it is cut at the monitor's edges,
    // and the left monitor's band beside the right edge stays band.
    data::state().live_fullscrn_blt_mode = 2;
    ASSERT_EQ(frame_tick(window), 0);
    shown = screen.framebuffer(window);
    EXPECT_TRUE(all_pixels(shown, Rect{744, 0, 768, 576}, band_colour));
    EXPECT_TRUE(all_pixels(shown, Rect{0, 0, 768, 18}, band_colour));
    EXPECT_GT(picture_pixels(shown, Rect{768, 0, 776, 8}), 48);
    EXPECT_GT(picture_pixels(shown, Rect{1272, 376, 1280, 384}), 48);
    EXPECT_TRUE(all_pixels(shown, off_monitors, 0));

    // The larger monitor unplugged: its part goes black, the frame is made for the other.
    screen.set_monitors({right});
    ASSERT_EQ(frame_tick(window), 0);
    ASSERT_EQ(frame_tick(window), 0);
    shown = screen.framebuffer(window);
    EXPECT_TRUE(all_pixels(shown, left, 0));
    EXPECT_GT(picture_pixels(shown, Rect{1000, 180, 1040, 200}), 400);
    EXPECT_EQ(show::state().frame_width, 512);
    EXPECT_EQ(show::state().frame_height, 384);
}

TEST_F(ShellShow, DigitsAndPlusMinusChooseThePictureSize) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    const std::pair<uint32_t, int32_t> keys[] = {{'1', 4},          {'9', 12},          {'0', 13},
                                                 {VK_OEM_PLUS, 13}, {VK_OEM_MINUS, 12}, {'5', 8},
                                                 {VK_OEM_MINUS, 7}};
    for (const auto& [key, index] : keys) {
        key_up(key);
        EXPECT_EQ(data::state().live_screensize_index, index) << key;
    }
    key_up('1');
    for (int i = 0; i < 6; ++i)
        key_up(VK_OEM_MINUS);
    EXPECT_EQ(data::state().live_screensize_index, 0);
    // In full screen the frame follows on the same device.
    EXPECT_LE(show::state().frame_width, 12);
    EXPECT_FALSE(close_posted());
}

TEST_F(ShellShow, LevelKeysChangeTheChosenLevel) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    key_down(VK_F8);
    key_down(VK_F8);
    key_down(VK_F1);
    key_down(VK_F6);
    EXPECT_EQ(data::state().settings.color_correct_level, 1010);
    key_up(VK_F9);
    EXPECT_EQ(data::state().settings.color_correct_level, 0);
    key_up(VK_F9);
    EXPECT_EQ(data::state().settings.color_correct_level, -1000);
    key_up(VK_F12);
    EXPECT_STREQ(display::state().info_text, "contr");
    EXPECT_TRUE(display::state().info_fixed);
    EXPECT_EQ(data::state().live_info_mode, 1);
    key_down(VK_F3);
    EXPECT_EQ(data::state().settings.sp_contrast_level, -10);
    key_up(VK_F9);
    EXPECT_EQ(data::state().settings.sp_contrast_level, 0);
    key_up(VK_F9);
    EXPECT_EQ(data::state().settings.sp_contrast_level, -100);
    key_up(VK_F12);
    EXPECT_STREQ(display::state().info_text, "brigh");
    key_up(VK_F9);
    EXPECT_EQ(data::state().settings.sp_brightness_level, -250);
    key_up(VK_F9);
    EXPECT_EQ(data::state().settings.sp_brightness_level, 250);
    key_up(VK_F12);
    EXPECT_STREQ(display::state().info_text, "mix");
    // SPACE clears the message and the line.
    key_up(VK_SPACE);
    EXPECT_FALSE(display::state().info_fixed);
    EXPECT_EQ(data::state().live_info_mode, 0);
    EXPECT_FALSE(close_posted());
}

TEST_F(ShellShow, ShowKeysCycleTheirModes) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    const int32_t emblem = show::state().emblem_shown;
    key_up(VK_SPACE);
    EXPECT_NE(show::state().emblem_shown, emblem);
    for (int32_t expected : {1, 2, 3, 4, 0}) {
        key_up('M');
        EXPECT_EQ(data::state().settings.text_art_mode, expected);
    }
    for (int32_t expected : {1, 2, 0}) {
        key_up('P');
        EXPECT_EQ(data::state().live_info_mode, expected);
    }
    for (int32_t expected : {1, 2, 0}) {
        key_up('Z');
        EXPECT_EQ(data::state().live_fullscrn_blt_mode, expected);
        EXPECT_TRUE(display::state().display && display::state().frame_surface);
    }
    key_up(VK_LEFT);
    EXPECT_EQ(startup::state().movie_step_request, -1);
    key_up(VK_RIGHT);
    EXPECT_EQ(startup::state().movie_step_request, 1);
    startup::state().movie_step_request = 0;
    for (uint32_t key : {VK_UP, VK_DOWN, VK_NUMPAD0, VK_NUMPAD9, VK_F1, VK_F8})
        key_up(key);
    EXPECT_FALSE(close_posted());
}

TEST_F(ShellShow, OtherKeysEndTheScreenSaver) {
    for (uint32_t key :
         {uint32_t('X'), VK_F10, VK_F11, VK_ESCAPE, VK_SHIFT, VK_RETURN, uint32_t(190), VK_TAB}) {
        shell::state().close_allowed = false;
        key_up(key);
        EXPECT_TRUE(shell::state().close_allowed) << key;
        EXPECT_TRUE(close_posted()) << key;
    }
    data::state().settings.enable_hotkeys = 0;
    for (uint32_t key : {uint32_t(VK_SPACE), uint32_t('1'), uint32_t(VK_LEFT)}) {
        key_up(key);
        EXPECT_TRUE(close_posted()) << key;
    }
    EXPECT_EQ(data::state().live_screensize_index, 13);
}

TEST_F(ShellShow, CloseIsIgnoredUntilInputAllowsIt) {
    EXPECT_EQ(saver_procedure(window, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(is_window(window));
    // The system's own ways of closing are refused as well.
    EXPECT_EQ(saver_procedure(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(saver_procedure(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(saver_procedure(window, WM_SYSCOMMAND, SC_MOVE, 0), 1);
    EXPECT_TRUE(is_window(window));
    saver_procedure(window, WM_SYSKEYDOWN, VK_F4, 0);  // Alt+F4
    EXPECT_TRUE(shell::state().close_allowed);
    EXPECT_TRUE(close_posted());
}

TEST_F(ShellShow, PrivateMessagesAreCoalesced) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    for (int i = 0; i < 3; ++i)
        post_message(window, change_movie_message, 0, 0);
    Message m;
    ASSERT_TRUE(peek_message(&m, window, change_movie_message, change_movie_message, PM_REMOVE));
    saver_procedure(m.window, m.message, m.wparam, m.lparam);
    EXPECT_TRUE(startup::state().movie_change_request);
    EXPECT_FALSE(peek_message(&m, window, change_movie_message, change_movie_message, PM_NOREMOVE));
    startup::state().movie_change_request = false;
    EXPECT_EQ(drain_messages(window, WM_TIMER), 0);
}

TEST_F(ShellShow, TheWindowedShowKnowsOnlyItsFewKeys) {
    startup::state().start_mode = StartMode::WindowedShow;
    display::state().full_screen = false;
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    windowed_procedure(window, WM_KEYUP, 'M', 0);
    EXPECT_EQ(data::state().settings.text_art_mode, 1);
    windowed_procedure(window, WM_KEYUP, '1', 0);
    windowed_procedure(window, WM_KEYUP, 'X', 0);
    EXPECT_EQ(data::state().live_screensize_index, 13);
    EXPECT_FALSE(close_posted());
    // Minimised: no frames; shown again: frames.
    windowed_procedure(window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(shell::state().render_when_idle);
    windowed_procedure(window, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_TRUE(shell::state().render_when_idle);
    // The client area cannot be resized away from the frame size.
    MinMaxInfo info;
    windowed_procedure(window, WM_GETMINMAXINFO, 0, LParam(&info));
    EXPECT_EQ(info.min_track_size.x, startup::state().display_width);
    EXPECT_EQ(info.max_track_size.y,
              startup::state().display_height + get_system_metrics(SM_CYMENU));
    windowed_procedure(window, WM_COMMAND, command_exit, 0);
    EXPECT_TRUE(close_posted());
}
