#pragma once
// The Configure dialog: every visual setting on sliders, boxes and buttons, with a live preview
// of the current movie drawn with the settings as they are being changed.

#include <cstdint>

#include "platform/window/window.h"

constexpr uintptr_t configure_preview_timer = 2;

// Opens the dialog (template 1004) modeless and without owner, then hands every message to it
// until it closes. 0 when it closed; -1 when it could not be made.
int run_configure_dialog();

// Makes the dialog and shows it; 0 on failure. run_configure_dialog's first step, and what
// tests drive.
WindowHandle create_configure_dialog();
intptr_t configure_procedure(WindowHandle dialog, uint32_t message, WParam wparam, LParam lparam);

// Settings into the controls.
void init_controls(WindowHandle dialog);
// Controls into the settings: value labels, the dialog's size, which controls are enabled.
// changed: the settings may differ now, so that the preview makes its picture anew.
void read_controls(WindowHandle dialog, bool changed);

namespace dialogs {

// What the Configure dialog keeps between its messages.
struct ConfigureState {
    // The preview's mark that the settings changed since its last frame.
    bool settings_changed = false;
    // The dialog's full outer size as made, which both of its sizes are taken from.
    int full_width = 0;
    int full_height = 0;
    // The Transform Library item the disable mark was last shown for.
    int32_t seen_transform_index = -1;
};
ConfigureState& configure_state();

}  // namespace dialogs
