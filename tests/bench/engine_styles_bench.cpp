// Time per frame of every movie style at the frame sizes a show uses, on a virtual clock (so the
// work per frame is the same on every run); the wall clock measures only the work.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/core/clock.h"
#include "player/engine/movie_styles.h"

namespace {

Picture test_picture(int32_t w, int32_t h) {
    Picture p(w, h, 0);
    uint32_t state = 11;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t noise = quick_next8(state) & 31;
            p.row(y)[x] = static_cast<uint32_t>(x * 255 / w) << 16 |
                          static_cast<uint32_t>(y * 255 / h) << 8 | ((x ^ y) & 0xE0) | noise;
        }
    }
    return p;
}

}  // namespace

TEST(EngineStylesBench, MillisecondsPerFrame) {
    VirtualClock clock{1'000'000};
    clock.install();
    constexpr int frames = 40;
    for (double zoom : {1.0, 2.0}) {
        const Picture source =
            test_picture(static_cast<int32_t>(800 * zoom), static_cast<int32_t>(600 * zoom));
        std::printf("zoom %.1f (frame about %d x %d)\n", zoom, source.width, source.height);
        for (int style = 1; style < style_count; ++style) {
            Scene tmpl;
            build_style_scene(tmpl, style);
            Scene scene(tmpl, zoom, zoom);
            scene.bind_and_renew(&source, 0, true);
            scene.update();  // the first frame draws every tile anew
            auto t0 = std::chrono::steady_clock::now();
            for (int f = 0; f < frames; ++f) {
                clock.advance_ms(40);
                ASSERT_TRUE(scene.update());
            }
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count() /
                frames;
            std::printf("  style %2d  %4d x %4d  %7.2f ms/frame\n", style, scene.output->width,
                        scene.output->height, ms);
        }
    }
}
