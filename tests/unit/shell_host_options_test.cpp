// A screen-saver host's command line: which first tokens are the host's, what each word sets,
// the window ids it takes, and the bad ones it refuses.

#include <gtest/gtest.h>

#include "player/shell/command_line.h"
#include "player/shell/frame_loop.h"
#include "player/shell/host_options.h"
#include "player/startup/startup_state.h"

TEST(ShellHostOptions, HostWordsNeverTakeThePlayersOwnSwitches) {
    struct Case {
        const char* command_line;
        StartMode mode;
        bool host;
        uint32_t parent;
    };
    setenv("XSCREENSAVER_WINDOW", "0x1a00007", 1);
    const Case cases[] = {
        {"-root", StartMode::Preview, true, 0x1a00007},
        {"--root", StartMode::Preview, true, 0x1a00007},
        {"-window-id 0x200003", StartMode::Preview, true, 0x200003},
        {"--window-id 2097155", StartMode::Preview, true, 2097155},
        {"-root -window-id 77", StartMode::Preview, true, 77},  // the id given wins
        {"-root -delay 20000 -size 9 -info -no-sound", StartMode::Preview, true, 0x1a00007},
        {"-help", StartMode::NoMode, false, 0},  // one dash: "-help" is no host word
        {"-h", StartMode::Preview, false, 0},
        {"--version", StartMode::Preview, false, 0},
        {"-window-id", StartMode::NoMode, false, 0},              // no id
        {"-window-id 0", StartMode::NoMode, false, 0},            // no window
        {"-window-id 12abc", StartMode::NoMode, false, 0},        // not decimal
        {"-window-id 0x1FFFFFFFF", StartMode::NoMode, false, 0},  // beyond 32 bits
        {"-root -size 14", StartMode::NoMode, false, 0},
        {"-root -fps", StartMode::NoMode, false, 0},
        {"-delay 100", StartMode::NoMode, false, 0},  // says nowhere where to draw
        // The player's own switches stay what they were.
        {"-S", StartMode::SaverShow, false, 0},
        {"-s", StartMode::SaverShow, false, 0},
        {"/w", StartMode::WindowedShow, false, 0},
        {"-window", StartMode::WindowedShow, false, 0},
        {"/p 4711", StartMode::Preview, false, 4711},
        {"-rootless", StartMode::NoMode, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        parse_command_line(c.command_line);
        EXPECT_EQ(startup::state().start_mode, c.mode);
        EXPECT_EQ(host_show, c.host);
        EXPECT_EQ(startup::state().preview_parent, c.parent);
        // A host's line that does not read says why; a switch the player does not know is the
        // player's own unknown switch.
        const bool host_line = is_host_command_line(command_tokens(c.command_line));
        EXPECT_EQ(!host_problem.empty(), host_line && c.mode == StartMode::NoMode);
    }
    unsetenv("XSCREENSAVER_WINDOW");
}

TEST(ShellHostOptions, WordsSetTheirOptions) {
    parse_command_line("-root -delay 20000 -size 9 -info -no-sound");
    EXPECT_TRUE(host_options.root);
    EXPECT_EQ(host_options.window, 0u) << "-root without $XSCREENSAVER_WINDOW: the root window";
    EXPECT_EQ(host_options.delay_us, 20000);
    EXPECT_EQ(host_options.size_index, 9);
    EXPECT_TRUE(host_options.info);
    EXPECT_TRUE(host_options.no_sound);

    parse_command_line("-h");
    EXPECT_TRUE(host_options.help);
    parse_command_line("--version");
    EXPECT_TRUE(host_options.version);
    parse_command_line("-window-id 0x10");
    EXPECT_EQ(host_options.delay_us, -1);
    EXPECT_EQ(host_options.size_index, -1);
    EXPECT_FALSE(host_options.info || host_options.no_sound || host_options.help);
}

TEST(ShellHostOptions, DelayPicksTheNearestPause) {
    struct Case {
        int32_t delay_us;
        uint32_t pause_ms;
    };
    const Case cases[] = {{0, 0},      {2000, 0},   {2600, 5},       {20000, 20},
                          {24000, 20}, {26000, 30}, {1000000, 1000}, {10000000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay_us);
        EXPECT_EQ(sleep_times[sleep_index_for_delay(c.delay_us)], c.pause_ms);
    }
}
