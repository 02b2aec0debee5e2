#pragma once
// The SuperCfg dialog: which movie is current, how often and in which order movies change, the
// way to the sound and picture dialogs and to a full-screen trial of the settings.

#include <cstdint>

#include "platform/window/window.h"

// Runs the dialog (template 1006) modally; owner is a window of this program or 0. The result of
// the modal loop: IDOK or IDCANCEL, -1 when the dialog could not be made.
intptr_t run_supercfg_dialog(WindowHandle owner);

intptr_t supercfg_procedure(WindowHandle dialog, uint32_t message, WParam wparam, LParam lparam);

// The record into the controls.
void init_supercfg_controls(WindowHandle dialog);
// The controls into the record, with the value labels; Lastrec stays as it is.
void read_supercfg_controls(WindowHandle dialog);
