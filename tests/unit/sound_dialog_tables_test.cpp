// The sound dialog's slider table without a screen: every position a slider stores comes back
// at the same place, and a hand-edited record puts no slider outside its range.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sound/sound_dialog.h"

// Drives the entries of sound_sliders through their functions: store puts a position into a
// SoundSettingsRecord, position_of reads one back, and label writes a position's text. The first
// test takes each whole position from minimum to maximum through store and position_of on a new
// record, so a rounding loss shows as a shifted position. The second gives position_of values
// outside the range, and the third checks label, picking sliders by their index in the table.
TEST(SoundDialogTables, EveryStoredPositionComesBackAtTheSamePlace) {
    for (const SoundSlider& slider : sound_sliders) {
        for (int position = slider.minimum; position <= slider.maximum; ++position) {
            SoundSettingsRecord record;
            slider.store(record, position);
            EXPECT_EQ(slider.position_of(record), position) << slider.caption;
        }
    }
}

TEST(SoundDialogTables, HandEditedValuesStayOnTheSlider) {
    // NaN compares false with every number, so a limit written as two plain comparisons lets it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    struct Case {
        const char* what;
        double volume, offset, discord;
        int32_t channels;
    } cases[] = {
        {"below", -3.0, -1.0, 0.1, -5},
        {"above", 7.0, 9.0, 30.0, 12},
        {"huge", huge, -huge, huge, std::numeric_limits<int32_t>::max()},
        {"not a number", nan, nan, nan, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        SoundSettingsRecord record;
        record.sound_volume = c.volume;
        record.sound_offset = c.offset;
        record.sound_discord = c.discord;
        record.sound_channals = c.channels;
        for (const SoundSlider& slider : sound_sliders) {
            int position = slider.position_of(record);
            EXPECT_GE(position, slider.minimum) << c.what << " " << slider.caption;
            EXPECT_LE(position, slider.maximum) << c.what << " " << slider.caption;
        }
    }
}

TEST(SoundDialogTables, ValueLabelsOfTheEnds) {
    // Slider 3 shows its position less 1000: 500 reads -500, 2000 reads +1000, and the middle,
    // 1000, reads +0 with a plus sign.
    struct Case {
        int slider;
        int position;
        const char* label;
    } cases[] = {
        {0, 29, "29 %"},  {1, 8, "8"},        {2, 1000, "1000"},
        {3, 500, "-500"}, {3, 2000, "+1000"}, {3, 1000, "+0"},
    };
    for (const Case& c : cases) {
        char text[32];
        sound_sliders[c.slider].label(c.position, text, int(sizeof text));
        EXPECT_STREQ(text, c.label);
    }
}
