/*
 * Turns the visual settings into what the Configure dialog shows: slider ranges, value labels, box
 * states and the controls a colour source enables. For a slider, the entry number picks the
 * descriptor row, slider_setting finds the field behind it, slider_offset converts between
 * position and setting, and slider_value_label words the setting. For a box, check_state_for turns
 * the setting into a state and check_text_for words that state. Indexes made from settings pass
 * through table_index before they reach a value table. The tables are constant except
 * slider_descriptors, whose rows also hold run-time values.
 */
#include "player/dialogs/configure_tables.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "player/data/settings_tables.h"
#include "player/shell/frame_loop.h"

namespace {

// The index is the stored effects level, so the order must stay and the last index, 8, must match
// the maximum of the "Effects Level" slider.
const char* const effects_level_texts[] = {"Minimum", "Level 1",      "Level 2",
                                           "Level 3", "Middle Level", "Level 5",
                                           "Level 6", "Level 7",      "Maximum"};
// The same numbers 0 to 3 are the source bits in enable_rules, so a reordering here has to be made
// there too.
const char* const color_source_texts[] = {"Original", "Random Color", "Color Library",
                                          "Transform Library"};
const char* const mouse_wake_texts[] = {"Wake Up by SMALL Mouse Move", "Wake Up by BIG Mouse Move",
                                        "DON'T Wake Up by Mouse Move"};
// The dialog preview's present() tests these numbers: 1 stretches, 2 copies unscaled, and any
// other value is drawn as the first text says.
const char* const blit_mode_texts[] = {"Proportional Fullscreen Zoom", "Stretch to Fullscreen",
                                       "Copy to screen w/o zoom"};

// Brings a value to the nearest valid index: with 9 entries, -3 gives 0 and 20 gives 8. The count
// must be at least 1, because std::clamp needs its lower bound not above its upper one.
int32_t table_index(int32_t value, int count) {
    return std::clamp(value, 0, count - 1);
}

// The arguments go to snprintf as they are, so their types must match the pattern. A result longer
// than 63 characters is cut, not overrun.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Whole minutes come from integer division, so an entry of 90 seconds would read "1 min". Zero is
// tested first, since it would otherwise read "0 sec".
std::string renew_time_label(int32_t index) {
    const int32_t seconds = renew_times[table_index(index, renew_time_count)];
    if (seconds == 0) return "Once";
    if (seconds < 60) return format("%i sec", seconds);
    return format("%i min", seconds / 60);
}

}  // namespace

// A const object at namespace scope is private to its source file by default; the extern
// declarations in the header are what let other files link to these four.
const LabelTable effects_level_names{effects_level_texts, int(std::size(effects_level_texts))};
const LabelTable color_source_names{color_source_texts, int(std::size(color_source_texts))};
const LabelTable mouse_wake_labels{mouse_wake_texts, int(std::size(mouse_wake_texts))};
const LabelTable blit_mode_labels{blit_mode_texts, int(std::size(blit_mode_texts))};

const char* label_of(const LabelTable& table, int32_t value) {
    return table.labels[table_index(value, table.count)];
}

// Rows are found by SliderEntry, so their order must follow that enum. A row gives minimum,
// maximum, line step, page step, the slider, caption and value control ids, the last position and
// the caption. The three library rows start with maximum and page step 0.
SliderDescriptor slider_descriptors[slider_entry_count] = {
    {0, 13, 1, 1, 2010, 2030, 2020, 0, "Resolution, pix"},
    {0, 8, 1, 1, 2011, 2031, 2021, 0, "Effects Level"},
    {0, 3, 1, 1, 2012, 2032, 2022, 0, "Color Source"},
    {0, 1000, 1, 10, 2013, 2033, 2023, 0, "S-Contrast Correction"},
    {0, 14, 1, 4, 2014, 2034, 2024, 0, "Sleep Time"},
    {0, 0, 1, 0, 2015, 2035, 2025, 0, "Color Library item for 0% Mix"},
    {0, 20000, 1, 100, 2016, 2036, 2026, 0, "Mix Level"},
    {0, 0, 1, 0, 2017, 2037, 2027, 0, "Transform Library item"},
    {0, 1000, 1, 10, 2018, 2038, 2028, 0, "S-Brightness Level"},
    {0, 0, 1, 0, 2019, 2039, 2029, 0, "Color Library item for -100% Mix"},
    {0, 8, 1, 1, 2045, 2047, 2046, 0, "Random Gen's Power"},
    {0, 13, 1, 4, 2040, 2049, 2048, 0, "Transform item Renew Time"},
    {0, 4, 1, 1, 2050, 2052, 2051, 0, "Monitor Color Depth, bits"},
};

// Returns a reference, so one call serves for reading and for writing; it stays valid only as long
// as the record does.
int32_t& slider_setting(SettingsRecord& r, int entry) {
    switch (entry) {
        case slider_picture_size:
            return r.screensize_index;
        case slider_effects_level:
            return r.effects_level;
        case slider_colour_source:
            return r.color_source_mode;
        case slider_contrast:
            return r.sp_contrast_level;
        case slider_sleep_time:
            return r.sleep_index;
        case slider_colour_item:
            return r.color_library;
        case slider_mix_level:
            return r.color_correct_level;
        case slider_transform_item:
            return r.transform_library;
        case slider_brightness:
            return r.sp_brightness_level;
        case slider_colour_item2:
            return r.color_library2;
        case slider_random_power:
            return r.random_power;
        case slider_renew_time:
            return r.renew_time_index;
        // Takes slider_colour_depth and also any number outside the enum, so a new entry without
        // its own case would edit the colour depth.
        default:
            return r.color_depth_index;
    }
}

