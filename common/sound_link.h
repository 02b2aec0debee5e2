#pragma once
// The sound link: how the player and the sound player find each other, the messages that steer a
// running sound player, and the sound settings record both programs share ("cfxsoundcfg.bin").

#include <cstddef>
#include <cstdint>

#include "common/record_file.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

// The 72 bytes of "cfxsoundcfg.bin", field by field at the offsets of the file (doubles aligned
// to four bytes only, as the file has them). The reserved fields are kept, never read. Packed
// fields are read as copies: a const reference to one binds to a temporary, and taking a
// field's address draws a warning, so no misaligned double is ever reached through a pointer.
struct __attribute__((packed, aligned(4))) SoundSettingsRecord {
    int32_t format = 1;
    int32_t stay_running = 0;  // 1: a generator never ends by itself
    int32_t reserved_8 = 0;
    int32_t enable_master = 0;   // the main switch
    int32_t sound_allowed = 0;   // sound plays only when this and enable_master are set
    int32_t enable_effects = 0;  // per-channel start offsets and detuning
    int32_t reserved_24 = 0;
    uint32_t created_time = 0;  // multimedia clock when the defaults were written
    int32_t reserved_32 = 0;
    double sound_volume = 0;     // 0 to 1
    int32_t sound_channals = 0;  // channels per sample bank, 1 to 8
    double sound_offset = 0;     // largest start offset, a fraction of a sample's length
    double sound_discord = 0;    // pitch factor of the most detuned channel, 0.5 to 2
    int32_t reserved_64 = 0;
    int32_t reserved_68 = 0;
};

static_assert(sizeof(SoundSettingsRecord) == 72 && alignof(SoundSettingsRecord) == 4);
static_assert(offsetof(SoundSettingsRecord, stay_running) == 4);
static_assert(offsetof(SoundSettingsRecord, enable_master) == 12);
static_assert(offsetof(SoundSettingsRecord, sound_allowed) == 16);
static_assert(offsetof(SoundSettingsRecord, enable_effects) == 20);
static_assert(offsetof(SoundSettingsRecord, created_time) == 28);
static_assert(offsetof(SoundSettingsRecord, sound_volume) == 36);
static_assert(offsetof(SoundSettingsRecord, sound_channals) == 44);
static_assert(offsetof(SoundSettingsRecord, sound_offset) == 48);
static_assert(offsetof(SoundSettingsRecord, sound_discord) == 56);
static_assert(offsetof(SoundSettingsRecord, reserved_68) == 68);

constexpr int32_t sound_settings_size = int32_t(sizeof(SoundSettingsRecord));
constexpr const char* sound_settings_file_name = "cfxsoundcfg.bin";
constexpr const char* sound_player_name = "cfxsound";  // followed by executable_suffix()

// The generator's window; finding it by both names tells that a generator runs.
constexpr const char* sound_window_class = "Chromaflux Sound system window class";
constexpr const char* sound_window_title = "Chromaflux Sound system window title";

// Posted to the sound window, both parameters 0.
constexpr uint32_t sound_reload_message = WM_APP + 1;      // settings file changed
constexpr uint32_t sound_keep_alive_message = WM_APP + 2;  // somebody wants to hear sound now
constexpr uint32_t sound_stop_message = WM_APP + 3;        // the show has ended
constexpr uint32_t sound_quit_message = WM_APP + 4;        // the generator ends

// Sets the path to folder + "cfxsoundcfg.bin"; false (and the path "") when it would be too long.
bool set_sound_settings_path(const char* folder);

// Takes the file into the record held (common::state().sound_settings) only when exactly 72
// bytes were read and the format matches; otherwise the record held stays as it was.
bool load_sound_settings();
bool save_sound_settings();

// Every field but format to its default; created_time to the multimedia clock only when stamp.
void reset_sound_settings(bool stamp);

// Loads the file as load_sound_settings does; true only when it was taken and differs from the
// record held.
bool reload_sound_settings_if_changed();

// Looks for the sound window and keeps its handle (0 when none); true when found.
bool find_sound_player();

// Posts the message to the window last found; false only when none was found. Whether the post
// itself went through is not told: a generator that ended meanwhile is simply not heard.
bool post_to_sound_player(uint32_t message);

// Starts folder + "cfxsound" with the one argument "gen" when generator is set (no argument
// otherwise), gives it up to 50 ms and lets it run. False when it cannot be started, the folder
// is not absolute ("" included) or the path would be longer than max_path_length.
bool start_sound_player(const char* folder, bool generator);

// Makes sure that the folder holds a valid settings file and that a generator runs: one already
// running is found at once; otherwise one is started and looked for after 500, 1000 and 2000 ms.
// Players that start together may each start one; the generator itself keeps to one per user,
// and the others end before they can be found.
// A folder that is not absolute ("": no pack known) gets nothing written and nothing started;
// one line on standard error says why.
bool ensure_sound_player(const char* folder);
// The same where the sound player's program lies elsewhere than its settings, as in a system
// install (the program in the prefix, the settings in the user's pack).
bool ensure_sound_player(const char* settings_folder, const char* program_folder);
