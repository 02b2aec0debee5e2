#pragma once
// A layer's tiles drawn by the threads of the work pool, each thread on a band of rows of its
// own, giving the very pixels that one thread drawing every tile in tile order gives.
//
// First every thread places a share of the tiles (in tile order) and files each under the band
// its rows lie in. Then every thread draws its band's tiles in tile order. Tiles that only touch
// their pixels (colour maps and bit operations on the tile) may go in any order, so a tile
// across bands is drawn by each band on its own rows. A tile that moves pixels between rows
// must see the rows as the tiles before it left them: one whose rows reach into the band below
// is drawn whole by the upper band once the lower band has drawn every tile before it. Of the
// lower band's tiles only those near the top can share pixels with it: the lower band goes on
// with the others and waits only before such a tile, until the upper band has drawn every
// crossing tile that comes before it. Bands are at least as high as a tile with its shift, so
// no tile reaches past the next band.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/work_pool.h"

// A tile and its shifted copy (inclusive corners), as the tile loops draw them.
struct ShiftedTile {
    int32_t x0, x1, y0, y1, sx0, sx1, sy0, sy1;
};

class BandedTiles {
  public:
    // The largest frame side the band lists can hold.
    static constexpr int32_t largest_side = 32767;
    // Rows a band has at least.
    static constexpr int32_t least_rows = 16;

    // Draws tiles 0…n−1 that place(begin, end, emit) gives (emit(ShiftedTile) for tiles begin…
    // end − 1 in order), all rows within lo…hi, with draw(ShiftedTile) in tile order per pixel.
    // A tile with its shift is at most `reach` rows high; the tiles cover at most `pixels`
    // pixels. False, having drawn nothing, when the work is too small for bands, a tile turns
    // out higher or the threads do not come: the caller then draws on its own thread.
    template <typename Place, typename Draw>
    bool draw_in_order(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                       int32_t reach, const Place& place, const Draw& draw);

    // The same for tiles that touch only their own pixels (x0…x1, y0…y1), drawn in any order
    // with draw(x0, y0, x1, y1): a band draws its rows of every tile that reaches into it.
    template <typename Place, typename Draw>
    bool draw_unordered(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                        const Place& place, const Draw& draw);

  private:
    struct Packed {
        uint16_t x0, x1, y0, y1, sx0, sx1, sy0, sy1;
    };
    // A bit of x0: the tile reaches into the band below. A bit of x1: the tile lies near
    // enough to the band above to share pixels with its crossing tiles. x0 of the place of a
    // crossing tile of the band above.
    static constexpr uint16_t crossing = 0x8000;
    static constexpr uint16_t near_top = 0x8000;
    static constexpr uint16_t crossed = 0xFFFF;
    struct alignas(64) Seam {
        BandSignal arrived;  // crossing tiles the lower band has passed
        BandSignal drawn;    // crossing tiles the upper band has drawn
    };

    static Packed pack(const ShiftedTile& t) {
        return Packed{uint16_t(t.x0),  uint16_t(t.x1),  uint16_t(t.y0),  uint16_t(t.y1),
                      uint16_t(t.sx0), uint16_t(t.sx1), uint16_t(t.sy0), uint16_t(t.sy1)};
    }
    static ShiftedTile unpack(const Packed& p) {
        return ShiftedTile{
            p.x0 & ~crossing, p.x1 & ~near_top, p.y0, p.y1, p.sx0, p.sx1, p.sy0, p.sy1};
    }

    // Cuts lo…hi into bands of at least min_rows, as many as work of `pixels` pixels is worth;
    // false when one band is all there is.
    bool split(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows, int64_t pixels);
    std::vector<Packed>& list(int share, int band) {
        return lists[static_cast<size_t>(share) * static_cast<size_t>(bands.bands) +
                     static_cast<size_t>(band)];
    }

    RowBands bands;
    std::vector<uint8_t> band_of_row;        // band of row lo + i
    std::vector<std::vector<Packed>> lists;  // by share of the placing, then by band
    std::unique_ptr<Seam[]> seams;           // one per boundary between bands
    int seam_count = 0;
    std::atomic<bool> too_high{false};
    BandSignal placed;  // bands that have placed their share of the tiles
};

