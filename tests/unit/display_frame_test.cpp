// Frames into the frame surface at every depth on a screen in memory: pixels against
// hand-computed values, centring and clipping, the 8-bit path through GDI, text art cells, the
// info line's texts and drawing, full-screen frames straight onto the screen, and the
// colour-depth test picture.

#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "player/data/data_state.h"
#include "player/display/display_state.h"
#include "player/startup/startup_state.h"
#include "tests/unit/display_test_support.h"

using namespace display_test;

namespace {

class DisplayFrame : public DisplayFixture {
  protected:
    // A windowed device on a desktop of that layout, and a frame surface of w × h in it.
    void make_surface(const PixelLayout& layout, int32_t w, int32_t h) {
        screen.set_desktop_mode(mode(1280, 1024, layout.bits_per_pixel, layout));
        display::state().full_screen = false;
        ASSERT_EQ(create_device(window, false, 64, 48, layout.bits_per_pixel, false), DD_OK);
        ASSERT_EQ(create_frame_surface(w, h), DD_OK);
        startup::state().display_width = w;
        startup::state().display_height = h;
    }
    // The surface's memory, locked for the callback.
    template <typename F>
    void with_pixels(F&& f) {
        SurfaceDesc desc;
        desc.size = DDSURFACEDESC2_SIZE;
        ASSERT_EQ(display::state().frame_surface->surface->lock(nullptr, &desc, DDLOCK_WAIT),
                  DD_OK);
        PixelLayout layout;
        const DDPixelFormat& pf = desc.pixel_format;
        if (pf.flags & DDPF_PALETTEINDEXED8) {
            layout = layout_palette8();
        } else {
            ASSERT_TRUE(make_layout(int(pf.rgb_bit_count), pf.r_bit_mask, pf.g_bit_mask,
                                    pf.b_bit_mask, &layout));
        }
        f(PixelView{static_cast<uint8_t*>(desc.surface), int(desc.width), int(desc.height),
                    desc.pitch, layout});
        display::state().frame_surface->surface->unlock(nullptr);
    }
    void fill_surface(uint8_t byte) {
        with_pixels([&](const PixelView& v) {
            for (int y = 0; y < v.height; ++y)
                std::memset(v.row(y), byte, size_t(v.width * v.layout.bytes_per_pixel()));
        });
    }
};

}  // namespace

TEST_F(DisplayFrame, EveryDepthGetsTheHandComputedPixel) {
    PixelLayout bgr32;
    ASSERT_TRUE(make_layout(32, 0xFF, 0xFF00, 0xFF0000, &bgr32));
    struct Case {
        const char* name;
        PixelLayout layout;
        uint32_t pixel;  // of (255, 128, 64)
        char standard;
    };
    const Case cases[] = {
        {"32", layout_rgb32(), 0xFF8040, '!'},
        {"32 bgr", bgr32, 0x4080FF, '?'},
        {"24", layout_rgb24(), 0xFF8040, '!'},
        {"565", layout_rgb565(), 31u << 11 | 32u << 5 | 8u, '!'},
        {"555", layout_rgb555(), 31u << 10 | 16u << 5 | 8u, '?'},
        {"8", layout_palette8(), 0xE0 | 0x10 | 0x01, '?'},  // 3-3-2 palette index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_surface(c.layout, 5, 3);
        EXPECT_EQ(startup::state().display_bpp, c.layout.bits_per_pixel);
        EXPECT_EQ(display::state().frame_format.is_standard() ? '!' : '?', c.standard);
        Picture frame(5, 3, 0xFF8040);
        frame.row(1)[2] = 0x000000;
        ASSERT_EQ(copy_frame_to_surface(&frame), 0);
        with_pixels([&](const PixelView& v) {
            EXPECT_EQ(read_pixel(v, 0, 0), c.pixel);
            EXPECT_EQ(read_pixel(v, 4, 2), c.pixel);
            EXPECT_EQ(read_pixel(v, 2, 1), 0u);
        });
        release_display();
    }
}

