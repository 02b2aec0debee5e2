/*
 * Readings come from the performance counter once probe_counter has stored its tick length in the
 * shared state; clock_ms does not probe, so it uses time_get_time until another call has.
 */
#include "common/millisecond_clock.h"

#include "common/common_state.h"
#include "platform/core/clock.h"

namespace {

void probe_counter(common::CommonState& state) {
    int64_t frequency = 0;
    if (query_performance_frequency(&frequency) && frequency > 0) {
        state.counter_usable = true;
        state.microseconds_per_tick = 1000000.0 / double(frequency);
    }
}

}  // namespace

double clock_us() {
    common::CommonState& state = common::state();
    if (!state.counter_usable) probe_counter(state);
    if (!state.counter_usable) return 0.0;
    int64_t count = 0;
    query_performance_counter(&count);
    return double(count) * state.microseconds_per_tick;
}

uint32_t clock_ms() {
    if (!common::state().counter_usable) return time_get_time();
    // Going through 64-bit integers keeps the low 32 bits; converting a double above 4294967295
    // straight to uint32_t would be undefined.
    return uint32_t(uint64_t(int64_t(clock_us() * 0.001)));
}

void probe_clock() {
    common::CommonState& state = common::state();
    if (!state.counter_usable) probe_counter(state);
}
