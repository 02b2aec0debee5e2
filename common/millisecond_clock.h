#pragma once
// The player's clock for everything it times: frames, effects, movie changes, the emblem cycle,
// the keep-alive and the settings' seeds. Until probe_clock has found the performance counter
// it is the multimedia time.

#include <cstdint>

// Microseconds from the performance counter; probes it on first use; 0.0 when there is none.
double clock_us();

// Milliseconds, wrapping at 2^32; users take differences in unsigned arithmetic.
uint32_t clock_ms();

// Looks for the performance counter once, at start-up.
void probe_clock();
