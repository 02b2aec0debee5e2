#pragma once
// Opens a file or web address with the desktop's handler for it (xdg-open), not waited for.
// The target is handed over as one argument; it is never read by a shell.

#include <string>

bool shell_open(const std::string& target);
