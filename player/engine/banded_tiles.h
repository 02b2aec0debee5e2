#pragma once
// A layer's tiles drawn by the threads of the work pool, each thread on a band of rows of its
// own, giving the very pixels that one thread drawing every tile in tile order gives.
//
// Tiles that only touch their pixels (colour maps and bit operations on the tile) may go in any
// order: every thread first files a share of the tiles under the bands their rows lie in, then
// draws its band's rows of the tiles filed under it.
//
// A tile that moves pixels between rows must see the rows as the tiles before it left them.
// Every thread places all tiles in tile order and draws those whose rows begin in its band; one
// whose rows reach into the band below is drawn whole by its band. (Filing the tiles under
// bands first, as for the others, cost more than drawing them.) Bands are at least as high as a
// tile with its shift, so no tile reaches past the next band, and only two kinds of tile share
// pixels with another band: one that crosses into the band below, and one near the top of a
// band, within a tile's reach of the band above (it may share pixels with the tiles crossing
// from there). Each band tells how far in tile order it has drawn, and since every band places
// the tiles near its edges as well, it knows where its neighbours' tiles of those kinds lie:
// before such a tile it waits until the neighbour has drawn the last of them before it in tile
// order whose columns, in groups, meet the tile's (the neighbour's own such tiles wait for this
// band in turn).

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/work_pool.h"

// Which of Ways ways of drawing the same frames is fastest, by the time each took when last
// tried: a layer's tiles and crossfade in bands or on one thread, where the bands lose for tiles
// of a pixel or two, which cost more to place in every band than to draw, or so high that every
// band waits for its neighbours; a scene's layers as above, all on one thread or all in bands.
// The slower ways are tried again now and then, since which one wins changes with the
// machine's load.
template <int Ways>
class FastestWay {
  public:
    static_assert(Ways >= 2);
    // Frames between two tries of a slower way.
    static constexpr uint32_t retry_frames = 64;
    // The first tries take the ways in turn, the last way first, until each has been taken this
    // many times, each kept by its fastest frame, so that one frame slowed by something else
    // (its pages touched for the first time, workers woken from sleep) does not decide.
    static constexpr uint32_t first_tries = 4;

    // The way to take for the next frame.
    int way() {
        ++frames;
        if (trying()) {
            int w = Ways - 1;
            for (int i = Ways - 2; i >= 0; --i) {
                if (tries[i] < tries[w]) w = i;
            }
            return w;
        }
        const int best = fastest();
        if (frames % retry_frames != 0) return best;
        retried = (retried + 1) % Ways;
        if (retried == best) retried = (retried + 1) % Ways;
        return retried;
    }
    // The way the frame took, which may differ from the one asked (bands that the pool kept on
    // one thread, in frames paced by a sleep or just after a pause, are one thread), and its
    // time.
    void took(int taken, int64_t ns) {
        if (taken < 0 || taken >= Ways) return;
        int64_t& kept = kept_ns[taken];
        ns = ns < 1 ? 1 : ns;
        if (trying()) {
            ++tries[taken];
            kept = kept == 0 ? ns : std::min(kept, ns);
            return;
        }
        // The way taken every frame keeps a running mean, in which a frame more than twice as
        // long as the mean (something else took the machine for a while) counts as twice as
        // long; a try of another way replaces its time, which may be long out of date (a busier
        // machine).
        kept = taken != fastest() ? ns : (7 * kept + std::min(ns, 2 * kept)) / 8;
    }

  private:
    bool trying() const {
        for (uint32_t t : tries) {
            if (t < first_tries) return true;
        }
        return false;
    }
    int fastest() const {
        int best = 0;
        for (int i = 1; i < Ways; ++i) {
            if (kept_ns[i] < kept_ns[best]) best = i;
        }
        return best;
    }

    int64_t kept_ns[Ways] = {};  // 0 until measured
    uint32_t tries[Ways] = {};
    uint32_t frames = 0;
    int retried = 0;
};

// A layer's ways: one thread, or bands.
using BandChoice = FastestWay<2>;

// A tile and its shifted copy (inclusive corners), as the tile loops draw them.
struct ShiftedTile {
    int32_t x0, x1, y0, y1, sx0, sx1, sy0, sy1;
};

