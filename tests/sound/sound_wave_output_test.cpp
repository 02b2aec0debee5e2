// The "autodetect" device on a machine without a sound card: OpenAL Soft's wave-file back end,
// chosen by a configuration file, records what the channels play.

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/sound_link.h"
#include "platform/core/clock.h"
#include "sound/channel_playback.h"
#include "sound/sound_state.h"
#include "tests/sound/sound_test_support.h"

TEST(WaveOutput, TheDefaultDeviceRecordsTheChannelsToAFile) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const auto wav_path = folder.file("out.wav");
    const auto conf_path = folder.file("alsoft.conf");
    {
        std::ofstream conf(conf_path);
        conf << "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\n"
                "frequency = 44100\ndither = false\n[wave]\nfile = "
             << wav_path << "\n";
    }
    // Read by the library when it first starts, which is below.
    setenv("ALSOFT_CONF", conf_path.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    write_bank(folder.path(), 0, make_sine_wav(44100, 44100, {441}));
    sound::state() = sound::SoundState{};
    sound::state().bank_folder = folder.folder();
    reset_sound_settings(false);
    ASSERT_TRUE(setup_channels());
    ASSERT_NE(sound::state().audio_device, nullptr);
    EXPECT_FALSE(sound::state().audio_device->is_loopback());
    // The back end writes in real time, but only when its thread gets to run: on a busy machine
    // it falls behind and catches up later. So the test waits for the file to grow rather than
    // for the clock.
    constexpr uintmax_t second_bytes = 44100 * 2 * 2;
    auto written = [&] {
        std::error_code ignored;
        uintmax_t size = std::filesystem::file_size(wav_path, ignored);
        return ignored ? 0 : size;
    };
    auto wait_for_size = [&](uintmax_t size) {
        for (int look = 0; look < 3000 && written() < size; ++look)
            sleep_ms(10);
        return written() >= size;
    };
    sound::state().level = 100;
    start_channels();
    ASSERT_TRUE(wait_for_size(second_bytes * 4 / 10 + 100));  // 0.4 s and the header
    set_level(0);
    // 0.2 s more: enough to empty the writer's buffer of loud sound and then end in silence.
    ASSERT_TRUE(wait_for_size(written() + second_bytes * 2 / 10));
    release_channels();  // closing the device completes the file

    Wav wav = read_wav(wav_path);
    ASSERT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.bits, 16);
    ASSERT_EQ(wav.rate, 44100);
    ASSERT_GE(wav.samples.size(), size_t(2 * 44100 * 4 / 10));
    // Somewhere in the loud part each side carries sound_volume 0.5 of the sine; at the very
    // end, after level 0, there is silence.
    double loudest_left = 0, loudest_right = 0;
    const size_t window = 2205;
    const size_t frames = wav.samples.size() / 2;
    for (size_t f = 0; f + window <= frames; f += window) {
        loudest_left = std::max(loudest_left, channel_rms(wav.samples, 0, f, f + window));
        loudest_right = std::max(loudest_right, channel_rms(wav.samples, 1, f, f + window));
    }
    // Volume 0.5 of the mix's headroom 0.3 on each side.
    EXPECT_NEAR(loudest_left, 0.15 * 0.35355, 0.003);
    EXPECT_NEAR(loudest_right, 0.15 * 0.35355, 0.003);
    EXPECT_EQ(channel_rms(wav.samples, 0, frames - window), 0.0);
}
