#include "platform/core/shell_open.h"

#include "platform/core/process.h"

bool shell_open(const std::string& target) {
    if (target.empty()) return false;
    // A target that looks like an option would be read as one.
    std::string argument = target[0] == '-' ? "./" + target : target;
    Process process;
    if (!start_process({"xdg-open", argument}, &process)) return false;
    close_process(process);
    return true;
}
