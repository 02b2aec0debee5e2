#include "player/dialogs/supercfg_dialog.h"

#include <string>
#include <vector>

#include "common/folders.h"
#include "common/sound_link.h"
#include "platform/core/process.h"
#include "platform/core/program.h"
#include "platform/ui/dialog.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "player/dialogs/supercfg_tables.h"
#include "player/display/display_state.h"
#include "player/display/info_text.h"
#include "player/resources/supercfg_templates.h"
#include "player/startup/startup_state.h"

namespace {

// Another copy of this program with the switch; waits for it to end or not. An argument vector
// keeps a pack folder with spaces in its path one argument.
void run_own_program(const char* switch_text, bool wait) {
    const std::string program = program_path();
    if (program.empty()) return;
    Process process;
    if (!start_process({program, switch_text}, &process)) return;
    if (wait) wait_process(process, wait_forever);
    close_process(process);
}

void set_slider(WindowHandle dialog, const SliderDescriptor& descriptor, int32_t position) {
    // Minimum and maximum one by one: a range packed into two 16-bit halves could not hold a
    // long movie list.
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETRANGEMIN, 0, descriptor.minimum);
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETRANGEMAX, 0, descriptor.maximum);
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETLINESIZE, 0, descriptor.line);
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETPAGESIZE, 0, descriptor.page);
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETPOS, 1, position);
    set_dlg_item_text(dialog, descriptor.caption_id, descriptor.caption);
}

int32_t slider_position(WindowHandle dialog, SliderDescriptor& descriptor) {
    descriptor.position =
        int32_t(send_dlg_item_message(dialog, descriptor.slider_id, TBM_GETPOS, 0, 0));
    return descriptor.position;
}

void save_and_notify() {
    save_supercfg();
    // A running preview changes to the chosen movie now.
    notify_player_windows(WM_APP + 2);
}

void preview_movie(WindowHandle dialog) {
    save_supercfg();
    run_own_program("/s", true);
    // The show may have moved Actrec on; a file it left broken keeps what was read.
    load_supercfg();
    init_supercfg_controls(dialog);
    read_supercfg_controls(dialog);
}

// Drops the further scroll messages of that kind already queued for the dialog, so a drag
// never lags behind the thumb.
void drop_queued(WindowHandle dialog, uint32_t message) {
    Message queued;
    while (peek_message(&queued, dialog, message, message, PM_REMOVE)) {
    }
}

bool handle_command(WindowHandle dialog, int id) {
    switch (id) {
        case IDOK:
        case IDCANCEL:
            // Both keep the changes: there is no way out of the dialog that drops them.
            save_and_notify();
            end_dialog(dialog, id);
            return true;
        case supercfg_audio_expert_id:
            save_supercfg();
            start_sound_player(sound_program_folder(), false);
            return true;
        case supercfg_video_expert_id:
            save_supercfg();
            run_own_program("/v", false);
            return true;
        case supercfg_preview_id:
            preview_movie(dialog);
            return true;
        default:
            read_supercfg_controls(dialog);
            return true;
    }
}

// With the info line on, the title shows what the show's info line would.
void title_by_info_mode(WindowHandle dialog) {
    if (data::state().live_info_mode == 0 && !display::state().info_fixed) return;
    update_info_text(false, false);
    set_window_text(dialog, display::state().info_text);
}

}  // namespace

void init_supercfg_controls(WindowHandle dialog) {
    for (const SuperCfgCheck& check : supercfg_checks) {
        check_dlg_button(dialog, check.id,
                         data::state().supercfg.*check.field ? BST_CHECKED : BST_UNCHECKED);
        set_dlg_item_text(dialog, check.id, check.text);
    }
    SliderDescriptor& interval = supercfg_sliders[supercfg_slider_interval];
    set_slider(dialog, interval, change_position_of(data::state().supercfg.Seconds));
    SliderDescriptor& movie = supercfg_sliders[supercfg_slider_movie];
    movie.maximum = movie_slider_maximum(data::state().supercfg);
    set_slider(dialog, movie, data::state().supercfg.Actrec - 1);
}

void read_supercfg_controls(WindowHandle dialog) {
    for (const SuperCfgCheck& check : supercfg_checks)
        data::state().supercfg.*check.field =
            is_dlg_button_checked(dialog, check.id) == BST_CHECKED ? 1 : 0;
    SliderDescriptor& interval = supercfg_sliders[supercfg_slider_interval];
    const int32_t at = slider_position(dialog, interval);
    data::state().supercfg.Seconds = change_time_at(at);
    set_dlg_item_text(dialog, interval.value_id, change_label_at(at));
    SliderDescriptor& movie = supercfg_sliders[supercfg_slider_movie];
    const int32_t position = slider_position(dialog, movie);
    data::state().supercfg.Actrec = position + 1;
    set_dlg_item_text(dialog, movie.value_id, movie_label_at(position).c_str());
}

intptr_t supercfg_procedure(WindowHandle dialog, uint32_t message, WParam wparam, LParam) {
    bool handled = false;
    switch (message) {
        case WM_INITDIALOG:
            set_window_text(dialog, startup::state().show_title.c_str());
            init_supercfg_controls(dialog);
            read_supercfg_controls(dialog);
            handled = true;
            break;
        case WM_COMMAND:
            handled = handle_command(dialog, int(low_word(wparam)));
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            read_supercfg_controls(dialog);
            drop_queued(dialog, message);
            handled = true;
            break;
        default:
            break;
    }
    if (handled && is_window(dialog)) title_by_info_mode(dialog);
    return handled ? 1 : 0;
}

intptr_t run_supercfg_dialog(WindowHandle owner) {
    return dialog_box(&supercfg_dialog_template, owner, supercfg_procedure);
}
