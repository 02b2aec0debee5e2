// Banks and channels playing through a loopback device: levels, stereo spread, detuning, looping
// and the banks that cannot play.

#include <gtest/gtest.h>

#include "common/common_state.h"
#include "sound/channel_playback.h"
#include "sound/sound_state.h"
#include "tests/sound/sound_test_support.h"

namespace {

// Checks how the sound generator turns bank files and settings into audible output. The tests
// write scrambled banks into a temporary folder, adjust the shared settings, call setup_channels
// and then start_channels, and pull frames from a loopback device to measure them. Bank files and
// settings have to be in place before the setup, because that is where they take effect; the level
// can also change while the channels play. Sound state and settings are global, so they are
// renewed before each test.
constexpr int rate = 44100;
// A 441 Hz sine at amplitude 0.5, as one side hears it at full gain.
constexpr double full_rms = 0.35355;

// Fixture that owns the bank folder and replaces the global state. TearDown releases the channels
// while the folder still exists, since members are destroyed only after it has run.
class ChannelPlayback : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so the tests may use audio_device
    // without a null check. The settings are reset as well because they live in common::state(),
    // which fresh_state does not touch.
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        fresh_state(true);
        ASSERT_NE(sound().audio_device, nullptr);
        reset_sound_settings(false);
    }
    void TearDown() override { release_channels(); }

    static sound::SoundState& sound() { return sound::state(); }
    static SoundSettingsRecord& settings() { return common::state().sound_settings; }

    // A generator just loaded, at full level, reading its banks from the test's folder, with a
    // loopback device when asked.
    void fresh_state(bool with_device) {
        sound::SoundState fresh;
        fresh.bank_folder = folder.folder();
        fresh.level = 100;
        if (with_device) fresh.audio_device = open_loopback_device(rate);
        // Replacing the whole state also drops the channel table and device of the previous case,
        // so no sound decoded earlier can be picked up again.
        sound() = std::move(fresh);
    }

    std::vector<float> render(int frames) {
        // Two floats per frame, left then right, which is the layout channel_rms and
        // tone_frequency expect.
        std::vector<float> out(size_t(frames) * 2);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(sound().audio_device->render(out.data(), frames));
        return out;
    }
    // Renders a little first, so that gain changes (which the mixer ramps) have settled.
    std::vector<float> settled(int frames) {
        // 2048 frames are about 46 ms at this rate. They are thrown away, but they still move the
        // channels forward.
        render(2048);
        return render(frames);
    }
    int playing_in_bank(int b) {
        int playing = 0;
        // Walks the whole row rather than the configured count, so a channel left running beyond
        // that count is noticed too. Entries that never got a sound are skipped.
        for (Channel& channel : sound().channels[b])
            if (channel.sound && channel.sound->is_playing()) ++playing;
        return playing;
    }

    TempFolder folder;
};

}  // namespace

TEST_F(ChannelPlayback, OneBankOnTwoChannelsPlaysHardLeftAndHardRight) {
    // 441 Hz at 44100 frames a second is exactly 100 frames a period, so this bank holds whole
    // periods and loops without a jump.
    write_bank(folder.path(), 0, make_sine_wav(rate, rate, {441}));
    ASSERT_TRUE(setup_channels());
    EXPECT_EQ(sound().sample_banks[0].enabled, 1);
    // A missing bank file is not an error: the setup still succeeds, and the bank stays disabled
    // with no sound created.
    for (int b = 1; b < bank_count; ++b) {
        EXPECT_EQ(sound().sample_banks[b].enabled, 0) << b;
        EXPECT_EQ(sound().channels[b][0].sound, nullptr) << b;
    }
    ASSERT_NE(sound().channels[0][0].sound, nullptr);
    ASSERT_NE(sound().channels[0][1].sound, nullptr);
    EXPECT_EQ(sound().channels[0][2].sound, nullptr);
    EXPECT_EQ(sound().channels[0][0].sound->get_pan(), -1.0f);
    EXPECT_EQ(sound().channels[0][1].sound->get_pan(), 1.0f);
    // With effects on, the second of two channels starts half-way through the bank.
    EXPECT_EQ(sound().channels[0][1].sound->get_position(), rate / 2);
    EXPECT_EQ(playing_in_bank(0), 0);  // configured, not playing

    start_channels();
    EXPECT_EQ(playing_in_bank(0), 2);
    auto out = settled(rate / 4);
    // sound_volume 0.5 at level 100, one channel a side: the mix's headroom 0.3 each.
    EXPECT_NEAR(channel_rms(out, 0), 0.15 * full_rms, 0.002);
    EXPECT_NEAR(channel_rms(out, 1), 0.15 * full_rms, 0.002);

    // A new setup (after a settings change) puts every channel back at its start offset.
    ASSERT_TRUE(setup_channels());
    EXPECT_EQ(sound().channels[0][0].sound->get_position(), 0);
    EXPECT_EQ(sound().channels[0][1].sound->get_position(), rate / 2);
    EXPECT_EQ(playing_in_bank(0), 0);
}

