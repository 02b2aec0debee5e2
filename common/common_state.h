#pragma once
// What the common code keeps for the whole process, in one object: the sound link's record,
// the path of its file and the sound window last found, and what the clock learnt of the
// performance counter. A fresh object is the state of a program just started, so a test that
// wants one assigns a fresh object.

#include "common/record_file.h"
#include "common/sound_link.h"
#include "platform/window/window.h"

namespace common {

struct CommonState {
    // The program's record: format 1 from the start, the rest 0 until loaded or reset.
    SoundSettingsRecord sound_settings;
    // Folder + "cfxsoundcfg.bin"; "" until set.
    char sound_settings_path[max_path_length + 1] = {};
    // The sound window last found; 0 until found.
    WindowHandle sound_player_window = 0;

    // Set once the performance counter has been found, with its tick length.
    bool counter_usable = false;
    double microseconds_per_tick = 0.0;
};

CommonState& state();

}  // namespace common
