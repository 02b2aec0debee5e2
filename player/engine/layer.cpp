#include "player/engine/layer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "common/work_pool.h"
#include "player/engine/scene.h"
#include "player/picture/cpu_features.h"

namespace {

bool is_shifted_kind(ComponentKind kind) {
    return kind == ComponentKind::ShiftedBitOp || kind == ComponentKind::ShiftedColourMap;
}

// The copy of an axis for another zoom starts without per-tile values unless the other's arrays
// have the length a fresh axis has; the first bound update draws them anew in any case.
Axis scaled_axis(const Axis& other, double s) {
    Axis axis = other;
    if (other.offsets.size() != 1 || other.shifts.size() != 1) axis.reset_tiles();
    axis.scale(s);
    return axis;
}

}  // namespace

Layer::Layer(const Layer& other, double sx, double sy)
    : density(other.density),
      axis_x(scaled_axis(other.axis_x, sx)),
      axis_y(scaled_axis(other.axis_y, sy)) {
    for (int i = 0; i < layer_component_slots; ++i) {
        if (other.components[i]) components[i] = copy_component(*other.components[i]);
    }
    if (other.camera) camera = std::make_unique<Camera>(*other.camera, sx, sy);
    if (other.mixer) mixer = std::make_unique<ColourMixer>(*other.mixer);
    if (other.moving_mixer) moving_mixer = std::make_unique<ColourMixer>(*other.moving_mixer);
}

void Layer::set_params(const LayerParams& params) {
    density = params.density;
    axis_x.set_tile_size(params.tile_width);
    axis_y.set_tile_size(params.tile_height);
    axis_x.speed = params.speed_x;
    axis_y.speed = params.speed_y;
    axis_x.shift_min = params.shift_min_x;
    axis_x.shift_max = params.shift_max_x;
    axis_y.shift_min = params.shift_min_y;
    axis_y.shift_max = params.shift_max_y;
}

void Layer::set_area(const LayerArea& area) {
    axis_x.set_range(area.x0, area.x1, area.keep_low_x, area.keep_high_x, area.whole_x);
    axis_y.set_range(area.y0, area.y1, area.keep_low_y, area.keep_high_y, area.whole_y);
}

void Layer::set_component(std::unique_ptr<Component> component, int slot) {
    if (slot < 0 || slot >= layer_component_slots) return;  // the component handed in is dropped
    components[slot] = std::move(component);
}

int Layer::leading_components() const {
    int count = 0;
    while (count < layer_component_slots && components[count])
        ++count;
    return count;
}

bool Layer::has_leading_move() const {
    int count = leading_components();
    for (int c = 0; c < count; ++c) {
        if (components[c]->kind == ComponentKind::Move) return true;
    }
    return false;
}

void Layer::bind(uint32_t& n, Scene& scene, const Picture* p) {
    if (has_leading_move()) {
        if (!scene.scratch_a) scene.scratch_a = std::make_unique<Picture>(*p);
        if (!scene.scratch_b) scene.scratch_b = std::make_unique<Picture>(*p);
    }
    source = p;
    output = scene.output.get();
    scratch_a = scene.scratch_a.get();
    scratch_b = scene.scratch_b.get();
    axis_x.offset_state = n;
    axis_x.shift_state = n + 2;
    axis_y.offset_state = n + 4;
    axis_y.shift_state = n + 6;
    n += 8;
    axis_x.fit(0, p->width - 1);
    axis_y.fit(0, p->height - 1);
}

void Layer::unbind() {
    source = nullptr;
    output = nullptr;
    scratch_a = nullptr;
    scratch_b = nullptr;
    if (camera) camera->release_view();
    axis_x.reset_tiles();
    axis_y.reset_tiles();
}

int Layer::advance(double seconds, double& camera_dx, double& camera_dy, bool force) {
    int r = camera ? camera->step(seconds, camera_dx, camera_dy, force) : 0;
    axis_x.advance(seconds, camera_dx);
    axis_y.advance(seconds, camera_dy);
    return r;
}

int32_t Layer::tile_count() {
    axis_x.refresh();
    axis_y.refresh();
    // A tile longer than a range whose edges it must keep leaves no start position; such a
    // layer draws nothing rather than wrapping tiles by a negative period.
    if (axis_x.period < 1 || axis_y.period < 1) return 0;
    double tiles = static_cast<double>(axis_y.period) * axis_x.period * density /
                   (static_cast<double>(axis_y.tile) * axis_x.tile);
    int32_t n = nearest_int(tiles);
    return n < 0 ? 0 : n;
}

