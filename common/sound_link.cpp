#include "common/sound_link.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/common_state.h"
#include "common/folders.h"
#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "platform/core/program.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_link.h"

namespace {

common::CommonState& link() {
    return common::state();
}

// The record in the file as it was read, taken only when whole and of the right format.
bool read_sound_settings(SoundSettingsRecord* scratch) {
    return read_format_record(link().sound_settings_path, scratch, sound_settings_size,
                              link().sound_settings.format);
}

// The sound player and its settings live only in a pack's folder, named in full.
bool pack_folder_known(const char* folder) {
    return folder && folder[0] == '/';
}

}  // namespace

bool set_sound_settings_path(const char* folder) {
    std::string path = std::string(folder ? folder : "") + sound_settings_file_name;
    char* stored = link().sound_settings_path;
    if (path.size() > size_t(max_path_length)) {
        stored[0] = 0;
        return false;
    }
    std::memcpy(stored, path.c_str(), path.size() + 1);
    return true;
}

bool load_sound_settings() {
    SoundSettingsRecord scratch;
    if (!read_sound_settings(&scratch)) return false;
    link().sound_settings = scratch;
    return true;
}

bool save_sound_settings() {
    return write_record(link().sound_settings_path, &link().sound_settings, sound_settings_size);
}

void reset_sound_settings(bool stamp) {
    SoundSettingsRecord& s = link().sound_settings;
    s.stay_running = 1;
    s.reserved_8 = 1;
    s.enable_master = 1;
    s.sound_allowed = 1;
    s.enable_effects = 1;
    s.reserved_24 = 0;
    if (stamp) s.created_time = time_get_time();
    s.reserved_32 = 0;
    s.sound_volume = 0.5;
    s.sound_channals = 2;
    s.sound_offset = 1.0;
    s.sound_discord = 1.0;
    s.reserved_64 = 0;
    s.reserved_68 = 0;
}

bool reload_sound_settings_if_changed() {
    SoundSettingsRecord scratch;
    if (!read_sound_settings(&scratch)) return false;
    SoundSettingsRecord& held = link().sound_settings;
    if (std::memcmp(&scratch, &held, sizeof scratch) == 0) return false;
    held = scratch;
    return true;
}

bool find_sound_player() {
    WindowHandle& found = link().sound_player_window;
    found = find_window(sound_window_class, sound_window_title);
    return found != 0;
}

bool post_to_sound_player(uint32_t message) {
    WindowHandle window = link().sound_player_window;
    if (!window) return false;
    post_message(window, message, 0, 0);
    return true;
}

bool start_sound_player(const char* folder, bool generator) {
    // Only the pack's own sound player is ever run: never one found in the current folder or in
    // PATH, which anybody may have put there.
    if (!pack_folder_known(folder)) return false;
    std::string path = std::string(folder) + sound_player_name + executable_suffix();
    if (path.size() > size_t(max_path_length)) return false;
    // An argument vector, not a command line: a folder with spaces in it stays one path.
    std::vector<std::string> argv{path};
    if (generator) argv.push_back("gen");
    Process process;
    if (!start_process(argv, &process)) return false;
    wait_process(process, 50);
    close_process(process);
    return true;
}

bool ensure_sound_player(const char* folder) {
    return ensure_sound_player(folder, folder);
}

bool ensure_sound_player(const char* settings_folder, const char* program_folder) {
    if (!pack_folder_known(settings_folder)) {
        std::fprintf(stderr,
                     "%s: no sound: the pack's folder is not known (run the program from its "
                     "pack, or give the pack's key an absolute InstallPath)\n",
                     program_file_name(false));
        return false;
    }
    set_sound_settings_path(settings_folder);
    if (!load_sound_settings()) {
        reset_sound_settings(true);
        if (set_aside_damaged_file(common::state().sound_settings_path)) save_sound_settings();
    }
    if (find_sound_player()) return true;
    // Without the link a started generator could never be found, and each show would add one.
    if (message_folder().empty()) {
        std::fprintf(stderr,
                     "%s: no sound: the message link folder is missing or not private to this "
                     "user, so no sound player is started\n",
                     program_file_name(false));
        return false;
    }
    start_sound_player(program_folder, true);
    sleep_ms(500);
    if (find_sound_player()) return true;
    sleep_ms(500);
    if (find_sound_player()) return true;
    sleep_ms(1000);
    return find_sound_player();
}