TEST_F(ChannelPlayback, LoudnessFollowsTheLevel) {
    write_bank(folder.path(), 0, make_sine_wav(rate, rate, {441}));
    settings().sound_channals = 1;  // one channel in the middle: both sides alike
    ASSERT_TRUE(setup_channels());
    sound().level = 0;
    start_channels();
    // Uses render rather than settled, so even the first frames after the start have to be silent,
    // with no ramp down from a louder gain.
    EXPECT_EQ(channel_rms(render(rate / 10), 0), 0.0);  // silence at level 0, exactly

    // The expected volume is 0.5 * 0.3 * level / 100, with the level held to 0..100: 25 gives
    // 0.0375, 150 counts as 100 and -5 as 0.
    struct Case {
        int32_t level;
        float volume;
    } cases[] = {{0, 0.0f}, {25, 0.0375f}, {50, 0.075f}, {100, 0.15f}, {150, 0.15f}, {-5, 0.0f}};
    for (const Case& c : cases) {
        // The channels keep playing between cases, so this also shows that a new level reaches
        // running sounds without another setup or start.
        set_level(c.level);
        EXPECT_FLOAT_EQ(sound().channels[0][0].sound->get_volume(), c.volume) << c.level;
        auto out = settled(rate / 10);
        EXPECT_NEAR(channel_rms(out, 0), c.volume * full_rms, 0.002) << c.level;
        EXPECT_NEAR(channel_rms(out, 1), c.volume * full_rms, 0.002) << c.level;
    }
    // Halving the level halves the amplitude.
    set_level(100);
    double loud = channel_rms(settled(rate / 10), 0);
    set_level(50);
    double soft = channel_rms(settled(rate / 10), 0);
    EXPECT_NEAR(soft / loud, 0.5, 0.005);
}

TEST_F(ChannelPlayback, DetunedChannelPlaysAtTheDiscordPitch) {
    write_bank(folder.path(), 0, make_sine_wav(rate, rate, {441}));
    // Only the second channel is detuned: 441 * 1.5 = 661.5 Hz on the right, while the left stays
    // at 441. Hard panning keeps each side a clean tone, which counting zero crossings relies on.
    settings().sound_discord = 1.5;
    settings().sound_offset = 0.0;
    ASSERT_TRUE(setup_channels());
    start_channels();
    auto out = settled(rate / 4);
    EXPECT_NEAR(tone_frequency(out, 0, rate), 441.0, 1.0);
    EXPECT_NEAR(tone_frequency(out, 1, rate), 661.5, 1.0);
}

TEST_F(ChannelPlayback, ChannelsLoopPastTheEndOfTheBank) {
    write_bank(folder.path(), 0, make_sine_wav(rate, rate / 10, {441}));
    settings().sound_channals = 1;
    ASSERT_TRUE(setup_channels());
    start_channels();
    auto out = render(rate);  // ten times the bank's length
    // Measures only the last tenth, from frame 39690, by which time the 4410-frame bank has been
    // played nine times. A channel that stopped at the end of the bank would be silent here.
    EXPECT_NEAR(channel_rms(out, 0, rate * 9 / 10), 0.15 * full_rms, 0.002);
    EXPECT_EQ(playing_in_bank(0), 1);
}

TEST_F(ChannelPlayback, FewerChannelsLeaveTheRestStoppedAndNotReady) {
    write_bank(folder.path(), 0, make_sine_wav(rate, rate, {441}));
    // A second bank with another rate and two channels shows that the channel count applies to
    // each bank separately, whatever its format.
    write_bank(folder.path(), 3, make_sine_wav(22050, 22050, {300, 500}));
    settings().sound_channals = 4;
    ASSERT_TRUE(setup_channels());
    start_channels();
    EXPECT_EQ(playing_in_bank(0), 4);
    EXPECT_EQ(playing_in_bank(3), 4);

    settings().sound_channals = 2;
    ASSERT_TRUE(setup_channels());
    start_channels();
    for (int b : {0, 3}) {
        EXPECT_EQ(playing_in_bank(b), 2) << b;
        for (int i : {2, 3}) {
            EXPECT_NE(sound().channels[b][i].sound, nullptr) << b << i;  // kept for later
            EXPECT_EQ(sound().channels[b][i].ready, 0) << b << i;
        }
    }
    // Back to four: the kept sounds are reused, nothing is decoded again.
    OutputSound* kept = sound().channels[0][3].sound.get();
    settings().sound_channals = 4;
    ASSERT_TRUE(setup_channels());
    EXPECT_EQ(sound().channels[0][3].sound.get(), kept);
}