void Layer::render(bool renew, bool moving, LayerBands bands) {
    int32_t n = tile_count();
    if (!output || !source) return;
    const auto start = std::chrono::steady_clock::now();
    WorkPool& pool = work_pool();
    const bool threads = pool.threads() > 1;
    const bool choosing = threads && bands == LayerBands::where_faster && !pool.patient();
    bands_allowed = threads && bands != LayerBands::never && (!choosing || band_choice.way() == 1);
    went_in_bands = false;
    int count = leading_components();
    int n_move = 0;
    int n_shift = 0;
    for (int c = 0; c < count; ++c) {
        if (components[c]->kind == ComponentKind::Move) ++n_move;
        if (is_shifted_kind(components[c]->kind)) ++n_shift;
    }
    if (count > 0 && n > 0) {
        bool regenerate = renew;
        if (axis_x.grow_offsets(n)) {
            axis_y.grow_offsets(n);
            regenerate = true;
        }
        if (n_move == 0 && n_shift == 0) {
            render_in_place(n, count, regenerate);
        } else {
            bool regenerate_shifts = renew;
            if (axis_x.grow_shifts(n)) {
                axis_y.grow_shifts(n);
                regenerate_shifts = true;
            }
            if (count == 1 && n_move == 1) {
                render_move(n, regenerate, regenerate_shifts);
            } else {
                render_shifted(n, count, regenerate, regenerate_shifts);
            }
        }
    }
    ColourMixer* fade = moving && moving_mixer ? moving_mixer.get() : mixer.get();
    if (fade && axis_x.clip_min <= axis_x.clip_max && axis_y.clip_min <= axis_y.clip_max) {
        // Pixel by pixel, so any bands give the same picture.
        const int32_t width = axis_x.clip_max - axis_x.clip_min + 1;
        auto apply = [&](int32_t y0, int32_t y1) {
            fade->apply_region(*output, *source, axis_x.clip_min, y0, axis_x.clip_max, y1);
        };
        if (bands_allowed) {
            went_in_bands |= for_row_bands(pool, axis_y.clip_min, axis_y.clip_max,
                                           BandedTiles::least_rows, width, apply);
        } else {
            apply(axis_y.clip_min, axis_y.clip_max);
        }
    }
    if (choosing)
        band_choice.took(went_in_bands ? 1 : 0, (std::chrono::steady_clock::now() - start).count());
}

// Runs one component on a tile (x0…x1, y0…y1) whose shifted copy is sx0…sx1, sy0…sy1.
inline void run_component(const Component* component, Picture& output, const Picture& source,
                          Picture* scratch_a, Picture* scratch_b, int32_t x0, int32_t y0,
                          int32_t x1, int32_t y1, int32_t sx0, int32_t sy0, int32_t sx1,
                          int32_t sy1) {
    switch (component->kind) {
        case ComponentKind::ColourMap:
            static_cast<const ColourMapComponent*>(component)->apply(output, source, x0, y0, x1,
                                                                     y1);
            break;
        case ComponentKind::BitOp:
            static_cast<const BitOpComponent*>(component)->apply(output, source, x0, y0, x1, y1);
            break;
        case ComponentKind::ShiftedColourMap:
            static_cast<const ColourMapComponent*>(component)->apply(output, source, sx0, sy0, sx1,
                                                                     sy1);
            break;
        case ComponentKind::ShiftedBitOp:
            static_cast<const BitOpComponent*>(component)->apply(output, source, sx0, sy0, sx1,
                                                                 sy1);
            break;
        case ComponentKind::Move:
            static_cast<const MoveComponent*>(component)->move_tile(
                output, source, scratch_a, scratch_b, x0, y0, x1, y1, sx0, sy0, sx1, sy1);
            break;
    }
}

// Tiles a tile loop places at a time, each step in a loop of its own over the batch.
constexpr int32_t tile_batch = 128;
// Tile counts from which the in-place procedure draws band by band.
constexpr int32_t banded_tiles_from = 256;
// Rows per band: a band's tiles share a few rows of the frame, which stay in the cache while
// they are drawn.
constexpr int band_shift = 3;

