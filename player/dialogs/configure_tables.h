#pragma once
// The tables that tie the Configure dialog's controls to the visual settings: the sliders, the
// check boxes and the buttons, the label tables of their values, and which controls each colour
// source enables. Value labels are made here from a setting alone, so that a setting from a
// hand-edited file can never read a table outside its bounds.

#include <cstdint>
#include <string>

#include "player/data/settings.h"

struct SliderDescriptor {
    int32_t minimum, maximum, line, page;
    int slider_id, caption_id, value_id;
    int32_t position;  // as last read from the slider
    const char* caption;
};

// The slider entries by their place in the table.
enum SliderEntry : int {
    slider_picture_size,
    slider_effects_level,
    slider_colour_source,
    slider_contrast,
    slider_sleep_time,
    slider_colour_item,
    slider_mix_level,
    slider_transform_item,
    slider_brightness,
    slider_colour_item2,
    slider_random_power,
    slider_renew_time,
    slider_colour_depth,
    slider_entry_count,
};

// The maximum and page step of the library sliders are filled in when the controls are set up.
extern SliderDescriptor slider_descriptors[slider_entry_count];

// The setting the entry edits, in the record given.
int32_t& slider_setting(SettingsRecord& record, int entry);
// What the slider's position adds to its setting (contrast, brightness and mix are centred).
int32_t slider_offset(int entry);
// The value label of the entry for a setting.
std::string slider_value_label(int entry, int32_t setting);

// A label table: a three-state box's text by its value, or a slider's value label.
struct LabelTable {
    const char* const* labels;
    int count;
};
extern const LabelTable effects_level_names;
extern const LabelTable color_source_names;
extern const LabelTable mouse_wake_labels;
extern const LabelTable blit_mode_labels;
// The label of the value, a value outside the table taking the nearest end.
const char* label_of(const LabelTable& table, int32_t value);

struct CheckDescriptor {
    int id;
    const char* text;          // the text of a two-state box
    const LabelTable* labels;  // the texts of a three-state box by its state, else null
    // The setting; null for the disable mark, which belongs to the Transform Library item.
    int32_t SettingsRecord::*setting;
};
constexpr int check_descriptor_count = 8;
extern const CheckDescriptor check_descriptors[check_descriptor_count];
constexpr int disable_mark_id = 2006;

// The state a box shows for a setting: 0 to 2 for a three-state box, 0 or 1 for the others.
uint32_t check_state_for(const CheckDescriptor& descriptor, int32_t value);
// The box's text for that state.
const char* check_text_for(const CheckDescriptor& descriptor, uint32_t state);

struct ButtonDescriptor {
    int id;
    const char* text;
};
constexpr int size_button_id = 1010;
// The fixed texts of the buttons whose template leaves them empty.
constexpr int button_descriptor_count = 4;
extern const ButtonDescriptor button_descriptors[button_descriptor_count];
// The size button names the size it changes to.
const char* size_button_text(bool expert);

// Which colour sources (bit n: source n) enable a control or a slider's group (slider, caption
// and value label).
struct EnableRule {
    int slider_entry;  // a slider group, or -1
    int control_id;    // a single control when slider_entry is -1
    uint8_t sources;
};
constexpr int enable_rule_count = 13;
extern const EnableRule enable_rules[enable_rule_count];
// The rule's verdict for a colour source; a source outside 0 to 3 enables nothing.
bool enabled_for_source(const EnableRule& rule, int32_t source);
