// A test build of cfxsound: the same program, with two things only tests want, switched on by
// environment variables that the shipped program never reads:
//
//   CFXSOUND_TEST_STATUS_FILE=<path>     the generator writes "state level playing" there
//                                        (fade state, level, channels playing) whenever one
//                                        of them changes
//   CFXSOUND_TEST_SILENCE_LIMIT_S=<n>    seconds of silence that end a generator with
//                                        stay_running 0, in place of 60
//   CFXSOUND_TEST_DIALOG_FILE=<path>     the configuration dialog writes there, whenever it
//                                        changed, its client origin on the screen, its dialog
//                                        base units and, a line each, every box's check and
//                                        every slider's position and value label

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/record_file.h"
#include "sound/sound_dialog.h"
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

std::string dialog_path;
std::string last_dialog_report;

void report_dialog(WindowHandle dialog) {
    Point origin;
    client_to_screen(dialog, &origin);
    int base_x = 0, base_y = 0;
    dialog_base_units(&base_x, &base_y);
    std::string report = "origin " + std::to_string(origin.x) + " " + std::to_string(origin.y) +
                         "\nunits " + std::to_string(base_x) + " " + std::to_string(base_y) + "\n";
    for (const SoundBox& box : sound_boxes)
        report += std::to_string(box.id) + " " +
                  std::to_string(is_dlg_button_checked(dialog, box.id)) + "\n";
    for (const SoundSlider& slider : sound_sliders) {
        report +=
            std::to_string(slider.slider_id) + " " +
            std::to_string(send_dlg_item_message(dialog, slider.slider_id, TBM_GETPOS, 0, 0)) +
            " " + get_dlg_item_text(dialog, slider.value_id) + "\n";
    }
    if (report == last_dialog_report) return;
    if (write_record(dialog_path.c_str(), report.data(), int32_t(report.size())))
        last_dialog_report = report;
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
    DialogObserver dialog_observer = nullptr;
    if (const char* path = std::getenv("CFXSOUND_TEST_DIALOG_FILE")) {
        dialog_path = path;
        dialog_observer = report_dialog;
    }
    return run_sound_player(argc, argv, observer, dialog_observer);
}