// Calls draw (x0, y0, x1, y1) on every tile of this frame that is not empty. Each pixel of an
// in-place tile goes through the same components whichever tile reaches it first, so the
// tiles may be drawn in any order; many tiles are drawn band by band, so that tiles near each
// other in the frame are drawn one after the other instead of all over it.
template <typename Draw>
void Layer::draw_in_place(int32_t n, Draw draw) {
    const TileWalk walk_x = axis_x.walk();
    const TileWalk walk_y = axis_y.walk();
    auto place = [&](int32_t begin, int32_t end, const auto& emit) {
        int32_t x0[tile_batch], x1[tile_batch], y0[tile_batch], y1[tile_batch];
        for (int32_t first = begin; first < end; first += tile_batch) {
            const int32_t count = end - first < tile_batch ? end - first : tile_batch;
            walk_x.ranges(first, count, x0, x1);
            walk_y.ranges(first, count, y0, y1);
            for (int32_t j = 0; j < count; ++j) {
                if (x1[j] >= x0[j] && y1[j] >= y0[j])
                    emit(ShiftedTile{x0[j], x1[j], y0[j], y1[j], 0, 0, 0, 0});
            }
        }
    };
    if (bands_allowed && output->width <= BandedTiles::largest_side &&
        banded.draw_unordered(work_pool(), n, tile_pixels(n), axis_y.clip_min, axis_y.clip_max,
                              place, draw)) {
        went_in_bands = true;
        return;
    }
    const int32_t min_y = axis_y.clip_min;
    const bool banded = n >= banded_tiles_from && axis_y.clip_max >= min_y &&
                        output->width <= 65536 && output->height <= 65536;
    // Packed rectangles: clipped ranges lie inside the output, so every corner is 0…65535.
    const int32_t band_count = banded ? ((axis_y.clip_max - min_y) >> band_shift) + 1 : 0;
    if (banded) {
        if (bands.boxes.size() < static_cast<size_t>(n)) {
            bands.boxes.resize(static_cast<size_t>(n));
            bands.sorted.resize(static_cast<size_t>(n));
        }
        bands.starts.assign(static_cast<size_t>(band_count) + 1, 0);
    }
    uint64_t* boxes = bands.boxes.data();
    int32_t* starts = bands.starts.data();
    int32_t m = 0;
    int32_t x0[tile_batch], x1[tile_batch], y0[tile_batch], y1[tile_batch];
    for (int32_t first = 0; first < n; first += tile_batch) {
        const int32_t count = n - first < tile_batch ? n - first : tile_batch;
        walk_x.ranges(first, count, x0, x1);
        walk_y.ranges(first, count, y0, y1);
        for (int32_t j = 0; j < count; ++j) {
            if (x1[j] < x0[j] || y1[j] < y0[j]) continue;
            if (!banded) {
                draw(x0[j], y0[j], x1[j], y1[j]);
                continue;
            }
            boxes[m++] = static_cast<uint64_t>(x0[j]) | static_cast<uint64_t>(x1[j]) << 16 |
                         static_cast<uint64_t>(y0[j]) << 32 | static_cast<uint64_t>(y1[j]) << 48;
            ++starts[((y0[j] - min_y) >> band_shift) + 1];
        }
    }
    if (!banded) return;
    for (int32_t b = 0; b < band_count; ++b)
        starts[b + 1] += starts[b];
    uint64_t* sorted = bands.sorted.data();
    for (int32_t j = 0; j < m; ++j) {
        const auto top = static_cast<int32_t>(boxes[j] >> 32 & 0xFFFF);
        sorted[starts[(top - min_y) >> band_shift]++] = boxes[j];
    }
    for (int32_t j = 0; j < m; ++j) {
        const uint64_t box = sorted[j];
        draw(static_cast<int32_t>(box & 0xFFFF), static_cast<int32_t>(box >> 32 & 0xFFFF),
             static_cast<int32_t>(box >> 16 & 0xFFFF), static_cast<int32_t>(box >> 48));
    }
}

// Colour maps and bit operations on the tiles themselves; shifts are never drawn or used.
void Layer::render_in_place(int32_t n, int count, bool regenerate) {
    if (regenerate) {
        axis_x.regenerate_offsets(n);
        axis_y.regenerate_offsets(n);
    }
    Picture& out = *output;
    const Picture& in = *source;
    if (count == 1) {
        // A single colour map or bit operation, without the per-component dispatch.
        const Component* component = components[0].get();
        if (component->kind == ComponentKind::ColourMap) {
            const auto& map = *static_cast<const ColourMapComponent*>(component);
            draw_in_place(n, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
                map.apply(out, in, x0, y0, x1, y1);
            });
            return;
        }
        if (component->kind == ComponentKind::BitOp) {
            const auto& bit_op = *static_cast<const BitOpComponent*>(component);
            draw_in_place(n, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
                bit_op.apply(out, in, x0, y0, x1, y1);
            });
            return;
        }
    }
    draw_in_place(n, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int c = 0; c < count; ++c) {
            const Component* component = components[c].get();
            if (component->kind == ComponentKind::ColourMap ||
                component->kind == ComponentKind::BitOp) {
                run_component(component, out, in, nullptr, nullptr, x0, y0, x1, y1, x0, y0, x1, y1);
            }
        }
    });
}

namespace {

// What the tile loops read of a layer's axes for one frame, and the pictures whose rows they
// ask for ahead (either may be missing). The walks stay out of it: with them inside, style 16
// took 1.1 times the time — most likely because their placement is called out of line, so the
// state's address escapes and its clip range is read again after every pixel written.
struct TileLoopState {
    const uint32_t* out_pixels;
    ptrdiff_t out_pitch;
    const uint32_t* in_pixels;
    ptrdiff_t in_pitch;
    const int16_t* shifts_x;
    const int16_t* shifts_y;
    int32_t min_x, max_x, min_y, max_y;

