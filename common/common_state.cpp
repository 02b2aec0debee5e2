/*
 * The object is built on the first call, then shared by reference.
 */
#include "common/common_state.h"

namespace common {

CommonState& state() {
    static CommonState process_state;
    return process_state;
}

}  // namespace common
