/*
 * Holds the one start-up state object, built on first use, and answers from it whether a preview
 * is large.
 */
#include "player/startup/startup_state.h"

const char* const product_caption = "Chromaflux 9";

namespace startup {

StartupState& state() {
    static StartupState process_state;
    return process_state;
}

}  // namespace startup

bool is_large_preview() {
    return startup::state().start_mode == StartMode::Preview &&
           startup::state().preview_width >= 400;
}