    TileLoopState(const Axis& axis_x, const Axis& axis_y, const Picture* out, const Picture* in)
        : out_pixels(out ? out->pixels.get() : nullptr),
          out_pitch(out ? out->width : 0),
          in_pixels(in ? in->pixels.get() : nullptr),
          in_pitch(in ? in->width : 0),
          shifts_x(axis_x.shifts.data()),
          shifts_y(axis_y.shifts.data()),
          min_x(axis_x.clip_min),
          max_x(axis_x.clip_max),
          min_y(axis_y.clip_min),
          max_y(axis_y.clip_max) {}

    // Asks for the first rows of a tile at (x, y) and its shifted place (sx, sy) in out, and
    // of the tile in in; every place must lie inside the pictures.
    void ask_ahead(int32_t x, int32_t y, int32_t sx, int32_t sy) const {
        if (out_pixels) {
            __builtin_prefetch(out_pixels + y * out_pitch + x, 1);
            __builtin_prefetch(out_pixels + sy * out_pitch + sx, 1);
        }
        if (in_pixels) __builtin_prefetch(in_pixels + y * in_pitch + x, 0);
    }
};

// How many tiles ahead a tile loop asks for rows.
constexpr int32_t tiles_ahead = 8;

// Calls visit (tile) for tiles begin…end−1 in order, for those that are not skipped: the tile's
// rectangle, shrunk where the shifted copy would leave the clip range, and the shifted copy. Tiles
// are placed a batch at a time, each step in a loop of its own over the batch, so that the compiler
// can run the steps on vectors.
//
// Tiles land anywhere in the frame, so a tile's pixels are mostly not in the cache when it is
// drawn: while a tile is drawn, the first rows of a tile a few places further on are asked for,
// in out (both rectangles) and in (the tile), each when given.
//
// Everything the visit calls is built into the loop: left to itself the compiler called the
// short row copies out of line in some of the loops, and which ones changed with edits
// elsewhere (style 1 took a tenth longer for it).
//
// A band of the threaded draw gives the rows its tiles' tops (the upper of the tile's and its
// copy's first rows) lie in, and is called visit(index, tile) for those alone.
struct TileTops {
    int32_t lo, hi;
};

template <bool OfBand = false, typename Visit>
[[gnu::flatten]] void for_each_shifted_tile(const Axis& axis_x, const Axis& axis_y, int32_t begin,
                                            int32_t end, const Picture* out, const Picture* in,
                                            Visit visit, TileTops tops = {}) {
    const TileLoopState t(axis_x, axis_y, out, in);
    const TileWalk walk_x = axis_x.walk(), walk_y = axis_y.walk();
    int32_t x0[tile_batch], x1[tile_batch], y0[tile_batch], y1[tile_batch];
    int32_t sx0[tile_batch], sx1[tile_batch], sy0[tile_batch], sy1[tile_batch];
    uint8_t ok[tile_batch];
    for (int32_t first = begin; first < end; first += tile_batch) {
        const int32_t count = end - first < tile_batch ? end - first : tile_batch;
        walk_x.ranges(first, count, x0, x1);
        walk_y.ranges(first, count, y0, y1);
        for (int32_t j = 0; j < count; ++j) {
            const bool fits_x = Axis::shift_within(t.shifts_x[first + j], t.min_x, t.max_x, x0[j],
                                                   x1[j], sx0[j], sx1[j]);
            const bool fits_y = Axis::shift_within(t.shifts_y[first + j], t.min_y, t.max_y, y0[j],
                                                   y1[j], sy0[j], sy1[j]);
            ok[j] = fits_x & fits_y & (x1[j] >= x0[j]) & (y1[j] >= y0[j]);
            if constexpr (OfBand) {
                const int32_t top = std::min(y0[j], sy0[j]);
                ok[j] &= (top >= tops.lo) & (top <= tops.hi);
            }
        }
        if constexpr (OfBand) {
            // Most tiles are another band's: gathered first, without a branch a tile, so that
            // the loop that draws goes through the band's own alone.
            int32_t kept[tile_batch];
            int32_t m = 0;
            for (int32_t j = 0; j < count; ++j) {
                kept[m] = j;
                m += ok[j];
            }
            for (int32_t q = 0; q < m; ++q) {
                if (const int32_t k = q + tiles_ahead; k < m)
                    t.ask_ahead(x0[kept[k]], y0[kept[k]], sx0[kept[k]], sy0[kept[k]]);
                const int32_t j = kept[q];
                visit(first + j,
                      ShiftedTile{x0[j], x1[j], y0[j], y1[j], sx0[j], sx1[j], sy0[j], sy1[j]});
            }
        } else {
            for (int32_t j = 0; j < count; ++j) {
                if (const int32_t k = j + tiles_ahead; k < count && ok[k])
                    t.ask_ahead(x0[k], y0[k], sx0[k], sy0[k]);
                if (ok[j])
                    visit(ShiftedTile{x0[j], x1[j], y0[j], y1[j], sx0[j], sx1[j], sy0[j], sy1[j]});
            }
        }
    }
}

// A whole tile of a narrow layer by the offsets of its first pixel: at in the output, in_at in
// the source and to of its shifted place in the output.
template <int32_t Width>
struct NarrowTile {
    int32_t at, in_at, to;
};

// Whether a narrow layer's pixel offsets fit the 32-bit arithmetic of for_each_narrow_tile.
bool narrow_offsets_fit(const Picture* out, const Picture* in) {
    constexpr int64_t limit = int64_t{1} << 31;
    return int64_t{out->width} * out->height < limit && int64_t{in->width} * in->height < limit;
}

// One batch of a narrow layer's tiles (one row high, Width pixels wide): their ranges, whether
// each is whole (its shifted copy inside the clip range too), and for whole tiles the offsets
// of the first pixel in the output (at) and the source (in_at) and of the shifted place (to).
struct NarrowBatch {
    int32_t x0[tile_batch], x1[tile_batch], y0[tile_batch], y1[tile_batch];
    uint32_t at[tile_batch], in_at[tile_batch], to[tile_batch];
    uint8_t whole[tile_batch];
};

// Fills the whole flags and the offsets of a batch whose ranges are in place, in a loop the
// compiler runs on vectors; the pitches are unsigned, so that the offsets of tiles that are not
// whole (left 0) may wrap on the way.
template <int32_t Width>
[[gnu::always_inline]] inline void mark_whole_narrow_tiles(NarrowBatch& b, int32_t count,
                                                           const int16_t* shifts_x,
                                                           const int16_t* shifts_y,
                                                           const TileLoopState& t, uint32_t pitch,
                                                           uint32_t in_pitch) {
    const int32_t min_x = t.min_x, max_x = t.max_x, min_y = t.min_y, max_y = t.max_y;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t x = b.x0[j], y = b.y0[j];
        const int32_t sx = x + shifts_x[j], sy = y + shifts_y[j];
        const bool w = (b.x1[j] == x + Width - 1) & (b.y1[j] == y) & (sx >= min_x) &
                       (sx + Width - 1 <= max_x) & (sy >= min_y) & (sy <= max_y);
        b.whole[j] = w;
        // A tile that is not whole asks for the rows of the output's first pixel.
        b.at[j] = w ? static_cast<uint32_t>(y) * pitch + static_cast<uint32_t>(x) : 0;
        b.in_at[j] = w ? static_cast<uint32_t>(y) * in_pitch + static_cast<uint32_t>(x) : 0;
        b.to[j] = w ? static_cast<uint32_t>(sy) * pitch + static_cast<uint32_t>(sx) : 0;
    }
}

