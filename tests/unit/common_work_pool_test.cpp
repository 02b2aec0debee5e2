/*
 * Exercises a pool that hands numbered tasks to threads, from plain runs and all-or-nothing
 * side-by-side runs to splitting rows into bands, choosing a band count by recent pacing, and
 * reading the thread count from the environment. The tests that run tasks count executions per
 * task or per row, so a skipped and a repeated one both show up. Most tests build their own pool;
 * the last one changes the shared pool and the process environment.
 */
#include "common/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

TEST(WorkPool, RunsEveryTaskOnce) {
    // The counts 1 to 17 fall below, at and above these thread numbers, so tasks both leave
    // threads idle and have to queue. The 100 rounds reuse one pool, which also checks that a
    // finished run leaves nothing behind for the next.
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        WorkPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        for (int count : {1, 2, 5, 17}) {
            for (int round = 0; round < 100; ++round) {
                std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
                pool.run(count, [&](int i) { runs[static_cast<size_t>(i)].fetch_add(1); });
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(runs[static_cast<size_t>(i)].load(), 1) << count << " " << i;
            }
        }
    }
}

TEST(WorkPool, TasksTogetherRunSideBySideOrNotAtAll) {
    for (const auto gathering :
         {std::chrono::microseconds(10'000'000), std::chrono::microseconds(0)}) {
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << gathering.count());
            WorkPool pool(threads, gathering);
            // Going one past the thread count covers the request that cannot fit.
            for (int count = 1; count <= threads + 1; ++count) {
                for (int round = 0; round < 100; ++round) {
                    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
                    std::atomic<int> started{0};
                    // At most one task per thread can run side by side. With 3 threads and a count
                    // of 4, taken is 3, so tasks 0 to 2 run and task 3 must stay at 0.
                    const int taken = count < threads ? count : threads;
                    const bool ran = pool.run_together(count, [&](int i) {
                        runs[static_cast<size_t>(i)].fetch_add(1);
                        // Each task waits for all others: only tasks side by side end.
                        started.fetch_add(1);
                        // If the pool ran these tasks one after another, the first would spin here
                        // forever, so that mistake shows as a hang and not as a failed check.
                        while (started.load() != taken)
                            std::this_thread::yield();
                    });
                    // Only a patient pool, or one with nobody to wait for, is sure to run them.
                    if (gathering.count() > 0 || taken == 1) {
                        ASSERT_TRUE(ran);
                    }
                    // A refused run must have started nothing: when ran is false, every counter is
                    // expected to be 0.
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ(runs[static_cast<size_t>(i)].load(), ran && i < taken ? 1 : 0)
                            << count << " " << i;
                }
            }
        }
    }
}

TEST(WorkPool, RowBandsCoverTheRowsOnceAndKeepTheirHeightAndWork) {
    // Both lo and hi are included, and the smallest of three limits decides. Rows 0 to 216 are 217
    // rows; with min_rows 30 that allows 217 / 30 = 7 bands, fewer than the 8 threads. Rows 0 to
    // 99 at 30 pixels make 3000 pixels, hence 3 bands.
    const struct {
        int threads;
        int32_t lo, hi, min_rows;
        int64_t row_pixels;  // the pool's bands have at least 1000 pixels
        int bands;
    } cases[] = {
        {8, 0, 216, 8, 1000, 8},   {8, 0, 216, 30, 1000, 7}, {8, 5, 9, 8, 1000, 1},
        {3, 10, 1000, 1, 1000, 3}, {1, 0, 999, 1, 1000, 1},  {8, 0, 0, 1, 1000, 1},
        {8, 3, 2, 1, 1000, 1},     {4, 0, 15, 0, 1000, 4},   {8, 0, 99, 1, 30, 3},
        {8, 0, 99, 1, 9, 1},       {8, 0, 99, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.threads << " " << c.lo << "…" << c.hi << " " << c.row_pixels);
        WorkPool pool(c.threads, std::chrono::seconds(10), 1000);
        const RowBands b = row_bands(pool, c.lo, c.hi, c.min_rows, c.row_pixels);
        EXPECT_EQ(b.bands, c.bands);
        std::vector<int> covered(static_cast<size_t>(c.hi >= c.lo ? c.hi - c.lo + 1 : 0));
        std::atomic<int> calls{0};
        for_row_bands(pool, c.lo, c.hi, c.min_rows, c.row_pixels, [&](int32_t y0, int32_t y1) {
            calls.fetch_add(1);
            // A single band may be shorter than min_rows, as with rows 5 to 9 and a minimum of 8.
            if (b.bands > 1) {
                EXPECT_GE(y1 - y0 + 1, c.min_rows);
            }
            // Plain ints are enough because bands that don't overlap touch different elements;
            // calls is shared by all bands and so is atomic.
            for (int32_t y = y0; y <= y1; ++y)
                ++covered[static_cast<size_t>(y - c.lo)];
        });
        // An empty range (hi below lo) still reports one band, but the function must not be called
        // for it.
        EXPECT_EQ(calls.load(), covered.empty() ? 0 : b.bands);
        for (size_t i = 0; i < covered.size(); ++i)
            EXPECT_EQ(covered[i], 1) << i;
    }
}

TEST(WorkPool, WorkPacedBySleepsGetsOneBandAndWorkWithoutPausesGetsThreads) {
    WorkPool pool(4, WorkPool::usual_gathering, 1000);
    // The pool tells pacing by the clock, so a machine that takes this thread off its core for
    // more than a few milliseconds spoils a round: the sequence must hold in one of a few.
    auto round = [&] {
        // Each round starts with its own pause, so an attempt that failed halfway does not affect
        // the next.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (pool.bands_for(100'000) != 1) return false;
        // The same frame's next ask, a few milliseconds on, is still paced.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (pool.bands_for(100'000) != 1) return false;
        // Asked again and again: after 50 ms without a pause the work is no longer paced.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        int bands = 1;
        while (bands == 1 && std::chrono::steady_clock::now() < until)
            bands = pool.bands_for(100'000);
        // The pixel minimum still applies to unpaced work: 3000 pixels at 1000 per band give 3
        // bands, although 4 threads are free.
        if (bands != 4 || pool.bands_for(3000) != 3) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pool.bands_for(100'000) == 1;
    };
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt)
        held = round();
    EXPECT_TRUE(held) << "paced work got one band, unpaused work four, in none of five rounds";
}

TEST(WorkPool, TheEnvironmentSetsTheDefaultNumberOfThreads) {
    const struct {
        const char* value;
        int threads;  // 0: the machine's own number
    } cases[] = {{"1", 1},   {"3", 3},  {"64", 64}, {"0", 0},    {"65", 0},
                 {"two", 0}, {"4x", 0}, {"", 0},    {"cores", 0}};
    // Cleared first, so that the default compared below comes from the machine and not from the
    // caller's environment.
    unsetenv("CFX_THREADS");
    const int machine = machine_work_threads();
    EXPECT_EQ(default_work_threads(), machine);
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, 8);
    for (const auto& c : cases) {
        setenv("CFX_THREADS", c.value, 1);
        // Values from 1 to 64 are taken as they are; numbers outside that range and text that is
        // not wholly a number fall back to the machine's count.
        EXPECT_EQ(default_work_threads(), c.threads ? c.threads : machine) << c.value;
    }
    unsetenv("CFX_THREADS");
    set_work_threads(3);
    EXPECT_EQ(work_pool().threads(), 3);
    // Zero gives a pool of one thread here, not the machine's number as it does in the variable.
    set_work_threads(0);
    EXPECT_EQ(work_pool().threads(), 1);
}
