/*
 * Moves values between the shared settings record and the controls of the Configure dialog.
 * configure_procedure sorts the messages: scrolling and clicks on setting boxes lead to
 * read_controls, which copies the controls into data::state().settings, applies them and tells the
 * preview that they changed. Commands that alter the record themselves call refresh, which fills
 * the controls first and then reads them back. A timer drives the preview frames, and OK, Apply
 * and Cancel save the record. What must outlast a single message sits in configure_state().
 */
#include "player/dialogs/configure_dialog.h"

#include <algorithm>
#include <cmath>

#include "common/random_generator.h"
#include "platform/core/clock.h"
#include "platform/sdl/screen_windows.h"
#include "platform/ui/dialog.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/settings.h"
#include "player/dialogs/configure_tables.h"
#include "player/dialogs/test_show.h"
#include "player/display/dialog_preview.h"
#include "player/engine/colour_steps.h"
#include "player/resources/configure_template.h"
#include "player/shell/frame_loop.h"
#include "player/shell/show_windows.h"
#include "player/shell/wallpaper.h"
#include "player/show/show_state.h"
#include "player/startup/startup_state.h"

dialogs::ConfigureState& dialogs::configure_state() {
    static ConfigureState state;
    return state;
}
using dialogs::configure_state;

namespace {

constexpr int help_id = 1005;
constexpr int defaults_id = 1007;
constexpr int preview_id = 1008;
constexpr int apply_id = 1009;
constexpr int new_random_id = 2042;
constexpr int random_to_library_id = 2043;
constexpr int mix_to_library_id = 2044;
constexpr int reset_id = 2053;
constexpr int hidden_id = 2054;
constexpr int wallpaper_id = 2056;

// The conversion to int cuts towards zero, so the half is added away from zero: 2.5 gives 3 and
// -2.5 gives -3.
int nearest(double value) {
    return int(value >= 0 ? value + 0.5 : value - 0.5);
}

// Expert shows all three columns; small only the left one.
void fit_dialog_size(WindowHandle dialog) {
    // Both sizes come from the recorded full size, never from the present one, so switching back
    // and forth does not shrink the dialog further. A full size of 729 by 500 gives 255 by 455
    // when small and 729 by 455 for experts.
    const int width = data::state().settings.expert_mode
                          ? configure_state().full_width
                          : nearest(0.35 * configure_state().full_width);
    const int height = nearest(0.91 * configure_state().full_height);
    Rect now;
    if (get_window_rect(dialog, &now) && now.width() == width && now.height() == height) return;
    set_window_pos(dialog, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Packs both ends as TBM_SETRANGE expects them, minimum in the low word and maximum in the high
// one. The casts to 16 bits keep the sign of a negative minimum out of the maximum's half; both
// ends must therefore fit 16 bits.
LParam range_lparam(int32_t minimum, int32_t maximum) {
    return LParam(uint16_t(minimum)) | LParam(uint16_t(maximum)) << 16;
}

void set_slider_range(WindowHandle dialog, int entry) {
    SliderDescriptor& descriptor = slider_descriptors[entry];
    int32_t count = -1;
    if (entry == slider_colour_item || entry == slider_colour_item2)
        count = data::state().color_lib.count;
    if (entry == slider_transform_item) count = data::state().transform_lib.count;
    // A count of -1 means the slider does not pick a library item and keeps the range of its table
    // entry. A library of 25 items gives a maximum of 24 and a page of 2.
    if (count >= 0) {
        descriptor.maximum = count - 1;
        descriptor.page = (count - 1) / 10;
    }
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETRANGE, 1,
                          range_lparam(descriptor.minimum, descriptor.maximum));
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETLINESIZE, 0, descriptor.line);
    send_dlg_item_message(dialog, descriptor.slider_id, TBM_SETPAGESIZE, 0, descriptor.page);
}

int32_t slider_position(WindowHandle dialog, int entry) {
    return int32_t(
        send_dlg_item_message(dialog, slider_descriptors[entry].slider_id, TBM_GETPOS, 0, 0));
}

void set_slider_position(WindowHandle dialog, int entry, int32_t position) {
    send_dlg_item_message(dialog, slider_descriptors[entry].slider_id, TBM_SETPOS, 1, position);
}

int32_t disable_mark() {
    return data::state().transform_lib.current_item.disabled;
}

void set_check_box(WindowHandle dialog, const CheckDescriptor& descriptor, int32_t value) {
    const uint32_t state = check_state_for(descriptor, value);
    check_dlg_button(dialog, descriptor.id, state);
    set_dlg_item_text(dialog, descriptor.id, check_text_for(descriptor, state));
}

// The box's state into its setting; a box the dialog lacks reads 0.
void read_check_box(WindowHandle dialog, const CheckDescriptor& descriptor) {
    const uint32_t state = is_dlg_button_checked(dialog, descriptor.id);
    // The descriptor must name a setting. The disable mark belongs to a library item instead and
    // goes through read_disable_mark.
    data::state().settings.*descriptor.setting = int32_t(state);
    if (descriptor.labels)
        set_dlg_item_text(dialog, descriptor.id, check_text_for(descriptor, state));
}

const CheckDescriptor& check_descriptor(int id) {
    for (const CheckDescriptor& descriptor : check_descriptors)
        if (descriptor.id == id) return descriptor;
    // An id that is not in the table yields the first entry, so callers must pass ids that are
    // listed there.
    return check_descriptors[0];
}

// The disable mark of the current Transform Library item: the box is taken only while the same
// item stays current, so that a new item shows its own mark first.
void read_disable_mark(WindowHandle dialog) {
    const CheckDescriptor& descriptor = check_descriptor(disable_mark_id);
    if (data::state().transform_lib.current_index != configure_state().seen_transform_index) {
        set_check_box(dialog, descriptor, disable_mark());
        configure_state().seen_transform_index = data::state().transform_lib.current_index;
        return;
    }
    // Without the box on the dialog there is nothing the user could have changed; reading it
    // as clear would wipe the item's mark from the library.
    if (!get_dlg_item(dialog, disable_mark_id)) return;
    const int32_t wanted = int32_t(is_dlg_button_checked(dialog, disable_mark_id));
    if (wanted != disable_mark()) set_item_disabled(wanted != 0);
}

void read_sliders(WindowHandle dialog) {
    for (int entry = 0; entry < slider_entry_count; ++entry) {
        SliderDescriptor& descriptor = slider_descriptors[entry];
        descriptor.position = slider_position(dialog, entry);
        int32_t& setting = slider_setting(data::state().settings, entry);
        // The reverse of init_controls, which adds the same offset; the two must stay in step or
        // each refresh would shift the settings.
        setting = descriptor.position - slider_offset(entry);
        if (entry == slider_transform_item) {
            // Disabled items are passed over in the direction the thumb moved.
            select_transform_item(&data::state().settings.transform_library);
            // The selection may have settled on another item than the one under the thumb, so the
            // thumb is moved there and its position read again.
            set_slider_position(dialog, entry, data::state().settings.transform_library);
            descriptor.position = slider_position(dialog, entry);
        }
        set_dlg_item_text(dialog, descriptor.value_id, slider_value_label(entry, setting).c_str());
    }
}

void enable_group(WindowHandle dialog, int slider_entry, bool enable) {
    const SliderDescriptor& descriptor = slider_descriptors[slider_entry];
    for (int id : {descriptor.slider_id, descriptor.caption_id, descriptor.value_id})
        if (WindowHandle control = get_dlg_item(dialog, id)) enable_window(control, enable);
}

void enable_controls(WindowHandle dialog) {
    for (const EnableRule& rule : enable_rules) {
        const bool on = enabled_for_source(rule, data::state().settings.color_source_mode);
        // A rule with a slider entry covers the slider, its caption and its value together; a
        // negative entry means the single control named by control_id.
        if (rule.slider_entry >= 0) {
            enable_group(dialog, rule.slider_entry, on);
        } else if (WindowHandle control = get_dlg_item(dialog, rule.control_id)) {
            enable_window(control, on);
        }
    }
}

// Shows a record that was changed in code. The controls must be filled first: read_controls alone
// would overwrite the change with what the controls still show.
void refresh(WindowHandle dialog) {
    init_controls(dialog);
    read_controls(dialog, true);
}

void close_dialog(WindowHandle dialog) {
    // The timer stops before the preview bitmap goes, so that no new tick is started for it. The
    // quit message then ends the loop in run_configure_dialog.
    kill_timer(dialog, configure_preview_timer);
    delete_preview_bitmap();
    destroy_window(dialog);
    post_quit_message(0);
}

void open_dialog(WindowHandle dialog) {
    // 2054 stays hidden, as the template made it.
    set_window_text(dialog, startup::state().show_title.c_str());
    set_timer(dialog, configure_preview_timer, 10);
    Rect outer;
    get_window_rect(dialog, &outer);
    // The size has to be recorded before fit_dialog_size first changes the window, because both
    // dialog sizes are fractions of it.
    configure_state().full_width = outer.width();
    configure_state().full_height = outer.height();
    if (get_system_metrics(SM_CXSCREEN) < 800) {
        configure_state().full_width = std::max(configure_state().full_width, 729);
        configure_state().full_height = std::max(configure_state().full_height, 500);
    }
    // No item has the index -1, so the first read_controls shows the mark of the current item
    // instead of taking the box as the user's choice.
    configure_state().seen_transform_index = -1;
    fit_dialog_size(dialog);
    show_window(dialog, SW_SHOW);
    refresh(dialog);
}

// Mix, contrast and brightness back to neutral, and the show's overlays off.
void reset_colour_steps() {
    data::state().settings.color_correct_level = 0;
    data::state().settings.sp_brightness_level = 250;
    data::state().settings.sp_contrast_level = 0;
    data::state().settings.text_art_mode = 0;
    data::state().settings.info_mode = 0;
}

bool command(WindowHandle dialog, int id) {
    switch (id) {
        case IDOK:
        case apply_id:
            read_controls(dialog, false);
            save_settings(true);
            // Posted after the save, so that a preview player that reads the file on this message
            // finds the new values.
            notify_player_windows(WM_APP + 1);
            if (id == IDOK) close_dialog(dialog);
            return true;
        case IDCANCEL:
            // Cancel keeps the changes as OK does; it only leaves out the message to the preview
            // players.
            read_controls(dialog, false);
            save_settings(true);
            close_dialog(dialog);
            return true;
        case help_id:
            open_help();
            return true;
        case defaults_id:
            data::state().settings.info_mode = 0;
            reset_settings(false);
            refresh(dialog);
            return true;
        case preview_id:
            run_test_show(dialog);
            return true;
        case size_button_id:
            data::state().settings.expert_mode = !data::state().settings.expert_mode;
            refresh(dialog);
            return true;
        case new_random_id:
            // The colour source is switched as well, so that the new seed is the one in use. The
            // seed is worked out from the previous one, not from the clock.
            data::state().settings.color_source_mode = colour_source_random;
            data::state().settings.random_seed =
                int32_t(advance_value(uint32_t(data::state().settings.random_seed), 30));
            refresh(dialog);
            return true;
        case random_to_library_id:
            add_colour_item(show::state().random_colour);
            refresh(dialog);
            return true;
        case mix_to_library_id:
            add_transform_item(show::state().mixed_colour);
            refresh(dialog);
            return true;
        case reset_id:
            reset_colour_steps();
            refresh(dialog);
            return true;
        case hidden_id:
            return true;
        case wallpaper_id:
            toggle_wallpaper();
            return true;
        // Commands without a case of their own, such as those of the check boxes, just have all
        // controls read again.
        default:
            read_controls(dialog, true);
            return true;
    }
}

void preview_tick(WindowHandle dialog) {
    sound_keep_alive();
    draw_dialog_preview(dialog, &configure_state().settings_changed);
    // The wait takes place inside the message handler, so it sets the pace of the preview and also
    // holds up the dialog's other messages for that long.
    sleep_ms(current_sleep_time());
    // Ticks that fell due while the frame was made would only make the preview lag behind.
    drain_messages(dialog, WM_TIMER);
}

}  // namespace