template <int32_t Width>
void mark_whole_narrow_tiles_plain(NarrowBatch& b, int32_t count, const int16_t* shifts_x,
                                   const int16_t* shifts_y, const TileLoopState& t, uint32_t pitch,
                                   uint32_t in_pitch) {
    mark_whole_narrow_tiles<Width>(b, count, shifts_x, shifts_y, t, pitch, in_pitch);
}

// The vector builds matter here: style 2's pixel layer alone took 0.83 times the time of the
// plain build with AVX2, 0.78 with AVX-512.
template <int32_t Width>
[[gnu::target("avx2")]] void mark_whole_narrow_tiles_avx2(NarrowBatch& b, int32_t count,
                                                          const int16_t* shifts_x,
                                                          const int16_t* shifts_y,
                                                          const TileLoopState& t, uint32_t pitch,
                                                          uint32_t in_pitch) {
    mark_whole_narrow_tiles<Width>(b, count, shifts_x, shifts_y, t, pitch, in_pitch);
}

template <int32_t Width>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] void mark_whole_narrow_tiles_avx512(
    NarrowBatch& b, int32_t count, const int16_t* shifts_x, const int16_t* shifts_y,
    const TileLoopState& t, uint32_t pitch, uint32_t in_pitch) {
    mark_whole_narrow_tiles<Width>(b, count, shifts_x, shifts_y, t, pitch, in_pitch);
}

