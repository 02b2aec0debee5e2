#include "sound/sound_player.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/sound_link.h"
#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "sound/channel_playback.h"

namespace {

// Words beyond this many are ignored; only their count matters.
constexpr size_t max_words = 15;

// The words of the command line, split at white space as one text, so that an argument
// holding spaces counts as several words.
size_t word_count(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        text += argv[i];
        text += ' ';
    }
    return std::min(split_command_line(text).size(), max_words);
}

int run_quit_mode() {
    if (find_sound_player()) {
        post_to_sound_player(sound_quit_message);
        post_to_sound_player(sound_quit_message);
        sleep_ms(1000);
    }
    return exit_success;
}

int run_configuration_mode() {
    // The generator is started so that settings can be heard while they are edited.
    bool reached = ensure_sound_player(program_folder());
    std::fprintf(stderr, reached
                             ? "cfxsound: the sound configuration dialog is not available in this "
                               "build; a sound generator is running.\n"
                             : "cfxsound: the sound configuration dialog is not available in this "
                               "build, and no sound generator could be started.\n");
    return exit_success;
}

}  // namespace

int run_sound_player(int argc, char** argv, GeneratorObserver observer) {
    set_sound_settings_path(program_folder());
    if (!load_sound_settings()) {
        reset_sound_settings(true);
        save_sound_settings();
    }

    int exit_code;
    switch (word_count(argc, argv)) {
        case 0:
            exit_code = run_configuration_mode();
            break;
        case 1:
            exit_code = run_generator(observer);
            break;
        default:
            exit_code = run_quit_mode();
            break;
    }
    release_channels();
    return exit_code;
}
