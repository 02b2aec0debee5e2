#pragma once
// Where the pack's files live. The install folder holds the sound player and its settings; the
// data folder "1/" below it holds the player and every file the player reads.
//
// Each function returns a static text of its own that stays valid until its next call. Folder
// texts end with '/' (the empty text, meaning the current folder, is the one exception).

// The running program's folder, ending with '/'; "" when the system does not tell.
const char* program_folder();

// The program's file name without its folder, lower-cased when asked.
const char* program_file_name(bool lower);

// Worked out once per process. A program running from its installed place (the pack's "1/")
// takes the folder above its own; otherwise the registry's "InstallPath" of the pack's key gives
// it when that is an absolute folder holding the sound player. "" (no install folder) when there
// is no key, no readable value, or the value names no such folder.
const char* install_folder();

// install_folder followed by "1/".
const char* data_folder();

// data_folder followed by the name; "" (which fails every open) when it would be too long.
const char* data_path(const char* name);

// The registry key of the pack's install path, below the configuration folders.
constexpr const char* pack_registry_key = "Pictovia/CFX9Pack";

// Forgets the cached install folder, so that a test can work it out again.
void reset_install_folder_for_testing();
