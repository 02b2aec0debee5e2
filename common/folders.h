#pragma once
// Where the pack's files live. The install folder holds the sound player and its settings; the
// data folder "1/" below it holds the player and every file the player reads.
//
// Each function returns a static text of its own that stays valid until its next call. Folder
// texts end with '/' (the empty text, meaning the current folder, is the one exception).

#include <string>

// The running program's folder, ending with '/'; "" when the system does not tell.
const char* program_folder();

// The program's file name without its folder, lower-cased when asked.
const char* program_file_name(bool lower);

// Worked out once per process. A program running from its installed place (the pack's "1/")
// takes the folder above its own. A program of a system install (see shipped_folder) takes the
// user's own pack, $XDG_DATA_HOME/cfx9pack/, and makes it at its first start (make_user_pack).
// Otherwise the registry's "InstallPath" of the pack's key gives it when that is an absolute
// folder holding the sound player. "" (no install folder) when there is no key, no readable
// value, or the value names no such folder.
const char* install_folder();

// The read-only pack of a system install: the programs lie in "<prefix>/bin/" and the pack the
// install shipped in "<prefix>/share/cfx9pack/" (it holds "1/playlist.bin"). That folder, or ""
// when the program does not run from a system install. Worked out with install_folder.
const char* shipped_folder();

// The program runs from a system install (shipped_folder is its pack).
bool runs_from_system_install();

// The user's pack of a system install: the folder and its "1/", the playlist and the movie
// settings copied from the shipped pack where the user has none yet, and the key file
// ("InstallPath" the user's pack, "ShippedPath" the shipped one) written when it says otherwise.
// Movies and sample banks are not copied; readers take them from the shipped pack (see
// pack_file_for_reading). False when the folder cannot be made.
bool make_user_pack(const std::string& user_pack, const std::string& shipped);

// The pack file `name` below `folder` of the install folder ("" or "1/") as a reader finds it:
// the user's own copy when there is one, else the shipped pack's, else the user's path (which
// then fails its open). For the movies and banks a system install leaves in the shipped pack.
const char* pack_file_for_reading(const char* folder, const char* name);

// The folder of the sound player's program: beside the player's pack folder in a pack, the
// player's own folder in a system install.
const char* sound_program_folder();

// The folder of the sound player's own files (its settings and banks): the user's pack in a
// system install, else the program's own folder.
const char* sound_files_folder();

// install_folder followed by "1/"; "" when there is no install folder.
const char* data_folder();

// data_folder followed by the name; "" (which fails every open) when there is no data folder or
// the path would be too long.
const char* data_path(const char* name);

// The registry key of the pack's install path, below the configuration folders.
constexpr const char* pack_registry_key = "Pictovia/CFX9Pack";

// Forgets the cached install folder, so that a test can work it out again.
void reset_install_folder_for_testing();