class BandedTiles {
  public:
    // The largest frame side the band lists (and the column groups) can hold.
    static constexpr int32_t largest_side = 32767;
    // Rows a band has at least.
    static constexpr int32_t least_rows = 16;
    // Groups of columns by which a band keeps the places of its neighbours' tiles.
    static constexpr int column_groups = 64;

    // Draws tiles 0…n−1 that place(top_lo, top_hi, emit) gives (emit(i, ShiftedTile) in tile
    // order for those tiles i whose top row lies in top_lo…top_hi), all rows within lo…hi, with
    // draw(ShiftedTile) in tile order per pixel.
    // A tile with its shift is at most `reach` rows high and lies within columns 0…right; the
    // tiles cover at most `pixels` pixels. False, having drawn nothing, when the work is too
    // small for bands or the threads do not come: the caller then draws on its own thread.
    template <typename Place, typename Draw>
    bool draw_in_order(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                       int32_t right, int32_t reach, const Place& place, const Draw& draw);

    // The same for tiles that touch only their own pixels (x0…x1, y0…y1), drawn in any order
    // with draw(x0, y0, x1, y1): a band draws its rows of every tile that reaches into it.
    template <typename Place, typename Draw>
    bool draw_unordered(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                        const Place& place, const Draw& draw);

  private:
    struct Packed {
        uint16_t x0, x1, y0, y1, sx0, sx1, sy0, sy1;
    };
    // Places in tile order a band has passed, each on a cache line of its own.
    struct alignas(64) Progress {
        BandSignal passed;
    };

    static Packed pack(const ShiftedTile& t) {
        return Packed{uint16_t(t.x0),  uint16_t(t.x1),  uint16_t(t.y0),  uint16_t(t.y1),
                      uint16_t(t.sx0), uint16_t(t.sx1), uint16_t(t.sy0), uint16_t(t.sy1)};
    }

    // Cuts lo…hi into bands of at least min_rows, as many as work of `pixels` pixels is worth;
    // false when one band is all there is.
    bool split(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows, int64_t pixels);
    std::vector<Packed>& list(int share, int band) {
        return lists[static_cast<size_t>(share) * static_cast<size_t>(bands.bands) +
                     static_cast<size_t>(band)]
            .tiles;
    }

    RowBands bands;
    std::vector<uint8_t> band_of_row;  // band of row lo + i
    // Each list on cache lines of its own: the threads add to their lists all at once, and
    // lists side by side shared lines (the colour rain of style 8 at 800 × 600 spent twice the
    // time filing).
    struct alignas(64) TileList {
        std::vector<Packed> tiles;
    };
    std::vector<TileList> lists;           // by share of the placing, then by band
    std::unique_ptr<Progress[]> progress;  // one per band
    int progress_count = 0;
};

inline bool BandedTiles::split(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows,
                               int64_t pixels) {
    const int64_t rows = hi >= lo ? int64_t{hi} - lo + 1 : 1;
    bands = row_bands(pool, lo, hi, std::max(min_rows, least_rows), (pixels + rows - 1) / rows);
    return bands.bands >= 2 && hi <= largest_side;
}

