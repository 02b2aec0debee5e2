/*
 * Lets a test shorten the generator's silence limit and follow its progress through a small file.
 * Both settings come from the environment, and the report counts playing channels and compares
 * that count, the fade state and the level with the values last written.
 */
#include "sound/test_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/record_file.h"
#include "sound/channel_playback.h"
#include "sound/fader.h"

namespace {

std::string status_path;
int last_state = -1, last_level = -1, last_playing = -1;

int playing_channels() {
    int playing = 0;
    for (auto& group : channels) {
        for (Channel& channel : group) {
            if (channel.sound && channel.sound->is_playing()) ++playing;
        }
    }
    return playing;
}

}  // namespace

void read_test_hooks() {
    if (const char* path = std::getenv("CFXSOUND_TEST_STATUS_FILE")) status_path = path;
    if (const char* limit = std::getenv("CFXSOUND_TEST_SILENCE_LIMIT_S")) {
        char* end = nullptr;
        unsigned long seconds = std::strtoul(limit, &end, 10);
        // The whole text must parse as a number up to 3600: "90" is taken, while "90s", an empty
        // text or 3601 leave the limit as it was.
        if (end != limit && *end == '\0' && seconds <= 3600) silence_limit_s = uint32_t(seconds);
    }
}

void report_test_status() {
    if (status_path.empty()) return;
    int playing = playing_channels();
    if (fade_state == last_state && level == last_level && playing == last_playing) return;
    char text[64];
    int length =
        std::snprintf(text, sizeof text, "%d %d %d\n", int(fade_state), int(level), playing);
    // Written whole through a temporary file, so the test never reads half a line.
    if (write_record(status_path.c_str(), text, length)) {
        // Remembered only after a successful write, so a failed one is tried again at the next
        // call.
        last_state = fade_state;
        last_level = level;
        last_playing = playing;
    }
}
