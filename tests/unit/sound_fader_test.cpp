// The loudness envelope on a virtual clock: the times of keep-alives and stops in, the level out.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/common_state.h"
#include "sound/channel_playback.h"
#include "sound/fader.h"
#include "sound/sound_state.h"

namespace {

// Drives the envelope as the generator does: update before each message and every 50 ms.
class Fader : public ::testing::Test {
  protected:
    static sound::SoundState& sound() { return sound::state(); }
    void SetUp() override {
        common::state().sound_settings.stay_running = 1;
        start(100000);
    }
    void TearDown() override { release_channels(); }

    // Generator start at t; the test goes on 10 ms later, so that its first keep-alive is
    // newer than the start (which counts as the last stop).
    void start(uint32_t t) {
        now = t;
        reset_fader(now);
        update_fader(true, now);
        now += 10;
    }
    // Lets time pass to `until` in 50 ms steps, with a keep-alive every 100 ms if asked.
    // Notes the lowest and highest sound().level on the way.
    void run_to(uint32_t until, bool keep_alive = false) {
        lowest = highest = sound().level;
        while (int32_t(until - now) > 0) {
            now += 50;
            if (keep_alive && (now - origin) % 100 == 0) keepalive();
            quit_due = update_fader(false, now) || quit_due;
            lowest = std::min(lowest, sound().level);
            highest = std::max(highest, sound().level);
        }
    }
    void keepalive() {
        update_fader(false, now);
        sound().last_keepalive_time = now;
        update_fader(false, now);
    }
    void stop() {
        update_fader(false, now);
        sound().last_stop_time = now;
        update_fader(false, now);
    }

    uint32_t now = 0;
    uint32_t origin = 0;
    bool quit_due = false;
    int32_t lowest = 0, highest = 0;
};

}  // namespace

TEST_F(Fader, WithoutKeepAlivesItStaysSilent) {
    run_to(now + 10000);
    EXPECT_EQ(sound().fade_state, Silent);
    EXPECT_EQ(sound().level, 0);
    EXPECT_EQ(sound().applied_level, 0);
}

TEST_F(Fader, KeepAlivesFadeInOverTwoSecondsHoldAndFadeOutAfterThree) {
    const uint32_t t0 = now;
    origin = t0;
    struct Check {
        uint32_t at;
        int32_t level;
        FadeState state;
    };
    // Keep-alives every 100 ms from t0 + 100 to t0 + 5000.
    const Check rising[] = {{100, 0, FadingIn},   {600, 25, FadingIn}, {1100, 50, FadingIn},
                            {2050, 97, FadingIn}, {2100, 100, Full},   {5000, 100, Full}};
    for (const Check& c : rising) {
        run_to(t0 + c.at, true);
        EXPECT_EQ(sound().level, c.level) << c.at;
        EXPECT_EQ(sound().fade_state, c.state) << c.at;
        EXPECT_EQ(highest, c.level) << c.at;  // never above where it should be
    }
    // The last keep-alive was at t0 + 5000: full for 3 s, then down over the fourth second.
    const Check falling[] = {{8000, 100, Full},    {8050, 95, FadingOut}, {8500, 50, FadingOut},
                             {9000, 0, FadingOut}, {9050, 0, Silent},     {20000, 0, Silent}};
    for (const Check& c : falling) {
        run_to(t0 + c.at);
        EXPECT_EQ(sound().level, c.level) << c.at;
        EXPECT_EQ(lowest, c.level) << c.at;  // never below where it should be
        EXPECT_EQ(sound().fade_state, c.state) << c.at;
        EXPECT_EQ(sound().applied_level, sound().level) << c.at;
    }
    EXPECT_EQ(sound().silent_since, t0 + 9050);
}