inline bool BandedTiles::split(const WorkPool& pool, int32_t lo, int32_t hi, int32_t min_rows,
                               int64_t pixels) {
    const int64_t rows = hi >= lo ? int64_t{hi} - lo + 1 : 1;
    bands = row_bands(pool, lo, hi, std::max(min_rows, least_rows), (pixels + rows - 1) / rows);
    if (bands.bands < 2 || hi > largest_side) return false;
    band_of_row.resize(static_cast<size_t>(bands.rows));
    for (int b = 0; b < bands.bands; ++b) {
        std::fill(band_of_row.begin() + (bands.first_row(b) - lo),
                  band_of_row.begin() + (bands.first_row(b + 1) - lo), static_cast<uint8_t>(b));
    }
    const auto wanted = static_cast<size_t>(bands.bands) * static_cast<size_t>(bands.bands);
    if (lists.size() < wanted) lists.resize(wanted);
    if (seam_count < bands.bands) {
        seams = std::make_unique<Seam[]>(static_cast<size_t>(bands.bands));
        seam_count = bands.bands;
    }
    for (int b = 0; b < bands.bands; ++b) {
        seams[b].arrived.reset();
        seams[b].drawn.reset();
    }
    too_high.store(false, std::memory_order_relaxed);
    return true;
}

template <typename Place, typename Draw>
bool BandedTiles::draw_in_order(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                                int32_t reach, const Place& place, const Draw& draw) {
    if (n < 2 || !split(pool, lo, hi, reach, pixels)) return false;
    const int count = bands.bands;
    placed.reset();
    // One run for both steps, so that a busy machine, whose threads do not come together, costs
    // no placing twice.
    const bool ran = pool.run_together(count, [&](int share) {
        for (int b = 0; b < count; ++b)
            list(share, b).clear();
        const auto begin = static_cast<int32_t>(static_cast<int64_t>(n) * share / count);
        const auto end = static_cast<int32_t>(static_cast<int64_t>(n) * (share + 1) / count);
        bool high = false;
        place(begin, end, [&](const ShiftedTile& t) {
            const int top = band_of_row[static_cast<size_t>(std::min(t.y0, t.sy0) - lo)];
            const int bottom = band_of_row[static_cast<size_t>(std::max(t.y1, t.sy1) - lo)];
            Packed p = pack(t);
            if (top != 0 && std::min(t.y0, t.sy0) < bands.first_row(top) + reach) p.x1 |= near_top;
            if (top == bottom) {
                list(share, top).push_back(p);
            } else if (bottom == top + 1) {
                p.x0 |= crossing;
                list(share, top).push_back(p);
                list(share, bottom).push_back(Packed{crossed, 0, 0, 0, 0, 0, 0, 0});
            } else {
                high = true;
            }
        });
        if (high) too_high.store(true, std::memory_order_relaxed);
        placed.add();
        placed.wait_for(count);
        if (too_high.load(std::memory_order_relaxed)) return;
        const int band = share;
        int32_t passed = 0;     // crossing tiles of the band above passed in tile order
        int32_t crossings = 0;  // own tiles crossing into the band below drawn
        for (int from = 0; from < count; ++from) {
            for (const Packed& p : list(from, band)) {
                if (p.x0 == crossed) {
                    // Every tile before it is drawn: the band above may draw it.
                    seams[band - 1].arrived.raise(++passed);
                    continue;
                }
                if (p.x1 & near_top) seams[band - 1].drawn.wait_for(passed);
                if (p.x0 & crossing) {
                    Seam& below = seams[band];
                    ++crossings;
                    below.arrived.wait_for(crossings);
                    draw(unpack(p));
                    below.drawn.raise(crossings);
                } else {
                    draw(unpack(p));
                }
            }
        }
    });
    return ran && !too_high.load(std::memory_order_relaxed);
}

template <typename Place, typename Draw>
bool BandedTiles::draw_unordered(WorkPool& pool, int32_t n, int64_t pixels, int32_t lo, int32_t hi,
                                 const Place& place, const Draw& draw) {
    if (!split(pool, lo, hi, least_rows, pixels)) return false;
    const int count = bands.bands;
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
