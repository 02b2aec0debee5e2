#pragma once
// The live preview of the Configure dialog: one frame of the current movie, made with the
// current settings, drawn into the dialog's preview control by the presentation mode.

#include <cstdint>

#include "platform/window/window.h"

constexpr int preview_control_id = 2041;

// One preview frame into the dialog's control 2041. settings_changed (the dialog's flag) makes
// the frame rebuild its source picture from the settings; it is cleared once used. Draws
// nothing for this tick when the control or its pixels cannot be had.
void draw_dialog_preview(WindowHandle dialog, bool* settings_changed);

// Lets the preview's bitmap go (the dialog closes) and forgets what was drawn last.
void delete_preview_bitmap();
