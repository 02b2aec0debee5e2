// How fast a post reaches a program waiting in get_message in another process: round trips to
// an echoing helper, each one a post there, a wake-up, a post back and a wake-up here.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/message_queue.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

LResult plain_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

}  // namespace

TEST(PlatformWindowBench, CrossProcessRoundTrip) {
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    WindowClass window_class;
    window_class.procedure = plain_procedure;
    window_class.class_name = "cfx bench";
    ASSERT_TRUE(register_class(window_class));
    WindowHandle window =
        create_window(0, "cfx bench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, 0, 0, nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(set_timer(window, 1, 20000));  // nothing may hang

    char reply_to[16];
    std::snprintf(reply_to, sizeof reply_to, "%08x", window);
    std::vector<std::string> argv{PLATFORM_WINDOW_HELPER, "serve", "cfx bench echo", "echo",
                                  reply_to};
    std::vector<char*> args;
    for (std::string& word : argv)
        args.push_back(word.data());
    args.push_back(nullptr);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    char line[32] = {};
    ASSERT_GT(read(pipe_ends[0], line, sizeof line - 1), 0);
    close(pipe_ends[0]);
    WindowHandle echo = WindowHandle(std::strtoul(line, nullptr, 16));

    constexpr int rounds = 500;
    std::vector<double> us;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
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
    int status = 0;
    waitpid(pid, &status, 0);
    std::sort(us.begin(), us.end());
    std::printf("round trip: median %.0f us, 99th percentile %.0f us, worst %.0f us\n",
                us[rounds / 2], us[rounds * 99 / 100], us.back());
    EXPECT_LT(us[rounds / 2], 5000.0) << "a wake-up takes a few milliseconds at most";
    destroy_window(window);
}
