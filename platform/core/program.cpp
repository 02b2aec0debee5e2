/*
 * Finds the running program's file through the link /proc/self/exe, unless a test has set a path,
 * and judges the installed place from that text alone.
 */
#include "platform/core/program.h"

#include <unistd.h>
#include <climits>

namespace {
std::string& path_override() {
    static std::string path;
    return path;
}
}  // namespace

std::string program_path() {
    if (!path_override().empty()) return path_override();
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
}

const char* executable_suffix() {
    return "";
}

bool runs_from_installed_place() {
    std::string path = program_path();
    size_t slash = path.rfind('/');
    // Two characters before the slash are read next: in "/p/1/x" they are "/" and "1".
    if (slash == std::string::npos || slash < 2) return false;
    // ".../<pack>/1/<program>"
    return path[slash - 1] == '1' && path[slash - 2] == '/';
}

void set_program_path_for_testing(const std::string& path) {
    path_override() = path;
}
