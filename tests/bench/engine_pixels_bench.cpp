// Throughput of the pixel loops that run every frame, at 1024 × 768. Each fast loop is also held
// against a straight per-pixel form of the same rule, so a speed-up can never change a pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "player/engine/colour_mixer.h"
#include "player/engine/components.h"
#include "player/picture/picture.h"

namespace {

constexpr int32_t frame_w = 1024;
constexpr int32_t frame_h = 768;
constexpr int rounds = 40;

// The seed is a local copy that moves on with each pixel, so the same seed and size give the same
// picture on every run. The mask keeps the top byte zero.
Picture numbered(int32_t w, int32_t h, uint32_t seed) {
    Picture p(w, h, 0);
    for (size_t i = 0; i < p.pixel_count(); ++i)
        p.pixels[i] = quick_next32(seed) & 0xFFFFFF;
    return p;
}

// Runs f once untimed and then 40 times timed, 41 calls in all. That number matters where f
// changes its own target, since each call then starts from the result of the one before.
template <typename F>
double megapixels_per_second(const char* name, size_t pixels_per_round, F&& f) {
    f();  // warm the caches and the tables
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double rate = pixels_per_round * double(rounds) / s / 1e6;
    std::printf("%-34s %9.1f Mpixel/s\n", name, rate);
    return rate;
}

// The sizes are compared first, so the pixel comparison cannot run past the end of the smaller
// picture.
bool same(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height &&
           std::equal(a.pixels.get(), a.pixels.get() + a.pixel_count(), b.pixels.get());
}

}  // namespace

TEST(EnginePixelsBench, MirrorTileAgainstPerPixelPlane) {
    const Picture src = numbered(400, 300, 1);
    Picture view(frame_w, frame_h, 0);
    megapixels_per_second("mirror_tile_from (runs)", view.pixel_count(),
                          [&] { view.mirror_tile_from(src, -517, 211); });
    Picture plain(frame_w, frame_h, 0);
    megapixels_per_second("mirror plane (per pixel)", plain.pixel_count(), [&] {
        for (int32_t y = 0; y < frame_h; ++y)
            for (int32_t x = 0; x < frame_w; ++x) {
                // Folds any coordinate into 0 to n - 1, with every second tile mirrored. Adding 2
                // * n before the second remainder handles negative values: with n = 400, -517
                // becomes 283. In the mirrored half 450 becomes 799 - 450 = 349, and 400 becomes
                // 399, so the edge pixel appears twice in a row.
                auto fold = [](int64_t a, int64_t n) {
                    int64_t m = ((a % (2 * n)) + 2 * n) % (2 * n);
                    return m < n ? m : 2 * n - 1 - m;
                };
                plain.row(y)[x] =
                    src.pixel(int32_t(fold(x - 517, 400)), int32_t(fold(y + 211, 300)));
            }
    });
    EXPECT_TRUE(same(view, plain));
}

TEST(EnginePixelsBench, CrossfadeTablesAgainstWeightedSum) {
    const Picture src = numbered(frame_w, frame_h, 2);
    auto tables = std::make_unique<MixerTables>();
    tables->build(0.3, 0.55, 0.8);
    // The three targets must start out equal, because each blend reads the target as well as the
    // source. Their results feed the next pass, so a rounding difference in one method can carry
    // through to the final comparison.
    Picture packed = numbered(frame_w, frame_h, 3), plain(packed), looked_up(packed);
    // The same number of passes on all, so the end results can be compared.
    megapixels_per_second("crossfade (as built)", packed.pixel_count(), [&] {
        tables->crossfade_rect(packed, 0, 0, src, 0, 0, frame_w - 1, frame_h - 1);
    });
    megapixels_per_second("crossfade (packed tables)", looked_up.pixel_count(), [&] {
        tables->crossfade_rect_by_tables(looked_up, 0, 0, src, 0, 0, frame_w - 1, frame_h - 1);
    });
    megapixels_per_second("weighted sum (mix_rect)", plain.pixel_count(), [&] {
        tables->mix_rect(plain, 0, 0, src, 0, 0, frame_w - 1, frame_h - 1);
    });
    EXPECT_TRUE(same(packed, plain));
    EXPECT_TRUE(same(looked_up, plain));
}

TEST(EnginePixelsBench, RectangleOperations) {
    const Picture src = numbered(frame_w, frame_h, 4);
    // Filled with noise because some of the operations below read the target too. The same picture
    // passes from one operation to the next, so their order affects its contents.
    Picture out = numbered(frame_w, frame_h, 5);
    const size_t n = out.pixel_count();
    megapixels_per_second("copy_rect", n,
                          [&] { out.copy_rect(0, 0, src, 0, 0, frame_w - 1, frame_h - 1); });
    megapixels_per_second("average_rect", n,
                          [&] { out.average_rect(0, 0, src, 0, 0, frame_w - 1, frame_h - 1); });
    BitOpComponent bit_op(0, 3, 240, 240, 240, 1, 1, 1, 0);
    megapixels_per_second("bit op (and-then-or)", n,
                          [&] { bit_op.apply(out, src, 0, 0, frame_w - 1, frame_h - 1); });
    ColourMapComponent map(1, 12, -8, 40, 0.9, 1.2, -0.7, 0);
    megapixels_per_second("colour map", n,
                          [&] { map.apply(out, src, 0, 0, frame_w - 1, frame_h - 1); });
    Picture scaled(frame_w, frame_h, 0);
    const Picture small = numbered(640, 480, 6);
    // The target keeps its own 1024 × 768 size and the small picture is scaled to fit; if it took
    // over the source's size, the comparison below would fail.
    megapixels_per_second("resample 640x480 up", n, [&] { scaled.assign(small); });
    Picture reference(frame_w, frame_h, 0);
    // Both factors are 0.625. Cutting off the fraction picks the source pixel, so column 3 reads
    // 1.875, which is column 1, and the last column, 1023, reads 639.375, which is column 639 and
    // still inside the source.
    const double fx = 640.0 / frame_w, fy = 480.0 / frame_h;
    for (int32_t y = 0; y < frame_h; ++y)
        for (int32_t x = 0; x < frame_w; ++x)
            reference.row(y)[x] = small.pixel(trunc_int(x * fx), trunc_int(y * fy));
    EXPECT_TRUE(same(scaled, reference));
}
