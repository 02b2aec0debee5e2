#include "common/sleep_word.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using std::chrono::steady_clock;

// Works for up to `micros` microseconds, so that the other side sometimes has gone to sleep
// and sometimes is still looking.
void busy_for(int micros) {
    const auto until = steady_clock::now() + std::chrono::microseconds(micros);
    while (steady_clock::now() < until) {
    }
}

}  // namespace

// Two threads hand a count back and forth, each sleeping on its word with a limit far beyond
// any wake (seconds): every change must wake the sleeper itself. A sleep that runs out its
// limit while its word changed is a wake lost; both sides then stop.
TEST(SleepWord, EveryChangeWakesItsSleeper) {
    constexpr int rounds = 4000;
    constexpr auto limit = std::chrono::seconds(3);
    SleepWord ping, pong;
    std::atomic<bool> stuck{false};
    auto wait_for = [&](const SleepWord& word, int32_t value) {
        for (int32_t now = word.load(); now < value && !stuck.load(); now = word.load()) {
            const auto start = steady_clock::now();
            word.sleep_while(now, limit);
            if (steady_clock::now() - start >= limit && word.load() != now) stuck = true;
        }
    };
    std::thread other([&] {
        for (int32_t i = 1; i <= rounds && !stuck.load(); ++i) {
            wait_for(ping, i);
            busy_for(i % 37);
            pong.store(i);
        }
    });
    int32_t done = 0;
    for (int32_t i = 1; i <= rounds && !stuck.load(); ++i) {
        busy_for(i * 7 % 41);
        ping.store(i);
        wait_for(pong, i);
        done = i;
    }
    other.join();
    EXPECT_FALSE(stuck.load()) << "a sleep outlived its wake after " << done << " rounds";
    EXPECT_EQ(pong.load(), rounds);
}

// The last guard: a sleep ends after its limit even when nothing changes.
TEST(SleepWord, ASleepEndsAtItsLimit) {
    SleepWord word;
    word.store(5);
    const auto start = steady_clock::now();
    word.sleep_while(5, std::chrono::milliseconds(20));
    EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(15));
    word.sleep_while(4, std::chrono::hours(1));  // no longer holds 4: returns at once
}