TEST_F(DisplayFrame, SmallFramesAreCentredAndTheRestOfTheSurfaceIsLeftAlone) {
    for (const PixelLayout& layout : {layout_rgb32(), layout_rgb24(), layout_rgb565()}) {
        SCOPED_TRACE(layout.bits_per_pixel);
        make_surface(layout, 20, 10);
        fill_surface(0xAB);
        auto frame = gradient(6, 4);
        ASSERT_EQ(copy_frame_to_surface(frame.get()), 0);
        with_pixels([&](const PixelView& v) {
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const bool inside = x >= 7 && x < 13 && y >= 3 && y < 7;
                    uint32_t got = read_pixel(v, x, y);
                    if (inside) {
                        ASSERT_EQ(
                            decode_rgb(v.layout, got),
                            decode_rgb(v.layout, encode_rgb(v.layout, frame->pixel(x - 7, y - 3))))
                            << x << "," << y;
                    } else {
                        const uint8_t* p = v.at(x, y);
                        for (int i = 0; i < v.layout.bytes_per_pixel(); ++i)
                            ASSERT_EQ(p[i], 0xAB) << x << "," << y;
                    }
                }
            }
        });
        // A frame larger than the surface shows its centre.
        auto big = gradient(30, 14);
        ASSERT_EQ(copy_frame_to_surface(big.get()), 0);
        with_pixels([&](const PixelView& v) {
            EXPECT_EQ(decode_rgb(v.layout, read_pixel(v, 0, 0)),
                      decode_rgb(v.layout, encode_rgb(v.layout, big->pixel(5, 2))));
            EXPECT_EQ(decode_rgb(v.layout, read_pixel(v, 19, 9)),
                      decode_rgb(v.layout, encode_rgb(v.layout, big->pixel(24, 11))));
        });
        // No picture: the surface is cleared.
        ASSERT_EQ(copy_frame_to_surface(nullptr), 0);
        with_pixels([&](const PixelView& v) { EXPECT_EQ(read_pixel(v, 10, 5), 0u); });
        release_display();
    }
}

TEST_F(DisplayFrame, EightBitSurfacesTakeTheFrameAtTheCornerThroughGdi) {
    make_surface(layout_palette8(), 16, 8);
    fill_surface(0xAB);
    Picture frame(4, 2, 0x00FF00);
    frame.row(1)[3] = 0x0000FF;
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    with_pixels([&](const PixelView& v) {
        EXPECT_EQ(read_pixel(v, 0, 0), 0x1Cu);
        EXPECT_EQ(read_pixel(v, 3, 1), 0x03u);
        EXPECT_EQ(read_pixel(v, 4, 0), 0xABu);  // not centred, nothing beyond the frame
        EXPECT_EQ(read_pixel(v, 0, 2), 0xABu);
    });
    // A frame of another size makes the bitmap anew.
    Picture wider(9, 3, 0xFF0000);
    ASSERT_EQ(copy_frame_to_surface(&wider), 0);
    with_pixels([&](const PixelView& v) {
        EXPECT_EQ(read_pixel(v, 8, 2), 0xE0u);
        EXPECT_EQ(read_pixel(v, 9, 0), 0xABu);
    });
}

TEST_F(DisplayFrame, SolidTextArtCellsTakeTheColourOfTheirTopLeftPixel) {
    make_surface(layout_rgb32(), 40, 32);
    auto frame = gradient(40, 32);
    data::state().settings.text_art_mode = 1;
    ASSERT_EQ(copy_frame_to_surface(frame.get()), 0);
    EXPECT_EQ(display::state().art_offset, -16);
    with_pixels([&](const PixelView& v) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(read_pixel(v, x, y), frame->pixel(x & ~7, y & ~15)) << x << "," << y;
            }
        }
    });
}

