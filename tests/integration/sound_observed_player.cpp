// A test build of cfxsound: the same program, with two things only tests want, switched on by
// environment variables that the shipped program never reads:
//
//   CFXSOUND_TEST_STATUS_FILE=<path>     the generator writes "state level playing" there
//                                        (fade state, level, channels playing) whenever one
//                                        of them changes
//   CFXSOUND_TEST_SILENCE_LIMIT_S=<n>    seconds of silence that end a generator with
//                                        stay_running 0, in place of 60

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/record_file.h"
#include "sound/sound_player.h"
#include "sound/sound_state.h"

namespace {

std::string status_path;
int last_state = -1, last_level = -1, last_playing = -1;

int playing_channels() {
    int playing = 0;
    for (auto& group : sound::state().channels) {
        for (Channel& channel : group) {
            if (channel.sound && channel.sound->is_playing()) ++playing;
        }
    }
    return playing;
}

void report_status() {
    const sound::SoundState& s = sound::state();
    int playing = playing_channels();
    if (s.fade_state == last_state && s.level == last_level && playing == last_playing) return;
    char text[64];
    int length =
        std::snprintf(text, sizeof text, "%d %d %d\n", int(s.fade_state), int(s.level), playing);
    // Written whole through a temporary file, so the test never reads half a line.
    if (write_record(status_path.c_str(), text, length)) {
        last_state = s.fade_state;
        last_level = s.level;
        last_playing = playing;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("CFXSOUND_TEST_SILENCE_LIMIT_S")) {
        char* end = nullptr;
        unsigned long seconds = std::strtoul(limit, &end, 10);
        if (end != limit && *end == '\0' && seconds <= 3600)
            sound::state().silence_limit_s = uint32_t(seconds);
    }
    GeneratorObserver observer = nullptr;
    if (const char* path = std::getenv("CFXSOUND_TEST_STATUS_FILE")) {
        status_path = path;
        observer = report_status;
    }
    return run_sound_player(argc, argv, observer);
}
