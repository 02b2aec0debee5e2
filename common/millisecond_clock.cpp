#include "common/millisecond_clock.h"

#include "platform/core/clock.h"

namespace {
bool counter_usable = false;
double microseconds_per_tick = 0.0;

void probe_counter() {
    int64_t frequency = 0;
    if (query_performance_frequency(&frequency) && frequency > 0) {
        counter_usable = true;
        microseconds_per_tick = 1000000.0 / double(frequency);
    }
}
}  // namespace

double clock_us() {
    if (!counter_usable) probe_counter();
    if (!counter_usable) return 0.0;
    int64_t count = 0;
    query_performance_counter(&count);
    return double(count) * microseconds_per_tick;
}

uint32_t clock_ms() {
    if (!counter_usable) return time_get_time();
    return uint32_t(uint64_t(int64_t(clock_us() * 0.001)));
}

void probe_clock() {
    if (!counter_usable) probe_counter();
}