TEST_F(DisplayFrame, TextArtDigitsMoveDownOneCellRowPerFrame) {
    make_surface(layout_rgb32(), 48, 64);
    Picture frame(48, 64, 0xFFFFFF);
    data::state().settings.text_art_mode = 4;  // white digits on black
    auto snapshot = [&]() {
        std::vector<uint32_t> out;
        with_pixels([&](const PixelView& v) {
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 48; ++x)
                    out.push_back(read_pixel(v, x, y));
        });
        return out;
    };
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    std::vector<uint32_t> first = snapshot();
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    std::vector<uint32_t> second = snapshot();
    size_t lit = 0;
    for (uint32_t p : first) {
        ASSERT_TRUE(p == 0 || p == 0xFFFFFF);
        lit += p != 0;
    }
    EXPECT_GT(lit, first.size() / 20);  // digits were drawn
    EXPECT_NE(first, second);
    // Row band r of the second frame is row band r − 1 of the first.
    const size_t band = 48 * 16;
    EXPECT_TRUE(std::equal(second.begin() + band, second.end(), first.begin()));

    // The same offset gives the same cells: the art is a function of the frame count alone.
    display::state().art_offset = 0;
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    EXPECT_EQ(snapshot(), first);

    // Mode 3: black digits on the picture's colour.
    display::state().art_offset = 0;
    data::state().settings.text_art_mode = 3;
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    std::vector<uint32_t> third = snapshot();
    for (size_t i = 0; i < third.size(); ++i)
        ASSERT_EQ(third[i], first[i] ^ 0xFFFFFF);
}

TEST_F(DisplayFrame, InfoLineTextsAtFortyAndZeroMillisecondsPerFrame) {
    make_surface(layout_rgb32(), 320, 240);
    show::state().effects_time = 7;
    data::state().live_info_mode = 2;
    ASSERT_EQ(update_info_text(true, false), 0);
    EXPECT_EQ(show::state().effects_time, 0);
    show::state().effects_time = 7;
    for (int i = 0; i < 12; ++i) {
        clock.advance_ms(40);
        update_info_text(false, false);
    }
    EXPECT_STREQ(display::state().info_text, "");  // 480 ms: the period is still open
    clock.advance_ms(40);
    update_info_text(false, false);
    EXPECT_STREQ(display::state().info_text, "320x240 32 bpp!  40  7 ms  25.50 fps  ");

    data::state().live_info_mode = 1;
    for (int i = 0; i < 13; ++i) {
        clock.advance_ms(40);
        update_info_text(false, false);
    }
    EXPECT_STREQ(display::state().info_text, "40  7 ms  ");

    // More frames than milliseconds: 0 ms a frame, and no division by it.
    data::state().live_info_mode = 2;
    for (int i = 0; i < 1000; ++i)
        update_info_text(false, false);
    clock.advance_ms(500);
    update_info_text(false, false);
    EXPECT_STREQ(display::state().info_text, "320x240 32 bpp!  0  7 ms  0.00 fps  ");

    // A message stays until it is let go.
    show_message_text("Test %i", 12);
    EXPECT_TRUE(display::state().info_fixed);
    EXPECT_EQ(data::state().live_info_mode, 1);
    for (int i = 0; i < 20; ++i) {
        clock.advance_ms(40);
        update_info_text(false, false);
    }
    EXPECT_STREQ(display::state().info_text, "Test 12");
}

