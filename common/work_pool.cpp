#include "common/work_pool.h"

#include <sched.h>

#include <cstdlib>

namespace {

constexpr int most_threads = 64;
constexpr int most_default_threads = 8;

int limited(int threads) {
    return threads < 1 ? 1 : threads > most_threads ? most_threads : threads;
}

int usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

std::unique_ptr<WorkPool>& pool_slot() {
    static std::unique_ptr<WorkPool> pool;
    return pool;
}

}  // namespace

int default_work_threads() {
    if (const char* forced = std::getenv("CFX_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(forced, &end, 10);
        if (end != forced && *end == '\0' && n >= 1 && n <= most_threads)
            return static_cast<int>(n);
    }
    const int threads = usable_cores() - 1;
    return threads < 1 ? 1 : threads > most_default_threads ? most_default_threads : threads;
}

WorkPool& work_pool() {
    auto& pool = pool_slot();
    if (!pool) pool = std::make_unique<WorkPool>(default_work_threads());
    return *pool;
}

void set_work_threads(int threads) {
    auto& pool = pool_slot();
    pool.reset();
    pool = std::make_unique<WorkPool>(threads);
}

RowBands row_bands(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows) {
    RowBands b;
    b.lo = lo;
    b.rows = hi >= lo ? hi - lo + 1 : 0;
    const int32_t tallest = b.rows / (min_rows < 1 ? 1 : min_rows);
    b.bands = pool.threads() < tallest ? pool.threads()
              : tallest < 1            ? 1
                                       : static_cast<int>(tallest);
    return b;
}

WorkPool::WorkPool(int threads) : thread_count(limited(threads)) {
    workers.reserve(static_cast<size_t>(thread_count - 1));
    for (int i = 1; i < thread_count; ++i)
        workers.emplace_back([this, i] { work(i); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard<std::mutex> lock(turn);
        stopping = true;
        generation.fetch_add(1, std::memory_order_release);
        generation.notify_all();
    }
    for (auto& worker : workers)
        worker.join();
}

void WorkPool::run_erased(int count, void (*fn)(const void*, int), const void* task) {
    if (count > thread_count) count = thread_count;
    if (count < 1) return;
    if (count == 1) {
        fn(task, 0);
        return;
    }
    std::lock_guard<std::mutex> lock(turn);
    job_fn = fn;
    job_task = task;
    job_count = count;
    // Every worker answers, taking part or not, so that none still reads this job when the next
    // one is written.
    remaining.store(thread_count - 1, std::memory_order_relaxed);
    generation.fetch_add(1, std::memory_order_release);
    generation.notify_all();
    fn(task, 0);
    // The other tasks are short: spin a little before sleeping on them.
    int left = remaining.load(std::memory_order_acquire);
    for (int spins = 0; left != 0 && spins < 4096; ++spins) {
        __builtin_ia32_pause();
        left = remaining.load(std::memory_order_acquire);
    }
    while (left != 0) {
        remaining.wait(left, std::memory_order_acquire);
        left = remaining.load(std::memory_order_acquire);
    }
}

void WorkPool::work(int index) {
    uint64_t seen = 0;
    for (;;) {
        // Frames come in quick runs of jobs: spin a little before sleeping until the next.
        uint64_t now = generation.load(std::memory_order_acquire);
        for (int spins = 0; now == seen && spins < 4096; ++spins) {
            __builtin_ia32_pause();
            now = generation.load(std::memory_order_acquire);
        }
        while (now == seen) {
            generation.wait(seen, std::memory_order_acquire);
            now = generation.load(std::memory_order_acquire);
        }
        seen = now;
        if (stopping) return;
        if (index < job_count) job_fn(job_task, index);
        if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining.notify_one();
    }
}
