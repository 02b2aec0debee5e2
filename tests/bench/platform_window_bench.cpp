// How fast a post reaches a program waiting in get_message in another process: round trips to
// an echoing helper, each one a post there, a wake-up, a post back and a wake-up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/message_queue.h"
#include "tests/support/piped_process.h"
#include "tests/support/temp_folder.h"

namespace {

LResult plain_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

}  // namespace

TEST(PlatformWindowBench, CrossProcessRoundTrip) {
    TempFolder runtime;
    // Set before the first window call and before the helper starts. The helper inherits the
    // variable, so both processes use the same fresh folder.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    WindowClass window_class;
    window_class.procedure = plain_procedure;
    window_class.class_name = "cfx bench";
    ASSERT_TRUE(register_class(window_class));
    WindowHandle window =
        create_window(0, "cfx bench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, 0, 0, nullptr);
    ASSERT_TRUE(window);
    // If no reply comes within 20 seconds, the timer's message ends the wait in get_message, and
    // the check of the message number fails in place of a hang.
    ASSERT_TRUE(set_timer(window, 1, 20000));  // nothing may hang

    char reply_to[16];
    // Window handles cross between the processes as hexadecimal text: this one as an argument, the
    // helper's as the first line it prints.
    std::snprintf(reply_to, sizeof reply_to, "%08x", window);
    PipedProcess helper(PLATFORM_WINDOW_HELPER, {"serve", "cfx bench echo", "echo", reply_to});
    ASSERT_TRUE(helper.started());
    std::string line = helper.line();
    ASSERT_FALSE(line.empty());
    WindowHandle echo = WindowHandle(std::strtoul(line.c_str(), nullptr, 16));

    constexpr int rounds = 500;
    std::vector<double> us;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        // Only one post is under way at a time, and the reply must bring back the round number, so
        // a late or repeated reply cannot pass for the current one.
        ASSERT_TRUE(post_message(echo, WM_APP + 1, WParam(i), 0));
        Message message;
        ASSERT_EQ(get_message(&message, 0, 0, 0), 1);
        ASSERT_EQ(message.message, WM_APP + 1) << "the guard timer ran out";
        ASSERT_EQ(message.wparam, WParam(i));
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    post_message(echo, WM_APP + 4, 0, 0);
    helper.finish();
    std::sort(us.begin(), us.end());
    // With 500 sorted times, index 250 is the median and index 495 the 99th percentile. The limit
    // below applies to the median, so a few slow trips on a busy machine do not fail the test.
    std::printf("round trip: median %.0f us, 99th percentile %.0f us, worst %.0f us\n",
                us[rounds / 2], us[rounds * 99 / 100], us.back());
    EXPECT_LT(us[rounds / 2], 5000.0) << "a wake-up takes a few milliseconds at most";
    destroy_window(window);
}
