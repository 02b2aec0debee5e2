/*
 * Converts between the SuperCfg record and the positions of its dialog's two sliders. The interval
 * slider goes through two parallel tables, seconds and labels, with change_position_of for filling
 * the control and change_time_at for reading it back. The movie slider needs no table: its
 * position is the movie number less one.
 */
#include "player/dialogs/supercfg_tables.h"

#include <algorithm>

#include "player/resources/supercfg_templates.h"

// Parallel to change_labels: the same position must mean the same interval in both. The -1 has to
// stay last, because change_position_of returns the last position for what it cannot find.
const int32_t change_times[change_time_count] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,   15,   20,   30,   40,   50, 60,
    120, 180, 240, 300, 360, 420, 480, 540, 600, 900, 1200, 1800, 2400, 3000, 3600, -1,
};

const char* const change_labels[change_time_count] = {
    "each  0 sec", "each  1 sec", "each  2 sec", "each  3 sec", "each  4 sec", "each  5 sec",
    "each  6 sec", "each  7 sec", "each  8 sec", "each  9 sec", "each 10 sec", "each 15 sec",
    "each 20 sec", "each 30 sec", "each 40 sec", "each 50 sec", "each  1 min", "each  2 min",
    "each  3 min", "each  4 min", "each  5 min", "each  6 min", "each  7 min", "each  8 min",
    "each  9 min", "each 10 min", "each 15 min", "each 20 min", "each 30 min", "each 40 min",
    "each 50 min", "each 60 min", "  (never)",
};

namespace {

int in_table(int position) {
    return std::clamp(position, 0, change_time_count - 1);
}

}  // namespace

// 60 seconds gives position 16. 45 is not in the table and gives 32, which change_time_at reads
// back as -1.
int change_position_of(int32_t seconds) {
    for (int position = 0; position < change_time_count - 1; ++position)
        if (change_times[position] == seconds) return position;
    return change_time_count - 1;
}

const char* change_label_at(int position) {
    return change_labels[in_table(position)];
}

int32_t change_time_at(int position) {
    return change_times[in_table(position)];
}

// Uses the descriptor type of the Configure dialog. The movie row's maximum of 0 holds only until
// init_supercfg_controls replaces it.
SliderDescriptor supercfg_sliders[supercfg_slider_count] = {
    {0, change_time_count - 1, 1, 5, supercfg_interval_slider_id, 2063, supercfg_interval_label_id,
     0, "change Movie each"},
    {0, 0, 1, 10, supercfg_movie_slider_id, supercfg_movie_caption_id, supercfg_movie_label_id, 0,
     "Movie Number"},
};

const SuperCfgCheck supercfg_checks[supercfg_check_count] = {
    {supercfg_random_chain_id, "Random Chain", &SuperCfgRecord::Playmode},
    {supercfg_once_id, "Once change Movie and", &SuperCfgRecord::Once},
};

int32_t movie_slider_maximum(const SuperCfgRecord& record) {
    // Subtracts in 64 bits, so even the lowest 32-bit Lastrec cannot overflow: 12 gives 11, and 0
    // or less gives 0.
    return int32_t(std::max<int64_t>(0, int64_t(record.Lastrec) - 1));
}

std::string movie_label_at(int position) {
    // Position 4 reads "5"; widening first keeps the largest int from overflowing.
    return std::to_string(int64_t(position) + 1);
}
