#pragma once
// A 32-bit word that threads sleep on until it changes, through the kernel's futex, with a
// count of sleepers so that a change costs a system call only when somebody sleeps.
//
// Every change of the word is a sequentially consistent store or read-modify-write, followed by
// a wake; a sleeper counts itself in before it looks at the word. So either the sleeper sees
// the change or the waker sees the sleeper. std::atomic's own wait, under release stores, has
// been seen to sleep through a change and its wake on a loaded machine and hang a frame for
// minutes; as a last guard a sleep here also ends after `longest_sleep`, and every caller looks
// at its condition again.

#include <atomic>
#include <chrono>
#include <cstdint>

class SleepWord {
  public:
    static constexpr std::chrono::milliseconds longest_sleep{10};

    int32_t load() const { return value.load(std::memory_order_acquire); }
    void store(int32_t v) {
        value.store(v, std::memory_order_seq_cst);
        wake_all();
    }
    // Adds `delta` and gives the value before.
    int32_t add(int32_t delta) {
        const int32_t before = value.fetch_add(delta, std::memory_order_seq_cst);
        wake_all();
        return before;
    }
    // Returns when the word may no longer hold `seen`: a change, a wake, or the limit.
    void sleep_while(int32_t seen, std::chrono::nanoseconds limit = longest_sleep) const;

  private:
    void wake_all();

    std::atomic<int32_t> value{0};
    mutable std::atomic<int32_t> sleepers{0};
};
