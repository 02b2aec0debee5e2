#pragma once
// A few worker threads for the pixel work of a frame. The work is split into bands, each written
// by one thread alone, so that a frame comes out the same bit for bit on any number of threads.
// The pool takes as many threads as the processor has cores, one left for the sound player and
// the X server, at most 8, and one thread on a single core; CFX_THREADS=n sets the number (1
// runs everything on the calling thread), CFX_THREADS=cores the default.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/sleep_word.h"

class WorkPool {
  public:
    // How long tasks that must run together wait for their workers before they are called off:
    // long enough for a worker that slept to wake.
    static constexpr std::chrono::microseconds usual_gathering{200};
    // Pixels of work that pay for a band of their own: waking a thread and waiting for it costs
    // about as much as working through some tens of thousands of pixels.
    static constexpr int64_t usual_band_pixels = 65536;

    // Threads counted with the caller: 1 runs every task on the calling thread. Tests that
    // must see tasks run together, and in bands on small pictures, give a long gathering time
    // (a second or more: such a pool never gives up threads) and few pixels per band.
    explicit WorkPool(int threads, std::chrono::microseconds gathering = usual_gathering,
                      int64_t band_pixels = usual_band_pixels);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    int threads() const { return thread_count; }
    // A pool that waits a second or more for its workers never gives up threads, and work
    // that could go either way goes to them (what tests of the bands need).
    bool patient() const { return gathering >= std::chrono::seconds(1); }
    int64_t band_pixels() const { return pixels_per_band; }
    // Bands that work of this many pixels is worth, at most the threads that get a core: runs
    // whose workers do not come, and runs whose workers end late twice within 100 ms, halve
    // them, and a quiet half second adds one back.
    // Work that comes in bursts (shorter than 50 ms) more than 3 ms apart, as frames paced by a
    // sleep do, whose rate threads cannot raise, gets one band: threads would only cost CPU.
    int bands_for(int64_t pixels) const;
    // Work that goes on one thread by its own choice, without asking bands_for, counts as asked:
    // frames that follow each other without a pause are not taken for frames paced by a sleep.
    // Returns whether the work counts as paced (bands_for gives it one band).
    bool note_work() const { return paced(); }

    // Runs task(0) … task(count − 1) (count at most 32767), tasks that do not wait for each
    // other, and returns when all have ended. The caller takes part: whatever no worker has taken
    // yet it runs itself, so that a busy machine, whose workers may not get a core for a while,
    // waits for nobody.
    template <typename Task>
    void run(int count, const Task& task) {
        run_erased(count, &call<Task>, &task, false);
    }

    // Runs task(0) … task(count − 1) at the same time, each on a thread of its own (the caller
    // takes task 0), so tasks may wait for each other; count is limited to threads(). When the
    // workers do not all come within a short while (the machine is busy), it runs none and
    // gives false. Runs from several threads take turns; a task must not run the pool.
    template <typename Task>
    bool run_together(int count, const Task& task) {
        return run_erased(count, &call<Task>, &task, true);
    }

  private:
    template <typename Task>
    static void call(const void* task, int index) {
        (*static_cast<const Task*>(task))(index);
    }
    bool run_erased(int count, void (*fn)(const void*, int), const void* task, bool together);
    void work(int index);
    bool claim(uint64_t job, int count, int& index);
    void finish();
    void cut_threads();
    void ended_late();
    int usable() const;
    bool paced() const;

    int thread_count;
    std::chrono::microseconds gathering;
    int64_t pixels_per_band;
    std::vector<std::thread> workers;
    std::mutex turn;
    // The job, written before the job word moves on; read only by a worker that has claimed a
    // task of it (or joined it), so never while the next job is written.
    void (*job_fn)(const void*, int) = nullptr;
    const void* job_task = nullptr;
    // The job's number << 16 | 1 << 15 when its tasks run together | its task count (0 to
    // stop).
    std::atomic<uint64_t> job_word{0};
    // Tasks handed out (independent tasks) or workers come (tasks together), each as the job's
    // number << 16 | the count, so that a worker late for one job claims nothing of the next.
    std::atomic<uint64_t> claims{0};
    // Tasks together: the job's number << 2 | 0 while gathering, 1 to go, 2 called off.
    std::atomic<uint64_t> gate{0};
    SleepWord remaining;  // tasks not yet ended
    // Rung after every change of job_word or gate, which are too wide to sleep on themselves.
    SleepWord bell;
    // The threads that bands_for hands out, and when that last changed (steady clock ticks).
    mutable std::atomic<int> usable_threads;
    mutable std::atomic<int64_t> last_change{0};
    // When a run's workers last ended late (steady clock ticks).
    std::atomic<int64_t> last_late{0};
    // When bands_for was last asked (steady clock ticks), and whether the work is paced.
    mutable std::atomic<int64_t> last_ask{0};
    mutable std::atomic<int64_t> burst_start{0};
    mutable std::atomic<int64_t> last_pause{0};  // the last gap of more than 3 ms ended
    mutable std::atomic<bool> pacing{false};
};

// A count that one band raises and its neighbour waits for: the waiting band spins a little,
// then sleeps until it is raised (a thread that is not running cannot be spun for).
class BandSignal {
  public:
    void reset();
    // Everything written before is seen by the band that wait_for(value) lets go.
    void raise(int32_t value);
    void wait_for(int32_t value) const;
    // The count now, without waiting.
    int32_t value() const { return count.load(); }

  private:
    SleepWord count;
};

// The process's pool, made on first use with default_work_threads().
WorkPool& work_pool();
// Replaces the process's pool by one of `threads` threads (limited to 1…64).
void set_work_threads(int threads, std::chrono::microseconds gathering = WorkPool::usual_gathering,
                      int64_t band_pixels = WorkPool::usual_band_pixels);
// CFX_THREADS when it holds a number of 1…64, else machine_work_threads().
int default_work_threads();
// The cores minus one, at least 1, at most 8.
int machine_work_threads();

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

// As many bands as the pool has threads, each at least min_rows high, and no more than the
// rows' pixels (row_pixels a row) hold the pool's band_pixels(); at least one.
RowBands row_bands(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows,
                   int64_t row_pixels);

// Runs f(y0, y1) over rows lo…hi (inclusive) of row_pixels pixels each in bands as row_bands
// cuts them, band i on thread i, and true; or in one call, when one band is all there is or
// the threads do not come, and false. f must write nothing outside its rows that another band
// reads or writes.
template <typename F>
bool for_row_bands(WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows, int64_t row_pixels,
                   const F& f) {
    if (hi < lo) return false;
    const RowBands b = row_bands(pool, lo, hi, min_rows, row_pixels);
    if (b.bands == 1) {
        f(lo, hi);
        return false;
    }
    // Together, so that band i goes to thread i: the same rows as the band of a frame's tiles
    // before, still in that core's cache (side by side the uncapped show made 1.15 times the
    // frames a second this way).
    if (pool.run_together(b.bands, [&](int i) { f(b.first_row(i), b.first_row(i + 1) - 1); }))
        return true;
    f(lo, hi);
    return false;
}
