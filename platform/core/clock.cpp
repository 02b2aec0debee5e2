/*
 * Serves time readings and sleeps from one process-wide source pointer: null means the system's
 * monotonic clock, otherwise the caller's callbacks. Readings start as microseconds, so the
 * millisecond clock and the counter share one time line.
 */
#include "platform/core/clock.h"

#include <atomic>
#include <ctime>

namespace {

// Only the pointer is kept, so a source must outlive its installation.
std::atomic<const ClockSource*> clock_source{nullptr};

uint64_t monotonic_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

uint64_t now_us() {
    const ClockSource* source = clock_source.load(std::memory_order_acquire);
    return source ? source->now_us(source->context) : monotonic_us();
}

}  // namespace

uint32_t time_get_time() {
    return uint32_t(now_us() / 1000u);
}

bool query_performance_counter(int64_t* count) {
    if (!count) return false;
    *count = int64_t(now_us());
    return true;
}

bool query_performance_frequency(int64_t* frequency) {
    if (!frequency) return false;
    *frequency = 1000000;
    return true;
}

void sleep_ms(uint32_t milliseconds) {
    const ClockSource* source = clock_source.load(std::memory_order_acquire);
    if (source) {
        source->sleep_us(source->context, uint64_t{milliseconds} * 1000u);
        return;
    }
    // 1500 ms becomes 1 s and 500000000 ns, as nanosleep needs a nanosecond part below one second.
    timespec delay{time_t(milliseconds / 1000u), long(milliseconds % 1000u) * 1000000L};
    // A signal ends nanosleep early with the remainder in delay; the loop sleeps that too.
    while (nanosleep(&delay, &delay) != 0) {
    }
}

void set_clock_source(const ClockSource* source) {
    clock_source.store(source, std::memory_order_release);
}

void VirtualClock::install() {
    source_.context = this;
    source_.now_us = [](void* self) { return static_cast<VirtualClock*>(self)->now_us_; };
    source_.sleep_us = [](void* self, uint64_t us) {
        static_cast<VirtualClock*>(self)->now_us_ += us;
    };
    // Published only once its fields are filled in.
    set_clock_source(&source_);
    installed_ = true;
}

void VirtualClock::uninstall() {
    // Destroying a clock never installed leaves the current source alone.
    if (installed_) set_clock_source(nullptr);
    installed_ = false;
}

VirtualClock::~VirtualClock() {
    uninstall();
}
