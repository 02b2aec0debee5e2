/*
 * Builds the data module's one shared state on the first call.
 */
#include "player/data/data_state.h"

namespace data {

DataState& state() {
    static DataState process_state;
    return process_state;
}

}  // namespace data