// for_each_shifted_tile for a layer of tiles one row high and Width (1 or 2) pixels wide, the
// commonest tiles of all: a whole tile whose shifted copy lies inside the clip range is visited as
// a NarrowTile, its size known to the visit at compile time, its offsets worked out a batch at a
// time by mark_whole_narrow_tiles. A pair cut by the edges of the range goes the way of
// for_each_shifted_tile (a single pixel cut is empty), so the tiles are the same. Rows are asked
// for ahead as there, when ask_out or ask_in is set; out and in must fit narrow_offsets_fit.
template <int32_t Width, typename Visit, typename VisitWhole>
void for_each_narrow_tile(const Axis& axis_x, const Axis& axis_y, int32_t n, const Picture* out,
                          const Picture* in, bool ask_out, bool ask_in, Visit visit,
                          VisitWhole visit_whole) {
    static_assert(Width == 1 || Width == 2);
    const TileLoopState t(axis_x, axis_y, ask_out ? out : nullptr, ask_in ? in : nullptr);
    const TileWalk walk_x = axis_x.walk(), walk_y = axis_y.walk();
    const auto pitch = static_cast<uint32_t>(out->width),
               in_pitch = static_cast<uint32_t>(in->width);
    auto mark = cpu_has_avx512bw() ? mark_whole_narrow_tiles_avx512<Width>
                : cpu_has_avx2()   ? mark_whole_narrow_tiles_avx2<Width>
                                   : mark_whole_narrow_tiles_plain<Width>;
    NarrowBatch b;
    for (int32_t first = 0; first < n; first += tile_batch) {
        const int32_t count = n - first < tile_batch ? n - first : tile_batch;
        walk_x.ranges(first, count, b.x0, b.x1);
        walk_y.ranges(first, count, b.y0, b.y1);
        const int16_t* shifts_x = t.shifts_x + first;
        const int16_t* shifts_y = t.shifts_y + first;
        mark(b, count, shifts_x, shifts_y, t, pitch, in_pitch);
        for (int32_t j = 0; j < count; ++j) {
            if (const int32_t k = j + tiles_ahead; k < count) {
                if (t.out_pixels) {
                    __builtin_prefetch(t.out_pixels + b.at[k], 1);
                    __builtin_prefetch(t.out_pixels + b.to[k], 1);
                }
                if (t.in_pixels) __builtin_prefetch(t.in_pixels + b.in_at[k], 0);
            }
            if (b.whole[j]) {
                visit_whole(NarrowTile<Width>{static_cast<int32_t>(b.at[j]),
                                              static_cast<int32_t>(b.in_at[j]),
                                              static_cast<int32_t>(b.to[j])});
                continue;
            }
            if constexpr (Width > 1) {
                int32_t tx0 = b.x0[j], tx1 = b.x1[j], ty0 = b.y0[j], ty1 = b.y1[j], sx0, sx1, sy0,
                        sy1;
                if (Axis::shift_within(shifts_x[j], t.min_x, t.max_x, tx0, tx1, sx0, sx1) &
                    Axis::shift_within(shifts_y[j], t.min_y, t.max_y, ty0, ty1, sy0, sy1) &
                    (tx1 >= tx0) & (ty1 >= ty0))
                    visit(ShiftedTile{tx0, tx1, ty0, ty1, sx0, sx1, sy0, sy1});
            }
        }
    }
}

// The same built for AVX2 (with everything it calls built into it), for the moves that gain by
// it, where the processor has it.
template <typename Visit>
[[gnu::target("avx2"), gnu::flatten]] void for_each_shifted_tile_avx2(
    const Axis& axis_x, const Axis& axis_y, int32_t begin, int32_t end, const Picture* out,
    const Picture* in, Visit visit) {
    for_each_shifted_tile(axis_x, axis_y, begin, end, out, in, visit);
}

// And for AVX-512, for the moves that gain by it.
template <typename Visit>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw"), gnu::flatten]] void
for_each_shifted_tile_avx512(const Axis& axis_x, const Axis& axis_y, int32_t begin, int32_t end,
                             const Picture* out, const Picture* in, Visit visit) {
    for_each_shifted_tile(axis_x, axis_y, begin, end, out, in, visit);
}

}  // namespace

int64_t Layer::tile_pixels(int32_t n) const {
    const int32_t w = std::min(axis_x.tile, axis_x.clip_max - axis_x.clip_min + 1);
    const int32_t h = std::min(axis_y.tile, axis_y.clip_max - axis_y.clip_min + 1);
    return w < 1 || h < 1 ? 0 : int64_t{n} * w * h;
}

template <typename Visit>
bool Layer::draw_banded(int32_t n, const Picture* out, const Picture* in, const Visit& visit) {
    if (!bands_allowed) return false;
    // A band must be as high as any tile with its shift.
    const int32_t reach = axis_y.tile + axis_y.shift_reach;
    auto place = [&](int32_t lo, int32_t hi, const auto& emit) {
        for_each_shifted_tile<true>(axis_x, axis_y, 0, n, out, in, emit, TileTops{lo, hi});
    };
    const bool drawn = banded.draw_in_order(work_pool(), n, tile_pixels(n), axis_y.clip_min,
                                            axis_y.clip_max, axis_x.clip_max, reach, place, visit);
    went_in_bands |= drawn;
    return drawn;
}

