#pragma once
// The info line over the frame: frame statistics (milliseconds per frame and of effect work,
// and with the long form the display's size, depth and frame rate), or a message that stays
// until the user clears it.

#include <cstdint>

#include "platform/ddraw/ddraw.h"

constexpr int info_text_size = 256;

// Counts a frame and, at most every 500 ms, writes the statistics of the period into info_text
// (by the live info mode, unless info_fixed). reset starts a new period and draws nothing; draw
// puts the line on the frame surface, white on black.
HRESULT update_info_text(bool reset, bool draw);

// A message in the info line that statistics do not overwrite; shows the short line.
void show_message_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
