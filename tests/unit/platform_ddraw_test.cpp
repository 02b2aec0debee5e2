// The software DirectDraw on a screen in memory: surfaces in every pixel format, blits, the
// windowed primary with its clipper, the flip chain and the screen it lends, display modes and
// lost surfaces.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/memory_screen.h"

namespace {

// The only window the fixture gives the screen, and the one each device here takes for its
// cooperative level. It must not be 0: an exclusive full-screen level on window 0 is refused with
// DDERR_INVALIDPARAMS.
constexpr WindowHandle show_window = 7;
// Set away from the desktop's origin so that desktop and client coordinates differ: desktop (100,
// 50) is client (0, 0). A blit that mixes up the two would land in the wrong place.
const Rect show_client{100, 50, 420, 290};  // 320 × 240

// The parameters put layout before rate, while ScreenMode holds rate before layout. The default
// layout fits 32 bits only, so a caller asking for a 16-bit desktop passes layout_rgb565() as
// well.
ScreenMode mode(int w, int h, int bits, PixelLayout layout = layout_rgb32(), int rate = 60) {
    return ScreenMode{w, h, bits, rate, layout};
}

// The size has to be set before a description goes to a device or surface: lock() and
// create_surface() answer DDERR_INVALIDPARAMS to a wrong one.
SurfaceDesc new_desc() {
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    return desc;
}

// Passing 0 for memory names neither kind and leaves the choice to the device, which the video
// memory test relies on. No pixel format is given, so the surface takes the desktop's unless the
// caller adds DDSD_PIXELFORMAT and a format.
SurfaceDesc offscreen_desc(int w, int h, uint32_t memory = DDSCAPS_VIDEOMEMORY) {
    SurfaceDesc desc = new_desc();
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = uint32_t(w);
    desc.height = uint32_t(h);
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | memory;
    return desc;
}

// At 8 bits the pixels are palette indexes, so the palette flag is added and callers pass masks of
// 0; the other depths are described by their masks alone.
DDPixelFormat format_of(int bits, uint32_t r, uint32_t g, uint32_t b) {
    DDPixelFormat f;
    f.size = DDPIXELFORMAT_SIZE;
    f.flags = bits == 8 ? DDPF_RGB | DDPF_PALETTEINDEXED8 : DDPF_RGB;
    f.rgb_bit_count = uint32_t(bits);
    f.r_bit_mask = r;
    f.g_bit_mask = g;
    f.b_bit_mask = b;
    return f;
}

class DirectDrawTest : public ::testing::Test {
  protected:
    DirectDrawTest()
        : screen(mode(1024, 768, 32), {mode(800, 600, 0), mode(640, 480, 0, PixelLayout{}, 75)}) {
        // The window must be known to the screen before a device takes it. The mode list above has
        // 640 × 480 at 75 Hz only and 800 × 600 at 60 Hz, and its entries with 0 bits stand for 8,
        // 16, 24 and 32 bits alike; the display mode test counts on both.
        screen.add_window(show_window, show_client);
        set_screen(&screen);
    }
    // Runs before the member screen is destroyed, so the global pointer never outlives what it
    // points to. Devices and surfaces are locals of the test bodies and are gone by then.
    ~DirectDrawTest() override { set_screen(nullptr); }

    // Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
    // function returning a pointer can't do. The same holds for make() and peek().
    std::unique_ptr<DirectDraw> make_device(uint32_t level = DDSCL_NORMAL) {
        std::unique_ptr<DirectDraw> dd;
        EXPECT_EQ(direct_draw_create_ex(&dd), DD_OK);
        EXPECT_EQ(dd->set_cooperative_level(show_window, level), DD_OK);
        return dd;
    }
    std::unique_ptr<Surface> make(DirectDraw& dd, const SurfaceDesc& desc) {
        std::unique_ptr<Surface> s;
        EXPECT_EQ(dd.create_surface(desc, &s), DD_OK);
        return s;
    }
    // A flip chain as a full-screen show makes it.
    void make_chain(DirectDraw& dd, std::unique_ptr<Surface>* primary,
                    std::unique_ptr<Surface>* back) {
        // No width or height is given: the chain takes those of the current display mode, so set
        // the mode first. The device must hold the exclusive level, or the creation fails with
        // DDERR_NOEXCLUSIVEMODE. A failed ASSERT here leaves only this helper, not the test that
        // called it.
        SurfaceDesc desc = new_desc();
        desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.back_buffer_count = 1;
        desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        ASSERT_EQ(dd.create_surface(desc, primary), DD_OK);
        // The back buffer is made along with the primary and only looked up here; the caller gets
        // a handle of its own to it.
        SurfaceCaps caps;
        caps.caps = DDSCAPS_BACKBUFFER;
        ASSERT_EQ((*primary)->get_attached_surface(caps, back), DD_OK);
    }

    // Tests reach past the devices to this screen, to read what is shown and to play the outside
    // world: moving the window, changing the desktop mode, taking the screen away.
    MemoryScreen screen;
};

// Writes pixel values straight into locked memory, row by row by the pitch.
void poke(Surface& s, int x, int y, uint32_t pixel) {
    // Locks the whole surface for one pixel, so it fails while the surface is locked or its device
    // context is out. On the front of a flip chain the lock also counts as drawing on the screen.
    SurfaceDesc desc = new_desc();
    ASSERT_EQ(s.lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY), DD_OK);
    int bytes = int(desc.pixel_format.rgb_bit_count / 8);
    auto* p = static_cast<uint8_t*>(desc.surface) + y * desc.pitch + x * bytes;
    // Lowest byte first, and only as many bytes as the pixel has: 0xF800 on a 16-bit surface is
    // stored as 00 F8, and bits above the depth are dropped.
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(pixel >> (8 * i));
    ASSERT_EQ(s.unlock(nullptr), DD_OK);
}

