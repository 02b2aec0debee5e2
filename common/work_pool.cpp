#include "common/work_pool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int most_threads = 64;
constexpr int most_default_threads = 8;
// How long a worker waits for the next job on its core before it sleeps: while the jobs come
// without pauses, and else.
constexpr std::chrono::microseconds worker_spin{1000}, worker_spin_between_pauses{3};
// Work that has gone on this long without a pause of a millisecond is not paced.
constexpr std::chrono::milliseconds unpaused_burst{50};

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

int machine_work_threads() {
    const int threads = usable_cores() - 1;
    return threads < 1 ? 1 : threads > most_default_threads ? most_default_threads : threads;
}

int default_work_threads() {
    if (const char* forced = std::getenv("CFX_THREADS")) {
        if (std::strcmp(forced, "cores") == 0) return machine_work_threads();
        char* end = nullptr;
        const long n = std::strtol(forced, &end, 10);
        if (end != forced && *end == '\0' && n >= 1 && n <= most_threads)
            return static_cast<int>(n);
    }
    // Frames paced by a sleep get one band whatever the pool holds, so the threads cost the
    // show at its default pace nothing; uncapped it made twice the frames a second with them.
    return machine_work_threads();
}

WorkPool& work_pool() {
    auto& pool = pool_slot();
    if (!pool) pool = std::make_unique<WorkPool>(default_work_threads());
    return *pool;
}

void set_work_threads(int threads, std::chrono::microseconds gathering, int64_t band_pixels) {
    auto& pool = pool_slot();
    pool.reset();
    pool = std::make_unique<WorkPool>(threads, gathering, band_pixels);
}

RowBands row_bands(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows,
                   int64_t row_pixels) {
    RowBands b;
    b.lo = lo;
    b.rows = hi >= lo ? hi - lo + 1 : 0;
    const int32_t tallest = std::min(b.rows / (min_rows < 1 ? 1 : min_rows), most_threads);
    b.bands = std::max(1, std::min(pool.bands_for(int64_t{b.rows} * row_pixels), tallest));
    return b;
}

int WorkPool::bands_for(int64_t pixels) const {
    if (paced()) return 1;
    const int64_t bands = pixels / pixels_per_band;
    const int most = usable();
    return bands < 1 ? 1 : bands > most ? most : static_cast<int>(bands);
}

namespace {

constexpr uint64_t job_shift = 16;
constexpr uint64_t together_bit = 1 << 15;
constexpr uint64_t count_mask = together_bit - 1;
constexpr uint64_t gate_gathering = 0, gate_go = 1, gate_called_off = 2;

// Spins while ready() is false, at most for the given time; true when it became true.
template <typename Ready>
bool spin_briefly(const Ready& ready,
                  std::chrono::microseconds time = std::chrono::microseconds(20)) {
    const auto until = std::chrono::steady_clock::now() + time;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
            __builtin_ia32_pause();
        }
        if (std::chrono::steady_clock::now() > until) return ready();
    }
}

}  // namespace

