// What the generator costs at its busiest: ten banks on eight detuned, spread channels each
// (160 AL sources), mixed on a loopback device as fast as it goes, and the one-time setup.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "common/common_state.h"
#include "sound/channel_playback.h"
#include "sound/sound_state.h"
#include "tests/sound/sound_test_support.h"

TEST(SoundBench, TenBanksOnEightChannelsEach) {
    constexpr int rate = 44100;
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (int b = 0; b < bank_count; ++b)
        write_bank(folder.path(), b,
                   make_sine_wav(rate, rate * 5, {200.0 + 37 * b, 300.0 + 41 * b}));
    sound::SoundState& sound = sound::state();
    sound = sound::SoundState{};
    sound.bank_folder = folder.folder();
    sound.audio_device = open_loopback_device(rate);
    ASSERT_NE(sound.audio_device, nullptr);
    reset_sound_settings(false);
    SoundSettingsRecord& settings = common::state().sound_settings;
    settings.sound_channals = 8;
    settings.sound_discord = 1.5;

    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(setup_channels());
    auto t1 = std::chrono::steady_clock::now();
    sound.level = 100;
    start_channels();

    constexpr int seconds = 10;
    std::vector<float> out(2 * 1024);
    auto t2 = std::chrono::steady_clock::now();
    for (int done = 0; done < rate * seconds; done += 1024)
        sound.audio_device->render(out.data(), 1024);
    auto t3 = std::chrono::steady_clock::now();

    double setup_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    double mix_share = std::chrono::duration<double>(t3 - t2).count() / seconds;
    std::printf("setup of 80 channels over 10 five-second stereo banks: %.1f ms\n", setup_ms);
    std::printf("mixing 80 channels: %.2f %% of one core\n", 100 * mix_share);
    // Generous bounds: they catch a decode per channel instead of per bank, or a mixer that
    // could not keep up in real time.
    EXPECT_LT(setup_ms, 2000);
    EXPECT_LT(mix_share, 0.5);

    release_channels();
}
