#pragma once
// Time services: the multimedia millisecond clock, the performance counter and sleep.
//
// Everything that reads time goes through these functions, so a test or a headless tool can put
// the whole program on a virtual clock with set_clock_source and get the same run every time.

#include <cstdint>

// Milliseconds of the monotonic clock, wrapping at 2^32; users take differences modulo 2^32.
uint32_t time_get_time();

// The performance counter and its ticks per second. Both always succeed here.
bool query_performance_counter(int64_t* count);
bool query_performance_frequency(int64_t* frequency);

// Sleeps for the given number of milliseconds. On a virtual clock the clock's own sleep runs
// instead, so that a virtual sleep advances virtual time without waiting.
void sleep_ms(uint32_t milliseconds);

// A clock of the caller's: microseconds since an arbitrary origin, and its sleep.
struct ClockSource {
    uint64_t (*now_us)(void* context);
    void (*sleep_us)(void* context, uint64_t microseconds);
    void* context;
};

// Replaces the real clock for the whole process; nullptr restores it.
void set_clock_source(const ClockSource* source);

// A ready-made virtual clock that only moves when told to (or when slept on).
class VirtualClock {
  public:
    explicit VirtualClock(uint64_t start_us = 0) : now_us_(start_us) {}
    void advance_us(uint64_t microseconds) { now_us_ += microseconds; }
    void advance_ms(uint32_t milliseconds) { now_us_ += uint64_t{milliseconds} * 1000; }
    uint64_t now_us() const { return now_us_; }
    // Installs this clock as the process clock until uninstall() or destruction.
    void install();
    void uninstall();
    ~VirtualClock();

  private:
    uint64_t now_us_;
    ClockSource source_{};
    bool installed_ = false;
};
