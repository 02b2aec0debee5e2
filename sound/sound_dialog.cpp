/*
 * Edits the sound settings record in place through two tables, sound_sliders and sound_boxes,
 * which tie control ids to record fields. init_sound_controls walks the tables from record to
 * controls, and read_sound_controls walks them back and writes the value labels. A box click or
 * slider move reaches sound_dialog_procedure, which reads every control again rather than the one
 * that changed. The controls must be filled before the first read, because a read overwrites the
 * record with whatever they hold. Saving takes the record as it stands, without another read.
 */
#include "sound/sound_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "common/common_state.h"
#include "common/sound_link.h"
#include "platform/ui/dialog.h"

namespace {

// No working copy is kept: a moved slider changes the process's record before anything is saved.
SoundSettingsRecord& settings() {
    return common::state().sound_settings;
}

// A stored double scaled to a slider position: nearest whole number, inside the range. A value
// that is not a number (a damaged file) goes to the minimum.
int nearest_position(double value, double scale, int minimum, int maximum) {
    double scaled = value * scale;
    // Tested before the clamp, whose comparisons are all false for a NaN and would let it through
    // to the int conversion, which is undefined for it.
    if (std::isnan(scaled)) return minimum;
    // Clamped while still a double, so that an infinite or huge value fits an int afterwards.
    scaled = std::clamp(scaled, double(minimum), double(maximum));
    // The conversion cuts toward zero, so half is added first: 0.29 * 100 comes out just below 29
    // and would otherwise land on 28, moving the slider each time the dialog opens.
    return int(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

constexpr uint32_t tab_stop = WS_VISIBLE | WS_TABSTOP;
// The box toggles itself when clicked, so the procedure only has to read its state.
constexpr uint32_t left_text_box = tab_stop | BS_AUTOCHECKBOX | BS_LEFTTEXT;
constexpr uint32_t slider_style = tab_stop | TBS_TOP | TBS_AUTOTICKS;
constexpr uint32_t value_style = WS_VISIBLE | SS_RIGHT;

// Every control of template 1000, in its tab order.
const ControlTemplate sound_controls[] = {
    {IDC_STATIC, ControlKind::button, "Main Tunings", 12, 8, 160, 107, WS_VISIBLE | BS_GROUPBOX},
    {master_box_id, ControlKind::button, "", 23, 19, 137, 15, left_text_box},
    {2011, ControlKind::static_text, "", 25, 43, 95, 8, WS_VISIBLE},
    {2012, ControlKind::static_text, "", 125, 43, 35, 8, value_style},
    {2010, ControlKind::trackbar, "", 24, 54, 136, 15, slider_style},
    {2014, ControlKind::static_text, "", 25, 80, 95, 8, WS_VISIBLE},
    {2015, ControlKind::static_text, "", 125, 80, 35, 8, value_style},
    {2013, ControlKind::trackbar, "", 25, 91, 136, 15, slider_style},
    {IDOK, ControlKind::button, "OK", 183, 19, 42, 15, tab_stop | BS_DEFPUSHBUTTON},
    {apply_button_id, ControlKind::button, "Apply", 183, 54, 42, 15, tab_stop},
    {defaults_button_id, ControlKind::button, "Defaults", 183, 91, 42, 15, tab_stop},
    {IDC_STATIC, ControlKind::button, "Expert Tunings", 236, 8, 160, 107, WS_VISIBLE | BS_GROUPBOX},
    {effects_box_id, ControlKind::button, "", 246, 19, 137, 15, left_text_box},
    {2018, ControlKind::static_text, "", 248, 43, 95, 8, WS_VISIBLE},
    {2019, ControlKind::static_text, "", 348, 43, 35, 8, value_style},
    {2016, ControlKind::trackbar, "", 248, 54, 136, 15, slider_style},
    {2020, ControlKind::static_text, "", 248, 80, 95, 8, WS_VISIBLE},
    {2021, ControlKind::static_text, "", 348, 80, 35, 8, value_style},
    {2017, ControlKind::trackbar, "", 248, 91, 136, 15, slider_style},
};

void percent_label(int position, char* text, int size) {
    std::snprintf(text, size_t(size), "%i %%", position);
}

void number_label(int position, char* text, int size) {
    std::snprintf(text, size_t(size), "%i", position);
}

// Shows the distance from factor 1.0, which is position 1000, always with a sign: 500 reads
// "-500", 1000 reads "+0" and 2000 reads "+1000".
void discord_label(int position, char* text, int size) {
    std::snprintf(text, size_t(size), "%+i", position - 1000);
}

// TBM_SETRANGE's parameter: the minimum in the low word, the maximum in the high word.
LParam range_of(int minimum, int maximum) {
    // The mask keeps the sign bits of a negative minimum out of the maximum's half. For 500 to
    // 2000 the result is 0x07D001F4.
    return LParam(uint32_t(minimum & 0xFFFF) | uint32_t(maximum) << 16);
}

// Takes further queued copies of the message for the dialog out unhandled: one read of the
// controls answers a whole drag.
void drop_queued(WindowHandle dialog, uint32_t message) {
    Message queued;
    while (peek_message(&queued, dialog, message, message, PM_REMOVE)) {
    }
}

// The generator hears of a saved change.
void save_and_notify() {
    // The file is written before the message goes out, since the generator answers the message by
    // looking at the file.
    save_sound_settings();
    post_to_sound_player(sound_reload_message);
}

}  // namespace

// Each row gives minimum, maximum, line step, page step, then the ids of slider, caption and value
// label. position_of and store must use inverse scales: volume 0.75 becomes position 75, and 75 is
// stored as 0.75 again.
const SoundSlider sound_sliders[4] = {
    {0, 100, 1, 10, 2010, 2011, 2012, "Sound Volume, %",
     [](const SoundSettingsRecord& s) { return nearest_position(s.sound_volume, 100, 0, 100); },
     [](SoundSettingsRecord& s, int position) { s.sound_volume = position * 0.01; }, percent_label},
    {1, 8, 1, 2, 2013, 2014, 2015, "Sound Channals Number",
     [](const SoundSettingsRecord& s) { return std::clamp(int(s.sound_channals), 1, 8); },
     [](SoundSettingsRecord& s, int position) { s.sound_channals = position; }, number_label},
    {0, 1000, 1, 10, 2016, 2018, 2019, "Max Sound Offset",
     [](const SoundSettingsRecord& s) { return nearest_position(s.sound_offset, 1000, 0, 1000); },
     [](SoundSettingsRecord& s, int position) { s.sound_offset = position * 0.001; }, number_label},
    {500, 2000, 1, 50, 2017, 2020, 2021, "Max Sound Discord",
     [](const SoundSettingsRecord& s) {
         // A stored 1.25 gives position 1250, labelled "+250"; a stored 0 is pulled up to 500.
         return nearest_position(s.sound_discord, 1000, 500, 2000);
     },
     [](SoundSettingsRecord& s, int position) { s.sound_discord = position * 0.001; },
     discord_label},
};

// The member pointers let one loop fill or read both boxes without knowing which field belongs to
// which.
const SoundBox sound_boxes[2] = {
    {master_box_id, "Common Switch On check box", &SoundSettingsRecord::enable_master},
    {effects_box_id, "Enable Sound Effects", &SoundSettingsRecord::enable_effects},
};

// Made hidden: the dialog shows itself once its controls are filled.
const DialogTemplate sound_dialog_template{"Config",
                                           22,
                                           17,
                                           408,
                                           126,
                                           WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                           "MS Sans Serif",
                                           8,
                                           sound_controls,
                                           int(std::size(sound_controls))};

// Leaves the value labels untouched, so callers follow it with read_sound_controls.
void init_sound_controls(WindowHandle dialog) {
    const SoundSettingsRecord& s = settings();
    for (const SoundBox& box : sound_boxes) {
        check_dlg_button(dialog, box.id, s.*box.field != 0 ? BST_CHECKED : BST_UNCHECKED);
        set_dlg_item_text(dialog, box.id, box.text);
    }
    for (const SoundSlider& slider : sound_sliders) {
        // The range goes before the position, because a trackbar keeps its position inside the
        // range it has at that moment.
        send_dlg_item_message(dialog, slider.slider_id, TBM_SETRANGE, 1,
                              range_of(slider.minimum, slider.maximum));
        send_dlg_item_message(dialog, slider.slider_id, TBM_SETLINESIZE, 0, slider.line);
        send_dlg_item_message(dialog, slider.slider_id, TBM_SETPAGESIZE, 0, slider.page);
        send_dlg_item_message(dialog, slider.slider_id, TBM_SETPOS, 1, slider.position_of(s));
        set_dlg_item_text(dialog, slider.caption_id, slider.caption);
    }
}

// Also normalises the record: a box field of 5 shows as checked and comes back as 1, and a volume
// of 0.333 comes back as 0.33. As the dialog reads once on opening, this happens even if the user
// touches nothing.
void read_sound_controls(WindowHandle dialog) {
    SoundSettingsRecord& s = settings();
    for (const SoundBox& box : sound_boxes)
        s.*box.field = is_dlg_button_checked(dialog, box.id) == BST_CHECKED ? 1 : 0;
    for (const SoundSlider& slider : sound_sliders) {
        // The position is asked of the control, not taken from the scroll message, so one read
        // finds the newest place of every slider.
        int position = int(send_dlg_item_message(dialog, slider.slider_id, TBM_GETPOS, 0, 0));
        slider.store(s, position);
        char text[32];
        slider.label(position, text, int(sizeof text));
        set_dlg_item_text(dialog, slider.value_id, text);
    }
}

// Returns 1 for a message handled here and 0 to leave it to the default handling.
intptr_t sound_dialog_procedure(WindowHandle dialog, uint32_t message, WParam wparam, LParam) {
    switch (message) {
        case WM_INITDIALOG:
            set_window_text(dialog, "CFX Sound Configure");
            show_window(dialog, SW_SHOWNORMAL);
            init_sound_controls(dialog);
            // Writes the value labels, which the filling above leaves empty.
            read_sound_controls(dialog);
            return 1;
        case WM_COMMAND:
            // The low word holds the id of the control that sent the command.
            switch (low_word(wparam)) {
                case IDOK:
                    save_and_notify();
                    // Only ends the message loop; run_configuration_mode destroys the dialog after
                    // it.
                    post_quit_message(0);
                    break;
                // Nothing is saved or posted, so the generator stays with the settings of the last
                // save.
                case IDCANCEL:
                    post_quit_message(0);
                    break;
                case apply_button_id:
                    save_and_notify();
                    break;
                case defaults_button_id:
                    reset_sound_settings(false);
                    save_and_notify();
                    // The controls still show the old values and must be refilled before they are
                    // read, or the read would put those values back over the defaults.
                    init_sound_controls(dialog);
                    read_sound_controls(dialog);
                    break;
                // Takes the box clicks. Reading all controls on any other command does no harm, as
                // a repeated read gives the same record.
                default:
                    read_sound_controls(dialog);
                    break;
            }
            return 1;
        case WM_HSCROLL:
        case WM_VSCROLL:
            read_sound_controls(dialog);
            drop_queued(dialog, message);
            return 1;
        default:
            return 0;
    }
}
