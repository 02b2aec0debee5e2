/*
 * Holds the show's single state object, built on the first call.
 */
#include "player/show/show_state.h"

namespace show {

ShowState& state() {
    static ShowState process_state;
    return process_state;
}

}  // namespace show