void init_controls(WindowHandle dialog) {
    set_dlg_item_text(dialog, size_button_id,
                      size_button_text(data::state().settings.expert_mode != 0));
    for (const ButtonDescriptor& button : button_descriptors)
        set_dlg_item_text(dialog, button.id, button.text);
    for (const CheckDescriptor& descriptor : check_descriptors)
        set_check_box(
            dialog, descriptor,
            descriptor.setting ? data::state().settings.*descriptor.setting : disable_mark());
    // This must come before the sliders are placed, as the selection can change the setting that
    // the Transform Library slider is about to show.
    select_transform_item(&data::state().settings.transform_library);
    for (int entry = 0; entry < slider_entry_count; ++entry) {
        // The range goes first because a slider holds its position within the range it has: with
        // the usual 0 to 100 still set, a position of 500 would end at 100.
        set_slider_range(dialog, entry);
        set_slider_position(dialog, entry,
                            slider_setting(data::state().settings, entry) + slider_offset(entry));
        set_dlg_item_text(dialog, slider_descriptors[entry].caption_id,
                          slider_descriptors[entry].caption);
    }
}

void read_controls(WindowHandle dialog, bool changed) {
    set_dlg_item_text(dialog, size_button_id,
                      size_button_text(data::state().settings.expert_mode != 0));
    fit_dialog_size(dialog);
    for (int id : {2000, 2001, 2002, 2003, 2004, 2005})
        read_check_box(dialog, check_descriptor(id));
    // The mark is read before the sliders, while the box still belongs to the item it was shown
    // for; read_sliders may select another.
    read_disable_mark(dialog);
    read_check_box(dialog, check_descriptor(2007));
    read_sliders(dialog);
    // Applied once everything is read, so that no half-read mixture of old and new settings takes
    // effect.
    apply_settings();
    configure_state().settings_changed = changed;
    enable_controls(dialog);
}

WindowHandle create_configure_dialog() {
    return create_dialog(&configure_dialog_template, 0, configure_procedure);
}

intptr_t configure_procedure(WindowHandle dialog, uint32_t message, WParam wparam, LParam) {
    switch (message) {
        case WM_INITDIALOG:
            open_dialog(dialog);
            return 1;
        case WM_COMMAND:
            return command(dialog, int(low_word(wparam))) ? 1 : 0;
        case WM_TIMER:
            if (wparam == configure_preview_timer) preview_tick(dialog);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            read_controls(dialog, true);
            // The sliders are asked for their positions and the message's own value is not used,
            // so one reading stands for all scroll messages already waiting and these can be
            // dropped.
            drain_messages(dialog, message);
            return 1;
        default:
            return 0;
    }
}

int run_configure_dialog() {
    WindowHandle dialog = create_configure_dialog();
    if (!dialog) return -1;
    Message message;
    // Zero is the quit message from close_dialog and a negative result is an error; both end the
    // loop. is_dialog_message also dispatches what it handles, which is how timer ticks reach
    // configure_procedure.
    while (get_message(&message, 0, 0, 0) > 0)
        is_dialog_message(dialog, &message);
    return 0;
}