TEST_F(ChannelPlayback, StopPausesEveryChannel) {
    write_bank(folder.path(), 0, make_sine_wav(rate, rate, {441}));
    ASSERT_TRUE(setup_channels());
    start_channels();
    render(4096);
    stop_channels();
    EXPECT_EQ(playing_in_bank(0), 0);
    EXPECT_EQ(channel_rms(settled(rate / 10), 0), 0.0);
}

TEST_F(ChannelPlayback, ChannelCountOutsideTheRangeNeverOverrunsTheTable) {
    write_bank(folder.path(), 0, make_sine_wav(rate, rate / 10, {441}));
    // Too large a count is cut to 8 and a negative one becomes 0. Neither makes the setup fail.
    settings().sound_channals = 12;
    ASSERT_TRUE(setup_channels());
    start_channels();
    EXPECT_EQ(playing_in_bank(0), 8);

    settings().sound_channals = -3;
    ASSERT_TRUE(setup_channels());
    start_channels();
    EXPECT_EQ(playing_in_bank(0), 0);
    EXPECT_EQ(channel_rms(settled(rate / 10), 0), 0.0);
}

TEST_F(ChannelPlayback, DamagedSettingValuesAreBroughtIntoRange) {
    write_bank(folder.path(), 0, make_sine_wav(rate, rate, {441}));
    // NaN compares false with everything, so an ordinary minimum and maximum check can let it
    // through; the expected result is silence. The other two go to the nearest limit: 7.0 to 2.0
    // and -3.0 to 0.
    settings().sound_volume = std::nan("");
    settings().sound_discord = 7.0;
    settings().sound_offset = -3.0;
    ASSERT_TRUE(setup_channels());
    // The second channel is examined because it is the one that discord and offset act on.
    OutputSound& detuned = *sound().channels[0][1].sound;
    EXPECT_EQ(detuned.get_volume(), 0.0f);
    EXPECT_EQ(detuned.get_pitch_shift(), 2.0f);
    EXPECT_EQ(detuned.get_position(), 0);
    start_channels();
    EXPECT_EQ(channel_rms(settled(rate / 10), 0), 0.0);
    EXPECT_EQ(sound().channels[0][0].sound->get_volume(), 0.0f);
}

TEST_F(ChannelPlayback, BanksThatCannotPlay) {
    const std::filesystem::path audio = CFX_TESTDATA_DIR "/audio";
    auto noise = std::vector<uint8_t>(4000);
    // A fixed seed gives the same noise on every run. The bytes come from the high bits, as the
    // low bits of such a generator repeat quickly.
    uint32_t x = 7;
    for (auto& b : noise)
        b = uint8_t((x = x * 1103515245u + 12345u) >> 23);
    // The enabled flag and the setup result are separate: a bank with content that cannot be
    // decoded counts as enabled yet makes the setup fail, while an empty file is treated like a
    // missing one. The unscrambled WAV fails because loading undoes a scrambling that was never
    // applied.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool scrambled;
        bool setup_succeeds;
        int enabled;
    } cases[] = {
        {"real wav", read_file_bytes(audio / "alsa-utils_1.2.8-1/sounds/alsa/Front_Center.wav"),
         true, true, 1},
        {"real ogg",
         read_file_bytes(audio / "lmms-common_1.2.2+dfsg1-6/lmms/samples/drums/kick01.ogg"), true,
         true, 1},
        {"ogg inside wav",
         read_file_bytes(audio / "lmms-common_1.2.2+dfsg1-6/lmms/samples/effects/scratch01.ogg"),
         true, false, 1},
        {"noise", noise, true, false, 1},
        {"wav never scrambled", make_sine_wav(rate, 1000, {441}), false, false, 1},
        {"empty file", {}, true, true, 0},
    };
    for (const Case& c : cases) {
        fresh_state(true);
        std::filesystem::remove(folder.file("datas.5"));
        if (c.scrambled)
            write_bank(folder.path(), 5, c.bytes);
        else
            write_file_bytes(folder.file("datas.5"), c.bytes);
        EXPECT_EQ(setup_channels(), c.setup_succeeds) << c.what;
        EXPECT_EQ(sound().sample_banks[5].enabled, c.enabled) << c.what;
    }

    // Without any bank file the setup succeeds and nothing sounds.
    fresh_state(true);
    std::filesystem::remove(folder.file("datas.5"));
    ASSERT_TRUE(setup_channels());
    start_channels();
    EXPECT_EQ(channel_rms(render(rate / 10), 0), 0.0);

    // Without a device a present bank cannot open its first channel.
    fresh_state(false);
    write_bank(folder.path(), 9, make_sine_wav(rate, 1000, {441}));
    EXPECT_FALSE(setup_channels());
    // With no bank to play, the missing device does not matter and the setup succeeds.
    fresh_state(false);
    std::filesystem::remove(folder.file("datas.9"));
    EXPECT_TRUE(setup_channels());
}
