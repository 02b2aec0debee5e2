#pragma once
// The loudness envelope of the generator: keep-alive and stop messages, as the times they last
// arrived, turn into a level from 0 to 100 that fades in over 2 s while somebody watches, holds
// until the last keep-alive is 3 s old, and fades out over the next second; a stop fades out at
// once over one second. Every time is a multimedia-clock value and every difference is taken
// modulo 2^32.

#include <cstdint>

enum FadeState : int32_t { Silent = 0, FadingIn = 1, Full = 2, FadingOut = 3 };

extern uint32_t last_keepalive_time;  // time of the last keep-alive
extern uint32_t last_stop_time;       // time of the last stop
extern int32_t fade_state;
extern uint32_t fade_in_start;
extern uint32_t fade_out_start;
extern uint32_t silent_since;  // when the envelope last became Silent; 0: no silence timed
extern int32_t level;          // computed by the last update_fader, 0 … 100
extern int32_t applied_level;  // last handed to the channels with set_level

// Silence longer than this many whole seconds ends a generator whose settings do not ask it
// to stay running.
constexpr uint32_t default_silence_limit_s = 60;
extern uint32_t silence_limit_s;

// The start of generator mode: every value at its start value, the last stop at `now`.
void reset_fader(uint32_t now);

// Moves the envelope on to the time `now`, hands a changed level (or any level, when forced)
// to the channels, and tells whether the generator should end because it has been silent for
// too long (only when stay_running is 0).
bool update_fader(bool force, uint32_t now);

// The same on the multimedia clock.
bool update_fader(bool force);
