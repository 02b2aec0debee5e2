/*
 * Reads the command line, loads the settings and runs one of three modes: the configuration
 * dialog, the generator or the request to quit. The settings are in memory before a mode starts,
 * because the dialog and the generator both work on that record. The dialog and quit modes reach a
 * generator only through posted messages, and the dialog also through the saved file.
 */
#include "sound/sound_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/common_state.h"
#include "common/folders.h"
#include "common/sound_link.h"
#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "platform/sdl/bell.h"
#include "platform/sdl/screen_windows.h"
#include "sound/audio/library_logging.h"
#include "sound/channel_playback.h"
#include "sound/sound_dialog.h"

namespace {

// Words beyond this many are ignored; only their count matters.
constexpr size_t max_words = 15;

constexpr const char* usage_text =
    "usage: cfxsound [-v] [gen | WORD WORD]\n"
    "The background sound of the pack's shows.\n"
    "  (no word)   the sound configuration dialog; a generator plays meanwhile, so that\n"
    "              changes can be heard after Apply\n"
    "  gen         the generator: plays the sample banks datas.0 ... datas.9 of its folder,\n"
    "              louder while a show keeps it alive (cfxplayer starts it); one plays for\n"
    "              a user, and another one started meanwhile ends at once\n"
    "  two words   asks a running generator to quit (for example: cfxsound stop now)\n"
    "  -v          lets the audio libraries report on standard error (also CFXSOUND_VERBOSE=1)\n"
    "  --help      this text\n"
    "Settings: cfxsoundcfg.bin beside the program; Defaults in the dialog restores them.\n";

// What the command line asks for: the options, taken out, and the words left, split at white
// space as one text, so that an argument holding spaces counts as several words.
struct CommandLine {
    bool help = false;
    bool verbose = false;
    // Options are not counted: "-v gen" is one word.
    size_t words = 0;
};

CommandLine read_command_line(int argc, char** argv) {
    CommandLine line;
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            line.help = true;
        } else if (argument == "-v") {
            line.verbose = true;
        } else {
            text += argument;
            // Keeps neighbouring arguments apart: without it "stop" and "now" would join into one
            // word and start a generator instead of ending one.
            text += ' ';
        }
    }
    line.words = std::min(split_command_line(text).size(), max_words);
    // The variable can only switch reports on, and only with the exact value "1"; it never cancels
    // -v.
    if (const char* verbose = std::getenv("CFXSOUND_VERBOSE"))
        line.verbose = line.verbose || std::string(verbose) == "1";
    return line;
}

// Succeeds whether or not a generator was found, and does not check that it has ended after the
// pause.
int run_quit_mode() {
    if (find_sound_player()) {
        post_to_sound_player(sound_quit_message);
        post_to_sound_player(sound_quit_message);
        sleep_ms(1000);
    }
    return exit_success;
}

int run_configuration_mode(DialogObserver observer) {
    // The generator is started so that settings can be heard while they are edited.
    if (!ensure_sound_player(sound_files_folder(), program_folder())) message_beep(0xFFFFFFFFu);
    if (!display_named() || !open_screen()) {
        std::fprintf(stderr,
                     "cfxsound: exit %d: there is no display to show the sound configuration "
                     "dialog on\n",
                     exit_no_window);
        return exit_no_window;
    }
    WindowHandle dialog = create_dialog(&sound_dialog_template, 0, sound_dialog_procedure);
    if (!dialog) {
        std::fprintf(stderr,
                     "cfxsound: exit %d: the sound configuration dialog could not be created\n",
                     exit_no_window);
        return exit_no_window;
    }
    // Every message keeps the generator's sound up while the dialog is used.
    Message message;
    // Ends on WM_QUIT, which the dialog posts at OK and Cancel, and also on a negative result,
    // which signals an error.
    while (get_message(&message, 0, 0, 0) > 0) {
        // Passes the message on to the dialog procedure itself, so no translate or dispatch call
        // follows.
        is_dialog_message(dialog, &message);
        post_to_sound_player(sound_keep_alive_message);
        if (observer) observer(dialog);
    }
    // Starts the fade-out at once instead of leaving the generator to notice that the keep-alives
    // have ceased.
    post_to_sound_player(sound_stop_message);
    destroy_window(dialog);
    return exit_success;
}

}  // namespace

int run_sound_player(int argc, char** argv, GeneratorObserver generator_observer,
                     DialogObserver dialog_observer) {
    const CommandLine line = read_command_line(argc, argv);
    // Returns before the settings are touched, so asking for help neither reads nor writes a file.
    if (line.help) {
        std::fputs(usage_text, stdout);
        return exit_success;
    }
    set_audio_library_reports(line.verbose);

    // The path comes first, since loading and saving take no path of their own.
    set_sound_settings_path(sound_files_folder());
    if (!load_sound_settings()) {
        reset_sound_settings(true);
        // The defaults are written only when the old file was set aside; otherwise they hold in
        // memory for this run and the file is left alone.
        if (set_aside_damaged_file(common::state().sound_settings_path)) save_sound_settings();
    }

    int exit_code;
    switch (line.words) {
        case 0:
            exit_code = run_configuration_mode(dialog_observer);
            break;
        case 1:
            exit_code = run_generator(generator_observer);
            break;
        default:
            exit_code = run_quit_mode();
            break;
    }
    // Runs after every mode. run_generator has already released the channels by then, so
    // release_channels must tolerate a second call.
    release_channels();
    return exit_code;
}
