// Channel parameters: stereo spread, start offsets and interleaved detuning of a bank's channels.

#include <gtest/gtest.h>

#include <vector>

#include "common/sound_link.h"
#include "sound/channel_playback.h"

namespace {

SoundSettingsRecord settings_with(int32_t channels, int32_t effects, double offset,
                                  double discord) {
    SoundSettingsRecord settings;
    settings.sound_volume = 0.5;
    settings.sound_channals = channels;
    settings.enable_effects = effects;
    settings.sound_offset = offset;
    settings.sound_discord = discord;
    return settings;
}

struct Expected {
    double pan, offset, pitch;
};

void expect_channels(const SampleBank& bank, const SoundSettingsRecord& settings,
                     const std::vector<Expected>& expected) {
    ASSERT_EQ(channel_count(settings), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        ChannelParams p = channel_params(bank, i, settings);
        EXPECT_NEAR(p.pan, expected[i].pan, 1e-12) << "channel " << i;
        EXPECT_NEAR(p.offset, expected[i].offset, 1e-12) << "channel " << i;
        EXPECT_NEAR(p.pitch, expected[i].pitch, 1e-12) << "channel " << i;
        // Every channel of a bank alike, by the volume and the bank's factor.
        EXPECT_EQ(p.volume, settings.sound_volume * bank.volume * mix_scale(settings))
            << "channel " << i;
        EXPECT_EQ(p.repeat, 1) << "channel " << i;
    }
}

}  // namespace

TEST(ChannelParams, ThreeChannelsWithEffectsSpreadStartAndDetune) {
    SampleBank bank;
    expect_channels(bank, settings_with(3, 1, 1.0, 1.5),
                    {{-1, 0, 1.0}, {0, 1.0 / 3, 1.25}, {1, 2.0 / 3, 1.5}});
}

TEST(ChannelParams, OneChannelSitsInTheMiddleWithoutEffects) {
    SampleBank bank;
    for (int32_t effects : {0, 1})
        expect_channels(bank, settings_with(1, effects, 1.0, 1.7), {{0, 0, 1.0}});
}

TEST(ChannelParams, DetuningIsInterleavedAcrossTheStereoField) {
    SampleBank bank;
    // k runs 0, 7, 2, 5, 4, 3, 6, 1: pitch 1 − k/14, from 1.0 down to 0.5.
    std::vector<Expected> expected;
    const int k[] = {0, 7, 2, 5, 4, 3, 6, 1};
    for (int i = 0; i < 8; ++i)
        expected.push_back({2.0 / 7 * i - 1, 0.5 / 8 * i, 1 - 0.5 / 7 * k[i]});
    expect_channels(bank, settings_with(8, 1, 0.5, 0.5), expected);

    // Odd counts: n = 5 gives k = 0, 3, 2, 1, 4.
    expect_channels(bank, settings_with(5, 1, 0.0, 2.0),
                    {{-1, 0, 1.0}, {-0.5, 0, 1.75}, {0, 0, 1.5}, {0.5, 0, 1.25}, {1, 0, 2.0}});
}

TEST(ChannelParams, WithoutEffectsTheBankOffsetAndPitchApply) {
    SampleBank bank;
    bank.pitch = 1.2;
    bank.offset = 0.25;
    bank.volume = 0.8;
    expect_channels(bank, settings_with(4, 0, 1.0, 2.0),
                    {{-1, 0.25, 1.2}, {-1.0 / 3, 0.25, 1.2}, {1.0 / 3, 0.25, 1.2}, {1, 0.25, 1.2}});
    // With effects the bank pitch is the base of the detuning.
    expect_channels(bank, settings_with(2, 1, 1.0, 2.0), {{-1, 0, 1.2}, {1, 0.5, 2.4}});
}

TEST(ChannelParams, ChannelCountStaysInsideTheTable) {
    struct Case {
        int32_t stored, used;
    } cases[] = {{-7, 0}, {0, 0}, {1, 1}, {8, 8}, {9, 8}, {1 << 30, 8}, {INT32_MIN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(channel_count(settings_with(c.stored, 1, 1, 1)), c.used) << c.stored;
    // Beyond eight, the spread is that of eight channels.
    SampleBank bank;
    EXPECT_DOUBLE_EQ(channel_params(bank, 7, settings_with(40, 1, 1, 1)).pan, 1.0);
}

TEST(ChannelParams, TheMixHeadroomIsSharedByTheChannelsOnEachSide) {
    // A side's gains: n = 3 pans −1, 0, 1 give the left 1, 1, 0; n = 4 (−1, −1/3, 1/3, 1) give
    // 1, 1, 2/3, 0; n = 8 give 1, 1, 1, 1, 6/7, 4/7, 2/7, 0.
    struct Case {
        int32_t channels;
        double scale;
    } cases[] = {{0, 0.0},
                 {1, 0.3},
                 {2, 0.3},
                 {3, 0.3 / 2},
                 {4, 0.3 / (8.0 / 3)},
                 {8, 0.3 / (4 + 12.0 / 7)},
                 {-2, 0.0},
                 {30, 0.3 / (4 + 12.0 / 7)}};
    for (const Case& c : cases)
        EXPECT_NEAR(mix_scale(settings_with(c.channels, 1, 1, 1)), c.scale, 1e-12) << c.channels;
    // The volume of a channel: the record's volume, the bank's and the mix's share.
    SampleBank bank;
    bank.volume = 0.8;
    EXPECT_NEAR(channel_params(bank, 0, settings_with(2, 1, 1, 1)).volume, 0.5 * 0.8 * 0.3, 1e-12);
}
