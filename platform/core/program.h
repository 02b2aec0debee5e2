#pragma once
// Facts about the running program: its file, the platform's executable suffix, and whether it
// runs from its installed place in a pack.

#include <string>

// The full file name of the running program, resolved ("" when the system does not tell).
std::string program_path();

// The suffix that program files carry on this platform: none here.
const char* executable_suffix();

// True when the program runs from its installed place: its resolved folder is a pack's data
// folder, the one-character folder "1" below the install folder.
bool runs_from_installed_place();

// Overrides what program_path reports, for tests that play a program installed elsewhere;
// an empty text restores the real answer.
void set_program_path_for_testing(const std::string& path);