TEST_F(DisplayFrame, InfoLineIsDrawnWhiteOnBlackAtItsPlace) {
    make_surface(layout_rgb565(), 200, 60);
    Picture frame(200, 60, 0x3060C0);
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    show_message_text("1234");
    display::state().info_x = 10;
    display::state().info_y = 20;
    ASSERT_EQ(update_info_text(false, true), DD_OK);
    std::vector<uint32_t> once;
    with_pixels([&](const PixelView& v) {
        const uint32_t picture = read_pixel(v, 0, 0);
        int white = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 200; ++x) {
                uint32_t p = read_pixel(v, x, y);
                once.push_back(p);
                const bool in_line = x >= 10 && x < 10 + 4 * 8 && y >= 20 && y < 36;
                if (!in_line) {
                    ASSERT_EQ(p, picture) << x << "," << y;
                } else {
                    ASSERT_TRUE(p == 0 || p == 0xFFFF) << x << "," << y;
                    white += p == 0xFFFF;
                }
            }
        }
        EXPECT_GT(white, 20);
    });
    // The same text draws the same pixels.
    ASSERT_EQ(update_info_text(false, true), DD_OK);
    size_t i = 0;
    with_pixels([&](const PixelView& v) {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(read_pixel(v, x, y), once[i++]);
    });
}

TEST_F(DisplayFrame, FillAndBlitOnTheBackBuffer) {
    make_surface(layout_rgb565(), 8, 4);
    Picture frame(8, 4, 0xFF0000);
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    // Pixel (0, 0) of the back buffer keeps its value across the colour probe.
    EXPECT_EQ(surface_pixel_of(display::state().display->back.get(), 0x204020),
              uint32_t(4 << 11 | 16 << 5 | 4));
    ASSERT_EQ(fill_back(0x204020), DD_OK);
    ASSERT_EQ(blit_to_back(Rect{16, 8, 32, 16}), DD_OK);  // stretched twice as large
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    ASSERT_EQ(display::state().display->back->lock(nullptr, &desc, DDLOCK_WAIT), DD_OK);
    PixelView back{static_cast<uint8_t*>(desc.surface), int(desc.width), int(desc.height),
                   desc.pitch, layout_rgb565()};
    EXPECT_EQ(read_pixel(back, 0, 0), uint32_t(4 << 11 | 16 << 5 | 4));
    EXPECT_EQ(read_pixel(back, 15, 8), uint32_t(4 << 11 | 16 << 5 | 4));
    EXPECT_EQ(read_pixel(back, 16, 8), 0xF800u);
    EXPECT_EQ(read_pixel(back, 31, 15), 0xF800u);
    EXPECT_EQ(read_pixel(back, 32, 15), uint32_t(4 << 11 | 16 << 5 | 4));
    display::state().display->back->unlock(nullptr);
}

