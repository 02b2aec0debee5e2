// The fast paths of the tile loops against the plain operations they stand for: the walk of an
// axis against tile_range, the batch regeneration against tile-by-tile regeneration, the inlined
// move against MoveComponent::apply, the short row copy against memmove, and whole layers against
// a tile-by-tile render built from the plain operations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "player/engine/axis.h"
#include "player/engine/components.h"
#include "player/engine/layer.h"
#include "player/engine/scene.h"
#include "player/picture/pixel_rows.h"

namespace {

// Fills every pixel with 24 random bits and leaves the top byte zero. The seed is taken by value,
// so the same seed gives the same picture each time and the caller's variable stays as it was.
Picture numbered(int32_t w, int32_t h, uint32_t seed) {
    Picture p(w, h, 0);
    for (size_t i = 0; i < p.pixel_count(); ++i)
        p.pixels[i] = quick_next32(seed) & 0xFFFFFF;
    return p;
}

// A copy of the pixels as a vector, so that the assertions compare contents and not pointers.
std::vector<uint32_t> pixels_of(const Picture& p) {
    return std::vector<uint32_t>(p.pixels.get(), p.pixels.get() + p.pixel_count());
}

// A value in [lo, hi] from the generator state.
int32_t pick(uint32_t& state, int32_t lo, int32_t hi) {
    // The bounds must satisfy lo <= hi: with hi = lo - 1 the divisor would be 0. For lo = -2 and
    // hi = 2 the remainder runs from 0 to 4 and the result from -2 to 2.
    return lo + static_cast<int32_t>(quick_next32(state) % static_cast<uint32_t>(hi - lo + 1));
}

// Sets up an axis without a layer or a scene. The range and the tile size go in first, then the
// fit to 0…max, and refresh comes last because the first tile position and the period follow from
// the fitted range and the tile size.
Axis make_axis(int32_t min, int32_t max, double tile, uint8_t keep_low, uint8_t keep_high,
               uint8_t whole) {
    Axis axis;
    axis.set_range(min, max, keep_low, keep_high, whole);
    axis.set_tile_size(tile);
    axis.fit(0, max);
    axis.refresh();
    return axis;
}

}  // namespace

// Fills one axis with drawn offsets, plants a few odd ones among them, and then compares three
// ways to the same range at every phase: tile_range, a single step of the walk, and the walk's
// batches.
TEST(FastPaths, TileWalkPlacesEveryTileAsTileRangeDoes) {
    struct Geometry {
        int32_t min, max;
        double tile;
        uint8_t keep_low, keep_high, whole;
    };
    // Among these are a tile wider than its range (40 pixels on 3…40), a range of a single pixel,
    // a tile size of 0, both edges kept, and an axis whose tiles span the whole range.
    const Geometry geometries[] = {
        {0, 99, 10, 0, 0, 0}, {0, 99, 10, 1, 1, 0},   {5, 731, 1, 0, 0, 0},  {3, 40, 40, 0, 1, 0},
        {0, 0, 1, 0, 0, 0},   {10, 1609, 0, 1, 0, 0}, {0, 599, 30, 1, 1, 0}, {20, 70, 3, 0, 0, 1}};
    // Phases on both sides of zero, at fractions that round either way, far out, and beyond the
    // range the multiplication covers.
    const double phases[] = {
        0.0,     0.37,   -0.999,  -1234.5,  65535.9,     1.0e6 + 0.5,  -3.0e9,      7.0e13,
        -2.0e15, 4.5e15, 1.0e300, -1.0e300, 536870911.5, -536870911.5, 536870912.0, -536870913.25};
    // A drawn offset is a 32-bit number divided by 65536 and rounded to float, so the largest
    // draws round up to 65536 itself. The negative, huge and non-finite values cannot come from a
    // draw; the two paths must still agree on them.
    const float odd_offsets[] = {-1.0f,
                                 65536.0f,
                                 1.0e9f,
                                 -0.0f,
                                 65535.99f,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity()};
    for (const Geometry& g : geometries) {
        Axis axis = make_axis(g.min, g.max, g.tile, g.keep_low, g.keep_high, g.whole);
        const int32_t n = 600;
        axis.grow_offsets(n);
        // A fixed generator state gives the same 600 offsets for each geometry and on each run.
        axis.offset_state = 99;
        // This pass is made for its side effect of drawing the offsets; the ranges it returns are
        // dropped.
        for (int32_t i = 0; i < n; ++i) {
            int32_t lo, hi;
            axis.tile_range(i, true, lo, hi);
        }
        // Must follow the drawing loop, which would otherwise overwrite these entries.
        for (size_t k = 0; k < std::size(odd_offsets); ++k)
            axis.offsets[k] = odd_offsets[k];
        for (double phase : phases) {
            axis.phase = phase;
            // Taken anew after each change of the phase, since the walk is made from the axis as
            // it stands at this call.
            const TileWalk walk = axis.walk();
            // Batches of several lengths, the first one holding the odd offsets.
            std::vector<int32_t> batch_lo(n), batch_hi(n);
            // The batches start at 0, 5, 16, 39, 86, 181 and 372 with lengths 5, 11, 23, 47, 95,
            // 191 and 228, the last one cut off at n. Together they cover each tile once, with odd
            // and even lengths.
            for (int32_t first = 0, count = 5; first < n; first += count, count = count * 2 + 1)
                walk.ranges(first, std::min(count, n - first), &batch_lo[first], &batch_hi[first]);
            for (int32_t i = 0; i < n; ++i) {
                int32_t lo = 0, hi = 0, walk_lo = 0, walk_hi = 0;
                // No regeneration here: a new draw would replace the planted offsets and move the
                // generator on between phases.
                axis.tile_range(i, false, lo, hi);
                walk.range(i, walk_lo, walk_hi);
                ASSERT_EQ(walk_lo, lo) << "tile " << i << " phase " << phase << " range " << g.min
                                       << "…" << g.max << " tile " << g.tile;
                ASSERT_EQ(walk_hi, hi) << "tile " << i << " phase " << phase;
                ASSERT_EQ(batch_lo[i], lo) << "tile " << i << " phase " << phase;
                ASSERT_EQ(batch_hi[i], hi) << "tile " << i << " phase " << phase;
            }
        }
    }
}