// Calls visit (tile) for tiles 0…n−1 as for_each_shifted_tile does, many tiles over the work
// pool; out and in are the pictures whose rows it asks for ahead.
template <Layer::LoopBuild Build, typename Visit>
void Layer::visit_shifted_tiles(int32_t n, const Picture* out, const Picture* in,
                                const Visit& visit) {
    if (draw_banded(n, out, in, visit)) return;
    if (Build == LoopBuild::avx512 && cpu_has_avx512bw()) {
        for_each_shifted_tile_avx512(axis_x, axis_y, 0, n, out, in, visit);
    } else if (Build == LoopBuild::avx2 && cpu_has_avx2()) {
        for_each_shifted_tile_avx2(axis_x, axis_y, 0, n, out, in, visit);
    } else {
        for_each_shifted_tile(axis_x, axis_y, 0, n, out, in, visit);
    }
}

// Every kind, each tile with its shifted copy; a tile whose shifted copy leaves the clip range
// is skipped with all its components.
void Layer::render_shifted(int32_t n, int count, bool regenerate, bool regenerate_shifts) {
    if (regenerate) {
        axis_x.regenerate_offsets(n);
        axis_y.regenerate_offsets(n);
    }
    if (regenerate_shifts) {
        axis_x.regenerate_shifts(n);
        axis_y.regenerate_shifts(n);
    }
    visit_shifted_tiles(n, output, source, [&](const ShiftedTile& t) {
        for (int c = 0; c < count; ++c) {
            run_component(components[c].get(), *output, *source, scratch_a, scratch_b, t.x0, t.y0,
                          t.x1, t.y1, t.sx0, t.sy0, t.sx1, t.sy1);
        }
    });
}

namespace {

// The tile loop of a layer with a single Move of mode 0 or 1, its flags fixed at compile time.
// Shifted copies are placed as in render_shifted; tiles whose rectangles overlap too much for
// the stack go to the component's own apply, with the scratch pictures.
// visit_tiles(out, in, visit) runs visit on every tile, asking ahead for the rows of out and in.
template <int Mode, bool FromOutput, bool Swap, typename VisitTiles>
void move_tiles(const MoveComponent& move, const VisitTiles& visit_tiles, Picture& output,
                const Picture& source, Picture* scratch_a, Picture* scratch_b) {
    uint32_t* out = output.pixels.get();
    const uint32_t* in = source.pixels.get();
    if (!out || !in) return;  // pictures without pixels have no tiles to move
    const int32_t pitch = output.width, in_pitch = source.width;
    // A move from the output alone reads and writes close by and is quicker without asking
    // ahead; swaps and moves from the source gain from it.
    constexpr bool ask_ahead = Swap || !FromOutput;
    // The pointers and pitches by value: taken by reference they were read again after every
    // pixel written, which the compiler cannot tell apart from the pitch.
    auto visit_tile = [out, pitch, in, in_pitch, &move, &output, &source, scratch_a,
                       scratch_b](const ShiftedTile& t) {
        if (!component_rows::move_rect<Mode, FromOutput, Swap>(out, pitch, in, in_pitch, t.x0, t.y0,
                                                               t.x1 - t.x0 + 1, t.y1 - t.y0 + 1,
                                                               t.sx0, t.sy0)) {
            move.apply(output, source, scratch_a, scratch_b, t.x0, t.y0, t.x1, t.y1, t.sx0, t.sy0,
                       t.sx1, t.sy1);
        }
    };
    // A whole narrow tile is one row, moved as within a picture of one long row that begins at
    // the tile, its shifted place to − at along it. The pixels are the same: a tile one row high
    // overlaps its shifted place only within one row of the frame, where that shift is the true
    // one. No row arithmetic is needed (the rows of a one-row move are never stepped through),
    // and a move of one row is never left undone.
    auto visit_narrow = [out, in]<int32_t Width>(const NarrowTile<Width>& t) {
        component_rows::move_rect<Mode, FromOutput, Swap>(out + t.at, 0, in + t.in_at, 0, 0, 0,
                                                          Width, 1, t.to - t.at, 0);
    };
    visit_tiles(ask_ahead ? &output : nullptr, FromOutput ? nullptr : &source, visit_tile,
                visit_narrow);
}

}  // namespace