// The bands around a frame: every pixel of the area outside the rectangle as fill_back gives it,
// the rectangle and everything outside the area (another monitor's part) as it was; a rectangle
// over the edge or outside leaves what lies inside.
TEST_F(DisplayFrame, FillAroundTheFrameLeavesItsRectangle) {
    make_surface(layout_rgb565(), 8, 4);
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    auto back_pixels = [&] {
        EXPECT_EQ(display::state().display->back->lock(nullptr, &desc, DDLOCK_WAIT), DD_OK);
        PixelView back{static_cast<uint8_t*>(desc.surface), int(desc.width), int(desc.height),
                       desc.pitch, layout_rgb565()};
        std::vector<uint32_t> pixels;
        for (int y = 0; y < back.height; ++y)
            for (int x = 0; x < back.width; ++x)
                pixels.push_back(read_pixel(back, x, y));
        display::state().display->back->unlock(nullptr);
        return pixels;
    };
    ASSERT_EQ(fill_back(0x204020), DD_OK);
    const std::vector<uint32_t> band = back_pixels();
    const Rect whole{0, 0, int(desc.width), int(desc.height)};
    struct Case {
        Rect area, kept;
    };
    const Case cases[] = {
        {whole, {16, 8, 32, 16}},
        {whole, {0, 0, 10, 48}},
        {whole, {50, 40, 90, 90}},
        {whole, {0, 0, 64, 48}},
        {whole, {100, 100, 120, 120}},
        {{0, 0, 32, 48}, {8, 8, 24, 24}},
        {{32, 0, 64, 48}, {}},
        {{40, 10, 60, 30}, {0, 0, 64, 48}},
        {{20, 4, 44, 40}, {30, 0, 64, 20}},
    };
    auto inside = [](const Rect& r, int x, int y) {
        return !r.empty() && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    for (const Case& c : cases) {
        ASSERT_EQ(fill_back(0x000000), DD_OK);
        ASSERT_EQ(fill_back_around(0x204020, c.area, c.kept), DD_OK);
        const std::vector<uint32_t> got = back_pixels();
        for (int y = 0; y < int(desc.height); ++y)
            for (int x = 0; x < int(desc.width); ++x) {
                const bool banded = inside(c.area, x, y) && !inside(c.kept, x, y);
                ASSERT_EQ(got[size_t(y) * desc.width + size_t(x)],
                          banded ? band[size_t(y) * desc.width + size_t(x)] : 0u)
                    << x << "," << y << " area " << c.area.left << "," << c.area.top << " kept "
                    << c.kept.left << "," << c.kept.top;
            }
    }
}

// A full-screen frame straight onto the screen: the screen as the frame surface, the back buffer
// and the flip make it, at every depth the screen can have, for the three presentations and for
// two monitors of different sizes (what lies on neither black); bands the screen lost are filled
// again. A depth made in memory and text art keep the long way.
TEST_F(DisplayFrame, StraightToTheScreenShowsWhatTheBackBufferWayShows) {
    PixelLayout bgr32;
    ASSERT_TRUE(make_layout(32, 0xFF, 0xFF00, 0xFF0000, &bgr32));
    const PixelLayout layouts[] = {layout_rgb32(), bgr32, layout_rgb24(), layout_rgb565()};
    const Rect whole{0, 0, 320, 180};
    const Rect left{0, 0, 160, 180}, right{160, 0, 320, 120};
    const std::vector<MonitorFrame> placements[] = {
        {{whole, {40, 0, 280, 180}}},
        {{whole, {0, 0, 320, 180}}},
        {{whole, {100, 45, 220, 135}}},
        {{left, {0, 30, 160, 150}}, {right, {180, 0, 300, 90}}},
        {{right, {160, 0, 320, 120}}, {left, {20, 45, 140, 135}}},
    };
    auto screen_bytes = [&] {
        const PixelView fb = screen.framebuffer(window);
        std::vector<uint8_t> bytes;
        for (int y = 0; y < fb.height; ++y)
            bytes.insert(bytes.end(), fb.row(y),
                         fb.row(y) + fb.width * fb.layout.bytes_per_pixel());
        return bytes;
    };
    auto scribble = [&] {
        const PixelView fb = screen.framebuffer(window);
        for (int y = 0; y < fb.height; ++y)
            std::memset(fb.row(y), 0x77, size_t(fb.width * fb.layout.bytes_per_pixel()));
    };
    for (const PixelLayout& layout : layouts) {
        screen.set_desktop_mode(mode(320, 180, layout.bits_per_pixel, layout));
        ASSERT_EQ(create_device(window, true, 320, 180, layout.bits_per_pixel, true), DD_OK);
        ASSERT_EQ(create_frame_surface(120, 90), DD_OK);
        for (const std::vector<MonitorFrame>& frames : placements) {
            SCOPED_TRACE(testing::Message()
                         << layout.bits_per_pixel << " bits, red " << layout.red_mask << ", at "
                         << frames[0].dest.left << " on " << frames.size() << " monitors");
            const auto picture = gradient(120, 90);
            ASSERT_EQ(copy_frame_to_surface(picture.get()), 0);
            ASSERT_EQ(fill_back(0), DD_OK);
            for (const MonitorFrame& f : frames) {
                ASSERT_EQ(fill_back_around(0x204020, f.monitor, f.dest), DD_OK);
                ASSERT_EQ(blit_to_back(f.dest), DD_OK);
            }
            ASSERT_EQ(display::state().display->present(), DD_OK);
            const std::vector<uint8_t> long_way = screen_bytes();
            scribble();
            ASSERT_EQ(present_picture(*picture, frames, 0x204020), DD_OK);
            ASSERT_EQ(screen_bytes(), long_way);
            // The next frame keeps the bands; memory the screen made anew gets them again.
            ASSERT_EQ(present_picture(*picture, frames, 0x204020), DD_OK);
            ASSERT_EQ(screen_bytes(), long_way);
            scribble();
            ASSERT_EQ(present_picture(*picture, frames, 0x204020), DD_OK);
            ASSERT_EQ(screen_bytes(), long_way);
        }
        data::state().settings.text_art_mode = 1;
        EXPECT_EQ(present_picture(*gradient(120, 90), placements[0], 0x204020), E_NOTIMPL);
        data::state().settings.text_art_mode = 0;
        EXPECT_EQ(present_picture(*gradient(100, 90), placements[0], 0x204020), E_NOTIMPL);
        EXPECT_EQ(present_picture(*gradient(120, 90), {{whole, {-1, 0, 120, 90}}}, 0x204020),
                  E_NOTIMPL);
        // A frame overhanging its monitor takes the long way, which cuts it at the edges.
        EXPECT_EQ(present_picture(*gradient(120, 90), {{right, {140, 0, 260, 90}}}, 0x204020),
                  E_NOTIMPL);
    }
    // 16 bits on a 32-bit screen are made in memory.
    screen.set_desktop_mode(mode(800, 600, 32));
    ASSERT_EQ(create_device(window, true, 800, 600, 16, false), DD_OK);
    ASSERT_EQ(create_frame_surface(120, 90), DD_OK);
    EXPECT_EQ(present_picture(*gradient(120, 90), {{whole, {0, 0, 120, 90}}}, 0x204020), E_NOTIMPL);
}

TEST_F(DisplayFrame, DepthTestBandsAndTheirReduction) {
    Picture exact(256, 7, 0);
    data::state().settings.color_depth_index = 0;  // 24 bits: nothing to reduce
    draw_depth_test(exact);
    for (uint32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(exact.pixel(i, 0), (255 - i) * 0x010101u);
        ASSERT_EQ(exact.pixel(i, 1), 0u);
        ASSERT_EQ(exact.pixel(i, 2), i << 16);
        ASSERT_EQ(exact.pixel(i, 3), i << 8);
        ASSERT_EQ(exact.pixel(i, 4), i);
        ASSERT_EQ(exact.pixel(i, 5), 0u);
        ASSERT_EQ(exact.pixel(i, 6), i * 0x010101u);
    }
    // At a frame size the seven rows become seven bands.
    Picture frame(512, 70, 0);
    draw_depth_test(frame);
    EXPECT_EQ(frame.pixel(0, 5), 0xFFFFFFu);
    EXPECT_EQ(frame.pixel(511, 65), 0xFFFFFFu);
    EXPECT_EQ(frame.pixel(300, 15), 0u);
    EXPECT_EQ(frame.pixel(300, 25), (300u / 2) << 16);

    // 15 bits: 5 bits a channel, noise of one step (−3…4) on every pixel, the same every time.
    data::state().settings.color_depth_index = 3;
    Picture reduced(256, 7, 0), again(256, 7, 0);
    draw_depth_test(reduced);
    draw_depth_test(again);
    int changed = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(reduced.pixel(x, y), again.pixel(x, y));
            for (int shift : {0, 8, 16}) {
                int want = int(exact.pixel(x, y) >> shift & 0xFF);
                int got = int(reduced.pixel(x, y) >> shift & 0xFF);
                int low = std::max(0, want - 3), high = std::min(255, want + 4);
                ASSERT_TRUE(got >= low && got <= high) << x << "," << y;
                changed += got != want;
            }
        }
    }
    EXPECT_GT(changed, 256 * 7);
    // An index from a foreign file is brought into the table.
    data::state().settings.color_depth_index = 99;
    Picture clamped(16, 7, 0);
    draw_depth_test(clamped);
}