// Two equal axes draw 250 tiles, one of them tile by tile and the other in two batch calls.
// Offsets, shifts and both generator states must come out the same, so that frames drawn later
// stay the same as well.
TEST(FastPaths, BatchRegenerationDrawsWhatTileByTileRegenerationDraws) {
    struct Case {
        uint8_t whole;
        int32_t shift_min, shift_max;
    };
    // The pairs 3, 3 and 0, 0 leave a single possible shift, and the third case has tiles that
    // span the whole range. In such cases a number may not be needed at all, and the comparison of
    // the states shows whether both ways agree on how many they draw.
    const Case cases[] = {{0, -2, 2}, {0, 3, 3}, {1, -6, 6}, {0, 0, 0}, {0, -4, 0}};
    for (const Case& c : cases) {
        Axis one = make_axis(0, 199, 7, 0, 0, c.whole);
        one.shift_min = c.shift_min;
        one.shift_max = c.shift_max;
        // The two generators start from different states, so a path that drew from the wrong one
        // would give other values.
        one.offset_state = 1234;
        one.shift_state = 5678;
        one.grow_offsets(300);
        one.grow_shifts(300);
        // The copy is made once the axis is seeded and grown but before anything is drawn, so both
        // start from the same point.
        Axis batch = one;
        // Stops short of the 300 entries made room for. The vectors are compared whole, so a batch
        // that wrote past tile 249 would show up.
        for (int32_t i = 0; i < 250; ++i) {
            int32_t lo, hi;
            one.tile_range(i, true, lo, hi);
            one.tile_shift(i, true);
        }
        batch.regenerate_offsets(250);
        batch.regenerate_shifts(250);
        EXPECT_EQ(batch.offsets, one.offsets);
        EXPECT_EQ(batch.shifts, one.shifts);
        EXPECT_EQ(batch.offset_state, one.offset_state);
        EXPECT_EQ(batch.shift_state, one.shift_state);
    }
}