WorkPool::WorkPool(int threads, std::chrono::microseconds gathering, int64_t band_pixels)
    : thread_count(limited(threads)),
      gathering(gathering),
      pixels_per_band(band_pixels < 1 ? 1 : band_pixels),
      usable_threads(thread_count) {
    workers.reserve(static_cast<size_t>(thread_count - 1));
    for (int i = 1; i < thread_count; ++i)
        workers.emplace_back([this, i] { work(i); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard<std::mutex> lock(turn);
        const uint64_t job = (job_word.load(std::memory_order_relaxed) >> job_shift) + 1;
        job_word.store(job << job_shift, std::memory_order_seq_cst);
        bell.add(1);
    }
    for (auto& worker : workers)
        worker.join();
}

bool WorkPool::claim(uint64_t job, int count, int& index) {
    uint64_t c = claims.load(std::memory_order_acquire);
    for (;;) {
        if (c >> job_shift != job || static_cast<int>(c & count_mask) >= count) return false;
        if (claims.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) {
            index = static_cast<int>(c & count_mask);
            return true;
        }
    }
}

void WorkPool::finish() {
    remaining.add(-1);
}

bool WorkPool::run_erased(int count, void (*fn)(const void*, int), const void* task,
                          bool together) {
    if (together && count > thread_count) count = thread_count;
    if (count > int{count_mask}) count = int{count_mask};
    if (count < 1) return true;
    if (count == 1 || thread_count == 1) {
        for (int index = 0; index < count; ++index)
            fn(task, index);
        return true;
    }
    std::lock_guard<std::mutex> lock(turn);
    const uint64_t job = (job_word.load(std::memory_order_relaxed) >> job_shift) + 1;
    job_fn = fn;
    job_task = task;
    claims.store(job << job_shift, std::memory_order_relaxed);
    gate.store(job << 2 | gate_gathering, std::memory_order_relaxed);
    remaining.store(together ? count - 1 : count);
    job_word.store(job << job_shift | (together ? together_bit : 0) | uint64_t(count),
                   std::memory_order_seq_cst);
    bell.add(1);
    const auto start = std::chrono::steady_clock::now();
    if (together) {
        const uint64_t all = job << job_shift | uint64_t(count - 1);
        const bool came =
            spin_briefly([&] { return claims.load(std::memory_order_acquire) == all; }, gathering);
        // The last worker may come just after the call-off: it reads the gate and leaves.
        gate.store(job << 2 | (came ? gate_go : gate_called_off), std::memory_order_seq_cst);
        bell.add(1);
        if (!came) {
            claims.store((job + 1) << job_shift, std::memory_order_release);
            cut_threads();
            return false;
        }
        fn(task, 0);
    } else {
        for (int index = 0; claim(job, count, index);) {
            fn(task, index);
            finish();
        }
    }
    const auto own_end = std::chrono::steady_clock::now();
    auto done = [this] { return remaining.load() == 0; };
    if (!spin_briefly(done)) {
        for (int32_t left = remaining.load(); left != 0; left = remaining.load())
            remaining.sleep_while(left);
    }
    // Waiting much longer for the others than working oneself, and longer than a wake from the
    // kernel takes: they do not get a core.
    const auto waited = std::chrono::steady_clock::now() - own_end;
    if (waited > 4 * (own_end - start) + std::chrono::milliseconds(1)) ended_late();
    return true;
}

void WorkPool::ended_late() {
    // Once is a worker taken off its core for a moment, which a machine running a dozen
    // threads does now and then; again soon after is a machine without room for them.
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto since = std::chrono::steady_clock::duration(
        now - last_late.exchange(now, std::memory_order_relaxed));
    if (since < std::chrono::milliseconds(100)) cut_threads();
}

void WorkPool::cut_threads() {
    if (patient()) return;
    const int usable = usable_threads.load(std::memory_order_relaxed);
    usable_threads.store(usable > 1 ? usable / 2 : 1, std::memory_order_relaxed);
    last_change.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                      std::memory_order_relaxed);
}

bool WorkPool::paced() const {
    if (patient()) return false;
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto gap = std::chrono::steady_clock::duration(
        now - last_ask.exchange(now, std::memory_order_relaxed));
    // Frames that follow a sleep are paced by it (the shortest is 5 ms): threads would only add
    // CPU, and at the 5 ms sleep they tripled it for no more frames. Frames that follow each
    // other within a millisecond or two (an uncapped show, a benchmark), and work that goes on
    // for 50 ms without a pause (frames far too big for their pace), gain. A frame of the show
    // under load takes longer than 10 ms, so the burst must be longer. The asks of one paced
    // frame lie a millisecond or more apart as well (its picture, then its way to the screen):
    // within 10 ms of the sleep they stay paced.
    if (gap > std::chrono::milliseconds(1)) {
        burst_start.store(now, std::memory_order_relaxed);
        if (gap > std::chrono::milliseconds(3)) last_pause.store(now, std::memory_order_relaxed);
        const auto since_pause =
            std::chrono::steady_clock::duration(now - last_pause.load(std::memory_order_relaxed));
        pacing.store(since_pause < std::chrono::milliseconds(10), std::memory_order_relaxed);
    } else if (std::chrono::steady_clock::duration(
                   now - burst_start.load(std::memory_order_relaxed)) > unpaused_burst) {
        pacing.store(false, std::memory_order_relaxed);
    }
    return pacing.load(std::memory_order_relaxed);
}

