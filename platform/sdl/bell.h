#pragma once
// Beeps: the system's simple beep and a tone of a frequency and length.

#include <cstdint>

// The system's simple beep (0xFFFFFFFF and the MB_ICON... kinds) and a tone of a frequency and
// length, which takes that long. Both ring the X display's bell and are silent without one;
// false then.
bool message_beep(uint32_t type);
bool beep(uint32_t frequency_hz, uint32_t duration_ms);