// Rebuilds the value from its bytes, lowest first, leaving the bits above the depth at 0, so white
// on a 16-bit surface reads as 0xFFFF. It locks like poke() does, with the same limits and the
// same effect on a front surface.
uint32_t peek(Surface& s, int x, int y) {
    SurfaceDesc desc = new_desc();
    EXPECT_EQ(s.lock(nullptr, &desc, DDLOCK_WAIT), DD_OK);
    int bytes = int(desc.pixel_format.rgb_bit_count / 8);
    auto* p = static_cast<const uint8_t*>(desc.surface) + y * desc.pitch + x * bytes;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    EXPECT_EQ(s.unlock(nullptr), DD_OK);
    return v;
}

TEST_F(DirectDrawTest, SurfacesInEveryPixelFormatHaveARealPitchAndTheirMasks) {
    auto dd = make_device();
    struct Case {
        DDPixelFormat format;
        uint32_t white;  // what GDI's white becomes
    };
    // The 8-bit case expects the palette index 0xFF. In the 0x7C00 layout the top bit belongs to
    // no mask, so white is 0x7FFF rather than 0xFFFF.
    const Case cases[] = {
        {format_of(8, 0, 0, 0), 0xFF},
        {format_of(16, 0xF800, 0x07E0, 0x001F), 0xFFFF},
        {format_of(16, 0x7C00, 0x03E0, 0x001F), 0x7FFF},
        {format_of(24, 0xFF0000, 0xFF00, 0xFF), 0xFFFFFF},
        {format_of(32, 0xFF0000, 0xFF00, 0xFF), 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.rgb_bit_count);
        // An odd width makes the row end short of the pitch at each depth: 33 pixels of 24 bits
        // are 99 bytes, and the next multiple of 32 is 128. Code that takes width × bytes for the
        // pitch goes wrong here.
        SurfaceDesc desc = offscreen_desc(33, 5);
        desc.flags |= DDSD_PIXELFORMAT;
        desc.pixel_format = c.format;
        auto s = make(*dd, desc);
        ASSERT_TRUE(s);

        SurfaceDesc got = new_desc();
        ASSERT_EQ(s->get_surface_desc(&got), DD_OK);
        const int bytes = int(c.format.rgb_bit_count / 8);
        EXPECT_EQ(got.width, 33u);
        EXPECT_EQ(got.height, 5u);
        EXPECT_GT(got.pitch, 33 * bytes - 1);
        EXPECT_EQ(got.pitch % 32, 0);
        EXPECT_EQ(got.pixel_format.flags, c.format.flags);
        EXPECT_EQ(got.pixel_format.r_bit_mask, c.format.r_bit_mask);
        EXPECT_EQ(got.pixel_format.g_bit_mask, c.format.g_bit_mask);
        EXPECT_NE(got.caps.caps & DDSCAPS_VIDEOMEMORY, 0u);

        DDPixelFormat pf;
        pf.size = DDPIXELFORMAT_SIZE;
        ASSERT_EQ(s->get_pixel_format(&pf), DD_OK);
        EXPECT_EQ(pf.rgb_bit_count, c.format.rgb_bit_count);

        // GDI and locked memory see the same pixels, rows apart by the pitch.
        DeviceContext* dc = nullptr;
        ASSERT_EQ(s->get_dc(&dc), DD_OK);
        EXPECT_EQ(get_device_caps(dc, BITSPIXEL), int(c.format.rgb_bit_count));
        // The last pixel of the last row, where a wrong pitch or pixel width shows most; the
        // device context must be released before peek() can lock the surface.
        set_pixel(dc, 32, 4, rgb(255, 255, 255));
        ASSERT_EQ(s->release_dc(dc), DD_OK);
        EXPECT_EQ(peek(*s, 32, 4), c.white);
        EXPECT_EQ(peek(*s, 31, 4), 0u);
        EXPECT_EQ(peek(*s, 0, 0), 0u);

        // A locked rectangle starts at its own top-left pixel.
        SurfaceDesc part = new_desc();
        // Pixel (32, 4), set above, is the third in this rectangle, so it starts 2 × bytes from
        // the returned pointer, at byte 6 for 24 bits. Only its lowest byte is compared, which is
        // 0xFF for white in each of the formats.
        Rect r{30, 4, 33, 5};
        ASSERT_EQ(s->lock(&r, &part, DDLOCK_WAIT), DD_OK);
        EXPECT_EQ(static_cast<uint8_t*>(part.surface)[2 * bytes], uint8_t(c.white));
        ASSERT_EQ(s->unlock(&r), DD_OK);
    }
}

TEST_F(DirectDrawTest, SurfacesWithoutAFormatTakeTheDesktops) {
    // Set before the device is made: a desktop change under a living device makes it answer
    // DDERR_WRONGMODE instead.
    screen.set_desktop_mode(mode(1024, 768, 16, layout_rgb565()));
    auto dd = make_device();
    auto s = make(*dd, offscreen_desc(10, 10));
    DDPixelFormat pf;
    pf.size = DDPIXELFORMAT_SIZE;
    ASSERT_EQ(s->get_pixel_format(&pf), DD_OK);
    EXPECT_EQ(pf.rgb_bit_count, 16u);
    EXPECT_EQ(pf.r_bit_mask, 0xF800u);
    SurfaceDesc shown = new_desc();
    ASSERT_EQ(dd->get_display_mode(&shown), DD_OK);
    EXPECT_EQ(shown.width, 1024u);
    EXPECT_EQ(shown.pixel_format.rgb_bit_count, 16u);
}

