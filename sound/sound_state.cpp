/*
 * Hands out the process's single sound state, built at first use.
 */
#include "sound/sound_state.h"

namespace sound {

SoundState& state() {
    static SoundState process_state;
    return process_state;
}

}  // namespace sound
