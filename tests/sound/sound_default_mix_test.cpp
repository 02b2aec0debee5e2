// The default pack's ten loops as the generator mixes them, on a float loopback device (the
// plain mix, before any limiter): how loud the defaults are, and that no setting the dialog
// offers reaches full scale, where OpenAL Soft's limiter would start to act.

#include <gtest/gtest.h>

#include <cstdio>

#include "common/common_state.h"
#include "sound/channel_playback.h"
#include "sound/sound_state.h"
#include "tests/sound/loudness_meter.h"
#include "tests/sound/sound_test_support.h"
#include "tools/cfxpack/sound/audio_encode.h"
#include "tools/cfxpack/sound/loops.h"

namespace {

constexpr int rate = 44100;

TEST(LoudnessMeter, ASineOfMinus20DbfsInBothChannelsIsMinus20Lufs) {
    for (int meter_rate : {44100, 48000}) {
        std::vector<float> stereo(size_t(meter_rate) * 2 * 5);
        for (size_t f = 0; f < stereo.size() / 2; ++f)
            stereo[2 * f] = stereo[2 * f + 1] =
                float(0.1 * std::sin(2 * M_PI * 997.0 * double(f) / meter_rate));
        Loudness l = measure_loudness(stereo, meter_rate);
        EXPECT_NEAR(l.integrated_lufs, -20.0, 0.1) << meter_rate;
        EXPECT_NEAR(l.peak_dbfs, -20.0, 0.01) << meter_rate;
    }
    // The high pass: a 20 Hz tone counts far less than the same tone at 1 kHz.
    std::vector<float> low(size_t(rate) * 2 * 5);
    for (size_t f = 0; f < low.size() / 2; ++f)
        low[2 * f] = low[2 * f + 1] = float(0.1 * std::sin(2 * M_PI * 20.0 * double(f) / rate));
    EXPECT_LT(measure_loudness(low, rate).integrated_lufs, -30.0);
}

class DefaultMix : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        const auto& recipes = loop_recipes();
        for (size_t n = 0; n < recipes.size(); ++n) {
            std::vector<uint8_t> flac;
            ASSERT_TRUE(encode_flac(render_loop(recipes[n]), &flac));
            write_bank(folder->path(), int(n), flac);
        }
    }
    static void TearDownTestSuite() {
        release_channels();
        delete folder;
    }

    // The mix of `seconds` at full level with these settings.
    static std::vector<float> mix(const SoundSettingsRecord& settings, int seconds) {
        common::state().sound_settings = settings;
        sound::SoundState fresh;
        fresh.bank_folder = folder->folder();
        fresh.level = 100;
        fresh.audio_device = open_loopback_device(rate);
        sound::state() = std::move(fresh);
        EXPECT_TRUE(setup_channels());
        start_channels();
        std::vector<float> out(size_t(rate) * 2 * size_t(seconds));
        sound::state().audio_device->render(out.data(), rate * seconds);
        return out;
    }
    static SoundSettingsRecord defaults() {
        reset_sound_settings(false);
        return common::state().sound_settings;
    }

    static TempFolder* folder;
};

TempFolder* DefaultMix::folder = nullptr;

TEST_F(DefaultMix, TheDefaultsStayInTheBackground) {
    Loudness l = measure_loudness(mix(defaults(), 30), rate);
    std::printf("default mix: %.1f LUFS integrated, peak %.1f dBFS\n", l.integrated_lufs,
                l.peak_dbfs);
    EXPECT_NEAR(l.integrated_lufs, -24.0, 1.5);
}

TEST_F(DefaultMix, NoSettingOfTheDialogReachesFullScale) {
    struct Case {
        int32_t channels, effects;
        double offset, discord;
    } cases[] = {
        {1, 1, 1.0, 1.0}, {2, 1, 1.0, 1.0}, {8, 1, 1.0, 1.0}, {8, 1, 1.0, 2.0},
        {8, 1, 0.0, 1.0}, {8, 0, 1.0, 1.0}, {5, 1, 0.3, 0.5},
    };
    double loudest = -HUGE_VAL;
    for (const Case& c : cases) {
        SoundSettingsRecord s = defaults();
        s.sound_volume = 1.0;
        s.sound_channals = c.channels;
        s.enable_effects = c.effects;
        s.sound_offset = c.offset;
        s.sound_discord = c.discord;
        Loudness l = measure_loudness(mix(s, 12), rate);
        std::printf(
            "volume 100 %%, %d channels, effects %d, offset %.1f, discord %.1f: %.1f LUFS, "
            "peak %.1f dBFS\n",
            c.channels, c.effects, c.offset, c.discord, l.integrated_lufs, l.peak_dbfs);
        EXPECT_LT(l.peak_dbfs, -1.0) << c.channels << " " << c.effects;
        loudest = std::max(loudest, l.integrated_lufs);
    }
    // Volume 100 % is louder than the defaults, and still no louder than quiet music.
    EXPECT_LT(loudest, -12.0);
}

}  // namespace
