/*
 * Turns the ages of the last keep-alive and the last stop into a sound level of 0 to 100 and
 * passes it to the channels. Each update picks the watched or the stopped transition, derives the
 * level from the resulting state and its start time, then sends it on if it changed. Fades are
 * timestamps rather than counters, so the level doesn't depend on how often updates come.
 */
#include "sound/fader.h"

#include <algorithm>
#include <cmath>

#include "common/common_state.h"
#include "platform/core/clock.h"
#include "sound/channel_playback.h"
#include "sound/sound_state.h"

namespace {

using sound::SoundState;

// Which of two clock values is later, across the clock's wrap at 2^32.
bool later_than(uint32_t a, uint32_t b) {
    // The unsigned difference wraps, so 5 counts as later than 0xFFFFFFF0 (difference 21). This
    // holds while the two times are less than 2^31 ms apart.
    return int32_t(a - b) > 0;
}

void become_silent(SoundState& s, uint32_t now) {
    s.fade_state = Silent;
    s.silent_since = now;
}

void start_fade_out(SoundState& s, uint32_t origin) {
    s.fade_state = FadingOut;
    s.fade_out_start = origin;
}

// Somebody is watching: the keep-alive is newer than the stop.
void watched_transition(SoundState& s, uint32_t now) {
    const uint32_t d = now - s.last_keepalive_time;
    switch (s.fade_state) {
        case Silent:
            // The fade-in counts from the keep-alive, not from this update: noticed 500 ms late,
            // it starts at level 25. From 2000 ms on it would already be complete, hence Full.
            if (d < 2000) {
                s.fade_state = FadingIn;
                s.fade_in_start = s.last_keepalive_time;
            } else if (d <= 3000) {
                s.fade_state = Full;
            }
            break;
        case FadingIn:
            if (now - s.fade_in_start < 2000) break;
            if (d <= 3000)
                s.fade_state = Full;
            else if (d > 4000)
                become_silent(s, now);
            else
                start_fade_out(s, s.last_keepalive_time + 3000);
            break;
        case Full:
            if (d <= 3000) break;
            // The fade-out is dated to 3000 ms after the keep-alive and lasts 1000 ms, so an
            // update at 3500 ms lands on level 50, and one past 4000 ms finds it over.
            if (d > 4000)
                become_silent(s, now);
            else
                start_fade_out(s, s.last_keepalive_time + 3000);
            break;
        case FadingOut:
            if (d < 2000) {
                // The fade-in resumes from the level the fade-out had reached.
                s.fade_state = FadingIn;
                // At level 50 the start is set 1000 ms back, where level_at gives 50 again, so
                // there is no jump.
                s.fade_in_start = now - uint32_t(std::floor(s.applied_level * 0.01 * 2000));
            } else if (d <= 3000) {
                s.fade_state = Full;
            } else if (d > 4000) {
                become_silent(s, now);
            }
            break;
    }
}

// The last stop is as new as the last keep-alive or newer.
void stopped_transition(SoundState& s, uint32_t now) {
    switch (s.fade_state) {
        case FadingIn:
        case Full:
            // The fade-out starts from the current level.
            start_fade_out(s, now - uint32_t(std::floor((1 - s.applied_level * 0.01) * 1000)));
            break;
        case FadingOut:
            if (now - s.fade_out_start >= 1000) become_silent(s, now);
            break;
        default:
            break;
    }
}

int32_t level_at(const SoundState& s, uint32_t now) {
    double value = 0;
    switch (s.fade_state) {
        case Full:
            value = 100;
            break;
        case FadingIn:
            value = std::floor(std::clamp((now - s.fade_in_start) * 0.0005, 0.0, 1.0) * 100);
            break;
        case FadingOut:
            value = std::floor((1 - std::clamp((now - s.fade_out_start) * 0.001, 0.0, 1.0)) * 100);
            break;
        default:
            break;
    }
    return std::clamp(int32_t(value), 0, 100);
}

}  // namespace

void reset_fader(uint32_t now) {
    SoundState& s = sound::state();
    s.last_keepalive_time = 0;
    s.last_stop_time = now;
    s.fade_state = Silent;
    s.fade_in_start = 0;
    s.fade_out_start = 0;
    // Zero means no silence is being timed, so update_fader can't return true until become_silent
    // sets a time.
    s.silent_since = 0;
    s.level = 0;
    s.applied_level = 0;
}

bool update_fader(bool force, uint32_t now) {
    SoundState& s = sound::state();
    if (later_than(s.last_keepalive_time, s.last_stop_time))
        watched_transition(s, now);
    else
        stopped_transition(s, now);

    s.level = level_at(s, now);
    // force sends even an unchanged level, which channels need once their volume was set
    // elsewhere.
    if (force || s.level != s.applied_level) {
        set_level(s.level);
        s.applied_level = s.level;
    }

    if (common::state().sound_settings.stay_running != 0) return false;
    if (s.fade_state != Silent) {
        s.silent_since = 0;
        return false;
    }
    // Whole seconds must exceed the limit: with 10, true comes from 11000 ms on.
    return s.silent_since != 0 && (now - s.silent_since) / 1000 > s.silence_limit_s;
}

bool update_fader(bool force) {
    return update_fader(force, time_get_time());
}
