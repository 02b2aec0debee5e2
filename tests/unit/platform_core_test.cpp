/*
 * Checks the platform core's clocks, program path, registry text, resource table and child
 * processes through their public calls. The clock tests install a VirtualClock as the time source
 * behind the free functions, so readings can be compared with exact numbers. The process tests
 * start real programs from /bin and carry one Process from start to a wait or to close_process.
 * Where the fate of a child matters beyond that, they ask the system about its pid directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>

#include "common/millisecond_clock.h"
#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "platform/core/program.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

TEST(Clock, VirtualClockDrivesEveryReading) {
    VirtualClock clock(5'000'000);
    clock.install();
    EXPECT_EQ(time_get_time(), 5000u);
    int64_t count = 0, frequency = 0;
    ASSERT_TRUE(query_performance_frequency(&frequency));
    ASSERT_TRUE(query_performance_counter(&count));
    // Frequency divided by 1000 is the number of ticks in a millisecond, so the check does not
    // depend on which frequency is reported.
    EXPECT_EQ(count / (frequency / 1000), 5000);
    sleep_ms(250);  // a virtual sleep moves virtual time
    EXPECT_EQ(time_get_time(), 5250u);
    probe_clock();
    EXPECT_EQ(clock_ms(), 5250u);
    // The clock now stands at 5,250,999 µs, one short of the next millisecond.
    clock.advance_us(999);
    EXPECT_EQ(clock_ms(), 5250u) << "milliseconds truncate";
    clock.uninstall();
    EXPECT_NE(time_get_time(), 5250u);
}

TEST(Clock, MultimediaTimeWrapsAt32Bits) {
    // The start is 2^32 + 7 ms given in microseconds; keeping the low 32 bits of the milliseconds
    // leaves 7.
    VirtualClock clock((uint64_t{1} << 32) * 1000 + 7000);
    clock.install();
    EXPECT_EQ(time_get_time(), 7u);
}

TEST(Program, PathAndInstalledPlace) {
    EXPECT_FALSE(program_path().empty());
    EXPECT_STREQ(executable_suffix(), "");
    set_program_path_for_testing("/a/pack/1/cfxplayer");
    EXPECT_TRUE(runs_from_installed_place());
    set_program_path_for_testing("/a/pack/11/cfxplayer");
    EXPECT_FALSE(runs_from_installed_place());
    set_program_path_for_testing("/a/pack/cfxsound");
    EXPECT_FALSE(runs_from_installed_place());
    set_program_path_for_testing("");
}

TEST(Registry, ValuesAreMatchedByWholeName) {
    // The wrong entry comes first and begins with the wanted name, so a prefix match would return
    // /wrong.
    RegistryKey key{"InstallPathX=/wrong\r\nInstallPath=/right\r\n"};
    char value[64];
    ASSERT_TRUE(query_registry_string(key, "InstallPath", value, sizeof value));
    EXPECT_STREQ(value, "/right");
    EXPECT_FALSE(query_registry_string(key, "Missing", value, sizeof value));
    // "/right" has six characters and needs a seventh byte for its terminator.
    EXPECT_FALSE(query_registry_string(key, "InstallPath", value, 6)) << "too long for the limit";
}

TEST(Resources, FoundByTypeAndName) {
    static const uint8_t bytes[] = {1, 2, 3};
    static const ResourceEntry entries[] = {{"DATA", 110, bytes, sizeof bytes}};
    ResourceTable table(entries, 1);
    // The lower-case type finds the entry stored as DATA, so case is ignored in types.
    const ResourceEntry* found = find_resource("data", 110);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size, 3u);
    EXPECT_EQ(find_resource("DATA", 111), nullptr);
    EXPECT_EQ(find_resource("ICON", 110), nullptr);
}

TEST(Process, StartsFromAnArgumentVectorAndWaits) {
    Process p;
    ASSERT_TRUE(start_process({"/bin/sh", "-c", "exit 7"}, &p));
    int code = -1;
    EXPECT_EQ(wait_process(p, 5000, &code), WaitResult::ended);
    EXPECT_EQ(code, 7);

    // Words are never read by a shell: the semicolon is part of one argument.
    ASSERT_TRUE(start_process({"/bin/echo", "a; exit 3"}, &p));
    EXPECT_EQ(wait_process(p, wait_forever, &code), WaitResult::ended);
    EXPECT_EQ(code, 0);

    // A program that cannot be run fails at the start itself, not later as an exit code.
    EXPECT_FALSE(start_process({"/no/such/program"}, &p));
    EXPECT_FALSE(start_process({}, &p));
}

TEST(Process, StandardOutputOnAPipeEndsWithTheProgram) {
    Process p;
    int fd = -1;
    ASSERT_TRUE(start_process({"/bin/sh", "-c", "echo one; echo two >&2; echo three"}, &p, &fd));
    ASSERT_GE(fd, 0);
    std::string text;
    char buffer[64];
    // The loop ends at end of file, which needs every write end closed, the parent's own copy
    // included. Draining the pipe before waiting also keeps a child from blocking on a full one.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(fd);
    EXPECT_EQ(text, "one\nthree\n");  // standard error stays the caller's
    int code = -1;
    EXPECT_EQ(wait_process(p, 5000, &code), WaitResult::ended);
    EXPECT_EQ(code, 0);

    fd = -1;
    EXPECT_FALSE(start_process({"/no/such/program"}, &p, &fd));
    EXPECT_EQ(fd, -1);
}

TEST(Process, TimeLimitedWaitLetsALongChildRunOn) {
    Process p;
    ASSERT_TRUE(start_process({"/bin/sleep", "5"}, &p));
    // The pid is kept apart because the checks go on after close_process has let go of p.
    pid_t pid = p.pid;
    EXPECT_EQ(wait_process(p, 50), WaitResult::timed_out);
    close_process(p);
    EXPECT_EQ(kill(pid, 0), 0) << "still running after we let go of it";
    kill(pid, SIGKILL);
}

TEST(Process, AChildLetGoOfIsReapedWhenItEndsWithoutFurtherCalls) {
    Process p;
    ASSERT_TRUE(start_process({"/bin/sleep", "0.2"}, &p));
    pid_t pid = p.pid;
    close_process(p);
    // A zombie still answers kill; only a reaped child is gone.
    bool gone = false;
    // 300 tries 10 ms apart allow about 3 s for a child that lives 0.2 s.
    for (int i = 0; i < 300 && !gone; ++i) {
        gone = kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "the child stayed a zombie";
}

TEST(Process, TimeLimitIsRealTimeEvenOnAVirtualClock) {
    VirtualClock clock;
    clock.install();
    Process p;
    ASSERT_TRUE(start_process({"/bin/sleep", "5"}, &p));
    pid_t pid = p.pid;
    EXPECT_EQ(wait_process(p, 30), WaitResult::timed_out);
    kill(pid, SIGKILL);
    // A wait that timed out leaves p usable, so the killed child can still be waited for.
    EXPECT_EQ(wait_process(p, 5000), WaitResult::ended);
}

TEST(Process, SplitsCommandLinesAtWhiteSpace) {
    EXPECT_EQ(split_command_line("  /pack/cfxsound \t gen  "),
              (std::vector<std::string>{"/pack/cfxsound", "gen"}));
    EXPECT_TRUE(split_command_line("   ").empty());
}
