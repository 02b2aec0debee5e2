/*
 * Rebuilds the scene engine as small structs and checks its frames against them. The model_of
 * overloads read an unbound Scene into a ModelScene, zoomed scales it, bind links layers to
 * pictures and seeds their generators, and each update runs the layers in order over one shared
 * output. Cameras supply the source picture, and their motion is passed on to the tile phases of
 * their own and later layers. compare_runs drives engine and model from the same clock, so
 * test_clock must point to an installed clock before it is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/millisecond_clock.h"
#include "common/work_pool.h"
#include "platform/core/clock.h"
#include "player/engine/movie_styles.h"
#include "player/engine/scene_builders.h"

// The scene rules once more, as plainly as they can be written: every tile placed, shifted and
// run through its components pixel by pixel in tile order with the random draws interleaved as
// the tiles go, snapshots of whole pictures for the moves, the mirror plane folded per pixel, the
// crossfade worked out from its factors, copies at a zoom scaled field by field. The engine's
// templates are read as data (the recipes' numbers are held against their description in the
// style tests); everything from the copy at a zoom on is done here again, and the frames must
// agree bit for bit with the engine's fast loops.

namespace {

// Not owned. It points to the clock of the running test and is null between tests; compare_runs
// advances the time through it.
VirtualClock* test_clock = nullptr;

int trunc_i(double v) {
    return static_cast<int>(v);
}
// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest_i(double v) {
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}
// nearest(value × s), 0 kept, anything else at least 1 in magnitude with its sign.
int keep_sign(int value, double s) {
    if (value == 0) return 0;
    int n = std::abs(nearest_i(value * s));
    // Keeps small lengths and shifts from vanishing at a low zoom: 1 at 0.25 rounds to 0 and is
    // raised to 1, while -4 at 0.25 gives -1.
    if (n < 1) n = 1;
    return value > 0 ? n : -n;
}
// The new state is also the result. Unsigned arithmetic wraps modulo 2^32, which the sequence
// relies on.
uint32_t next32(uint32_t& s) {
    return s = s * 1686629717u + 907633385u;
}
// Halves all three channels at once; the masks drop the bits that would slide into the channel
// below. The lowest bit of d is added back, so the order of the arguments matters: s = 4, d = 5
// gives 5, but s = 5, d = 4 gives 4.
uint32_t average(uint32_t s, uint32_t d) {
    return ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F) + (d & 0x010101);
}
uint32_t limit(int v) {
    return static_cast<uint32_t>(std::min(255, std::max(0, v)));
}

// Pixels in rows from top to bottom without padding. Access is not checked, so callers must clip
// their coordinates first.
struct ModelPicture {
    int w = 0, h = 0;
    std::vector<uint32_t> p;
    ModelPicture() = default;
    ModelPicture(int width, int height) : w(width), h(height), p(size_t(width) * height, 0) {}
    uint32_t& at(int x, int y) { return p[size_t(y) * w + x]; }
    uint32_t at(int x, int y) const { return p[size_t(y) * w + x]; }
};

// One direction of a layer's tiles. A tile's position is its stored offset plus the common phase,
// wrapped into the period and counted from start, so moving the phase moves all tiles together
// without drawing new numbers.
struct ModelAxis {
    // Starts with one entry, so a layer of a single tile never triggers growth and draws anew only
    // on a renewal.
    std::vector<float> offsets{0.0f};
    std::vector<int16_t> shifts{0};
    uint32_t offset_state = 0, shift_state = 0;
    int start = 0, period = 0, clip_min = 0, clip_max = 0;
    int keep_low = 0, keep_high = 0, whole = 0;
    double phase = 0;
    int tile = 1;
    double tile_size = 0, speed = 0;
    int shift_min = 0, shift_max = 0;

    void scale(double s) {
        start = nearest_i(start * s);
        period = nearest_i(period * s);
        clip_min = nearest_i(clip_min * s);
        clip_max = nearest_i(clip_max * s);
        phase *= s;
        speed *= s;
        tile_size *= s;
        // Derived from the exact size and not from the rounded one, so scaling twice does not add
        // up rounding errors. A size of 5 halved twice is 1.25 and gives 1; halving the rounded 3
        // would give 2.
        tile = std::max(1, nearest_i(tile_size));
        if (shift_min == 0 && shift_max == 0) return;
        // Scales the lower end and the length, so a range never shrinks to a single value. The
        // range -3…3 at 0.5 becomes -2…1: -1.5 rounds to -2 and the length 6 becomes 3.
        if (shift_max != shift_min) {
            int length = shift_max - shift_min;
            shift_min = nearest_i(shift_min * s);
            shift_max = shift_min + keep_sign(length, s);
        } else {
            shift_min = shift_max = keep_sign(shift_min, s);
        }
    }
    // Cuts the range to the picture. A tile that spans the whole axis takes its size from the
    // range after the cut, so this has to run once the picture is known and before refresh.
    void fit(int lo, int hi) {
        clip_min = std::max(clip_min, lo);
        clip_max = std::min(clip_max, hi);
        if (whole) {
            keep_low = 1;
            keep_high = 0;
            tile_size = clip_max - clip_min + 1;
            tile = std::max(1, nearest_i(tile_size));
        }
    }
    void refresh() {
        // Without keep_low a tile may hang over the low edge until one pixel is left. On 0…99 with
        // tiles of 10, start is -9 and the period 109; with both edges kept they are 0 and 91.
        start = keep_low ? clip_min : clip_min - tile + 1;
        period = keep_high ? (clip_max - tile + 1) - start + 1 : clip_max - start + 1;
    }
    void tile_range(int i, bool regenerate, int& lo, int& hi) {
        // Returns before any draw, so such an axis never moves its offset generator on.
        if (whole) {
            lo = clip_min;
            hi = clip_max;
            return;
        }
        // Stored as float as in the engine's offsets: the rounding from 32 to 24 significant bits
        // affects positions and must be reproduced.
        if (regenerate) offsets[i] = static_cast<float>(next32(offset_state) / 65536.0);
        long long m = static_cast<long long>(double(offsets[i]) + phase);
        // With a period of 5, -7 becomes 5 - 2 = 3. An exact multiple such as -10 gives 5, which
        // the next line turns into 0.
        if (m < 0) m = period - ((-m) % period);
        if (m >= period) m %= period;
        lo = std::max(start + int(m), clip_min);
        hi = std::min(start + int(m) + tile - 1, clip_max);
    }
    int tile_shift(int i, bool regenerate) {
        if (regenerate) {
            shifts[i] = int16_t(shift_min);
            const int span = shift_max - shift_min + 1;
            // The draw happens only when there is a choice, so a fixed shift leaves the generator
            // alone. The upper 16 bits are used: for -2…2 an upper half of 7 gives 7 % 5 = 2 and
            // so a shift of 0.
            if (span > 1) shifts[i] = int16_t(int((next32(shift_state) >> 16) % span) + shift_min);
        }
        return shifts[i];
    }
    // Gives the shifted range in lo2 and hi2 and trims lo and hi by as much, so both keep the same
    // length. With a clip of 0…99, the tile 90…97 moved by 5 becomes 90…94 and its target 95…99.
    // False means that nothing of the target is visible.
    bool shift_range(int d, int& lo, int& hi, int& lo2, int& hi2) const {
        lo2 = lo + d;
        hi2 = hi + d;
        // Only the edge that the tile moves towards needs a check, because the tile itself already
        // lies inside the clip range.
        if (d > 0) {
            if (lo2 > clip_max) return false;
            if (hi2 > clip_max) {
                hi -= hi2 - clip_max;
                hi2 = clip_max;
            }
        } else if (d < 0) {
            if (hi2 < clip_min) return false;
            if (lo2 < clip_min) {
                lo += clip_min - lo2;
                lo2 = clip_min;
            }
        }
        return true;
    }
};

// One component as plain data. Kind 1 is a bit operation, 2 a colour map, 3 and 4 are the same two
// at the shifted position, and 5 is a move; each uses just its own group of fields.
struct ModelComponent {
    int kind = 0;
    int from_output = 0;
    uint32_t colour1 = 0, colour2 = 0;  // bit operations
    int op = 0;
    std::vector<uint32_t> red;  // colour maps
    std::vector<uint16_t> gb;
    int swap = 0, mode = 0;                 // moves
    // Points into the component of the engine's template, which must therefore outlive the model
    // and its scaled copies.
    const WeightTables* weights = nullptr;  // the mix of a move of another mode than 0 or 1
};

// The crossfade out ← (1 − f)·out + f·src through tables made from the factors alone.
struct ModelMixer {
    double r = 0, g = 0, b = 0;
    int dst[3][256], src[3][256];

    // The small addend keeps a product that falls just short of a whole number from losing 1. When
    // a factor lies outside 0…1, values are instead pulled 0.1 towards zero before truncation, so
    // 12.05 becomes 11.
    static int convert(double v, bool clamped) {
        if (clamped) return std::min(255, std::max(0, trunc_i(v + 0.0001)));
        if (v > 0.1) v -= 0.1;
        if (v < -0.1) v += 0.1;
        return trunc_i(v);
    }
    void build() {
        const double f[3] = {r, g, b};
        // One decision for all three channels: a single factor outside 0…1 switches the rounding
        // of the other two as well.
        bool clamped = true;
        for (double x : f)
            clamped &= x >= 0 && x <= 1 && 1 - x >= 0 && 1 - x <= 1;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) {
                dst[c][i] = convert(i * (1 - f[c]), clamped);
                src[c][i] = convert(i * f[c], clamped);
            }
    }
    uint32_t fade(uint32_t d, uint32_t s) const {
        // The channels are added in packed form. None of the sums passes 255: outside 0…1 either f
        // or 1 - f is negative and its entries are limited to 0, so no carry reaches the next
        // channel.
        uint32_t green_blue = (limit(dst[1][(d >> 8) & 255]) << 8 | limit(dst[2][d & 255])) +
                              (limit(src[1][(s >> 8) & 255]) << 8 | limit(src[2][s & 255]));
        uint32_t red = (limit(dst[0][d >> 16]) << 16) + (limit(src[0][s >> 16]) << 16);
        return green_blue | red;
    }
    void apply(ModelPicture& out, const ModelPicture& in, int x0, int y0, int x1, int y1) const {
        if (r == 0 && g == 0 && b == 0) return;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint32_t& d = out.at(x, y);
                const uint32_t s = in.at(x, y);
                // These shortcuts are part of the rules and not just quicker. At one half, s = 4
                // and d = 5 average to 5, whereas the tables would give 2 + 2 = 4.
                if (r == 1 && g == 1 && b == 1) {
                    d = s;
                } else if (r == 0.5 && g == 0.5 && b == 0.5) {
                    d = average(s, d);
                } else {
                    d = fade(d, s);
                }
            }
    }
};

// A window onto an endlessly mirrored picture. pos counts from min and keeps fractions, shown is
// the whole-pixel corner last drawn, and view holds the pixels that the layers read.
struct ModelCamera {
    const ModelPicture* source = nullptr;
    ModelPicture view;
    double speed_x = 0, speed_y = 0;
    int auto_x = 1, auto_y = 1;
    // pending collects mouse motion until the next step uses it and clears it.
    double mouse_x = 0, mouse_y = 0, pending_x = 0, pending_y = 0, pos_x = 0, pos_y = 0;
    int shown_x = 0, shown_y = 0, view_w = 1, view_h = 1, start_x = 0, start_y = 0;
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0, wrap_x = 0, wrap_y = 0, dir_x = 0, dir_y = 0;

    void draw(int x0, int y0) {
        auto fold = [](long long a, long long n) {
            // The pattern repeats every 2n pixels, with each edge pixel doubled. For n = 100, -1
            // maps to 0 and 100 maps to 99.
            long long m = ((a % (2 * n)) + 2 * n) % (2 * n);
            return int(m < n ? m : 2 * n - 1 - m);
        };
        for (int y = 0; y < view.h; ++y)
            for (int x = 0; x < view.w; ++x)
                view.at(x, y) = source->at(fold(x0 + x, source->w), fold(y0 + y, source->h));
    }
    // Limits the travel to what the mirrored picture can show. For w = 100 the range -150…400 is
    // cut to -100…200; its length of 300 covers the repeat of 200, so the camera wraps and hi
    // becomes 100.
    static void fit_range(int& lo, int& hi, int& wrap, int w) {
        lo = std::min(std::max(lo, -w), w);
        hi = std::max(std::min(hi, 2 * w), lo);
        wrap = hi - lo >= 2 * w;
        if (wrap) hi = lo + 2 * w;
    }
    // Returns a pointer to this camera's own view, so the camera must stay where it is in memory
    // while layers read from it.
    const ModelPicture* bind(const ModelPicture* picture) {
        source = picture;
        view_w = std::max(view_w, 1);
        view_h = std::max(view_h, 1);
        view = ModelPicture(view_w, view_h);
        fit_range(min_x, max_x, wrap_x, picture->w);
        fit_range(min_y, max_y, wrap_y, picture->h);
        start_x = std::min(std::max(start_x, min_x), max_x);
        start_y = std::min(std::max(start_y, min_y), max_y);
        pos_x = start_x - min_x;
        pos_y = start_y - min_y;
        double dx = 0, dy = 0;
        // Forced, because the corner in shown may already equal the start while the new view is
        // still blank.
        move_by(dx, dy, true);
        return &view;
    }
    static void travel(double& pos, int lo, int hi, int wrap, int& dir) {
        if (wrap) {
            const double period = hi - lo + 1;
            // An exact multiple of the period gives the period itself here, which the next line
            // brings back to 0.
            if (pos < 0) pos = period - std::fmod(-pos, period);
            if (pos >= period) pos = std::fmod(pos, period);
        } else if (pos < 0) {
            pos = 0;
            // A camera that does not wrap stops at the edge and turns round. A direction of 0
            // stays 0, so such a camera remains at the edge.
            dir = -dir;
        } else if (pos > hi - lo) {
            pos = hi - lo;
            dir = -dir;
        }
    }
    // dx and dy go in as the wanted motion and come out as the change in position: from 3, a
    // motion of -10 stops at 0 and reports -3. The layers need the second value to move their
    // tiles along with the picture.
    int move_by(double& dx, double& dy, bool force) {
        const double old_x = pos_x, old_y = pos_y;
        pos_x += dx;
        pos_y += dy;
        travel(pos_x, min_x, max_x, wrap_x, dir_x);
        travel(pos_y, min_y, max_y, wrap_y, dir_y);
        dx = pos_x - old_x;
        dy = pos_y - old_y;
        const int ix = trunc_i(pos_x) + min_x, iy = trunc_i(pos_y) + min_y;
        // Fractions add up in pos without a redraw until the whole-pixel corner changes.
        if (!force && ix == shown_x && iy == shown_y) return 0;
        draw(ix, iy);
        shown_x = ix;
        shown_y = iy;
        return 1;
    }
    int step(double seconds, double& dx, double& dy, bool force) {
        // A direction of 0 counts as 1, so the camera's own motion does not stop for lack of a
        // direction.
        const double m_x = dir_x == 0 ? 1 : dir_x, m_y = dir_y == 0 ? 1 : dir_y;
        const double a_x = auto_x ? m_x * speed_x * seconds : 0;
        const double a_y = auto_y ? m_y * speed_y * seconds : 0;
        dx = -(mouse_x * pending_x + a_x);
        dy = -(mouse_y * pending_y + a_y);
        const int moved = (pending_x == 0 && pending_y == 0) ? 0 : 1;
        const int redrawn = move_by(dx, dy, force);
        pending_x = pending_y = 0;
        // Bit 0 tells of mouse motion and bit 1 of a redrawn view; ModelScene::update tests them
        // separately.
        return moved + 2 * redrawn;
    }
    // Leaves wrap_x and wrap_y alone because bind works them out again from the scaled ranges.
    // View sizes go through keep_sign so that they do not shrink to nothing.
    void scale(double sx, double sy) {
        speed_x *= sx;
        mouse_x *= sx;
        pending_x *= sx;
        pos_x *= sx;
        speed_y *= sy;
        mouse_y *= sy;
        pending_y *= sy;
        pos_y *= sy;
        shown_x = nearest_i(shown_x * sx);
        shown_y = nearest_i(shown_y * sy);
        view_w = keep_sign(view_w, sx);
        view_h = keep_sign(view_h, sy);
        start_x = nearest_i(start_x * sx);
        min_x = nearest_i(min_x * sx);
        max_x = nearest_i(max_x * sx);
        start_y = nearest_i(start_y * sy);
        min_y = nearest_i(min_y * sy);
        max_y = nearest_i(max_y * sy);
    }
};

struct ModelLayer {
    double density = 0;
    ModelAxis ax, ay;
    const ModelPicture* source = nullptr;
    ModelPicture* output = nullptr;
    ModelPicture* scratch_a = nullptr;
    ModelPicture* scratch_b = nullptr;
    std::vector<ModelComponent> components;  // the leading ones
    std::optional<ModelCamera> camera;
    std::optional<ModelMixer> mixer, moving_mixer;

    // Writes a rectangle of one picture into the output with its corner at (dx, dy). The picture
    // read must not be the output itself, or overlapping rectangles would read pixels just
    // written.
    void put(const ModelComponent& c, int dx, int dy, const ModelPicture& from, int x0, int y0,
             int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint32_t s = from.at(x, y);
                uint32_t& d = output->at(dx + x - x0, dy + y - y0);
                if (c.mode == 0) {
                    d = s;
                } else if (c.mode == 1) {
                    d = average(s, d);
                } else {
                    const WeightTables& w = *c.weights;
                    // Each channel adds a weighted old value and a weighted new one and is limited
                    // only after the sum, so negative weights can pull it down.
                    d = limit(w.dst_r[d >> 16] + w.src_r[s >> 16]) << 16 |
                        limit(w.dst_g[(d >> 8) & 255] + w.src_g[(s >> 8) & 255]) << 8 |
                        limit(w.dst_b[d & 255] + w.src_b[s & 255]);
                }
            }
    }
    void run(const ModelComponent& c, int x0, int y0, int x1, int y1, int sx0, int sy0, int sx1,
             int sy1) {
        if (c.kind == 5) {
            const ModelPicture* from = source;
            // The tile is copied aside first because the target may overlap it.
            if (c.from_output) {
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        scratch_a->at(x, y) = output->at(x, y);
                from = scratch_a;
            }
            // The old contents of the target have to be saved before the first put overwrites
            // them.
            if (c.swap) {
                for (int y = sy0; y <= sy1; ++y)
                    for (int x = sx0; x <= sx1; ++x)
                        scratch_b->at(x, y) = output->at(x, y);
            }
            put(c, sx0, sy0, *from, x0, y0, x1, y1);
            // The second half of a swap comes after the first, so where the rectangles overlap the
            // average and the weighted mix work on pixels that the first half has already changed.
            if (c.swap) put(c, x0, y0, *scratch_b, sx0, sy0, sx1, sy1);
            return;
        }
        if (c.kind == 3 || c.kind == 4) {
            // Shifted in-place components ignore the tile's own position and work entirely at the
            // target.
            x0 = sx0;
            y0 = sy0;
            x1 = sx1;
            y1 = sy1;
        }
        // When reading from the output, each pixel is fetched just before it is replaced. No other
        // pixel is involved, so no snapshot is needed.
        const ModelPicture& in = c.from_output ? *output : *source;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint32_t s = in.at(x, y);
                uint32_t r;
                if (c.kind == 2 || c.kind == 4) {
                    // The low 16 bits look up green and blue together and the rest looks up red.
                    // The red table has 256 entries, so the top byte of a pixel must be zero.
                    r = c.gb[s & 0xFFFF] + c.red[s >> 16];
                } else if (c.op == 1) {
                    r = s & c.colour1;
                } else if (c.op == 2) {
                    r = s | c.colour1;
                } else if (c.op == 3) {
                    r = (s & c.colour1) | c.colour2;
                } else if (c.op == 4) {
                    r = s ^ c.colour1;
                } else {
                    // Operation 0, like any other number not listed above, fills with a plain
                    // colour.
                    r = c.colour1;
                }
                output->at(x, y) = r;
            }
    }
    void render(bool renew, bool moving) {
        int moves = 0, shifted = 0;
        for (const auto& c : components) {
            moves += c.kind == 5;
            shifted += c.kind == 3 || c.kind == 4;
        }
        ax.refresh();
        ay.refresh();
        // The number of tiles follows from the positions available and the tile area. With both
        // periods 109, tiles of 10 x 10 and a density of 0.5 this is 59.4, so 59 tiles. The
        // periods must be refreshed first.
        const int n = nearest_i(double(ay.period) * ax.period * density / (ay.tile * ax.tile));
        if (!components.empty() && n > 0) {
            bool regenerate = renew, regenerate_shifts = renew;
            // The arrays grow but never shrink. Growth discards the old positions, so all tiles
            // are drawn again.
            if (n > int(ax.offsets.size())) {
                ax.offsets.assign(n, 0.0f);
                ay.offsets.assign(n, 0.0f);
                regenerate = true;
            }
            const bool uses_shifts = moves > 0 || shifted > 0;
            // Layers without moves or shifted components skip this, as they never read a shift.
            if (uses_shifts && n > int(ax.shifts.size())) {
                ax.shifts.assign(n, 0);
                ay.shifts.assign(n, 0);
                regenerate_shifts = true;
            }
            for (int i = 0; i < n; ++i) {
                int x0, x1, y0, y1;
                ax.tile_range(i, regenerate, x0, x1);
                ay.tile_range(i, regenerate, y0, y1);
                if (!uses_shifts) {
                    if (x1 < x0 || y1 < y0) continue;
                    for (const auto& c : components)
                        if (c.kind == 1 || c.kind == 2) run(c, x0, y0, x1, y1, 0, 0, 0, 0);
                    continue;
                }
                // Drawn before the visibility tests below, so a hidden tile uses up its numbers
                // too.
                const int dx = ax.tile_shift(i, regenerate_shifts);
                const int dy = ay.tile_shift(i, regenerate_shifts);
                int sx0, sx1, sy0, sy1;
                if (!ax.shift_range(dx, x0, x1, sx0, sx1)) continue;
                if (!ay.shift_range(dy, y0, y1, sy0, sy1)) continue;
                for (const auto& c : components)
                    run(c, x0, y0, x1, y1, sx0, sy0, sx1, sy1);
            }
        }
        const ModelMixer* fade = moving && moving_mixer ? &*moving_mixer
                                 : mixer                ? &*mixer
                                                        : nullptr;
        // Runs after all tiles and over the whole clip rectangle, so pixels that no tile touched
        // fade towards the source as well. It also runs when the layer has no tiles.
        if (fade) fade->apply(*output, *source, ax.clip_min, ay.clip_min, ax.clip_max, ay.clip_max);
    }
};

// All layers draw into one output in order, so later ones work on the result of earlier ones.
// renew asks for new tiles in the next update only, while continuous keeps updates coming.
struct ModelScene {
    ModelPicture output, scratch_a, scratch_b;
    bool have_scratch = false;
    std::vector<std::optional<ModelLayer>> layers;
    int renew = 0, continuous = 0;
    uint32_t last_time = 0;

    void bind(const ModelPicture* source, uint32_t seed) {
        const ModelPicture* p = source;
        // Cameras form a chain in which each one looks at the view of the one before. The last
        // view becomes the source of every layer, including those ahead of that camera.
        for (auto& layer : layers)
            if (layer && layer->camera) p = layer->camera->bind(p);
        output = *p;
        uint32_t n = seed;
        for (auto& layer : layers) {
            if (!layer) continue;
            bool has_move = false;
            for (const auto& c : layer->components)
                has_move |= c.kind == 5;
            // The scratch pictures are shared by all layers and made only when the first move
            // turns up.
            if (has_move && !have_scratch) {
                scratch_a = *p;
                scratch_b = *p;
                have_scratch = true;
            }
            layer->source = p;
            layer->output = &output;
            layer->scratch_a = &scratch_a;
            layer->scratch_b = &scratch_b;
            // Each layer takes four states two apart: with a seed of 0 the first layer gets 0, 2,
            // 4 and 6 and the next starts at 8. Empty slots are skipped and use up no seeds.
            layer->ax.offset_state = n;
            layer->ax.shift_state = n + 2;
            layer->ay.offset_state = n + 4;
            layer->ay.shift_state = n + 6;
            n += 8;
            layer->ax.fit(0, p->w - 1);
            layer->ay.fit(0, p->h - 1);
        }
    }
    bool update() {
        if (!renew && !continuous) return false;
        const uint32_t now = clock_ms();
        // The unsigned difference stays right when the millisecond counter wraps round, and a
        // clock that went back counts as no time.
        const int dt = std::max(0, int(now - last_time));
        last_time = now;
        const double seconds = dt * 0.001;
        // Declared outside the loop on purpose: a layer without a camera keeps the motion of the
        // camera before it, so its tiles travel with the same picture.
        double camera_dx = 0, camera_dy = 0;
        bool force = false, moving = false;
        for (auto& layer : layers) {
            if (!layer) continue;
            const int r =
                layer->camera ? layer->camera->step(seconds, camera_dx, camera_dy, force) : 0;
            layer->ax.phase = seconds * layer->ax.speed + layer->ax.phase - camera_dx;
            layer->ay.phase = seconds * layer->ay.speed + layer->ay.phase - camera_dy;
            // Once one camera has redrawn, the later ones must redraw too, since their source has
            // changed even if their own corner has not.
            if (r & 2) force = true;
            if (r & 1) moving = true;
            layer->render(renew != 0, moving);
        }
        renew = 0;
        return true;
    }
};

// The engine's unbound template, read as data.
ModelAxis model_of(const Axis& a) {
    // Offsets, shifts and generator states are left at their defaults, as an unbound axis has no
    // tiles yet and bind sets the seeds.
    ModelAxis m;
    m.clip_min = a.clip_min;
    m.clip_max = a.clip_max;
    m.keep_low = a.keep_low;
    m.keep_high = a.keep_high;
    m.whole = a.whole;
    m.phase = a.phase;
    m.tile = a.tile;
    m.tile_size = a.tile_size;
    m.speed = a.speed;
    m.shift_min = a.shift_min;
    m.shift_max = a.shift_max;
    m.start = a.start;
    m.period = a.period;
    return m;
}

// Takes over only the factors and builds the tables anew, so the engine's own tables are tested
// and not borrowed.
ModelMixer model_of(const ColourMixer& mixer) {
    ModelMixer m;
    m.r = mixer.factor_r;
    m.g = mixer.factor_g;
    m.b = mixer.factor_b;
    m.build();
    return m;
}

// The number of the kind selects the cast. Colour tables are copied, whereas the weights of a move
// stay with the template.
ModelComponent model_of(const Component& component) {
    ModelComponent m;
    m.kind = int(component.kind);
    if (m.kind == 1 || m.kind == 3) {
        const auto& b = static_cast<const BitOpComponent&>(component);
        m.colour1 = b.colour1;
        m.colour2 = b.colour2;
        m.op = b.op;
        m.from_output = b.from_output;
    } else if (m.kind == 2 || m.kind == 4) {
        const auto& map = static_cast<const ColourMapComponent&>(component);
        m.red.assign(map.red_table, map.red_table + 256);
        m.gb.assign(map.gb_table, map.gb_table + 65536);
        m.from_output = map.from_output;
    } else {
        const auto& move = static_cast<const MoveComponent&>(component);
        m.from_output = move.from_output;
        m.swap = move.swap;
        m.mode = move.mode;
        m.weights = &move.weights;
    }
    return m;
}

// The source and the view are not copied; they come into being in bind.
ModelCamera model_of(const Camera& c) {
    ModelCamera m;
    m.speed_x = c.speed_x;
    m.speed_y = c.speed_y;
    m.auto_x = c.auto_x;
    m.auto_y = c.auto_y;
    m.mouse_x = c.mouse_factor_x;
    m.mouse_y = c.mouse_factor_y;
    m.pending_x = c.pending_dx;
    m.pending_y = c.pending_dy;
    m.pos_x = c.pos_x;
    m.pos_y = c.pos_y;
    m.shown_x = c.shown_x;
    m.shown_y = c.shown_y;
    m.view_w = c.view_width;
    m.view_h = c.view_height;
    m.start_x = c.start_x;
    m.start_y = c.start_y;
    m.min_x = c.min_x;
    m.max_x = c.max_x;
    m.min_y = c.min_y;
    m.max_y = c.max_y;
    m.wrap_x = c.wrap_x;
    m.wrap_y = c.wrap_y;
    m.dir_x = c.dir_x;
    m.dir_y = c.dir_y;
    return m;
}

ModelScene model_of(const Scene& scene) {
    ModelScene m;
    m.last_time = scene.last_time;
    m.renew = scene.renew;
    m.continuous = scene.continuous;
    for (const auto& layer : scene.layers) {
        if (!layer) {
            // An empty slot is kept so that the layer indices match those of the engine's scene.
            m.layers.emplace_back();
            continue;
        }
        ModelLayer l;
        l.density = layer->density;
        l.ax = model_of(layer->axis_x);
        l.ay = model_of(layer->axis_y);
        for (int c = 0; c < layer->leading_components(); ++c)
            l.components.push_back(model_of(*layer->components[c]));
        if (layer->camera) l.camera = model_of(*layer->camera);
        if (layer->mixer) l.mixer = model_of(*layer->mixer);
        if (layer->moving_mixer) l.moving_mixer = model_of(*layer->moving_mixer);
        m.layers.push_back(std::move(l));
    }
    return m;
}

// The copy at a zoom, field by field; the per-tile values of an unbound template are fresh.
ModelScene zoomed(const ModelScene& scene, double zx, double zy) {
    ModelScene m;
    m.last_time = scene.last_time;
    m.renew = scene.renew;
    m.continuous = scene.continuous;
    for (const auto& layer : scene.layers) {
        if (!layer) {
            m.layers.emplace_back();
            continue;
        }
        // Copies the layer and then scales what is measured in pixels. Density, components and
        // mixers hold no lengths and stay as they are.
        ModelLayer l = *layer;
        l.ax.scale(zx);
        l.ay.scale(zy);
        if (l.camera) l.camera->scale(zx, zy);
        m.layers.push_back(std::move(l));
    }
    return m;
}

ModelPicture model_of(const Picture& p) {
    ModelPicture m(p.width, p.height);
    std::memcpy(m.p.data(), p.pixels.get(), p.pixel_count() * 4);
    return m;
}

// Red rises across, green rises downwards and blue changes from pixel to pixel, so a picture read
// one pixel off gives other values. The guards avoid a division by zero for a width or height of
// 1.
Picture synthetic_picture(int32_t w, int32_t h) {
    Picture p(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t r = uint32_t(x * 255 / (w > 1 ? w - 1 : 1));
            uint32_t g = uint32_t(y * 255 / (h > 1 ? h - 1 : 1));
            uint32_t b = uint32_t((x ^ y) * 7) & 255;
            p.row(y)[x] = r << 16 | g << 8 | b;
        }
    return p;
}

// Runs the engine's copies of the template and the model side by side: the template copied at
// the size factor k and again at the zoom, bound, updated frame by frame with mouse motion, a
// long frame and a re-binding in between. Gives "" or where the frames first differ.
std::string compare_runs(const Scene& tmpl, const Picture& source, double k, double zoom) {
    const Scene at_size(tmpl, k, k);
    Scene scene(at_size, zoom, zoom);
    // Scaled in two steps like the engine's copies, because each step rounds: a length of 5 at 0.5
    // twice gives 3 and then 2, but at 0.25 in one step it gives 1.
    ModelScene model = zoomed(zoomed(model_of(tmpl), k, k), zoom, zoom);
    const ModelPicture model_source = model_of(source);
    scene.bind_and_renew(&source, 0, true);
    // These two settings and the seed of 0 below match what bind_and_renew is given for the
    // engine's scene.
    model.continuous = 1;
    model.renew = 1;
    model.bind(&model_source, 0);
    for (int frame = 0; frame < 12; ++frame) {
        // Motion in two frames running, and once more after the second binding. Scenes whose first
        // layer has no camera go without it.
        if ((frame == 3 || frame == 4 || frame == 10) && scene.layers[0] &&
            scene.layers[0]->camera) {
            scene.layers[0]->camera->set_mouse(7, -3);
            model.layers[0]->camera->pending_x = 7;
            model.layers[0]->camera->pending_y = -3;
        }
        if (frame == 8) {
            // Bound again: cameras back at their starts, tiles drawn afresh from the same seeds,
            // the phases kept.
            scene.unbind();
            scene.bind_and_renew(&source, 0, true);
            for (auto& layer : model.layers) {
                if (!layer) continue;
                // Back to single entries, so that the arrays grow and draw again as they did after
                // the first binding.
                layer->ax.offsets = {0.0f};
                layer->ax.shifts = {0};
                layer->ay.offsets = {0.0f};
                layer->ay.shifts = {0};
            }
            model.have_scratch = false;
            model.renew = 1;
            model.bind(&model_source, 0);
        }
        scene.update();
        model.update();
        // Both scenes have been updated at the same moment by now. The long step after frame 6 is
        // seen by frame 7.
        test_clock->advance_ms(frame == 6 ? 1234 : 40);
        const Picture& out = *scene.output;
        // Has to come before the pixel loop, which indexes the model by the engine's pixel count.
        if (out.width != model.output.w || out.height != model.output.h) {
            return "frame " + std::to_string(frame) + ": the sizes differ";
        }
        for (size_t i = 0; i < out.pixel_count(); ++i) {
            if (out.pixels[i] != model.output.p[i]) {
                return "frame " + std::to_string(frame) + ": pixel (" +
                       std::to_string(i % out.width) + ", " + std::to_string(i / out.width) +
                       ") differs";
            }
        }
    }
    return "";
}

// Runs once for each style number. It keeps the virtual clock and the thread setting in place for
// the length of one test and puts the default threads back afterwards.
class ReferenceModel : public ::testing::TestWithParam<int> {
  protected:
    // The engine draws in bands over several threads, waiting as long as it takes for them.
    void SetUp() override {
        clock.install();
        test_clock = &clock;
        set_work_threads(4, std::chrono::seconds(10), 2048);
    }
    void TearDown() override {
        test_clock = nullptr;
        set_work_threads(default_work_threads());
    }
    VirtualClock clock{90'000'000};
};

}  // namespace

TEST_P(ReferenceModel, StyleFramesFollowThePlainRules) {
    const int style = GetParam();
    const struct {
        // k scales the first copy and zoom the second. The sizes cover shrinking, enlarging before
        // shrinking, uneven factors, and a small picture with odd sides.
        int32_t w, h;
        double k, zoom;
    } cases[] = {{400, 300, 1.0, 0.5},
                 {300, 200, 0.5, 1.0},
                 {300, 200, 0.5, 0.73},
                 {1000, 700, 2.0, 0.25},
                 {123, 77, 1.0, 0.31}};
    for (const auto& c : cases) {
        const Picture source = synthetic_picture(c.w, c.h);
        Scene tmpl;
        build_style_scene(tmpl, style);
        // Lets time pass between building the template and the first update, so that even the
        // first frame moves the phases.
        clock.advance_ms(1000);
        EXPECT_EQ(compare_runs(tmpl, source, c.k, c.zoom), "")
            << "style " << style << " on " << c.w << " x " << c.h << ", size factor " << c.k
            << ", zoom " << c.zoom;
    }
}

INSTANTIATE_TEST_SUITE_P(AllStyles, ReferenceModel, ::testing::Range(0, style_count));

// What the styles leave out: weighted moves, shifted bit operations and colour maps, a fill,
// in-place pairs reading the output, unequal crossfade factors, and a second camera with its own
// motion that wraps around its plane.
TEST(ReferenceModelLayers, EveryComponentKindFollowsThePlainRules) {
    VirtualClock clock{40'000'000};
    clock.install();
    test_clock = &clock;
    Scene tmpl;
    int count = 0;
    int32_t h = 0;
    add_panning_layer(count, tmpl, 120, h, 10, 5, -20, 200, -1, 0.5, 7.5, grey_mix(0.75),
                      MixFactors{0.2, 0.4, 0.6});
    add_effect_layer(count, tmpl,
                     std::make_unique<MoveComponent>(1, 1, 2, 0, 0.7, 0.6, 0.5, 0.4, 0.9, 0.2),
                     LayerArea{3, 4, 100, 80}, LayerParams{1.5, 6, 3, 5, -3, -5, 5, -3, 6},
                     MixFactors{0.1, 0.2, 0.3});
    add_effect_layer(
        count, tmpl, std::make_unique<MoveComponent>(0, 0, 2, 1, 1.3, 0.5, -0.2, 0, 0, 0),
        LayerArea{0, 0, 119, 89, 1, 0, 1, 0}, LayerParams{0.7, 9, 9, -2, 4, -7, 2, 0, 3}, no_mix);
    add_double_effect_layer(
        count, tmpl, std::make_unique<BitOpComponent>(1, 2, 1, 2, 3, 0, 0, 0, 1),
        std::make_unique<ColourMapComponent>(0, 20, -10, 5, 0.8, 1.3, -0.5, 1),
        LayerArea{10, 10, 110, 70}, LayerParams{2, 4, 4, 3, 3, -3, 3, -3, 3}, no_mix);
    // The second component reads the output, so it sees what the first one has just written for
    // the same tile. The order within a pair is therefore tested too.
    add_double_effect_layer(
        count, tmpl, std::make_unique<BitOpComponent>(1, 3, 240, 200, 160, 1, 2, 3, 0),
        std::make_unique<ColourMapComponent>(1, -8, 3, 0, 1.06, 0.9, 1.2, 0),
        LayerArea{0, 20, 119, 60, 0, 1, 0, 1}, LayerParams{1.2, 12, 2, -6, 1}, grey_mix(0.5));
    add_effect_layer(count, tmpl, std::make_unique<BitOpComponent>(0, 0, 9, 99, 199, 0, 0, 0, 0),
                     LayerArea{50, 30, 70, 50, 0, 0, 0, 0, 1, 0}, LayerParams{0.3, 0, 5, 0, 2},
                     no_mix);
    int32_t h2 = 50;
    // This camera looks at the view of the first one, so it has to redraw whenever that view
    // changes, even if it has not moved by a whole pixel itself.
    add_camera_layer(count, tmpl, 90, h2, 5, 7, -30, 400, -2, 300, 1, -1, 1.5, 0.5, 13, -6,
                     grey_mix(0.9), no_mix);
    add_effect_layer(count, tmpl, std::make_unique<MoveComponent>(1, 1, 1, 1, 0, 0, 0, 0, 0, 0),
                     LayerArea{0, 0, 89, 49}, LayerParams{0.5, 2, 0, 1.4, -0.8, -2, 2, 1, 1},
                     no_mix);
    clock.advance_ms(3000);
    const Picture source = synthetic_picture(150, 110);
    // Covers the plain size as well as shrinking and enlarging, since lengths round differently in
    // each.
    for (double zoom : {1.0, 0.6, 1.7}) {
        EXPECT_EQ(compare_runs(tmpl, source, 1.0, zoom), "") << "zoom " << zoom;
    }
    // Cleared before the local clock goes out of scope, so that no dangling pointer is left
    // behind.
    test_clock = nullptr;
}