// Runs through tiles at and around the clip edges with shifts of up to 50 either way, more than
// the 38 pixels of the range, so shifts that push a tile out entirely are covered too.
TEST(FastPaths, BranchFreeShiftWithinAgreesWithShiftRange) {
    // Tile ranges: inside the clip range 3…40, or empty.
    Axis axis = make_axis(3, 40, 5, 0, 0, 0);
    for (int32_t lo = -2; lo <= 44; ++lo) {
        for (int32_t hi = lo - 3; hi <= lo + 6; ++hi) {
            // Leaves out tiles that are not empty but stick out of the clip range, since both
            // functions are compared for tiles already cut to it.
            if (hi >= lo && (lo < 3 || hi > 40)) continue;
            for (int32_t d = -50; d <= 50; ++d) {
                // Each function gets its own copies because both trim the tile in place. For the
                // tile 30…36 moved by 6, the target 36…42 is cut to 36…40 and the tile itself to
                // 30…34.
                int32_t lo_a = lo, hi_a = hi, lo2_a, hi2_a, lo_b = lo, hi_b = hi, lo2_b, hi2_b;
                const bool a = axis.shift_range(d, lo_a, hi_a, lo2_a, hi2_a);
                const bool b = Axis::shift_within(d, 3, 40, lo_b, hi_b, lo2_b, hi2_b);
                // The two may give different answers for an empty tile. What counts is that the
                // result stays empty, so that loops over it do nothing.
                if (hi < lo) {
                    // An empty tile is skipped whatever the shift does with it.
                    EXPECT_LT(hi_b, lo_b);
                    continue;
                }
                ASSERT_EQ(b, a) << lo << "…" << hi << " by " << d;
                // When the tile is shifted out of sight the coordinates have no use, so they are
                // not compared.
                if (!a) continue;
                EXPECT_EQ(lo_b, lo_a);
                EXPECT_EQ(hi_b, hi_a);
                EXPECT_EQ(lo2_b, lo2_a);
                EXPECT_EQ(hi2_b, hi2_a);
            }
        }
    }
}

// Runs random tiles through both versions of the move, for three modes and all four pairings of
// reading the output and swapping, each time on identical starting pictures.
TEST(FastPaths, InlinedMoveGivesTheOutputOfApply) {
    const Picture source = numbered(80, 60, 11);
    // The scratch pictures are written before they are read, so their content does not matter.
    Picture scratch_a(source), scratch_b(source);
    // The inlined move gets scratch pictures with other contents than those given to apply, so a
    // result that depended on leftovers in them would differ between the two.
    Picture junk_a = numbered(80, 60, 5), junk_b = numbered(80, 60, 6);
    uint32_t state = 77;
    for (int mode = 0; mode < 3; ++mode) {
        for (int flags = 0; flags < 4; ++flags) {
            // Bit 0 of flags is the choice to read from the output and bit 1 the swap, so 0 to 3
            // covers all pairings.
            const MoveComponent move(flags & 1, flags >> 1, mode, 1, 0.3, 0.3, 0.3, 0, 0, 0);
            for (int round = 0; round < 600; ++round) {
                // Small and large tiles (past the stack snapshots), shifted apart, overlapping
                // and not at all.
                const int32_t w = round % 5 == 0 ? pick(state, 9, 30) : pick(state, 1, 8);
                const int32_t h = round % 7 == 0 ? pick(state, 5, 14) : pick(state, 1, 4);
                // At a distance of w the two tiles just touch, and at w + 1 a gap of one pixel
                // lies between them. Every third round keeps dx at 0 and every fourth keeps dy at
                // 0, so a tile moved onto itself occurs in each twelfth round.
                const int32_t dx = round % 3 == 0 ? 0 : pick(state, -w - 1, w + 1);
                const int32_t dy = round % 4 == 0 ? 0 : pick(state, -h - 1, h + 1);
                // The bounds keep both the tile and its shifted copy inside the picture, as
                // neither call is asked to clip. With dx = -5 the tile starts at 5 or later; with
                // dx = 5 and w = 8 it starts at 67 at the latest.
                const int32_t tx0 = pick(state, std::max(0, -dx), 80 - w - std::max(0, dx));
                const int32_t ty0 = pick(state, std::max(0, -dy), 60 - h - std::max(0, dy));
                const int32_t tx1 = tx0 + w - 1, ty1 = ty0 + h - 1;
                Picture plain = numbered(80, 60, 1000 + round);
                Picture fast(plain);
                move.apply(plain, source, &scratch_a, &scratch_b, tx0, ty0, tx1, ty1, tx0 + dx,
                           ty0 + dy, tx1 + dx, ty1 + dy);
                move.move_tile(fast, source, &junk_a, &junk_b, tx0, ty0, tx1, ty1, tx0 + dx,
                               ty0 + dy, tx1 + dx, ty1 + dy);
                // Compares the whole picture and not just the two tiles, so a stray write
                // elsewhere is noticed too.
                ASSERT_EQ(pixels_of(fast), pixels_of(plain))
                    << "mode " << mode << " from_output " << (flags & 1) << " swap " << (flags >> 1)
                    << " tile " << w << "x" << h << " shift " << dx << "," << dy;
            }
        }
    }
}

