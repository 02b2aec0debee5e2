#pragma once
// The player's visual settings ("cfx9cfg.bin"): one fixed record of 112 bytes whose memory image
// is the file image. Besides the settings it carries the handles of up to two preview players
// that want to hear about changes; that is how copies of the program find one another.

#include <cstddef>
#include <cstdint>

#include "player/data/settings_tables.h"

struct SettingsRecord {
    int32_t format;                    // 2
    int32_t expert_mode;               // the Configure dialog shows all its controls
    int32_t max_mouse_move;            // wake-up: 0 small move, 1 big move, 2 never
    int32_t enable_hotkeys;            // 0: every key ends the show
    int32_t fullscrn_blt_mode;         // 0 zoom, 1 stretch, 2 copy; has a live copy
    int32_t effects_level;             // 0 to 8
    int32_t enable_mouse_moving;       // mouse movement steers the effects
    int32_t enable_camera_automoving;  // the camera moves by itself
    int32_t screensize_index;          // into render_sizes; has a live copy
    int32_t color_source_mode;         // 0 picture, 1 random, 2 Color Library, 3 Transform Library
    int32_t color_library;             // Color Library item at 0 % mix
    int32_t color_library2;            // Color Library item at -100 % mix
    int32_t random_power;              // 0 to 8
    int32_t random_seed;               // seed of the random colours
    int32_t transform_library;         // current Transform Library item
    int32_t reserved;                  // written as 0, never read
    int32_t renew_time_index;          // into renew_times
    int32_t color_correct_level;       // mix level in tenths of a percent, -10000 to 10000
    int32_t sp_brightness_level;       // units of 0.004, -500 to 500 (250 is 1.000)
    int32_t sp_contrast_level;         // percent, -500 to 500
    int32_t text_art_mode;             // 0 to 4
    int32_t color_depth_index;         // into depth_bits
    int32_t show_depth_test;           // show the colour depth test picture
    int32_t sleep_index;               // into sleep_times
    int32_t show_disabled_items;       // disabled Transform Library items take part all the same
    int32_t info_mode;                 // 0 to 2; has a live copy
    int32_t player_window;             // a registered preview player's window, or 0
    int32_t player_window2;            // a second one, or 0
};

static_assert(sizeof(SettingsRecord) == 112);
static_assert(offsetof(SettingsRecord, screensize_index) == 32);
static_assert(offsetof(SettingsRecord, random_seed) == 52);
static_assert(offsetof(SettingsRecord, renew_time_index) == 64);
static_assert(offsetof(SettingsRecord, sleep_index) == 92);
static_assert(offsetof(SettingsRecord, player_window) == 104);
static_assert(offsetof(SettingsRecord, player_window2) == 108);

constexpr int32_t settings_format = 2;
constexpr int sleep_times_count = 15;  // entries of the sleep table, indexed by sleep_index

// What the record holds before any file is read: format 2 and zero elsewhere.
constexpr SettingsRecord start_settings() {
    SettingsRecord r{};
    r.format = settings_format;
    return r;
}

// Reads the file, or makes the defaults with a new seed; then apply_settings. Writes nothing.
void load_settings();
// Takes the file when it reads correctly and differs from the record; true when it did.
bool reload_settings_if_changed();
// Defaults for everything but format, expert_mode and the window fields; random_seed becomes
// the clock only when new_seed is set.
void reset_settings(bool new_seed);
void apply_settings();
// Live copies into the record, then (with merge) the file's registrations into it, then the
// whole record into the file. A file there that is not a settings record is kept first as
// "<name>.damaged"; one that cannot be read is left alone and false returned.
bool save_settings(bool merge);

// Reads the file into *record when it holds a whole record of the right format, with every
// table index brought into its table; *record is untouched otherwise.
bool read_settings_file(SettingsRecord* record);
// The same from a file elsewhere (tools that render with a pack's settings).
bool read_settings_file(const char* path, SettingsRecord* record);

// The cross-process registrations of preview windows (at most two).
bool register_player_window(int32_t window);
bool unregister_player_window(int32_t window);
// Posts message to the registered windows, player_window2 first and, 300 ms after a post that
// went through, player_window.
void notify_player_windows(uint32_t message);

// Record r gains the live registrations found in s; dead windows are dropped from both.
void merge_window_fields(SettingsRecord* r, SettingsRecord* s);
