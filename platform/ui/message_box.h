#pragma once
// Message boxes: a caption, a text and one OK button, with a stop sign for errors.

#include <cstdint>

#include "platform/ui/dialog.h"

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONHAND = 0x00000010;
constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr uint32_t MB_ICONWARNING = 0x00000030;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;

// Shows the text with one OK button until it is dismissed (Enter, Esc, the close box or a click
// on OK). IDOK once dismissed; 0 when no box can be shown (no display), at once.
//
// The box runs in a process of its own group, this program started afresh with a display
// connection of its own: a quit signal to the program ends the box (0 then, the WM_QUIT left for
// the program's loop), and the box ends with the program.
int message_box(WindowHandle owner, const char* text, const char* caption, uint32_t type);
