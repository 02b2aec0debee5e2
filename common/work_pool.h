#pragma once
// A few worker threads for the pixel work of a frame. The work is split into bands, each written
// by one thread alone, so that a frame comes out the same bit for bit on any number of threads.
// The pool has as many threads as the processor has cores, one left for the sound player and
// the X server, at most 8; one thread on a single core. CFX_THREADS=n sets the number (1 makes
// everything run on the calling thread, as tests of the single-threaded frames want).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkPool {
  public:
    // Threads counted with the caller: 1 runs every task on the calling thread.
    explicit WorkPool(int threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    int threads() const { return thread_count; }

    // Runs task(0) … task(count − 1) at the same time, each on a thread of its own (the caller
    // takes task 0), and returns when all have ended. count is limited to threads(), so tasks may
    // wait for each other. Runs from several threads take turns; a task must not run the pool.
    template <typename Task>
    void run(int count, const Task& task) {
        run_erased(count, &call<Task>, &task);
    }

  private:
    template <typename Task>
    static void call(const void* task, int index) {
        (*static_cast<const Task*>(task))(index);
    }
    void run_erased(int count, void (*fn)(const void*, int), const void* task);
    void work(int index);

    int thread_count;
    std::vector<std::thread> workers;
    std::mutex turn;
    // The job of the current generation; written before generation moves on.
    void (*job_fn)(const void*, int) = nullptr;
    const void* job_task = nullptr;
    int job_count = 0;
    std::atomic<uint64_t> generation{0};
    std::atomic<int> remaining{0};
    bool stopping = false;
};

// The process's pool, made on first use with default_work_threads().
WorkPool& work_pool();
// Replaces the process's pool by one of `threads` threads (limited to 1…64).
void set_work_threads(int threads);
// CFX_THREADS when it holds a number of 1…64, else the cores minus one, at least 1, at most 8.
int default_work_threads();

// Spins, then yields, until ready() holds: for a band that waits for its neighbour.
template <typename Ready>
void wait_for_neighbour(const Ready& ready) {
    for (int spins = 0; !ready(); ++spins) {
        if (spins < 256) {
            __builtin_ia32_pause();
        } else {
            std::this_thread::yield();
        }
    }
}

// Rows lo…hi cut into `bands` bands of nearly equal height; band i is first_row(i)…first_row(i
// + 1) − 1.
struct RowBands {
    int32_t lo = 0;
    int32_t rows = 0;
    int bands = 1;
    int32_t first_row(int i) const {
        return lo + static_cast<int32_t>(static_cast<int64_t>(rows) * i / bands);
    }
};

// As many bands as the pool has threads, each at least min_rows high, at least one.
RowBands row_bands(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows);

// Runs f(y0, y1) over rows lo…hi (inclusive) in bands of at least min_rows rows, one band per
// thread; f must write nothing outside its rows that another band reads or writes.
template <typename F>
void for_row_bands(WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows, const F& f) {
    if (hi < lo) return;
    const RowBands b = row_bands(pool, lo, hi, min_rows);
    if (b.bands == 1) {
        f(lo, hi);
        return;
    }
    pool.run(b.bands, [&](int i) { f(b.first_row(i), b.first_row(i + 1) - 1); });
}
