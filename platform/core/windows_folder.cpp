/*
 * Builds the path from the environment at each call, falling back to "./.local/share" without
 * HOME.
 */
#include "platform/core/windows_folder.h"

#include <cstdlib>

std::string windows_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home) return data_home;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share";
}
