#pragma once
// The About box of the windowed show: the pack's name, its version and its web address.

#include <cstdint>
#include <string>

#include "platform/window/window.h"

// Runs the box (template 104) modally, owned by the window; the id of the command that ended it,
// -1 when it could not be made.
intptr_t run_about_box(WindowHandle owner);

intptr_t about_procedure(WindowHandle box, uint32_t message, WParam wparam, LParam lparam);

// The second line: "Version <pack version>  <web address without its scheme>".
std::string about_line(const char* version, const std::string& web_address);
