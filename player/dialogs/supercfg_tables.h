#pragma once
// The tables of the SuperCfg dialog: the change intervals its slider offers with their labels,
// and the descriptors of its two sliders and two boxes. A value label is made from a position
// brought into the table's range first, so a hand-edited "supercfg.bin" never reads past a table.

#include <cstdint>
#include <string>

#include "player/data/supercfg.h"
#include "player/dialogs/configure_tables.h"

constexpr int change_time_count = 33;
// Seconds between movie changes by slider position; the last, -1, is never.
extern const int32_t change_times[change_time_count];
extern const char* const change_labels[change_time_count];

// The slider position that shows the seconds: the first of 0 to 31 with that entry, else the
// last one (never), which also takes every value the table lacks.
int change_position_of(int32_t seconds);
// The label of a slider position, a position outside the table taking the nearest end.
const char* change_label_at(int position);
// The seconds a slider position stands for, the position brought into the table first.
int32_t change_time_at(int position);

enum SuperCfgSlider : int {
    supercfg_slider_interval,
    supercfg_slider_movie,
    supercfg_slider_count
};
// The maximum of the movie slider is set from Lastrec when the controls are filled.
extern SliderDescriptor supercfg_sliders[supercfg_slider_count];

struct SuperCfgCheck {
    int id;
    const char* text;
    int32_t SuperCfgRecord::*field;
};
constexpr int supercfg_check_count = 2;
extern const SuperCfgCheck supercfg_checks[supercfg_check_count];

// The movie slider's maximum for a record: Lastrec − 1, never below 0, so a record of one movie
// (or a broken one) still gives a slider of one place.
int32_t movie_slider_maximum(const SuperCfgRecord& record);
// The movie number label for a slider position: "%i" of Actrec.
std::string movie_label_at(int position);