TEST_F(Fader, StopFadesOutInOneSecondAndAKeepAliveResumesFromTheCurrentLevel) {
    keepalive();
    run_to(now + 2000);
    keepalive();
    update_fader(false, now);
    ASSERT_EQ(sound().level, 100);
    ASSERT_EQ(sound().fade_state, Full);

    now += 10;
    stop();
    const uint32_t s = now;
    EXPECT_EQ(sound().fade_state, FadingOut);
    run_to(s + 500);
    EXPECT_EQ(sound().level, 50);
    // A keep-alive half-way: the fade-in goes on from 50, so full in another second.
    keepalive();
    EXPECT_EQ(sound().fade_state, FadingIn);
    EXPECT_EQ(sound().level, 50);
    run_to(s + 1000);
    EXPECT_EQ(sound().level, 75);
    run_to(s + 1550);
    EXPECT_EQ(sound().level, 100);
    EXPECT_EQ(sound().fade_state, Full);

    // A stop from full: 0 after one second, silent after that.
    stop();
    run_to(now + 950);
    EXPECT_EQ(sound().level, 4);  // (1 - 0.95) × 100 is 4.99…, truncated
    run_to(now + 50);
    EXPECT_EQ(sound().level, 0);
    run_to(now + 50);
    EXPECT_EQ(sound().fade_state, Silent);
}

TEST_F(Fader, AStopDuringTheFadeInFallsFromWhereItWas) {
    keepalive();
    run_to(now + 800);
    ASSERT_EQ(sound().level, 40);
    stop();
    EXPECT_EQ(sound().fade_state, FadingOut);
    EXPECT_EQ(sound().level, 40);
    run_to(now + 200);
    EXPECT_EQ(sound().level, 19);  // (1 - 0.8) × 100 is 19.99…, truncated
    run_to(now + 400);
    EXPECT_EQ(sound().fade_state, Silent);
    EXPECT_EQ(sound().level, 0);
}

TEST_F(Fader, AnOldKeepAliveGoesStraightToFullOrIsIgnored) {
    struct Case {
        uint32_t age;
        FadeState state;
        int32_t level;
    } cases[] = {{1999, FadingIn, 99}, {2500, Full, 100}, {3000, Full, 100}, {3001, Silent, 0}};
    for (const Case& c : cases) {
        start(500000);
        sound().last_keepalive_time = now;  // newer than the start
        now += c.age;
        update_fader(false, now);
        EXPECT_EQ(sound().fade_state, c.state) << c.age;
        EXPECT_EQ(sound().level, c.level) << c.age;
    }
}

TEST_F(Fader, ASilentGeneratorEndsAfterSixtySecondsOnlyWhenNotAskedToStay) {
    for (int32_t stay : {0, 1}) {
        common::state().sound_settings.stay_running = stay;
        start(1000000);
        quit_due = false;
        keepalive();
        run_to(now + 200);
        stop();
        run_to(now + 1000);
        ASSERT_EQ(sound().fade_state, Silent);
        const uint32_t since = sound().silent_since;
        run_to(since + 60950);
        EXPECT_FALSE(quit_due) << stay;
        run_to(since + 61000);
        EXPECT_EQ(quit_due, stay == 0) << stay;
        run_to(since + 200000);
        EXPECT_EQ(quit_due, stay == 0) << stay;
    }
    // Sound again stops the count.
    common::state().sound_settings.stay_running = 0;
    start(3000000);
    quit_due = false;
    keepalive();
    stop();
    run_to(now + 1100);
    ASSERT_NE(sound().silent_since, 0u);
    run_to(now + 30000);
    keepalive();
    EXPECT_EQ(sound().silent_since, 0u);
    stop();
    run_to(now + 31000);
    EXPECT_FALSE(quit_due);
}

TEST_F(Fader, WorksAcrossTheClockWrap) {
    start(0xFFFFF000u);  // 4 s before the wrap
    origin = now;
    run_to(now + 3000);
    run_to(now + 3000, true);  // across 2^32
    EXPECT_EQ(sound().fade_state, Full);
    EXPECT_EQ(sound().level, 100);
    stop();
    run_to(now + 1050);
    EXPECT_EQ(sound().fade_state, Silent);
}