// Slider ranges start at 0 while these settings can be negative: position = setting + offset.
// Contrast position 750 is setting 250, and position 0 is -500. Each offset is half of its
// slider's maximum and must change with it.
int32_t slider_offset(int entry) {
    switch (entry) {
        case slider_contrast:
        case slider_brightness:
            return 500;
        case slider_mix_level:
            return 10000;
        default:
            return 0;
    }
}

// Takes the setting, not the slider position, so the offset has to be subtracted before the call.
std::string slider_value_label(int entry, int32_t setting) {
    switch (entry) {
        case slider_picture_size: {
            const RenderSize& size = render_sizes[table_index(setting, render_size_count)];
            return format("%i x %i", size.width, size.height);
        }
        case slider_effects_level:
            return label_of(effects_level_names, setting);
        case slider_colour_source:
            return label_of(color_source_names, setting);
        case slider_contrast:
            return format("%i%%", setting);
        case slider_sleep_time:
            // The cast gives snprintf the int that %i reads, whatever type the table holds.
            return format("%i msec", int(sleep_times[table_index(setting, sleep_time_count)]));
        case slider_mix_level:
            // One step is a tenth of a percent: setting 255 reads "25.5%", and the ends of the
            // slider, -10000 and 10000, read "-1000.0%" and "1000.0%".
            return format("%.1f%%", setting * 0.1);
        case slider_brightness:
            // The ends -500 and 500 read "-2.000" and "2.000"; setting 125 reads "0.500".
            return format("%0.3f", setting * 0.004);
        case slider_random_power:
            // Zero and below share the label "A0"; from 1 on the number shown is one less than the
            // setting, so 1 reads "B0" and 8 reads "B7".
            return setting <= 0 ? format("A%i", 0) : format("B%i", setting - 1);
        case slider_renew_time:
            return renew_time_label(setting);
        case slider_colour_depth:
            return format("%i", depth_bits[table_index(setting, depth_bits_count)]);
        default:
            return format("%i", setting);  // the library items
    }
}

// Rows with a label table have an empty text, because check_text_for takes their wording from the
// table. The disable_mark_id row has a null member pointer, so code that walks the table must test
// setting before using it on a record.
const CheckDescriptor check_descriptors[check_descriptor_count] = {
    {2000, "", &mouse_wake_labels, &SettingsRecord::max_mouse_move},
    {2001, "Enable Mouse Moving for Effects", nullptr, &SettingsRecord::enable_mouse_moving},
    {2002, "Enable Hotkeys (M, SPACE, W, ...)", nullptr, &SettingsRecord::enable_hotkeys},
    {2003, "", &blit_mode_labels, &SettingsRecord::fullscrn_blt_mode},
    {2004, "Enable Camera Auto Moving", nullptr, &SettingsRecord::enable_camera_automoving},
    {2005, "Show Monitor Color Depth Test", nullptr, &SettingsRecord::show_depth_test},
    {disable_mark_id, "Disable Transform Library item", nullptr, nullptr},
    {2007, "Show Disabled Transform Library items", nullptr, &SettingsRecord::show_disabled_items},
};

// A three-state setting of 7 becomes state 2; in a two-state box any nonzero value, negative ones
// included, counts as checked.
uint32_t check_state_for(const CheckDescriptor& descriptor, int32_t value) {
    if (descriptor.labels) return uint32_t(table_index(value, descriptor.labels->count));
    return value != 0 ? 1 : 0;
}

const char* check_text_for(const CheckDescriptor& descriptor, uint32_t state) {
    // The limit is applied while the state is still unsigned, so a huge value cannot turn negative
    // in the cast and end up at the first label.
    return descriptor.labels ? label_of(*descriptor.labels, int32_t(std::min(state, 2u)))
                             : descriptor.text;
}

const ButtonDescriptor button_descriptors[button_descriptor_count] = {
    {2043, "Random to Color Library"},
    {2044, "Mix+Contrast+Brightness to Transform Lib."},
    {2042, "New Random"},
    {2056, "Re-Set last saved shot as Wallpaper"},
};

const char* size_button_text(bool expert) {
    return expert ? "Small  Menu" : "Expert Menu";
}

namespace {
constexpr uint8_t source(int n) {
    return uint8_t(1u << n);
}
// Source n is bit n, numbered as in color_source_texts: 1 is "Random Color", 2 "Color Library" and
// 3 "Transform Library".
constexpr uint8_t random_only = source(1);
constexpr uint8_t library_only = source(2);
constexpr uint8_t transform_only = source(3);
constexpr uint8_t any_transform = source(1) | source(2) | source(3);
}  // namespace

// Each row uses either the slider entry or the control id; -1 marks the second kind, since 0 is a
// valid entry. No row has bit 0, so source 0, "Original", enables none of these controls.
const EnableRule enable_rules[enable_rule_count] = {
    {-1, 2042, random_only},
    {-1, 2043, random_only},
    {slider_random_power, 0, random_only},
    {slider_transform_item, 0, transform_only},
    {slider_renew_time, 0, transform_only},
    {-1, disable_mark_id, transform_only},
    {-1, 2007, transform_only},
    {-1, 2044, library_only},
    {slider_colour_item, 0, library_only},
    {slider_colour_item2, 0, library_only},
    {slider_mix_level, 0, library_only},
    {slider_contrast, 0, any_transform},
    {slider_brightness, 0, any_transform},
};

bool enabled_for_source(const EnableRule& rule, int32_t source_mode) {
    // Must come before the shift, which is undefined for a negative count.
    if (source_mode < 0 || source_mode > 3) return false;
    // For contrast the mask is binary 1110: source 2 shifts it to 11, whose low bit enables the
    // slider, while source 0 leaves the low bit 0.
    return (rule.sources >> source_mode) & 1;
}
