// The Configure dialog's tables: value labels (also for settings from hand-edited files, which
// must never read a table outside its bounds), the check boxes' states and texts, the positions
// of the centred sliders, and which controls each colour source enables.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <set>
#include <string>

#include "player/dialogs/configure_tables.h"

namespace {

// Table-driven checks of the pure lookups behind the Configure dialog; no window is opened and no
// file is read. Rows pair a slider's entry index and a raw setting with the text expected beside
// it, and further tests follow the same index to the edited field, the slider's offset and its
// range. Check boxes go from setting to state and from state to text. The colour source rules are
// gathered into sets of control ids by a helper, so a source's expected controls can be compared
// as a whole.
struct LabelCase {
    int entry;
    int32_t setting;
    const char* label;
};

// The labels scale the same kind of integer differently: contrast is a plain percentage, the mix
// level counts tenths of a percent (5 gives "0.5%", 5000 gives "500.0%"), and brightness is
// divided by 250, so -500 reads "-2.000". For random power the digit after B is the setting minus
// one, so 1 gives "B0" and 8 gives "B7", while 0 alone gives "A0".
TEST(ConfigureTables, ValueLabels) {
    const LabelCase cases[] = {
        {slider_picture_size, 0, "12 x 9"},
        {slider_picture_size, 13, "1600 x 1200"},
        {slider_effects_level, 4, "Middle Level"},
        {slider_colour_source, 2, "Color Library"},
        {slider_contrast, -500, "-500%"},
        {slider_contrast, 0, "0%"},
        {slider_sleep_time, 4, "20 msec"},
        {slider_sleep_time, 14, "1000 msec"},
        {slider_colour_item, 7, "7"},
        {slider_mix_level, 5000, "500.0%"},
        {slider_mix_level, -10000, "-1000.0%"},
        {slider_mix_level, 5, "0.5%"},
        {slider_transform_item, 3, "3"},
        {slider_brightness, 250, "1.000"},
        {slider_brightness, -500, "-2.000"},
        {slider_colour_item2, 1, "1"},
        {slider_random_power, 0, "A0"},
        {slider_random_power, 1, "B0"},
        {slider_random_power, 8, "B7"},
        {slider_renew_time, 0, "Once"},
        {slider_renew_time, 1, "4 min"},
        {slider_renew_time, 3, "1 min"},
        {slider_renew_time, 4, "30 sec"},
        {slider_renew_time, 13, "1 sec"},
        {slider_colour_depth, 0, "24"},
        {slider_colour_depth, 4, "12"},
    };
    // All rows share this one assertion, so the message carries the entry and setting that tell a
    // failing row apart.
    for (const LabelCase& c : cases)
        EXPECT_EQ(slider_value_label(c.entry, c.setting), c.label)
            << "entry " << c.entry << " setting " << c.setting;
}

// Values a settings file can hold but no slider gives: the label of the nearest table end.
TEST(ConfigureTables, HandEditedSettingsTakeTheNearestTableEnd) {
    // The rows sit just past an end as well as at the 32-bit extremes. Picture size 13 is the last
    // real row, so 14 and INT32_MAX both have to give its label, and -3 has to give row 0.
    const LabelCase cases[] = {
        {slider_picture_size, -3, "12 x 9"},
        {slider_picture_size, 14, "1600 x 1200"},
        {slider_picture_size, INT32_MAX, "1600 x 1200"},
        {slider_effects_level, 9, "Maximum"},
        {slider_effects_level, INT32_MIN, "Minimum"},
        {slider_colour_source, -1, "Original"},
        {slider_colour_source, 4, "Transform Library"},
        {slider_sleep_time, 15, "1000 msec"},
        {slider_sleep_time, -1, "0 msec"},
        {slider_random_power, INT32_MIN, "A0"},
        {slider_renew_time, 99, "1 sec"},
        {slider_renew_time, -7, "Once"},
        {slider_colour_depth, 5, "12"},
        {slider_colour_depth, INT32_MIN, "24"},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(slider_value_label(c.entry, c.setting), c.label)
            << "entry " << c.entry << " setting " << c.setting;
    // Every entry at the extremes of a 32-bit field: a label, and no read outside a table (the
    // sanitizer build watches the reads).
    for (int entry = 0; entry < slider_entry_count; ++entry)
        for (int32_t setting : {INT32_MIN, -1, 1000000, INT32_MAX})
            EXPECT_FALSE(slider_value_label(entry, setting).empty()) << entry;
}

// The state is the setting clamped to 0..2: 3 becomes 2 and -1 becomes 0. The text is then chosen
// by that state, not by the raw setting.
TEST(ConfigureTables, ThreeStateBoxesShowTheirLabelByState) {
    // The descriptors are picked by position in the table. The id assertions stop the test if the
    // table is reordered, before texts are compared against the wrong box.
    const CheckDescriptor& wake = check_descriptors[0];
    const CheckDescriptor& blit = check_descriptors[3];
    ASSERT_EQ(wake.id, 2000);
    ASSERT_EQ(blit.id, 2003);
    struct Case {
        int32_t value;
        uint32_t state;
        const char* wake_text;
        const char* blit_text;
    };
    const Case cases[] = {
        {0, 0, "Wake Up by SMALL Mouse Move", "Proportional Fullscreen Zoom"},
        {1, 1, "Wake Up by BIG Mouse Move", "Stretch to Fullscreen"},
        {2, 2, "DON'T Wake Up by Mouse Move", "Copy to screen w/o zoom"},
        {3, 2, "DON'T Wake Up by Mouse Move", "Copy to screen w/o zoom"},
        {INT32_MAX, 2, "DON'T Wake Up by Mouse Move", "Copy to screen w/o zoom"},
        {-1, 0, "Wake Up by SMALL Mouse Move", "Proportional Fullscreen Zoom"},
    };
    // The text is asked for through check_state_for, so a mistake in either step shows up as a
    // wrong label.
    for (const Case& c : cases) {
        EXPECT_EQ(check_state_for(wake, c.value), c.state) << c.value;
        EXPECT_STREQ(check_text_for(wake, check_state_for(wake, c.value)), c.wake_text);
        EXPECT_STREQ(check_text_for(blit, check_state_for(blit, c.value)), c.blit_text);
    }
    // A state the layer never reports still names a label of the table.
    EXPECT_STREQ(check_text_for(wake, 7), "DON'T Wake Up by Mouse Move");
}

// Here a nonzero setting counts as set whatever its sign: -9 gives 1, whereas a three-state box
// turns a negative setting into 0.
TEST(ConfigureTables, TwoStateBoxesAreSetOrClearWithAFixedText) {
    const CheckDescriptor& hotkeys = check_descriptors[2];
    ASSERT_EQ(hotkeys.id, 2002);
    EXPECT_EQ(check_state_for(hotkeys, 0), 0u);
    EXPECT_EQ(check_state_for(hotkeys, 1), 1u);
    EXPECT_EQ(check_state_for(hotkeys, 2), 1u);
    EXPECT_EQ(check_state_for(hotkeys, -9), 1u);
    EXPECT_STREQ(check_text_for(hotkeys, 1), "Enable Hotkeys (M, SPACE, W, ...)");
    EXPECT_STREQ(check_text_for(hotkeys, 0), "Enable Hotkeys (M, SPACE, W, ...)");
}

// Each slider edits its own field, and the centred ones take their position as setting plus
// half their range.
TEST(ConfigureTables, SlidersEditTheirOwnSettings) {
    // The field is a byte offset inside SettingsRecord; the offset is what is added to a setting
    // to get the thumb's position.
    struct Case {
        int entry;
        size_t field;
        int32_t offset;
    };
    // Contrast and brightness run from -500 and the mix level from -10000, so their offsets bring
    // the lowest setting to position 0. A brightness of 250 therefore stands at 250 + 500 = 750.
    const Case cases[] = {
        {slider_picture_size, offsetof(SettingsRecord, screensize_index), 0},
        {slider_effects_level, offsetof(SettingsRecord, effects_level), 0},
        {slider_colour_source, offsetof(SettingsRecord, color_source_mode), 0},
        {slider_contrast, offsetof(SettingsRecord, sp_contrast_level), 500},
        {slider_sleep_time, offsetof(SettingsRecord, sleep_index), 0},
        {slider_colour_item, offsetof(SettingsRecord, color_library), 0},
        {slider_mix_level, offsetof(SettingsRecord, color_correct_level), 10000},
        {slider_transform_item, offsetof(SettingsRecord, transform_library), 0},
        {slider_brightness, offsetof(SettingsRecord, sp_brightness_level), 500},
        {slider_colour_item2, offsetof(SettingsRecord, color_library2), 0},
        {slider_random_power, offsetof(SettingsRecord, random_power), 0},
        {slider_renew_time, offsetof(SettingsRecord, renew_time_index), 0},
        {slider_colour_depth, offsetof(SettingsRecord, color_depth_index), 0},
    };
    // The record is all zeros, so comparing values could not tell one field from another.
    // slider_setting returns a reference into the record passed to it, and the distance of that
    // reference from the record's start identifies the field.
    SettingsRecord record{};
    const char* base = reinterpret_cast<const char*>(&record);
    for (const Case& c : cases) {
        const char* field = reinterpret_cast<const char*>(&slider_setting(record, c.entry));
        EXPECT_EQ(size_t(field - base), c.field) << c.entry;
        EXPECT_EQ(slider_offset(c.entry), c.offset) << c.entry;
        // The centre of a centred slider is the setting 0.
        const SliderDescriptor& descriptor = slider_descriptors[c.entry];
        // An offset of 0 marks a slider that is not centred, and its ends are not tied to each
        // other. For contrast the ends must add up to 1000, which puts the midpoint at 500.
        if (c.offset) {
            EXPECT_EQ(descriptor.minimum + descriptor.maximum, 2 * c.offset) << c.entry;
        }
    }
}

// Gathers the control ids whose rules accept the source. A set makes the order of the rules, and a
// control named by two of them, irrelevant to the comparison.
std::set<int> enabled_controls(int32_t source) {
    std::set<int> ids;
    for (const EnableRule& rule : enable_rules) {
        if (!enabled_for_source(rule, source)) continue;
        // A negative slider entry means that the rule names one control by its id; otherwise
        // control_id is not looked at.
        if (rule.slider_entry < 0) {
            ids.insert(rule.control_id);
        } else {
            // A slider rule stands for three windows that go together. The contrast entry brings
            // in 2013 for the slider, 2033 for its caption and 2023 for its value.
            const SliderDescriptor& descriptor = slider_descriptors[rule.slider_entry];
            ids.insert({descriptor.slider_id, descriptor.caption_id, descriptor.value_id});
        }
    }
    return ids;
}

TEST(ConfigureTables, EachColourSourceEnablesItsOwnControls) {
    // Two slider triples, contrast and brightness, shared by sources 1 to 3 and therefore merged
    // into each of the three sets below.
    const std::set<int> contrast_brightness = {2013, 2033, 2023, 2018, 2038, 2028};
    std::set<int> random = {2042, 2043, 2045, 2047, 2046};
    random.insert(contrast_brightness.begin(), contrast_brightness.end());
    std::set<int> library = {2044, 2015, 2035, 2025, 2019, 2039, 2029, 2016, 2036, 2026};
    library.insert(contrast_brightness.begin(), contrast_brightness.end());
    std::set<int> transform = {2017, 2037, 2027, 2040, 2049, 2048, 2006, 2007};
    transform.insert(contrast_brightness.begin(), contrast_brightness.end());

    // Whole sets are compared, so a control enabled by mistake fails the test just as a missing
    // one does.
    EXPECT_EQ(enabled_controls(0), std::set<int>{});
    EXPECT_EQ(enabled_controls(1), random);
    EXPECT_EQ(enabled_controls(2), library);
    EXPECT_EQ(enabled_controls(3), transform);
    // A source outside the table (never given by the slider) enables nothing.
    for (int32_t source : {-1, 4, 31, 32, INT32_MAX, INT32_MIN})
        EXPECT_EQ(enabled_controls(source), std::set<int>{}) << source;
}

// Index 3 is the last colour source name, so 4 repeats it, and -1 falls back to the first name.
TEST(ConfigureTables, LabelTablesClampAtBothEnds) {
    EXPECT_STREQ(label_of(color_source_names, 3), "Transform Library");
    EXPECT_STREQ(label_of(color_source_names, 4), "Transform Library");
    EXPECT_STREQ(label_of(effects_level_names, -1), "Minimum");
    EXPECT_STREQ(label_of(effects_level_names, 8), "Maximum");
    // The button names the size a click leads to, not the present one: in expert mode it offers
    // the small menu. The two spaces are part of the text.
    EXPECT_STREQ(size_button_text(true), "Small  Menu");
    EXPECT_STREQ(size_button_text(false), "Expert Menu");
}

}  // namespace