template <typename Place, typename Draw>
bool BandedTiles::draw_in_order(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                                int32_t right, int32_t reach, const Place& place,
                                const Draw& draw) {
    if (n < 2 || right < 0 || right > largest_side || !split(pool, lo, hi, reach, pixels))
        return false;
    const int count = bands.bands;
    if (progress_count < count) {
        progress = std::make_unique<Progress[]>(static_cast<size_t>(count));
        progress_count = count;
    }
    for (int b = 0; b < count; ++b)
        progress[b].passed.reset();
    const int group_shift =
        std::max(0, static_cast<int>(std::bit_width(static_cast<uint32_t>(right))) - 6);
    return pool.run_together(count, [&](int band) {
        const int32_t first = bands.first_row(band), next = bands.first_row(band + 1);
        BandSignal& own = progress[band].passed;
        const BandSignal* above = band > 0 ? &progress[band - 1].passed : nullptr;
        const BandSignal* below = band + 1 < count ? &progress[band + 1].passed : nullptr;
        // By groups of columns, the last place of a tile crossing from the band above, and of
        // one near the top of the band below: the tiles of the neighbours that this band's
        // tiles may share pixels with.
        int32_t from_above[column_groups], near_below[column_groups];
        std::fill(std::begin(from_above), std::end(from_above), -1);
        std::fill(std::begin(near_below), std::end(near_below), -1);
        // What this band last saw of its neighbours' counts: the places it waits for mostly lie
        // far behind them, and the neighbour's line in the cache changes with every count.
        int32_t seen_above = 0, seen_below = 0;
        // Waits until the other band has passed place i; tells first that this band has passed
        // its own place, so that two bands waiting for each other go on.
        auto wait_for = [&](const BandSignal& other, int32_t& seen, int32_t i, int32_t at) {
            if (seen >= i || (seen = other.value()) >= i) return;
            own.raise(at);
            other.wait_for(i);
            seen = other.value();
        };
        int32_t next_raise = 0;
        place(first - reach, next + reach - 1, [&](int32_t i, const ShiftedTile& t) {
            // Now and then, so that a neighbour seldom waits for a count behind this band.
            if (i >= next_raise) {
                own.raise(i);
                next_raise = i + 32;
            }
            const int32_t top = std::min(t.y0, t.sy0), bottom = std::max(t.y1, t.sy1);
            const int g0 = std::min(t.x0, t.sx0) >> group_shift;
            const int g1 = std::max(t.x1, t.sx1) >> group_shift;
            if (top < first) {
                if (bottom >= first) {
                    for (int g = g0; g <= g1; ++g)
                        from_above[g] = i;
                }
                return;
            }
            if (top >= next) {
                // Within the reach of this band (place gives no others).
                for (int g = g0; g <= g1; ++g)
                    near_below[g] = i;
                return;
            }
            // A band as high as the reach has tiles that are both.
            if (top < first + reach) {
                int32_t last = -1;
                for (int g = g0; g <= g1; ++g)
                    last = std::max(last, from_above[g]);
                if (last >= 0) wait_for(*above, seen_above, last + 1, i);
            }
            if (bottom >= next) {
                int32_t last = -1;
                for (int g = g0; g <= g1; ++g)
                    last = std::max(last, near_below[g]);
                if (last >= 0) wait_for(*below, seen_below, last + 1, i);
            }
            draw(t);
        });
        own.raise(n);
    });
}

template <typename Place, typename Draw>
bool BandedTiles::draw_unordered(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                                 const Place& place, const Draw& draw) {
    if (!split(pool, lo, hi, least_rows, pixels)) return false;
    const int count = bands.bands;
    band_of_row.resize(static_cast<size_t>(bands.rows));
    for (int b = 0; b < count; ++b) {
        std::fill(band_of_row.begin() + (bands.first_row(b) - lo),
                  band_of_row.begin() + (bands.first_row(b + 1) - lo), static_cast<uint8_t>(b));
    }
    const auto wanted = static_cast<size_t>(count) * static_cast<size_t>(count);
    if (lists.size() < wanted) lists.resize(wanted);
    pool.run(count, [&](int share) {
        for (int b = 0; b < count; ++b)
            list(share, b).clear();
        const auto begin = static_cast<int32_t>(static_cast<int64_t>(n) * share / count);
        const auto end = static_cast<int32_t>(static_cast<int64_t>(n) * (share + 1) / count);
        place(begin, end, [&](const ShiftedTile& t) {
            const int top = band_of_row[static_cast<size_t>(t.y0 - lo)];
            const int bottom = band_of_row[static_cast<size_t>(t.y1 - lo)];
            for (int b = top; b <= bottom; ++b)
                list(share, b).push_back(pack(t));
        });
    });
    pool.run(count, [&](int band) {
        const int32_t first = bands.first_row(band), last = bands.first_row(band + 1) - 1;
        for (int share = 0; share < count; ++share) {
            for (const Packed& p : list(share, band))
                draw(int32_t{p.x0}, std::max<int32_t>(p.y0, first), int32_t{p.x1},
                     std::min<int32_t>(p.y1, last));
        }
    });
    return true;
}
