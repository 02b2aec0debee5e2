#include "common/sleep_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace {

// The futex calls take the word's address; std::atomic<int32_t> is the int32_t itself.
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t));

long futex(const std::atomic<int32_t>* word, int op, int32_t v, const timespec* limit) {
    return syscall(SYS_futex, reinterpret_cast<const int32_t*>(word), op, v, limit, nullptr, 0);
}

}  // namespace

void SleepWord::sleep_while(int32_t seen, std::chrono::nanoseconds limit_time) const {
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    const auto ns = limit_time.count() < 0 ? 0 : limit_time.count();
    const timespec limit{static_cast<time_t>(ns / 1'000'000'000),
                         static_cast<long>(ns % 1'000'000'000)};
    // The kernel sleeps only while the word still holds `seen`; an interrupted or timed-out
    // sleep returns as well, and the caller looks again.
    if (value.load(std::memory_order_seq_cst) == seen)
        futex(&value, FUTEX_WAIT_PRIVATE, seen, &limit);
    sleepers.fetch_sub(1, std::memory_order_release);
}

void SleepWord::wake_all() {
    if (sleepers.load(std::memory_order_seq_cst) != 0)
        futex(&value, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
}
