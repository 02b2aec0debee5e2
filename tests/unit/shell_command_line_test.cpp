// The player's command line: switch letters, their second tokens, numbers, token limits; the
// exit-code box texts; the sleep table's bounds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/process.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/shell/command_line.h"
#include "player/shell/frame_loop.h"
#include "player/shell/shell_exit.h"
#include "player/shell/shell_state.h"
#include "player/shell/usage.h"
#include "player/shell/wallpaper.h"
#include "player/startup/startup_state.h"
#include "tests/support/temp_folder.h"

namespace {

// A command line and the state that parsing it must leave behind. parent and item are 0 where the
// line gives no number.
struct ModeCase {
    const char* command_line;
    StartMode mode;
    bool test;
    int32_t item;
    uint32_t parent;
    bool owned;
};

}  // namespace

TEST(ShellCommandLine, SwitchLettersAndSecondTokens) {
    // The second character picks the mode in either case and the ones after it are ignored, so
    // "/screensaver" means the same as "-S". A second token counts only where the mode reads it:
    // "/t -3" gives item -3, while the 5 of "/a 5" leaves no trace.
    const ModeCase cases[] = {
        {"", StartMode::SuperCfgDialog, false, 0, 0, false},
        {"   \t ", StartMode::SuperCfgDialog, false, 0, 0, false},
        {"/c", StartMode::SuperCfgDialog, false, 0, 0, true},
        {"/C:1234", StartMode::SuperCfgDialog, false, 0, 0, true},
        {"/v 77", StartMode::ConfigureDialog, false, 0, 0, false},
        {"/w", StartMode::WindowedShow, false, 0, 0, false},
        {"-S", StartMode::SaverShow, false, 0, 0, false},
        {"xs", StartMode::SaverShow, false, 0, 0, false},  // the first character is not looked at
        {"/screensaver", StartMode::SaverShow, false, 0, 0, false},
        {"/t", StartMode::SaverShow, true, 0, 0, false},
        {"/t 12", StartMode::SaverShow, true, 12, 0, false},
        {"/t -3", StartMode::SaverShow, true, -3, 0, false},
        {"/t\v\f\r\n7", StartMode::SaverShow, true, 7, 0, false},
        {"/p", StartMode::Preview, false, 0, 0, false},
        {"/p 4194306", StartMode::Preview, false, 0, 4194306, false},
        {"/p abc", StartMode::Preview, false, 0, 0, false},
        {"/a 5", StartMode::PasswordRequest, false, 0, 0, false},
        {"/x", StartMode::NoMode, false, 0, 0, false},
        {"/b", StartMode::NoMode, false, 0, 0, false},
        {"/", StartMode::NoMode, false, 0, 0, false},
        {"w", StartMode::NoMode, false, 0, 0, false},       // one character: no letter
        {"\"/s\"", StartMode::NoMode, false, 0, 0, false},  // quotation marks are characters
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.command_line);
        // The parsed state is global and carries over from row to row, so a row expecting 0 or
        // false also checks that the earlier values were cleared.
        parse_command_line(c.command_line);
        EXPECT_EQ(startup::state().start_mode, c.mode);
        EXPECT_EQ(startup::state().test_show, c.test);
        EXPECT_EQ(startup::state().test_item, c.item);
        EXPECT_EQ(startup::state().preview_parent, c.parent);
        EXPECT_EQ(shell::state().supercfg_owned, c.owned);
    }
}

TEST(ShellCommandLine, AParsedLineLeavesNothingOfTheOneBefore) {
    // Each pair first sets a value and then parses a line that does not mention it.
    parse_command_line("/t 9");
    parse_command_line("/s");
    EXPECT_FALSE(startup::state().test_show);
    EXPECT_EQ(startup::state().test_item, 0);
    parse_command_line("/p 55");
    parse_command_line("/w");
    EXPECT_EQ(startup::state().preview_parent, 0u);
}

TEST(ShellCommandLine, TokensAreSplitAtWhiteSpaceAndLimited) {
    EXPECT_EQ(command_tokens("/t\t3\n x"), (std::vector<std::string>{"/t", "3", "x"}));
    std::string many;
    // Twenty tokens, "0" to "19", are more than the limit.
    for (int i = 0; i < 20; ++i)
        many += std::to_string(i) + " ";
    const auto tokens = command_tokens(many.c_str());
    // One less than the limit is kept and the rest are dropped without an error. The last one kept
    // is "13", so fourteen tokens get through.
    ASSERT_EQ(tokens.size(), size_t(max_command_tokens - 1));
    EXPECT_EQ(tokens.back(), "13");
    EXPECT_TRUE(command_tokens(nullptr).empty());
}

