#include "sound/fader.h"

#include <algorithm>
#include <cmath>

#include "common/sound_link.h"
#include "platform/core/clock.h"
#include "sound/channel_playback.h"

uint32_t last_keepalive_time = 0;
uint32_t last_stop_time = 0;
int32_t fade_state = Silent;
uint32_t fade_in_start = 0;
uint32_t fade_out_start = 0;
uint32_t silent_since = 0;
int32_t level = 0;
int32_t applied_level = 0;
uint32_t silence_limit_s = default_silence_limit_s;

namespace {

// Which of two clock values is later, across the clock's wrap at 2^32.
bool later_than(uint32_t a, uint32_t b) {
    return int32_t(a - b) > 0;
}

void become_silent(uint32_t now) {
    fade_state = Silent;
    silent_since = now;
}

void start_fade_out(uint32_t origin) {
    fade_state = FadingOut;
    fade_out_start = origin;
}

// Somebody is watching: the keep-alive is newer than the stop.
void watched_transition(uint32_t now) {
    const uint32_t d = now - last_keepalive_time;
    switch (fade_state) {
        case Silent:
            if (d < 2000) {
                fade_state = FadingIn;
                fade_in_start = last_keepalive_time;
            } else if (d <= 3000) {
                fade_state = Full;
            }
            break;
        case FadingIn:
            if (now - fade_in_start < 2000) break;
            if (d <= 3000)
                fade_state = Full;
            else if (d > 4000)
                become_silent(now);
            else
                start_fade_out(last_keepalive_time + 3000);
            break;
        case Full:
            if (d <= 3000) break;
            if (d > 4000)
                become_silent(now);
            else
                start_fade_out(last_keepalive_time + 3000);
            break;
        case FadingOut:
            if (d < 2000) {
                // The fade-in resumes from the level the fade-out had reached.
                fade_state = FadingIn;
                fade_in_start = now - uint32_t(std::floor(applied_level * 0.01 * 2000));
            } else if (d <= 3000) {
                fade_state = Full;
            } else if (d > 4000) {
                become_silent(now);
            }
            break;
    }
}

// The last stop is as new as the last keep-alive or newer.
void stopped_transition(uint32_t now) {
    switch (fade_state) {
        case FadingIn:
        case Full:
            // The fade-out starts from the current level.
            start_fade_out(now - uint32_t(std::floor((1 - applied_level * 0.01) * 1000)));
            break;
        case FadingOut:
            if (now - fade_out_start >= 1000) become_silent(now);
            break;
        default:
            break;
    }
}

int32_t level_at(uint32_t now) {
    double value = 0;
    switch (fade_state) {
        case Full:
            value = 100;
            break;
        case FadingIn:
            value = std::floor(std::clamp((now - fade_in_start) * 0.0005, 0.0, 1.0) * 100);
            break;
        case FadingOut:
            value = std::floor((1 - std::clamp((now - fade_out_start) * 0.001, 0.0, 1.0)) * 100);
            break;
        default:
            break;
    }
    return std::clamp(int32_t(value), 0, 100);
}

}  // namespace

void reset_fader(uint32_t now) {
    last_keepalive_time = 0;
    last_stop_time = now;
    fade_state = Silent;
    fade_in_start = 0;
    fade_out_start = 0;
    silent_since = 0;
    level = 0;
    applied_level = 0;
}

bool update_fader(bool force, uint32_t now) {
    if (later_than(last_keepalive_time, last_stop_time))
        watched_transition(now);
    else
        stopped_transition(now);

    level = level_at(now);
    if (force || level != applied_level) {
        set_level(level);
        applied_level = level;
    }

    if (sound_settings.stay_running != 0) return false;
    if (fade_state != Silent) {
        silent_since = 0;
        return false;
    }
    return silent_since != 0 && (now - silent_since) / 1000 > silence_limit_s;
}

bool update_fader(bool force) {
    return update_fader(force, time_get_time());
}
