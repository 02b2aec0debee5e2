#pragma once
// The loudness envelope of the generator: keep-alive and stop messages, as the times they last
// arrived, turn into a level from 0 to 100 that fades in over 2 s while somebody watches, holds
// until the last keep-alive is 3 s old, and fades out over the next second; a stop fades out at
// once over one second. Every time is a multimedia-clock value and every difference is taken
// modulo 2^32.

#include <cstdint>

enum FadeState : int32_t { Silent = 0, FadingIn = 1, Full = 2, FadingOut = 3 };

// Silence longer than this many whole seconds ends a generator whose settings do not ask it
// to stay running.
constexpr uint32_t default_silence_limit_s = 60;

// The envelope's values live in the sound state (sound/sound_state.h).

// The start of generator mode: every value of the envelope at its start value, the last stop
// at `now`.
void reset_fader(uint32_t now);

// Moves the envelope on to the time `now`, hands a changed level (or any level, when forced)
// to the channels, and tells whether the generator should end because it has been silent for
// too long (only when stay_running is 0).
bool update_fader(bool force, uint32_t now);

// The same on the multimedia clock.
bool update_fader(bool force);
