#include "player/dialogs/test_show.h"

#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/core/program.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/dialogs/configure_dialog.h"
#include "player/display/dialog_preview.h"
#include "player/display/display_state.h"

namespace {

// The test show is started from an argument vector, so that a pack folder whose path holds
// spaces still starts the right program.
bool run_and_wait(const std::vector<std::string>& argv) {
    Process process;
    if (!start_process(argv, &process)) return false;
    wait_process(process, wait_forever);
    close_process(process);
    return true;
}

}  // namespace

void run_test_show(WindowHandle dialog) {
    read_controls(dialog, false);
    save_settings(true);
    const std::string program = program_path();
    if (program.empty()) return;
    const int32_t number_before = data::state().movie_number;
    const int32_t style_before = data::state().movie_style;
    const int32_t info_mode_before = data::state().settings.info_mode;

    run_and_wait({program, "/t", std::to_string(data::state().settings.transform_library)});

    // The test show saved its settings when it ended; its item and its info line stay its own.
    SettingsRecord scratch;
    if (read_settings_file(&scratch)) {
        data::state().settings = scratch;
        apply_settings();
    }
    const int32_t kept_item = data::state().settings.transform_library;
    load_playlist_entry(false);
    data::state().settings.transform_library = kept_item;
    data::state().settings.info_mode = info_mode_before;
    apply_settings();

    if (data::state().movie_style != style_before) display::state().preview_rebuild = true;
    if (data::state().movie_number != number_before) {
        display::state().preview_rebuild = true;
        display::state().preview_new_picture = true;
        load_movie();
    }
    load_color_library();
    load_transform_library();
    init_controls(dialog);
    read_controls(dialog, true);
}
