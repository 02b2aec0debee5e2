#pragma once
// The sound configuration dialog (template 1000): the main switch, the master volume, the
// channels per bank, the effects switch, the largest start offset and the largest detuning of
// the record the program holds. The file and the generator learn of a change only at OK, Apply
// and Defaults; Cancel leaves the file as last saved.

#include <cstdint>

#include "platform/ui/dialog.h"
#include "sound/sound_state.h"

constexpr int sound_dialog_id = 1000;
constexpr int apply_button_id = 1010;
constexpr int defaults_button_id = 1011;
constexpr int master_box_id = 2001;
constexpr int effects_box_id = 2002;

// One slider and the record field it edits, as the dialog shows it.
struct SoundSlider {
    int minimum, maximum, line, page;
    int slider_id, caption_id, value_id;
    const char* caption;
    // The field as a slider position (nearest whole number, kept inside the range, so that a
    // value stored by the dialog comes back at the same place and a hand-edited one stays on
    // the slider), and a position back into the field.
    int (*position_of)(const SoundSettingsRecord& settings);
    void (*store)(SoundSettingsRecord& settings, int position);
    // The value label of a position.
    void (*label)(int position, char* text, int size);
};

struct SoundBox {
    int id;
    const char* text;
    int32_t SoundSettingsRecord::*field;
};

extern const SoundSlider sound_sliders[4];
extern const SoundBox sound_boxes[2];
extern const DialogTemplate sound_dialog_template;

// Fills the controls from the record held: both boxes with their texts, then each slider's
// range, steps, position and caption.
void init_sound_controls(WindowHandle dialog);

// Reads both boxes and every slider back into the record held and writes the value labels.
// Nothing is saved.
void read_sound_controls(WindowHandle dialog);

intptr_t sound_dialog_procedure(WindowHandle dialog, uint32_t message, WParam wparam,
                                LParam lparam);
