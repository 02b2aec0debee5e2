/*
 * Builds the one shared display state on the first call.
 */
#include "player/display/display_state.h"

namespace display {

DisplayState& state() {
    static DisplayState process_state;
    return process_state;
}

}  // namespace display
