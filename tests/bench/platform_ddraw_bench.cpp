// Speed of the display layer's pixel paths at 1920 × 1080: the conversions a flip or a windowed
// present makes, the stretch of a frame onto the back buffer, fills, and a frame of text art
// (one draw through a surface's device context per 8 × 16 cell). Each fast path is measured
// beside its per-pixel reference and must give the same bytes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/memory_screen.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/pixels.h"

namespace {

constexpr int screen_w = 1920;
constexpr int screen_h = 1080;

// Pixel memory together with a view into it. A copy of a block would have a view that still points
// at the first block's bytes, so blocks are built in place and handed on through their views.
struct Block {
    std::vector<uint8_t> bytes;
    PixelView view;
    Block(const PixelLayout& layout, int w, int h) {
        // Rounds the row up to a multiple of 32 bytes. A row of 964 pixels at 16 bits is 1928
        // bytes and becomes 1952, so code that walks the rows must step by the pitch and not by
        // the width.
        int pitch = (w * layout.bytes_per_pixel() + 31) & ~31;
        bytes.assign(size_t(pitch) * size_t(h), 0);
        view = PixelView{bytes.data(), w, h, pitch, layout};
    }
};

// The untimed first call applies to the slow references as well, so asking for one round runs f
// twice.
template <typename F>
double seconds_per_round(int rounds, F&& f) {
    f();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

// Both times are in seconds per round. The last figure is reference / fast, so x4.0 means that the
// fast path takes a quarter of the time.
void report(const char* name, double fast, double reference, size_t pixels) {
    std::printf("%-30s %8.2f ms  %8.1f Mpixel/s   reference %8.2f ms  (x%.1f)\n", name, fast * 1e3,
                double(pixels) / fast / 1e6, reference * 1e3, reference / fast);
}

TEST(DdrawPixelsBench, ConversionsOfAScreen) {
    std::mt19937 random(5);
    struct Pair {
        const char* name;
        PixelLayout from, to;
    };
    const Pair pairs[] = {
        {"copy 32 -> 32", layout_rgb32(), layout_rgb32()},
        {"convert 32 -> 565", layout_rgb32(), layout_rgb565()},
        {"convert 565 -> 32", layout_rgb565(), layout_rgb32()},
        {"convert 555 -> 565", layout_rgb555(), layout_rgb565()},
        {"convert 24 -> 32", layout_rgb24(), layout_rgb32()},
        {"convert 8 -> 32", layout_palette8(), layout_rgb32()},
        {"convert 32 -> 8", layout_rgb32(), layout_palette8()},
    };
    for (const Pair& p : pairs) {
        Block src(p.from, screen_w, screen_h), fast(p.to, screen_w, screen_h),
            slow(p.to, screen_w, screen_h);
        // Random bytes also fill the parts of a pixel that no colour mask covers, such as the
        // fourth byte at 32 bits, so both paths must treat those alike.
        for (auto& b : src.bytes)
            b = uint8_t(random());
        double t_fast = seconds_per_round(
            10, [&] { copy_pixels(fast.view, 0, 0, src.view, 0, 0, screen_w, screen_h); });
        double t_slow = seconds_per_round(
            1, [&] { reference_copy_pixels(slow.view, 0, 0, src.view, 0, 0, screen_w, screen_h); });
        report(p.name, t_fast, t_slow, size_t(screen_w) * screen_h);
        // Compares the whole target buffers, which began as zeros. It therefore also catches a
        // byte that only one of the two paths writes.
        EXPECT_EQ(fast.bytes, slow.bytes) << p.name;
    }
}

TEST(DdrawPixelsBench, StretchAndFill) {
    std::mt19937 random(6);
    for (const PixelLayout& layout : {layout_rgb32(), layout_rgb565()}) {
        // The source size divides neither screen dimension evenly, so source pixels are repeated
        // an uneven number of times and the rounding of positions is tested too.
        Block src(layout, 964, 708), fast(layout, screen_w, screen_h),
            slow(layout, screen_w, screen_h);
        for (auto& b : src.bytes)
            b = uint8_t(random());
        const Rect to{0, 0, screen_w, screen_h};
        double t_fast = seconds_per_round(
            10, [&] { stretch_pixels(fast.view, to, to, src.view, src.view.bounds()); });
        double t_slow = seconds_per_round(
            1, [&] { reference_stretch_pixels(slow.view, to, to, src.view, src.view.bounds()); });
        report(layout.bits_per_pixel == 32 ? "stretch 964x708 -> screen 32"
                                           : "stretch 964x708 -> screen 16",
               t_fast, t_slow, size_t(screen_w) * screen_h);
        EXPECT_EQ(fast.bytes, slow.bytes);

        // The fill goes over the stretched picture in both buffers, so both have to be filled
        // again before they are compared. The colour has equal first and last bytes, 0x20, and
        // reads the same with red and blue exchanged.
        double f_fast = seconds_per_round(10, [&] { fill_pixels(fast.view, to, 0x204020); });
        double f_slow =
            seconds_per_round(1, [&] { reference_fill_pixels(slow.view, to, 0x204020); });
        report("fill screen", f_fast, f_slow, size_t(screen_w) * screen_h);
        EXPECT_EQ(fast.bytes, slow.bytes);
    }
}

TEST(DdrawPixelsBench, TextArtFrameThroughSurfaceContexts) {
    MemoryScreen screen(ScreenMode{screen_w, screen_h, 32, 60, layout_rgb32()});
    screen.add_window(1, Rect{0, 0, 640, 480});
    set_screen(&screen);
    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    // The cooperative level has to be set before a surface is created; DirectDraw refuses to
    // create one otherwise.
    ASSERT_EQ(dd->set_cooperative_level(1, DDSCL_NORMAL), DD_OK);
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    // The flags tell which fields of the description count, so a field filled in below without its
    // flag would be ignored.
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = screen_w;
    desc.height = screen_h;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    std::unique_ptr<Surface> frame;
    ASSERT_EQ(dd->create_surface(desc, &frame), DD_OK);
    // 240 columns by 67 rows make 16080 cells. The height is 67.5 cells, so the last 8 lines stay
    // without text, and the loop bounds below leave out the same half row.
    const int cells = (screen_w / 8) * (screen_h / 16);
    uint32_t state = 1;
    double t = seconds_per_round(3, [&] {
        for (int y = 0; y + 16 <= screen_h; y += 16) {
            for (int x = 0; x + 8 <= screen_w; x += 8) {
                // Steps a simple generator that relies on unsigned wrap-around. The top eight bits
                // choose the digit and the low 24 the background; the text colour is their
                // complement, so it differs from the background in every bit.
                state = state * 1664525u + 1013904223u;
                char digit[2] = {char('0' + (state >> 24) % 10), 0};
                ASSERT_EQ(frame->restore(), DD_OK);
                DeviceContext* dc = nullptr;
                ASSERT_EQ(frame->get_dc(&dc), DD_OK);
                set_bk_color(dc, state & 0xFFFFFF);
                set_text_color(dc, ~state & 0xFFFFFF);
                text_out(dc, x, y, digit, 1);
                // The context is given back before the next cell restores the surface and asks for
                // a new one. That full cycle for each cell is the cost being measured.
                frame->release_dc(dc);
            }
        }
    });
    std::printf("%-30s %8.2f ms for %d cells (%.2f us a cell)\n", "text art frame", t * 1e3, cells,
                t * 1e6 / cells);
    // The screen is a local object, so the DirectDraw object and the surface made on it are freed
    // before the pointer to it is cleared.
    dd.reset();
    frame.reset();
    set_screen(nullptr);
}

}  // namespace
