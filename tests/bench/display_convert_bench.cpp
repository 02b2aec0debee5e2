// Speed of putting a 1920 × 1080 frame into surface memory at every layout the display meets:
// the fixed 888 and 565 paths, the table path for other layouts, and the per-pixel reference
// that each must equal; then whole frames through the frame surface, as normal pictures and as
// text art; and frames stretched onto the screen in one pass against converting, then
// stretching.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/ddraw/memory_screen.h"
#include "platform/gdi/pixels.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/display/display_device.h"
#include "player/display/frame_convert.h"
#include "player/display/frame_presentation.h"
#include "player/display/pixel_format.h"

namespace {

constexpr int32_t width = 1920;
constexpr int32_t height = 1080;

// Returns the mean seconds of one call. The first call is not timed, so buffers and tables touched
// for the first time do not count, and f runs rounds + 1 times in all.
template <typename F>
double seconds_per_round(int rounds, F&& f) {
    f();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

}  // namespace

TEST(DisplayConvertBench, AFullHdFrameAtEveryLayout) {
    std::mt19937 random(3);
    std::vector<uint32_t> frame(size_t(width) * height);
    for (uint32_t& p : frame)
        p = random() & 0xFFFFFF;
    struct Layout {
        const char* name;
        int32_t bpp;
        uint32_t r, g, b;
    };
    // Each row gives the depth and the red, green and blue masks. The bgr rows are the 888 ones
    // with the red and blue masks exchanged, and 555 differs from 565 in having five green bits in
    // place of six.
    const Layout layouts[] = {
        {"32 888 (copy)", 32, 0xFF0000, 0xFF00, 0xFF},
        {"24 888", 24, 0xFF0000, 0xFF00, 0xFF},
        {"16 565", 16, 0xF800, 0x07E0, 0x001F},
        {"16 555 (tables)", 16, 0x7C00, 0x03E0, 0x1F},
        {"32 bgr (tables)", 32, 0xFF, 0xFF00, 0xFF0000},
        {"24 bgr (tables)", 24, 0xFF, 0xFF00, 0xFF0000},
    };
    PixelFormat format;
    for (const Layout& l : layouts) {
        format.set_from_masks(l.bpp, l.r, l.g, l.b);
        format.build_tables();
        // Bytes per row, rounded up to a multiple of 32. At this width the three depths already
        // fit, with 7680, 5760 and 3840 bytes, so the rows have no padding.
        const ptrdiff_t pitch = (width * (l.bpp / 8) + 31) & ~31;
        std::vector<uint8_t> fast(size_t(pitch) * height), plain(fast.size());
        double f = seconds_per_round(20, [&] {
            convert_rows(format, fast.data(), pitch, frame.data(), width, width, height);
        });
        // The reference gets fewer rounds because it is only the yardstick; both results are
        // seconds per round, so they can still be divided.
        double r = seconds_per_round(3, [&] {
            reference_convert_rows(format, plain.data(), pitch, frame.data(), width, width, height);
        });
        // Both buffers started as zeros and were filled from the same frame, so one differing byte
        // anywhere ends the test with the layout's name.
        ASSERT_EQ(fast, plain) << l.name;
        std::printf("%-18s %7.2f ms  %7.1f Mpixel/s   reference %7.2f ms  (x%.1f)\n", l.name,
                    f * 1e3, double(width) * height / f / 1e6, r * 1e3, r / f);
    }
}

TEST(DisplayConvertBench, WholeFramesThroughTheFrameSurface) {
    std::mt19937 random(4);
    Picture frame(width, height, 0);
    for (size_t i = 0; i < frame.pixel_count(); ++i)
        frame.pixels[i] = random() & 0xFFFFFF;
    struct Case {
        const char* name;
        PixelLayout layout;
        int32_t text_art;
        int rounds;
    };
    const Case cases[] = {
        {"frame at 32 bits", layout_rgb32(), 0, 20},  {"frame at 16 bits", layout_rgb565(), 0, 20},
        {"frame at 15 bits", layout_rgb555(), 0, 20}, {"frame at 8 bits", layout_palette8(), 0, 5},
        {"text art, 32 bits", layout_rgb32(), 2, 3},
    };
    constexpr WindowHandle window = 5;
    for (const Case& c : cases) {
        // Each case gets a new screen in its own layout. The window and the screen must be in
        // place before the device is created on them, and the device before the frame surface.
        MemoryScreen screen(ScreenMode{width, height, c.layout.bits_per_pixel, 60, c.layout});
        screen.add_window(window, Rect{0, 0, 64, 48});
        set_screen(&screen);
        ASSERT_EQ(create_device(window, false, 64, 48, c.layout.bits_per_pixel, false), DD_OK);
        ASSERT_EQ(create_frame_surface(width, height), DD_OK);
        // This setting is shared by the whole program, so it is set anew for each case and put
        // back to 0 after the loop, or later tests in the same run would inherit text art.
        data::state().settings.text_art_mode = c.text_art;
        double t =
            seconds_per_round(c.rounds, [&] { ASSERT_EQ(copy_frame_to_surface(&frame), 0); });
        std::printf("%-18s %7.2f ms\n", c.name, t * 1e3);
        // The screen is a local object of this loop pass, so the display built on it is released
        // and the pointer to it cleared before it goes out of scope.
        release_display();
        release_frame_bitmap();
        set_screen(nullptr);
    }
    data::state().settings.text_art_mode = 0;
}

TEST(DisplayConvertBench, OnePassStretchAgainstConvertingThenStretching) {
    struct Case {
        const char* name;
        int32_t src_w, src_h, dst_w, dst_h;
        PixelLayout layout;
    };
    // Sources and targets are 4:3, and the targets take the full height of the screen: 2160 lines
    // give 2880 columns and 1080 give 1440. The first case keeps its size, so it shows the cost
    // without scaling.
    const Case cases[] = {
        {"1440x1080 as it is, 32", 1440, 1080, 1440, 1080, layout_rgb32()},
        {"1920x1440 onto 4K, 32", 1920, 1440, 2880, 2160, layout_rgb32()},
        {"1920x1440 onto 4K, 16", 1920, 1440, 2880, 2160, layout_rgb565()},
        {"1024x768 onto HD, 24", 1024, 768, 1440, 1080, layout_rgb24()},
    };
    std::mt19937 random(6);
    PixelFormat format;
    for (const Case& c : cases) {
        format.set_from_masks(c.layout.bits_per_pixel, c.layout.red_mask, c.layout.green_mask,
                              c.layout.blue_mask);
        format.build_tables();
        std::vector<uint32_t> frame(size_t(c.src_w) * c.src_h);
        for (uint32_t& p : frame)
            p = random() & 0xFFFFFF;
        const int32_t bytes = c.layout.bytes_per_pixel();
        const ptrdiff_t frame_pitch = (c.src_w * bytes + 31) & ~31;
        const ptrdiff_t pitch = (c.dst_w * bytes + 31) & ~31;
        std::vector<uint8_t> surface(size_t(frame_pitch) * c.src_h);
        std::vector<uint8_t> two(size_t(pitch) * c.dst_h), one(two.size());
        // The views point into the vectors and own nothing, so neither vector may be resized while
        // the views are in use.
        const PixelView from{surface.data(), c.src_w, c.src_h, frame_pitch, c.layout};
        const PixelView to{two.data(), c.dst_w, c.dst_h, pitch, c.layout};
        const Rect whole{0, 0, c.dst_w, c.dst_h};
        // The older order of work serves as the measure: the frame is converted at its own size
        // into the surface, then the surface is stretched into the target.
        auto two_steps = [&] {
            convert_rows(format, surface.data(), frame_pitch, frame.data(), c.src_w, c.src_w,
                         c.src_h);
            stretch_pixels(to, whole, whole, from, from.bounds());
        };
        // Goes straight from the 32-bit frame to the target size and layout, without the surface
        // in between.
        auto one_pass = [&] {
            stretch_convert_rows(format, one.data(), pitch, c.dst_w, c.dst_h, frame.data(), c.src_w,
                                 c.src_w, c.src_h);
        };
        // Alternating, so that a busy machine weighs on both alike.
        double two_time = 0, one_time = 0;
        // Each pass adds a mean over ten calls, so the sums are divided by 3 for printing. The
        // ratio needs no division, and above 1 it means that one pass is faster.
        for (int round = 0; round < 3; ++round) {
            two_time += seconds_per_round(10, two_steps);
            one_time += seconds_per_round(10, one_pass);
        }
        ASSERT_EQ(one, two) << c.name;
        std::printf("%-24s two steps %7.2f ms   one pass %7.2f ms   ratio %.2f\n", c.name,
                    two_time / 3 * 1e3, one_time / 3 * 1e3, two_time / one_time);
    }
}