TEST_F(DirectDrawTest, BltCopiesStretchesAndFillsByHand) {
    auto dd = make_device();
    auto src = make(*dd, offscreen_desc(4, 4));
    // Each pixel names its own place, row in the upper hex digit and column in the lower, so a
    // wrong result tells where it was read from.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            poke(*src, x, y, uint32_t(0x10 * y + x));
    }
    auto dst = make(*dd, offscreen_desc(8, 8, DDSCAPS_SYSTEMMEMORY));

    // Whole onto whole: doubled.
    ASSERT_EQ(dst->blt(nullptr, src.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Each source pixel covers 2 × 2 pixels of the target: (5, 3) takes column 5 / 2 = 2 and row 3
    // / 2 = 1, which is 0x12.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(peek(*dst, x, y), uint32_t(0x10 * (y / 2) + x / 2));
    }
    // A part copied unscaled.
    Rect from{1, 2, 3, 4}, to{5, 0, 7, 2};
    // Source (1, 2) lands on (5, 0), so (6, 1) takes (2, 3), or 0x32. Column 7 is just past the
    // rectangle, as right and bottom edges are exclusive, and keeps the value of the doubling.
    ASSERT_EQ(dst->blt(&to, src.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(peek(*dst, 5, 0), 0x21u);
    EXPECT_EQ(peek(*dst, 6, 1), 0x32u);
    EXPECT_EQ(peek(*dst, 7, 0), 0x03u);  // untouched
    // Shrunk: 4 columns onto 3 take 0, 1, 2 (i × 4 / 3).
    Rect narrow{0, 7, 3, 8};
    // Row 1 of the source holds 0x10 to 0x13; its last column is the one dropped.
    Rect row{0, 1, 4, 2};
    ASSERT_EQ(dst->blt(&narrow, src.get(), &row, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(peek(*dst, 0, 7), 0x10u);
    EXPECT_EQ(peek(*dst, 1, 7), 0x11u);
    EXPECT_EQ(peek(*dst, 2, 7), 0x12u);

    // Colour fill with a pixel value of the surface.
    BltFx fx;
    fx.fill_color = 0x204020;
    // Covers the top row only, so (7, 1) still holds 0x03 from the doubling.
    Rect band{0, 0, 8, 1};
    ASSERT_EQ(dst->blt(&band, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(peek(*dst, 7, 0), 0x204020u);
    EXPECT_EQ(peek(*dst, 7, 1), 0x03u);

    // Rectangles outside a surface, empty ones, missing parameters.
    Rect outside{6, 6, 9, 8}, empty{2, 2, 2, 4}, big{0, 0, 5, 5};
    // With no clipper a rectangle that sticks out is refused whole, not trimmed: 9 is past the
    // target's width of 8, and 5 × 5 is more than the 4 × 4 source. An empty rectangle is an error
    // too, not a blit of nothing.
    EXPECT_EQ(dst->blt(&outside, src.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(dst->blt(&empty, src.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(dst->blt(nullptr, src.get(), &big, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // A blit needs either a source surface or DDBLT_COLORFILL, and a fill needs the BltFx that
    // carries its colour.
    EXPECT_EQ(dst->blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dst->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, FillKeepsToThePixelWidthAndBlitsConvertBetweenFormats) {
    auto dd = make_device();
    SurfaceDesc desc = offscreen_desc(4, 2);
    desc.flags |= DDSD_PIXELFORMAT;
    desc.pixel_format = format_of(16, 0xF800, 0x07E0, 0x001F);
    auto s16 = make(*dd, desc);
    BltFx fx;
    // Wider than a 16-bit pixel: the upper half must be dropped, neither refused nor spilled into
    // the next pixel.
    fx.fill_color = 0xABCD1234;
    ASSERT_EQ(s16->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    EXPECT_EQ(peek(*s16, 3, 1), 0x1234u);
    // Every pixel of the last row and nothing past it: the row padding stays 0.
    SurfaceDesc locked = new_desc();
    ASSERT_EQ(s16->lock(nullptr, &locked, DDLOCK_WAIT), DD_OK);
    auto* row1 = static_cast<const uint8_t*>(locked.surface) + locked.pitch;
    // Four pixels of 2 bytes end at byte 7, so byte 8 is the first of the padding that the pitch
    // adds.
    EXPECT_EQ(row1[8], 0);
    ASSERT_EQ(s16->unlock(nullptr), DD_OK);

    auto s32 = make(*dd, offscreen_desc(4, 2));
    poke(*s32, 0, 0, 0xFF8040);
    ASSERT_EQ(s16->blt(nullptr, s32.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Each channel keeps its upper bits: 0xFF >> 3 = 31, 0x80 >> 2 = 32 and 0x40 >> 3 = 8.
    EXPECT_EQ(peek(*s16, 0, 0), (31u << 11) | (32u << 5) | 8u);
}

TEST_F(DirectDrawTest, BltWithinOneSurfaceScrollsCorrectly) {
    auto dd = make_device();
    auto s = make(*dd, offscreen_desc(6, 1));
    for (int x = 0; x < 6; ++x)
        poke(*s, x, 0, uint32_t(x + 1));
    // Target columns 2 to 5 overlap source columns 0 to 3. Copying left to right in place would
    // read columns already written and give 1 2 1 2 1 2; the source has to be read as it was
    // before the blit.
    Rect from{0, 0, 4, 1}, to{2, 0, 6, 1};
    ASSERT_EQ(s->blt(&to, s.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
    const uint32_t expected[] = {1, 2, 1, 2, 3, 4};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(peek(*s, x, 0), expected[x]);
    // The first three columns now hold 1 2 1. The stretch must read them all before it writes, or
    // the second 1 it puts in column 1 would be read back in place of the 2.
    Rect half{0, 0, 3, 1}, whole{0, 0, 6, 1};
    ASSERT_EQ(s->blt(&whole, s.get(), &half, DDBLT_WAIT, nullptr), DD_OK);  // stretch in place
    const uint32_t stretched[] = {1, 1, 2, 2, 1, 1};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(peek(*s, x, 0), stretched[x]);
}

TEST_F(DirectDrawTest, WindowedPrimaryDrawsIntoTheClientAreaThroughItsClipper) {
    auto dd = make_device();
    SurfaceDesc pdesc = new_desc();
    pdesc.flags = DDSD_CAPS;
    pdesc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    auto primary = make(*dd, pdesc);
    SurfaceDesc got = new_desc();
    ASSERT_EQ(primary->get_surface_desc(&got), DD_OK);
    EXPECT_EQ(got.width, 1024u);  // the primary is the whole desktop

    auto back = make(*dd, offscreen_desc(320, 240));
    // Marks every tenth pixel with its row above bit 12 and its column below; the pixels between
    // stay 0. Both parts fit, as columns stay below 4096 and 230 << 12 still fits in 24 bits.
    for (int y = 0; y < 240; y += 10) {
        for (int x = 0; x < 320; x += 10)
            poke(*back, x, y, uint32_t(y << 12 | x));
    }
    std::unique_ptr<Clipper> clipper;
    ASSERT_EQ(dd->create_clipper(0, &clipper), DD_OK);
    ASSERT_EQ(clipper->set_window(0, show_window), DD_OK);
    ASSERT_EQ(primary->set_clipper(clipper.get()), DD_OK);
    clipper.reset();  // the surface keeps it

    // The view covers the client area alone, so its (0, 0) is the desktop's (100, 50).
    // last_update() counts in client coordinates as well, while the target rectangles of the blits
    // below are in desktop coordinates.
    PixelView fb = screen.framebuffer(show_window);
    ASSERT_EQ(primary->blt(&show_client, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(read_pixel(fb, 0, 0), 0u);
    EXPECT_EQ(read_pixel(fb, 10, 20), uint32_t(20 << 12 | 10));
    EXPECT_EQ(read_pixel(fb, 310, 230), uint32_t(230 << 12 | 310));
    EXPECT_EQ(screen.last_update(show_window), (Rect{0, 0, 320, 240}));

    // Hanging over the client's top-left corner: only the part inside shows.
    fill_pixels(fb, fb.bounds(), 0x555555);
    // In client coordinates this is (-20, -10) to (300, 230). The client's (0, 0) therefore shows
    // the back surface's (20, 10), and the update ends at 300 × 230; the grey past it must stay.
    Rect shifted{80, 40, 400, 280};
    ASSERT_EQ(primary->blt(&shifted, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(read_pixel(fb, 0, 0), uint32_t(10 << 12 | 20));
    EXPECT_EQ(read_pixel(fb, 300, 230), 0x555555u);
    EXPECT_EQ(read_pixel(fb, 299, 229), 0u);
    EXPECT_EQ(screen.last_update(show_window), (Rect{0, 0, 300, 230}));

    // Stretched onto a client twice the size after the window grew.
    screen.move_window(show_window, Rect{0, 0, 640, 480});
    // Taken again because the window has a new size; the old view describes the old client area.
    fb = screen.framebuffer(show_window);
    Rect client{0, 0, 640, 480};
    ASSERT_EQ(primary->blt(&client, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // At twice the size, (21, 41) comes from (21 / 2, 41 / 2) = (10, 20).
    EXPECT_EQ(read_pixel(fb, 21, 41), uint32_t(20 << 12 | 10));
}

TEST_F(DirectDrawTest, WindowedPrimaryWithoutClipperKeepsToTheDesktop) {
    auto dd = make_device();
    SurfaceDesc pdesc = new_desc();
    pdesc.flags = DDSD_CAPS;
    pdesc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    auto primary = make(*dd, pdesc);
    auto back = make(*dd, offscreen_desc(8, 8));
    // Crosses the desktop's right edge at 1024. A clipper would trim this; without one it is an
    // error.
    Rect off{1020, 0, 1028, 8};
    EXPECT_EQ(primary->blt(&off, back.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    SurfaceDesc desc = new_desc();
    EXPECT_EQ(primary->lock(nullptr, &desc, DDLOCK_WAIT), DDERR_UNSUPPORTED);
    std::unique_ptr<Surface> second;
    // A device has one primary at a time; releasing the first makes room for the next.
    EXPECT_EQ(dd->create_surface(pdesc, &second), DDERR_PRIMARYSURFACEALREADYEXISTS);
    primary.reset();
    EXPECT_EQ(dd->create_surface(pdesc, &second), DD_OK);
}

TEST_F(DirectDrawTest, FullScreenFlipChainShowsTheBackBuffer) {
    auto dd = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    EXPECT_TRUE(screen.is_full_screen(show_window));
    // A refresh rate of 0 asks for no rate in particular, so the 60 Hz entry of the mode list will
    // do.
    ASSERT_EQ(dd->set_display_mode(800, 600, 16, 0, 0), DD_OK);
    EXPECT_EQ(screen.shown_width(), 800);
    std::unique_ptr<Surface> primary, back;
    make_chain(*dd, &primary, &back);
    SurfaceDesc desc = new_desc();
    ASSERT_EQ(back->get_surface_desc(&desc), DD_OK);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.pixel_format.rgb_bit_count, 16u);
    EXPECT_EQ(desc.pixel_format.r_bit_mask, 0xF800u);
    EXPECT_NE(desc.caps.caps & DDSCAPS_BACKBUFFER, 0u);
    ASSERT_EQ(primary->get_surface_desc(&desc), DD_OK);
    EXPECT_EQ(desc.back_buffer_count, 1u);

    BltFx fx;
    // A value in the surface's 16-bit format. The screen itself stays at 32 bits, so the flip
    // converts it and the framebuffer reads 0xFF0000.
    fx.fill_color = 0xF800;  // red
    ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    PixelView fb = screen.framebuffer(show_window);
    EXPECT_EQ(read_pixel(fb, 799, 599), 0u);  // not shown before the flip
    // The handles keep their roles while the contents change places: primary now reads the red
    // just drawn and back holds the former front, still 0.
    ASSERT_EQ(primary->flip(nullptr, DDFLIP_DONOTWAIT), DD_OK);
    fb = screen.framebuffer(show_window);
    EXPECT_EQ(read_pixel(fb, 0, 0), 0xFF0000u);
    EXPECT_EQ(read_pixel(fb, 799, 599), 0xFF0000u);
    EXPECT_EQ(peek(*back, 5, 5), 0u);  // the old front
    EXPECT_EQ(peek(*primary, 5, 5), 0xF800u);

    // Drawing on the front shows at once.
    DeviceContext* dc = nullptr;
    ASSERT_EQ(primary->get_dc(&dc), DD_OK);
    // Blue is stored as 0x001F in the surface and reaches the screen as 0x0000FF by the time the
    // context is released, with no flip.
    set_pixel(dc, 3, 3, rgb(0, 0, 255));
    ASSERT_EQ(primary->release_dc(dc), DD_OK);
    EXPECT_EQ(read_pixel(fb, 3, 3), 0x0000FFu);

    // Only the front can flip. Its target may be left null or be the chain's own back buffer, but
    // not the front itself.
    EXPECT_EQ(back->flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    EXPECT_EQ(primary->flip(primary.get(), 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->flip(back.get(), 0), DD_OK);

    // The device gives the screen and the desktop mode back when it goes. Surfaces may outlive it,
    // but then answer DDERR_INVALIDOBJECT.
    dd.reset();
    EXPECT_FALSE(screen.is_full_screen(show_window));
    EXPECT_EQ(screen.shown_width(), 1024);
    EXPECT_EQ(primary->flip(nullptr, 0), DDERR_INVALIDOBJECT);
}

// The screen's own pixels lent to a full-screen show: the mode's memory at its pitch, shown when
// given back; they count as kept until anything else of the device draws on the screen. The
// front and back keep their memory. Only a flip chain's front at the screen's own depth.
TEST_F(DirectDrawTest, TheScreenLentToTheFlipChainIsKeptUntilAnythingElseDrawsThere) {
    auto dd = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    ASSERT_EQ(dd->set_display_mode(800, 600, 32, 0, 0), DD_OK);
    std::unique_ptr<Surface> primary, back;
    make_chain(*dd, &primary, &back);
    // A mark in the front's own memory, to tell it from the (7, 7) mark written to the screen's
    // pixels below.
    poke(*primary, 5, 5, 0x123456);
    SurfaceDesc desc = new_desc();
    bool kept = true;
    ASSERT_EQ(primary->lock_screen(&desc, &kept), DD_OK);
    EXPECT_FALSE(kept);
    PixelView fb = screen.framebuffer(show_window);
    // The same address and pitch as the framebuffer: the screen is lent itself, not a copy of it.
    EXPECT_EQ(desc.surface, fb.top);
    EXPECT_EQ(desc.pitch, fb.row_step);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.pixel_format.r_bit_mask, 0xFF0000u);
    SurfaceDesc other = new_desc();
    // While the screen is lent, the front can't be locked, flipped or lent a second time.
    EXPECT_EQ(primary->lock(nullptr, &other, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(primary->flip(nullptr, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(primary->lock_screen(&other, &kept), DDERR_SURFACEBUSY);
    write_pixel(fb, 7, 7, 0xABCDEF);
    const int updates = screen.updates(show_window);
    // The rectangle says what to show and is cut to the screen: 900 columns become 800.
    ASSERT_EQ(primary->unlock_screen(Rect{0, 0, 900, 10}), DD_OK);
    EXPECT_EQ(screen.updates(show_window), updates + 1);
    EXPECT_EQ(screen.last_update(show_window), (Rect{0, 0, 800, 10}));
    EXPECT_EQ(primary->unlock_screen(Rect{}), DDERR_NOTLOCKED);
    // Lent pixels are not the front's memory: (5, 5) is intact there and (7, 7) never arrived.
    // These two reads lock the front, which puts its contents back on the screen and wipes the
    // mark at (7, 7).
    EXPECT_EQ(peek(*primary, 5, 5), 0x123456u);
    EXPECT_EQ(peek(*primary, 7, 7), 0u);
    // Looking at the front showed it again.
    ASSERT_EQ(primary->lock_screen(&desc, &kept), DD_OK);
    EXPECT_FALSE(kept);
    EXPECT_EQ(read_pixel(fb, 7, 7), 0u);
    write_pixel(fb, 7, 7, 0xABCDEF);
    ASSERT_EQ(primary->unlock_screen(Rect{}), DD_OK);

    // Kept from one lend to the next; a flip, a blit or a lock of the front end that.
    auto draw_on_front = [&](int how) {
        BltFx fx;
        fx.fill_color = 0xFF;
        SurfaceDesc locked = new_desc();
        switch (how) {
            case 0:
                ASSERT_EQ(primary->flip(nullptr, 0), DD_OK);
                break;
            case 1:
                ASSERT_EQ(primary->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                break;
            default:
                ASSERT_EQ(primary->lock(nullptr, &locked, DDLOCK_WAIT), DD_OK);
                ASSERT_EQ(primary->unlock(nullptr), DD_OK);
                break;
        }
    };
    // Each round begins with a lend that must still be kept, so it depends on the lend before it,
    // from the lines above or from the previous round, being the last thing done to the screen.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(primary->lock_screen(&desc, &kept), DD_OK);
        EXPECT_TRUE(kept);
        EXPECT_EQ(read_pixel(fb, 7, 7), 0xABCDEFu);
        ASSERT_EQ(primary->unlock_screen(Rect{}), DD_OK);
        draw_on_front(how);
        ASSERT_EQ(primary->lock_screen(&desc, &kept), DD_OK);
        EXPECT_FALSE(kept);
        // The drawing has wiped the mark, so it is written again for the next round to find.
        write_pixel(fb, 7, 7, 0xABCDEF);
        ASSERT_EQ(primary->unlock_screen(Rect{}), DD_OK);
    }
    // A lost screen loses the surfaces, and what was lent with them.
    screen.set_screen_held(show_window, false);
    EXPECT_EQ(primary->lock_screen(&desc, &kept), DDERR_SURFACELOST);
    screen.set_screen_held(show_window, true);
    ASSERT_EQ(dd->restore_all_surfaces(), DD_OK);
    ASSERT_EQ(primary->lock_screen(&desc, &kept), DD_OK);
    EXPECT_FALSE(kept);
    ASSERT_EQ(primary->unlock_screen(Rect{}), DD_OK);

    EXPECT_EQ(back->lock_screen(&desc, &kept), DDERR_NOTFLIPPABLE);
    EXPECT_EQ(primary->lock_screen(nullptr, &kept), DDERR_INVALIDPARAMS);
    // 16 bits on the 32-bit screen are made in memory: no pixels of the screen to lend.
    primary.reset();
    back.reset();
    ASSERT_EQ(dd->set_display_mode(800, 600, 16, 0, 0), DD_OK);
    make_chain(*dd, &primary, &back);
    EXPECT_EQ(primary->lock_screen(&desc, &kept), DDERR_UNSUPPORTED);
    EXPECT_EQ(primary->flip(nullptr, 0), DD_OK);  // and nothing stays busy
}

TEST_F(DirectDrawTest, DisplayModesTheMonitorLacksFail) {
    auto normal = make_device();
    // Changing the mode needs the exclusive level; a device at the normal level is turned away
    // before the mode matters.
    EXPECT_EQ(normal->set_display_mode(800, 600, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
    normal.reset();
    auto dd = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
    SurfaceDesc now = new_desc();
    ASSERT_EQ(dd->get_display_mode(&now), DD_OK);
    EXPECT_EQ(now.width, 1024u);
    EXPECT_EQ(now.refresh_rate, 60u);
    // The desktop's own mode set again, as a show that keeps the mode does.
    EXPECT_EQ(dd->set_display_mode(now.width, now.height, now.pixel_format.rgb_bit_count,
                                   now.refresh_rate, 0),
              DD_OK);
    // The three refusals have different causes: a size not in the list, a depth that doesn't
    // exist, and a size the list has at 75 Hz but not at 60. The same call with 75 passes.
    EXPECT_EQ(dd->set_display_mode(1280, 1024, 32, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->set_display_mode(800, 600, 12, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->set_display_mode(640, 480, 8, 60, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->set_display_mode(640, 480, 8, 75, 0), DD_OK);
    ASSERT_EQ(dd->get_display_mode(&now), DD_OK);
    EXPECT_EQ(now.width, 640u);
    EXPECT_EQ(now.pixel_format.flags & DDPF_PALETTEINDEXED8, DDPF_PALETTEINDEXED8);
    ASSERT_EQ(dd->restore_display_mode(), DD_OK);
    EXPECT_EQ(screen.shown_width(), 1024);

    std::vector<SurfaceDesc> modes;
    ASSERT_EQ(dd->enum_display_modes(&modes), DD_OK);
    int found = 0;
    for (const SurfaceDesc& m : modes) {
        if (m.width == 800 && m.height == 600) ++found;
    }
    EXPECT_EQ(found, 4);  // 8, 16, 24 and 32 bits
}

TEST_F(DirectDrawTest, OnlyOneDeviceHoldsTheScreen) {
    auto first = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    std::unique_ptr<DirectDraw> second;
    ASSERT_EQ(direct_draw_create_ex(&second), DD_OK);
    EXPECT_EQ(second->set_cooperative_level(show_window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_EXCLUSIVEMODEALREADYSET);
    ASSERT_EQ(second->set_cooperative_level(show_window, DDSCL_NORMAL), DD_OK);
    // A device at the normal level is told as well that another holds the screen, and is content
    // again once the holder steps down.
    EXPECT_EQ(second->test_cooperative_level(), DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_EQ(first->set_cooperative_level(show_window, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(second->test_cooperative_level(), DD_OK);
    // The exclusive level is taken only together with full screen, and only with a window.
    EXPECT_EQ(first->set_cooperative_level(show_window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(first->set_cooperative_level(0, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, LosingTheScreenLosesVideoSurfacesUntilRestored) {
    auto dd = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    std::unique_ptr<Surface> primary, back;
    make_chain(*dd, &primary, &back);
    auto video = make(*dd, offscreen_desc(16, 16, DDSCAPS_VIDEOMEMORY));
    auto system = make(*dd, offscreen_desc(16, 16, DDSCAPS_SYSTEMMEMORY));
    poke(*video, 1, 1, 0x123456);

    // Takes the screen away from the window, as when the user switches to another program. Lost
    // surfaces then refuse each use, and restoring fails until the screen is held again.
    screen.set_screen_held(show_window, false);
    EXPECT_EQ(dd->test_cooperative_level(), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(primary->flip(nullptr, DDFLIP_DONOTWAIT), DDERR_SURFACELOST);
    EXPECT_EQ(back->blt(nullptr, video.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    SurfaceDesc desc = new_desc();
    EXPECT_EQ(video->lock(nullptr, &desc, DDLOCK_WAIT), DDERR_SURFACELOST);
    DeviceContext* dc = nullptr;
    EXPECT_EQ(video->get_dc(&dc), DDERR_SURFACELOST);
    EXPECT_EQ(video->is_lost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->is_lost(), DD_OK);  // system memory is never lost
    EXPECT_EQ(peek(*system, 0, 0), 0u);
    EXPECT_EQ(video->restore(), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd->restore_all_surfaces(), DDERR_NOEXCLUSIVEMODE);

    screen.set_screen_held(show_window, true);
    EXPECT_EQ(dd->test_cooperative_level(), DD_OK);
    // Holding the screen again doesn't bring surfaces back by itself; each has to be restored,
    // alone or through restore_all_surfaces(). Restoring the primary covers its chain but not
    // other surfaces, so video is still lost below.
    EXPECT_EQ(primary->flip(nullptr, DDFLIP_DONOTWAIT), DDERR_SURFACELOST);  // still lost
    EXPECT_EQ(primary->restore(), DD_OK);  // restores its back buffer too
    EXPECT_EQ(back->is_lost(), DD_OK);
    EXPECT_EQ(primary->flip(nullptr, DDFLIP_DONOTWAIT), DD_OK);
    EXPECT_EQ(video->is_lost(), DDERR_SURFACELOST);
    EXPECT_EQ(dd->restore_all_surfaces(), DD_OK);
    EXPECT_EQ(video->is_lost(), DD_OK);
    // The pixels written before the loss are still there after the restore.
    EXPECT_EQ(peek(*video, 1, 1), 0x123456u);
}

TEST_F(DirectDrawTest, ADesktopModeChangeAnswersWrongModeUntilTheDeviceIsMadeAgain) {
    auto dd = make_device();
    auto video = make(*dd, offscreen_desc(16, 16));
    auto system = make(*dd, offscreen_desc(16, 16, DDSCAPS_SYSTEMMEMORY));
    EXPECT_EQ(dd->test_cooperative_level(), DD_OK);
    screen.set_desktop_mode(mode(800, 600, 16, layout_rgb565()));
    EXPECT_EQ(dd->test_cooperative_level(), DDERR_WRONGMODE);
    EXPECT_EQ(video->is_lost(), DDERR_SURFACELOST);
    // Unlike a lost screen, this can't be mended by restoring: the surfaces were made for another
    // mode. Only a new device, with new surfaces, works at the new one.
    EXPECT_EQ(video->restore(), DDERR_WRONGMODE);
    EXPECT_EQ(dd->restore_all_surfaces(), DDERR_WRONGMODE);
    EXPECT_EQ(system->is_lost(), DD_OK);
    EXPECT_EQ(dd->test_cooperative_level(), DDERR_WRONGMODE);

    auto again = make_device();
    EXPECT_EQ(again->test_cooperative_level(), DD_OK);
    auto fresh = make(*again, offscreen_desc(16, 16));
    DDPixelFormat pf;
    pf.size = DDPIXELFORMAT_SIZE;
    ASSERT_EQ(fresh->get_pixel_format(&pf), DD_OK);
    EXPECT_EQ(pf.rgb_bit_count, 16u);
}

TEST_F(DirectDrawTest, AFullScreenDeviceSeesAModeSetByAnotherProgramAsAWrongMode) {
    auto dd = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    // The full-screen show sets the desktop's own mode.
    ASSERT_EQ(dd->set_display_mode(1024, 768, 32, 0, 0), DD_OK);
    auto video = make(*dd, offscreen_desc(16, 16));
    EXPECT_EQ(dd->test_cooperative_level(), DD_OK);
    screen.set_desktop_mode(mode(800, 600, 16, layout_rgb565()));
    EXPECT_EQ(dd->test_cooperative_level(), DDERR_WRONGMODE);
    EXPECT_EQ(video->is_lost(), DDERR_SURFACELOST);
    // The old device has to go first, since it would otherwise still hold the screen and the new
    // one would be refused the exclusive level.
    dd.reset();
    // Made again, at the new mode, it is content.
    auto again = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    EXPECT_EQ(again->test_cooperative_level(), DD_OK);
}

TEST_F(DirectDrawTest, SettingAModeLosesTheSurfacesMadeBefore) {
    auto dd = make_device(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    auto early = make(*dd, offscreen_desc(16, 16));
    ASSERT_EQ(dd->set_display_mode(800, 600, 32, 0, 0), DD_OK);
    EXPECT_EQ(early->is_lost(), DDERR_SURFACELOST);
    // The depth stays at 32 bits and the surface is lost all the same; it has to be created again,
    // as restoring answers DDERR_WRONGMODE.
    EXPECT_EQ(early->restore(), DDERR_WRONGMODE);
    auto late = make(*dd, offscreen_desc(16, 16));
    EXPECT_EQ(late->is_lost(), DD_OK);
}

TEST_F(DirectDrawTest, VideoMemoryRunsOutAndSystemMemoryTakesOver) {
    // The size is a global setting outside the fixture, so it is put back at the end for the tests
    // that follow.
    const uint64_t saved = video_memory_size();
    // One MiB, while a surface of 1024 × 512 at 32 bits needs 2 MiB.
    set_video_memory_size(1 << 20);
    auto dd = make_device();
    std::unique_ptr<Surface> s;
    EXPECT_EQ(dd->create_surface(offscreen_desc(1024, 512, DDSCAPS_VIDEOMEMORY), &s),
              DDERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(s);
    ASSERT_EQ(dd->create_surface(offscreen_desc(1024, 512, DDSCAPS_SYSTEMMEMORY), &s), DD_OK);
    // With no memory named, the surface falls back to system memory instead of failing, and its
    // caps report where it ended up.
    ASSERT_EQ(dd->create_surface(offscreen_desc(1024, 512, 0), &s), DD_OK);
    SurfaceDesc desc = new_desc();
    ASSERT_EQ(s->get_surface_desc(&desc), DD_OK);
    EXPECT_NE(desc.caps.caps & DDSCAPS_SYSTEMMEMORY, 0u);
    set_video_memory_size(saved);
}

TEST_F(DirectDrawTest, BusySurfacesAndBadDescriptionsAreRefused) {
    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    std::unique_ptr<Surface> s;
    // No surface can be made before the device has a cooperative level.
    EXPECT_EQ(dd->create_surface(offscreen_desc(4, 4), &s), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(dd->set_cooperative_level(show_window, DDSCL_NORMAL), DD_OK);
    SurfaceDesc bad = offscreen_desc(4, 4);
    bad.size = 108;
    EXPECT_EQ(dd->create_surface(bad, &s), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->create_surface(offscreen_desc(0, 4), &s), DDERR_INVALIDPARAMS);
    SurfaceDesc odd = offscreen_desc(4, 4);
    odd.flags |= DDSD_PIXELFORMAT;
    // The red and green masks share bits 8 to 11, so no pixel value could keep the two channels
    // apart.
    odd.pixel_format = format_of(16, 0xFF00, 0x0FF0, 0x000F);
    EXPECT_EQ(dd->create_surface(odd, &s), DDERR_INVALIDPIXELFORMAT);
    SurfaceDesc chain = new_desc();
    chain.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    chain.back_buffer_count = 1;
    chain.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // A flip chain needs the exclusive level, and this device is at the normal one.
    EXPECT_EQ(dd->create_surface(chain, &s), DDERR_NOEXCLUSIVEMODE);

    ASSERT_EQ(dd->create_surface(offscreen_desc(4, 4), &s), DD_OK);
    auto other = make(*dd, offscreen_desc(4, 4));
    SurfaceDesc desc;  // size not set
    EXPECT_EQ(s->lock(nullptr, &desc, DDLOCK_WAIT), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s->unlock(nullptr), DDERR_NOTLOCKED);
    desc.size = DDSURFACEDESC2_SIZE;
    ASSERT_EQ(s->lock(nullptr, &desc, DDLOCK_WAIT), DD_OK);
    EXPECT_EQ(s->lock(nullptr, &desc, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    // A locked source blocks the blit just as a locked target would be expected to: the target
    // here is free.
    EXPECT_EQ(other->blt(nullptr, s.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    DeviceContext* dc = nullptr;
    EXPECT_EQ(s->get_dc(&dc), DDERR_SURFACEBUSY);
    ASSERT_EQ(s->unlock(nullptr), DD_OK);
    ASSERT_EQ(s->get_dc(&dc), DD_OK);
    DeviceContext* again = nullptr;
    // A lent device context and a lock exclude each other, but a second request for a context gets
    // an error of its own.
    EXPECT_EQ(s->get_dc(&again), DDERR_DCALREADYCREATED);
    EXPECT_EQ(s->lock(nullptr, &desc, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    // A context goes back only to the surface that lent it. The refused call leaves it out, so the
    // right surface can still take it.
    EXPECT_EQ(other->release_dc(dc), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s->release_dc(dc), DD_OK);
    Rect outside{2, 2, 5, 3};
    EXPECT_EQ(s->lock(&outside, &desc, DDLOCK_WAIT), DDERR_INVALIDRECT);
    DDPixelFormat pf;  // size not set
    EXPECT_EQ(s->get_pixel_format(&pf), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, TextOnASurfaceThroughItsDeviceContext) {
    auto dd = make_device();
    SurfaceDesc desc = offscreen_desc(16, 16);
    desc.flags |= DDSD_PIXELFORMAT;
    desc.pixel_format = format_of(16, 0xF800, 0x07E0, 0x001F);
    auto s = make(*dd, desc);
    DeviceContext* dc = nullptr;
    ASSERT_EQ(s->get_dc(&dc), DD_OK);
    // The surface starts at 0 and the background is black too, so the pixels that read 0xFFFF can
    // only be ink of the character.
    set_bk_color(dc, rgb(0, 0, 0));
    set_text_color(dc, rgb(255, 255, 255));
    ASSERT_TRUE(text_out(dc, 0, 0, "8", 1));
    ASSERT_EQ(s->release_dc(dc), DD_OK);
    int white = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x)
            white += peek(*s, x, y) == 0xFFFF;
    }
    // A loose bound: it proves that a character was drawn without tying the test to the exact
    // shape of the font.
    EXPECT_GT(white, 10);
}

}  // namespace
