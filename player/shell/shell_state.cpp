/*
 * Holds the one ShellState of the process, built on the first call.
 */
#include "player/shell/shell_state.h"

namespace shell {

ShellState& state() {
    static ShellState process_state;
    return process_state;
}

}  // namespace shell