// Copies rows of 0 to 20 pixels inside one buffer. Whenever the gap is smaller than the row the
// two overlap, so pixels must not be overwritten before they have been read, whichever way the row
// moves.
TEST(FastPaths, ShortRowCopiesActAsMemmove) {
    for (int32_t n = 0; n <= 20; ++n) {
        for (int32_t gap = -5; gap <= 5; ++gap) {
            std::vector<uint32_t> expected(48), actual(48);
            // The odd factor makes the words differ from each other modulo 2^32, so a misplaced
            // word cannot pass for the right one. The copies touch entries 7 to 36 at most, which
            // leaves untouched words on both sides to reveal writes beyond the row.
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = actual[i] = static_cast<uint32_t>(i * 2654435761u);
            std::memmove(expected.data() + 12 + gap, expected.data() + 12, size_t(n) * 4);
            copy_row(actual.data() + 12 + gap, actual.data() + 12, n);
            ASSERT_EQ(actual, expected) << "n " << n << " gap " << gap;
        }
    }
}

namespace {

bool is_shifted(ComponentKind kind) {
    return kind == ComponentKind::ShiftedBitOp || kind == ComponentKind::ShiftedColourMap;
}

// The kind decides both the cast and the rectangle: in-place kinds work on the tile, shifted kinds
// on its shifted position alone, and a move needs both. Kind and concrete class must therefore
// match.
void apply_plain(const Component& c, Layer& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) {
    Picture& out = *layer.output;
    const Picture& in = *layer.source;
    switch (c.kind) {
        case ComponentKind::BitOp:
            static_cast<const BitOpComponent&>(c).apply(out, in, x0, y0, x1, y1);
            break;
        case ComponentKind::ColourMap:
            static_cast<const ColourMapComponent&>(c).apply(out, in, x0, y0, x1, y1);
            break;
        case ComponentKind::ShiftedBitOp:
            static_cast<const BitOpComponent&>(c).apply(out, in, sx0, sy0, sx1, sy1);
            break;
        case ComponentKind::ShiftedColourMap:
            static_cast<const ColourMapComponent&>(c).apply(out, in, sx0, sy0, sx1, sy1);
            break;
        case ComponentKind::Move:
            static_cast<const MoveComponent&>(c).apply(out, in, layer.scratch_a, layer.scratch_b,
                                                       x0, y0, x1, y1, sx0, sy0, sx1, sy1);
            break;
    }
}

// A layer's frame tile by tile with the plain operations: tile_range and tile_shift
// regenerating as they go, shift_range, each component's apply, then the crossfade.
void render_plain(Layer& layer, bool renew, bool moving) {
    const int32_t n = layer.tile_count();
    const int count = layer.leading_components();
    int n_move = 0, n_shift = 0;
    for (int c = 0; c < count; ++c) {
        n_move += layer.components[c]->kind == ComponentKind::Move;
        n_shift += is_shifted(layer.components[c]->kind);
    }
    if (count > 0 && n > 0) {
        bool regenerate = renew;
        // More room means that the stored offsets no longer serve, so every tile is drawn again
        // even without a renewal. The y axis grows along with x so that both have an entry for
        // each tile.
        if (layer.axis_x.grow_offsets(n)) {
            layer.axis_y.grow_offsets(n);
            regenerate = true;
        }
        // Layers made of in-place components alone take this path, which never calls tile_shift
        // and so leaves the shift generators where they are.
        if (n_move == 0 && n_shift == 0) {
            for (int32_t i = 0; i < n; ++i) {
                int32_t x0, x1, y0, y1;
                layer.axis_x.tile_range(i, regenerate, x0, x1);
                layer.axis_y.tile_range(i, regenerate, y0, y1);
                // Comes after both ranges have been fetched, so a tile that turns out empty has
                // still used up its random numbers and the tiles after it keep theirs.
                if (x1 < x0 || y1 < y0) continue;
                for (int c = 0; c < count; ++c) {
                    const Component& k = *layer.components[c];
                    if (k.kind == ComponentKind::BitOp || k.kind == ComponentKind::ColourMap)
                        apply_plain(k, layer, x0, y0, x1, y1, x0, y0, x1, y1);
                }
            }
        } else {
            // Kept apart from the flag for the offsets, because the two arrays grow on separate
            // calls and one may need new draws when the other does not.
            bool regenerate_shifts = renew;
            if (layer.axis_x.grow_shifts(n)) {
                layer.axis_y.grow_shifts(n);
                regenerate_shifts = true;
            }
            for (int32_t i = 0; i < n; ++i) {
                int32_t x0, x1, y0, y1, sx0, sx1, sy0, sy1;
                layer.axis_x.tile_range(i, regenerate, x0, x1);
                layer.axis_y.tile_range(i, regenerate, y0, y1);
                // Both shifts are fetched before either visibility test. Skipping one for a hidden
                // tile would hand its number to the next tile and change the rest of the frame.
                int32_t dx = layer.axis_x.tile_shift(i, regenerate_shifts);
                int32_t dy = layer.axis_y.tile_shift(i, regenerate_shifts);
                // Besides giving the target range, this trims x0 and x1 to the part that stays
                // visible, so the components receive two rectangles of equal size.
                if (!layer.axis_x.shift_range(dx, x0, x1, sx0, sx1)) continue;
                if (!layer.axis_y.shift_range(dy, y0, y1, sy0, sy1)) continue;
                if (x1 < x0 || y1 < y0) continue;
                for (int c = 0; c < count; ++c)
                    apply_plain(*layer.components[c], layer, x0, y0, x1, y1, sx0, sy0, sx1, sy1);
            }
        }
    }
    // The second mixer takes over while the camera is being moved, provided the layer has one;
    // otherwise the ordinary mixer serves, and with neither there is no fade.
    ColourMixer* fade = moving && layer.moving_mixer ? layer.moving_mixer.get() : layer.mixer.get();
    if (fade) {
        fade->apply_region(*layer.output, *layer.source, layer.axis_x.clip_min,
                           layer.axis_y.clip_min, layer.axis_x.clip_max, layer.axis_y.clip_max);
    }
}

using ComponentMaker = std::unique_ptr<Component> (*)();

// Holds functions that make components rather than components, because each case builds two layers
// and each layer takes ownership of its own. A null second means a single component, and a mix of
// 0 means no crossfade.
struct LayerCase {
    const char* name;
    LayerArea area;
    LayerParams params;
    ComponentMaker first, second;
    double mix;
};

// The first three arguments of the moves here are reading from the output, swapping, and the mode:
// 0 copies, 1 averages, and 2 mixes by the weights that follow.
std::unique_ptr<Component> copy_from_output_swap() {
    return std::make_unique<MoveComponent>(1, 1, 0, 1, 0, 0, 0, 0, 0, 0);
}
std::unique_ptr<Component> average_from_output() {
    return std::make_unique<MoveComponent>(1, 0, 1, 1, 0, 0, 0, 0, 0, 0);
}
std::unique_ptr<Component> average_from_output_swap() {
    return std::make_unique<MoveComponent>(1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
}
std::unique_ptr<Component> average_from_source_swap() {
    return std::make_unique<MoveComponent>(0, 1, 1, 1, 0, 0, 0, 0, 0, 0);
}
std::unique_ptr<Component> copy_from_source() {
    return std::make_unique<MoveComponent>(0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
}
std::unique_ptr<Component> copy_from_output() {
    return std::make_unique<MoveComponent>(1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
}
std::unique_ptr<Component> weighted_mix() {
    return std::make_unique<MoveComponent>(1, 1, 2, 0, 0.7, 0.6, 0.5, 0.4, 0.9, 0.2);
}
std::unique_ptr<Component> colour_map() {
    return std::make_unique<ColourMapComponent>(1, -8, 3, 0, 1.06, 0.9, 1.2, 0);
}
std::unique_ptr<Component> shifted_colour_map() {
    return std::make_unique<ColourMapComponent>(1, -4, -4, -4, 1.01, 1.01, 1.01, 1);
}
std::unique_ptr<Component> xor_op() {
    return std::make_unique<BitOpComponent>(0, 4, 224, 224, 224, 0, 0, 0, 0);
}
std::unique_ptr<Component> shifted_or() {
    return std::make_unique<BitOpComponent>(1, 2, 1, 2, 3, 0, 0, 0, 1);
}

}  // namespace

// Renders each case through Layer::render in one scene and through render_plain in another. A
// frame is drawn over the one before it, so a difference in any pixel would also carry on into
// later frames.
TEST(FastPaths, LayersRenderAsTheTileByTileProcedure) {
    const LayerCase cases[] = {
        {"one-pixel copies from the output",
         {0, 20, 90, 69},
         {0.5, 1, 0, 3, 0, -6, 6, -6, 6},
         copy_from_output,
         nullptr,
         0},
        {"swapping averages of 2x1 tiles",
         {0, 0, 90, 69},
         {0.5, 2, 0, 1.4, -0.8, -2, 2, 1, 1},
         average_from_output_swap,
         nullptr,
         0},
        {"whole rows from the source",
         {0, 30, 90, 69, 0, 0, 0, 0, 1, 0},
         {1, 0, 1, 0, 1, -4, 4, 0, 3},
         average_from_source_swap,
         nullptr,
         0},
        {"large smears",
         {0, 0, 90, 40, 1, 1, 1, 1},
         {4, 30, 30, 5.1, -19.3, -4, 4, -4, 4},
         average_from_output,
         nullptr,
         0.3},
        {"swapped copies",
         {3, 5, 80, 60},
         {2, 8, 4, -4, -1, -1, 1, -1, 1},
         copy_from_output_swap,
         nullptr,
         0},
        {"copies of the source",
         {0, 0, 90, 69},
         {2, 20, 5, 2.05, 4.85, -4, 4, 0, 1},
         copy_from_source,
         nullptr,
         0.5},
        {"weighted mixes",
         {2, 3, 57, 44, 0, 1},
         {3, 7, 4, 11, -6, -5, 5, -3, 6},
         weighted_mix,
         nullptr,
         0},
        {"colour rain", {0, 0, 90, 69}, {0.5, 0, 4, -5.1, 30}, colour_map, nullptr, 0.25},
        {"a whole xor", {10, 15, 70, 50, 0, 0, 0, 0, 1, 1}, {1, 0, 0}, xor_op, nullptr, 0},
        {"two in-place components", {0, 0, 90, 69}, {2, 6, 3, 4.1, -0.5}, colour_map, xor_op, 0},
        {"move and shifted colour map",
         {0, 0, 90, 69},
         {2, 40, 10, -4.1, -9.7, -4, 2, -4, 0},
         copy_from_output,
         shifted_colour_map,
         0},
        {"shifted bit op alone",
         {0, 0, 90, 69},
         {1, 5, 5, 3, 3, -3, 3, -3, 3},
         shifted_or,
         nullptr,
         0},
    };
    // The size matches the areas in the cases, where 90 and 69 are the last column and row.
    const Picture picture = numbered(91, 70, 21);
    for (const LayerCase& c : cases) {
        Scene fast_scene, plain_scene;
        // Both scenes are built by the same steps and bound with the same seed, so their
        // generators start out equal and any difference comes from the rendering.
        for (Scene* scene : {&fast_scene, &plain_scene}) {
            auto layer = std::make_unique<Layer>();
            layer->set_params(c.params);
            layer->set_area(c.area);
            layer->set_component(c.first(), 0);
            if (c.second) layer->set_component(c.second(), 1);
            if (c.mix != 0) {
                layer->mixer = std::make_unique<ColourMixer>();
                layer->mixer->set_factors(c.mix, c.mix, c.mix);
            }
            scene->set_layer(std::move(layer), 0);
            scene->bind_and_renew(&picture, 16, true);
        }
        Layer& fast = *fast_scene.layers[0];
        Layer& plain = *plain_scene.layers[0];
        for (int frame = 0; frame < 8; ++frame) {
            // Fresh tiles in the first frame and again later; steps forwards and backwards.
            const bool renew = frame == 0 || frame == 5;
            // The steps grow from 0.13 seconds, with 1.55 in frame 2 for example, and frame 3
            // jumps far back so that phases turn negative.
            const double seconds = frame == 3 ? -97.3 : 0.13 + frame * 0.71;
            double dx = 0, dy = 0;
            fast.advance(seconds, dx, dy, false);
            // advance takes these by reference, so they are cleared to give the second layer the
            // same input as the first.
            dx = dy = 0;
            plain.advance(seconds, dx, dy, false);
            fast.render(renew, false);
            render_plain(plain, renew, false);
            ASSERT_EQ(pixels_of(*fast_scene.output), pixels_of(*plain_scene.output))
                << c.name << ", frame " << frame;
        }
        // Guards against a case that agrees merely because nothing was drawn.
        EXPECT_NE(pixels_of(*fast_scene.output), pixels_of(picture)) << c.name;
    }
}