int WorkPool::usable() const {
    int n = usable_threads.load(std::memory_order_relaxed);
    if (n < thread_count) {
        // A thread more after a quiet while, to find out whether the machine has room again.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        const auto since =
            std::chrono::steady_clock::duration(now - last_change.load(std::memory_order_relaxed));
        if (since > std::chrono::milliseconds(500)) {
            usable_threads.store(++n, std::memory_order_relaxed);
            last_change.store(now, std::memory_order_relaxed);
        }
    }
    return n;
}

void WorkPool::work(int index) {
    uint64_t seen = 0;
    // Jobs that came without a pause before them: a frame makes two or three, and an uncapped
    // show's frames follow each other within a millisecond or two.
    constexpr int jobs_without_pause = 4;
    constexpr auto pause = std::chrono::milliseconds(2);
    int jobs_since_pause = 0;
    auto last_job = std::chrono::steady_clock::now();
    for (;;) {
        // The jobs of frames that follow each other at once come a fraction of a millisecond
        // apart: spinning through that gap saves a wake from the kernel, which costs some tens
        // of microseconds a job and made the workers late for tasks that run together. Frames
        // with pauses between them (a short sleep; a longer one gets no bands at all) would
        // only pay for the spinning.
        const auto spin =
            jobs_since_pause >= jobs_without_pause ? worker_spin : worker_spin_between_pauses;
        auto moved = [&] { return job_word.load(std::memory_order_acquire) != seen; };
        if (!spin_briefly(moved, spin)) {
            // The bell is looked at before the job word, so a ring after the look wakes us. A
            // job missed costs nothing but this worker's share (the caller runs what nobody
            // takes, and calls off tasks together), so an idle worker wakes once a second at
            // most, not at the short guard of the waits inside a job.
            for (int32_t rung = bell.load(); job_word.load(std::memory_order_acquire) == seen;
                 rung = bell.load()) {
                bell.sleep_while(rung, std::chrono::seconds(1));
            }
        }
        const auto now = std::chrono::steady_clock::now();
        jobs_since_pause = now - last_job > pause ? 0 : jobs_since_pause + 1;
        last_job = now;
        seen = job_word.load(std::memory_order_acquire);
        const uint64_t job = seen >> job_shift;
        const auto count = static_cast<int>(seen & count_mask);
        if (count == 0) return;
        if (!(seen & together_bit)) {
            for (int task = 0; claim(job, count, task);) {
                job_fn(job_task, task);
                finish();
            }
            continue;
        }
        int place = 0;
        if (index >= count || !claim(job, count - 1, place)) continue;
        uint64_t g = gate.load(std::memory_order_acquire);
        auto opened = [&] {
            g = gate.load(std::memory_order_acquire);
            return g != (job << 2 | gate_gathering);
        };
        if (!spin_briefly(opened)) {
            for (int32_t rung = bell.load(); g == (job << 2 | gate_gathering); rung = bell.load()) {
                g = gate.load(std::memory_order_acquire);
                if (g == (job << 2 | gate_gathering)) bell.sleep_while(rung);
            }
        }
        if (g != (job << 2 | gate_go)) continue;
        job_fn(job_task, index);
        finish();
    }
}

void BandSignal::reset() {
    count.store(0);
}

void BandSignal::raise(int32_t value) {
    count.store(value);
}

void BandSignal::wait_for(int32_t value) const {
    auto ready = [&] { return count.load() >= value; };
    if (spin_briefly(ready)) return;
    for (int32_t now = count.load(); now < value; now = count.load())
        count.sleep_while(now);
}
