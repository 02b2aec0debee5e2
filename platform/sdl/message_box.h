#pragma once
// Message boxes and beeps.

#include <cstdint>

#include "platform/window/window.h"

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONHAND = 0x00000010;
constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr uint32_t MB_ICONWARNING = 0x00000030;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows the text with one OK button until it is dismissed, over the owner's window when it has
// one. IDOK once dismissed; 0 when no box can be shown (no display), at once.
int message_box(WindowHandle owner, const char* text, const char* caption, uint32_t type);

// The system's simple beep (0xFFFFFFFF and the MB_ICON... kinds) and a tone of a frequency and
// length, which takes that long. Both ring the X display's bell and are silent without one;
// false then.
bool message_beep(uint32_t type);
bool beep(uint32_t frequency_hz, uint32_t duration_ms);