TEST(ShellCommandLine, DecimalNumbers) {
    // Leading spaces and one sign are accepted, and reading stops at the first character that is
    // no digit, so "12:34" gives 12. Text without digits gives 0, and numbers too large stop at
    // the nearest limit instead of wrapping.
    const std::pair<const char*, int32_t> cases[] = {
        {"42", 42},
        {"  -17x", -17},
        {"+8", 8},
        {"x9", 0},
        {"", 0},
        {"-", 0},
        {"007", 7},
        {"12:34", 12},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(read_decimal(text), value) << text;
}

TEST(ShellExit, BoxTexts) {
    // Codes of 0 and below have no box. The DirectDraw text is checked at both ends of its range,
    // 1 and 9; from 10 on the code stands alone.
    EXPECT_EQ(error_box_text(0), "");
    EXPECT_EQ(error_box_text(-5), "");
    EXPECT_EQ(error_box_text(1),
              "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code 1\n");
    EXPECT_EQ(error_box_text(9),
              "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code 9\n");
    EXPECT_EQ(error_box_text(10), "Exit Code 10\n");
    EXPECT_EQ(error_box_text(12), "Exit Code 12\n");
}

TEST(ShellExit, EveryEndingCodeSaysWhatFailedInOneLine) {
    // A normal end prints nothing, even when a reason is passed along.
    EXPECT_EQ(exit_line(exit_normal, "anything"), "");
    EXPECT_EQ(exit_line(exit_no_movie, "movie 3 (/p/1/data.3) is not a JPEG picture"),
              "cfxplayer: exit 11: movie 3 (/p/1/data.3) is not a JPEG picture\n");
    for (int code : {exit_no_playlist, exit_no_movie, exit_unknown_switch, exit_no_show_window,
                     exit_no_saver_window, exit_windowed_frame_failed, exit_password_request,
                     exit_no_windowed_display, exit_no_saver_display, exit_no_preview_parent,
                     exit_no_preview_window, exit_no_preview_display, exit_saver_frame_failed}) {
        const std::string reason = exit_reason(code);
        EXPECT_FALSE(reason.empty()) << code;
        // The reason is put into a single line of output, which a line break inside it would
        // split.
        EXPECT_EQ(reason.find('\n'), std::string::npos) << code;
    }
    EXPECT_EQ(exit_reason(exit_normal), "");
}

TEST(ShellUsage, OnlyAFirstWordOfHelpAsksForTheUsage) {
    // Leading spaces are skipped, but the first word must match whole: "--helpme" does not count,
    // nor does "--help" in second place.
    const std::pair<const char*, bool> cases[] = {{"--help", true},     {"  --help /s", true},
                                                  {"/s --help", false}, {"-help", false},
                                                  {"--helpme", false},  {"", false}};
    for (const auto& [line, asks] : cases)
        EXPECT_EQ(asks_for_usage(line), asks) << line;
    EXPECT_EQ(std::string(player_usage).rfind("Usage: cfxplayer", 0), 0u);
}

TEST(ShellExit, AChildIsStartedAndWaitedFor) {
    EXPECT_TRUE(run_child_and_wait("/bin/true", wait_forever));
    // With a limit of 0 the result says that the child was started, not that it has ended.
    EXPECT_TRUE(run_child_and_wait("/bin/sleep 1", 0));  // not waited for
    // A program that cannot be started gives false, and so does an empty command.
    EXPECT_FALSE(run_child_and_wait("/nonexistent/program /s", wait_forever));
    EXPECT_FALSE(run_child_and_wait("", wait_forever));
}

TEST(ShellLoop, SleepTimesAndForeignIndices) {
    // The table runs from index 0 to 14. An index below it takes the first entry, 0 ms, and one
    // above it the last, 1000 ms, so a damaged setting cannot read outside the table.
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 0}, {4, 20}, {14, 1000}, {-1, 0}, {15, 1000}, {INT32_MIN, 0}, {INT32_MAX, 1000}};
    for (const auto& [index, ms] : cases) {
        data::state().settings.sleep_index = index;
        EXPECT_EQ(current_sleep_time(), ms) << index;
    }
}

TEST(ShellWebPage, TheKeyFileCanNameAnotherAddress) {
    TempFolder config;
    // Both variables are redirected, or a key file installed on the machine could supply the
    // address; the folder "none" is never created.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("XDG_CONFIG_DIRS", config.file("none").c_str(), 1);
    EXPECT_EQ(product_web_page(), product_web_address);
    std::filesystem::create_directories(config.file("Pictovia"));
    // The stream is a temporary, so it is closed and its text written out by the end of this
    // statement, before the address is read again.
    std::ofstream(config.file("Pictovia/CFX9Pack.reg"))
        << "InstallPath=/p\nWebAddress=https://pack.test/\n";
    // The same call gave the built-in address a moment ago, so the key file is looked up anew and
    // the first result is not kept.
    EXPECT_EQ(product_web_page(), "https://pack.test/");
}