// The common case of a layer that only moves tiles, without the per-component dispatch.
void Layer::render_move(int32_t n, bool regenerate, bool regenerate_shifts) {
    if (regenerate) {
        axis_x.regenerate_offsets(n);
        axis_y.regenerate_offsets(n);
    }
    if (regenerate_shifts) {
        axis_x.regenerate_shifts(n);
        axis_y.regenerate_shifts(n);
    }
    const auto& move = *static_cast<const MoveComponent*>(components[0].get());
    // A move that needs a scratch picture it does not have does nothing.
    if ((move.from_output && !scratch_a) || (move.swap && !scratch_b)) return;
    const int variant = (move.from_output ? 2 : 0) + (move.swap ? 1 : 0);
    auto visit_tiles = [&](const Picture* out, const Picture* in, const auto& visit, const auto&) {
        visit_shifted_tiles(n, out, in, visit);
    };
    // Averages that do not swap walk their tiles in the loop built for AVX2 as well: side by
    // side the ripple styles take 0.66-0.9 times the time with it. Swaps and copies lost up to
    // a tenth there and keep the plain loop.
    auto visit_averaged = [&](const Picture* out, const Picture* in, const auto& visit,
                              const auto&) {
        visit_shifted_tiles<LoopBuild::avx2>(n, out, in, visit);
    };
    // Copies within the output gain from the build for AVX-512 instead: styles 16-19 take
    // 0.89-0.93 times the time with it. The other moves gained nothing there, or lost (the
    // averages a third).
    auto visit_copied_in_place = [&](const Picture* out, const Picture* in, const auto& visit,
                                     const auto&) {
        visit_shifted_tiles<LoopBuild::avx512>(n, out, in, visit);
    };
    // Narrow tiles skip the rectangles: side by side styles 2, 4, 5 and 6 took 0.86-0.93 times
    // the time with single pixels, style 1 0.92 and style 2 at twice the size 0.76 with pairs.
    // Averaged pairs (the shimmer) lost a tenth and keep the plain loop. Working out the whole
    // tiles' offsets on vectors, a batch at a time, then took style 2 on one thread to 0.80
    // times the time, styles 1 and 4-6 to 0.91-0.96.
    auto visit_narrow = [&]<int32_t Width>(const Picture* out, const Picture* in, const auto& visit,
                                           const auto& visit_whole) {
        if (draw_banded(n, out, in, visit)) return;
        if (narrow_offsets_fit(output, source)) {
            for_each_narrow_tile<Width>(axis_x, axis_y, n, output, source, out != nullptr,
                                        in != nullptr, visit, visit_whole);
        } else {
            for_each_shifted_tile(axis_x, axis_y, 0, n, out, in, visit);
        }
    };
    auto visit_pixels = [&](const Picture*, const Picture*, const auto& visit,
                            const auto& visit_whole) {
        visit_narrow.template operator()<1>(nullptr, nullptr, visit, visit_whole);
    };
    auto visit_pairs = [&](const Picture* out, const Picture* in, const auto& visit,
                           const auto& visit_whole) {
        visit_narrow.template operator()<2>(out, in, visit, visit_whole);
    };
    const bool single_pixels = axis_x.tile == 1 && axis_y.tile == 1;
    const bool pairs = axis_x.tile == 2 && axis_y.tile == 1;
    auto run = [&]<int Mode, bool FromOutput, bool Swap>(const auto& visit_tiles_of_size) {
        if (single_pixels) {
            move_tiles<Mode, FromOutput, Swap>(move, visit_pixels, *output, *source, scratch_a,
                                               scratch_b);
        } else if (pairs && Mode == 0) {
            move_tiles<Mode, FromOutput, Swap>(move, visit_pairs, *output, *source, scratch_a,
                                               scratch_b);
        } else {
            move_tiles<Mode, FromOutput, Swap>(move, visit_tiles_of_size, *output, *source,
                                               scratch_a, scratch_b);
        }
    };
    if (move.mode == 0) {
        switch (variant) {
            case 0:
                return run.operator()<0, false, false>(visit_tiles);
            case 1:
                return run.operator()<0, false, true>(visit_tiles);
            case 2:
                return run.operator()<0, true, false>(visit_copied_in_place);
            case 3:
                return run.operator()<0, true, true>(visit_tiles);
        }
    } else if (move.mode == 1) {
        switch (variant) {
            case 0:
                return run.operator()<1, false, false>(visit_averaged);
            case 1:
                return run.operator()<1, false, true>(visit_tiles);
            case 2:
                return run.operator()<1, true, false>(visit_averaged);
            case 3:
                return run.operator()<1, true, true>(visit_tiles);
        }
    }
    // Weighted mixes: the component's own rectangle operations, tile by tile.
    visit_shifted_tiles(n, output, source, [&](const ShiftedTile& t) {
        move.apply(*output, *source, scratch_a, scratch_b, t.x0, t.y0, t.x1, t.y1, t.sx0, t.sy0,
                   t.sx1, t.sy1);
    });
}
