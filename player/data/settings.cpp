/*
 * Keeps the program's settings in "cfx9cfg.bin" and in data::state().settings. Reading goes
 * through a scratch record whose table indices are clamped before anyone sees them; apply_settings
 * then copies some fields to live values. Saving goes the other way and takes the live values back
 * first, so apply_settings must have run before save_settings, or the live values would overwrite
 * the loaded ones.
 */
#include "player/data/settings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "common/folders.h"
#include "common/millisecond_clock.h"
#include "common/record_file.h"
#include "player/data/data_state.h"

namespace {

constexpr int32_t record_size = int32_t(sizeof(SettingsRecord));

// Built at the first use and kept, so that every transfer goes to the same file.
const char* settings_path() {
    static const std::string path = data_path("cfx9cfg.bin");
    return path.c_str();
}

// Needs a count of at least 1, as std::clamp requires ordered bounds; index 99 in a table of 5
// becomes 4.
int32_t clamp_index(int32_t index, int count) {
    return std::clamp(index, 0, count - 1);
}

// Every table index is brought into its table, so a hand-edited file cannot send a reader
// outside one.
void clamp_table_indices(SettingsRecord* r) {
    r->screensize_index = clamp_index(r->screensize_index, render_size_count);
    r->color_depth_index = clamp_index(r->color_depth_index, depth_bits_count);
    r->renew_time_index = clamp_index(r->renew_time_index, renew_time_count);
    r->sleep_index = clamp_index(r->sleep_index, sleep_times_count);
}

}  // namespace

bool read_settings_file(SettingsRecord* record) {
    return read_settings_file(settings_path(), record);
}

bool read_settings_file(const char* path, SettingsRecord* record) {
    // Reading into a scratch record leaves the caller's record untouched on failure.
    SettingsRecord scratch{};
    if (!read_format_record(path, &scratch, record_size, settings_format)) return false;
    clamp_table_indices(&scratch);
    *record = scratch;
    return true;
}

void load_settings() {
    // The defaults exist only in memory until save_settings writes them.
    if (!read_settings_file(&data::state().settings)) reset_settings(true);
    apply_settings();
}

bool reload_settings_if_changed() {
    SettingsRecord scratch;
    if (!read_settings_file(&scratch)) return false;
    // The scratch record is already clamped, so an index outside its table in the file does not
    // count as a new change at every call. A field changed only in memory does count, and the
    // file's value replaces it.
    if (std::memcmp(&scratch, &data::state().settings, record_size) == 0) return false;
    data::state().settings = scratch;
    apply_settings();
    return true;
}

// Fields are set one by one; without new_seed the present random_seed survives.
void reset_settings(bool new_seed) {
    SettingsRecord& s = data::state().settings;
    s.max_mouse_move = 1;
    s.enable_hotkeys = 1;
    s.fullscrn_blt_mode = 0;
    s.effects_level = 4;
    s.enable_mouse_moving = 1;
    s.enable_camera_automoving = 1;
    s.screensize_index = 13;
    s.color_source_mode = 3;
    s.color_library = 0;
    s.color_library2 = 1;
    s.random_power = 0;
    if (new_seed) s.random_seed = int32_t(clock_ms());
    s.transform_library = 0;
    s.reserved = 0;
    s.renew_time_index = 0;
    s.color_correct_level = 0;
    // add_transform_item multiplies this by 0.004, so 250 means a brightness of 1.0.
    s.sp_brightness_level = 250;
    s.sp_contrast_level = 0;
    s.text_art_mode = 0;
    s.color_depth_index = 0;
    s.show_depth_test = 0;
    s.sleep_index = 4;
    s.show_disabled_items = 1;
    s.info_mode = 0;
}

void apply_settings() {
    data::state().live_fullscrn_blt_mode = data::state().settings.fullscrn_blt_mode;
    data::state().live_screensize_index = data::state().settings.screensize_index;
    data::state().live_info_mode = data::state().settings.info_mode;
    switch (data::state().settings.max_mouse_move) {
        case 1:
            data::state().mouse_wake_distance = 100;
            break;
        case 2:
            // No int32_t distance can exceed this.
            data::state().mouse_wake_distance = INT32_MAX;
            break;
        default:
            data::state().mouse_wake_distance = 4;
            break;
    }
}

bool save_settings(bool merge) {
    // Done before the merge, so that whatever merge_window_fields takes from the file is not
    // overwritten by live values.
    data::state().settings.fullscrn_blt_mode = data::state().live_fullscrn_blt_mode;
    data::state().settings.screensize_index = data::state().live_screensize_index;
    data::state().settings.info_mode = data::state().live_info_mode;
    SettingsRecord scratch;
    const bool readable = read_settings_file(&scratch);
    // When the read failed, scratch holds nothing to merge.
    if (merge && readable) merge_window_fields(&data::state().settings, &scratch);
    // A file the record replaces without having taken it is kept aside, or left alone when it
    // cannot even be read.
    if (!readable && !set_aside_damaged_file(settings_path())) return false;
    return write_record(settings_path(), &data::state().settings, record_size);
}
