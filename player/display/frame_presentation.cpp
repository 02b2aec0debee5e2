/*
 * Carries a picture to the display by two routes. The step-by-step route writes it into the frame
 * surface, as converted pixels, through GDI or as digits, and separate calls then fill the back
 * buffer and blit the frame surface onto it. The direct route, present_picture, converts the
 * picture straight into the locked screen and uses the frame surface only to check sizes. Both
 * find their surfaces, pixel format and settings in the shared display and data state. A surface's
 * lock is given back before a device context is asked of that same surface, and the reverse.
 */
#include "player/display/frame_presentation.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/pixels.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/display/display_state.h"
#include "player/display/frame_convert.h"
#include "player/display/pixel_format.h"
#include "player/engine/colour_steps.h"
#include "player/picture/quick_random.h"

namespace {

// Frames on an 8-bit surface go through a 32-bit DIB section that GDI maps onto the palette.
// The picture is not centred there.
HRESULT copy_through_gdi(Surface* surface, const Picture& picture) {
    DeviceContext* dc = nullptr;
    if (HRESULT r = surface->get_dc(&dc); dd_failed(r)) return r;
    // The bitmap is kept from frame to frame and remade only when the picture's size changes.
    if (!display::state().frame_bitmap || display::state().frame_bitmap->width() != picture.width ||
        display::state().frame_bitmap->height() != picture.height) {
        // The old bitmap goes before the new one is made, so the two never take memory together;
        // if creation fails, the empty pointer makes the next frame try again.
        display::state().frame_bitmap.reset();
        display::state().frame_bitmap =
            create_dib_section(picture.width, picture.height, 32, nullptr);
    }
    if (display::state().frame_bitmap) {
        picture.copy_flipped_to(display::state().frame_bitmap->bits());
        std::unique_ptr<DeviceContext> memory = create_compatible_dc(dc);
        if (memory) {
            select_object(memory.get(), display::state().frame_bitmap.get());
            bit_blt(dc, 0, 0, picture.width, picture.height, memory.get(), 0, 0, SRCCOPY);
            // The bitmap outlives this memory context and is selected into a new one for the next
            // frame, so it is taken out before the context is destroyed.
            select_object(memory.get(), nullptr);
        }
    }
    surface->release_dc(dc);
    return DD_OK;
}

// One cell row after another of digits over the picture's colours.
void draw_text_art(const Picture& picture, int32_t mode, int32_t dx, int32_t dy, int32_t sx0,
                   int32_t sy0, int32_t sx1, int32_t sy1) {
    // Each row's seed is y plus this offset. With the offset 16 lower on every call, the row at y
    // + 16 gets the seed that the row at y had the time before, so the digits run down the screen
    // one cell per frame. The unsigned arithmetic keeps the wrap-around defined.
    display::state().art_offset = int32_t(uint32_t(display::state().art_offset) - 16u);
    char text[2] = {0, 0};
    for (int32_t y = sy0; y <= sy1; y += 16) {
        const int32_t row = dy + (y - sy0);
        uint32_t state = uint32_t(y) + uint32_t(display::state().art_offset);
        const uint32_t* top = picture.row(y);
        // The second colour comes from half-way down the cell, held to the last visible row: with
        // sy0 = 0 and sy1 = 20, the cell at y = 16 reads row 20, not 24.
        const uint32_t* lower = picture.row(std::min(y + 8, sy1));
        for (int32_t x = sx0; x <= sx1; x += 8) {
            text[0] = char('0' + quick_next8(state) % 10);
            const COLORREF c1 = rgb_to_colorref(top[x]);
            const COLORREF c2 = rgb_to_colorref(lower[x]);
            COLORREF background = c1, colour = c1;
            // Mode 1 matches no case: text and background share one colour, so each cell is a flat
            // 8 × 16 block. Mode 2 takes the digit's colour from the lower sample, 3 puts black
            // digits on the colour, 4 coloured digits on black.
            switch (mode) {
                case 2:
                    colour = c2;
                    break;
                case 3:
                    colour = 0;
                    break;
                case 4:
                    background = 0;
                    break;
            }
            // A surface that cannot take text now will not take the rest of the frame either.
            if (dd_failed(draw_text(display::state().frame_surface.get(), text, dx + (x - sx0), row,
                                    background, colour))) {
                return;
            }
        }
    }
}

// The parts of the whole outside the inner rectangle (which lies inside it): above, below, left,
// right; some may be empty.
struct Bands {
    Rect parts[4];
};

// The upper and lower bands take the full width and the side bands only the inner height, so no
// pixel is filled twice. For a whole of 1920 × 1080 and an inner rectangle from x = 240 to 1680 at
// full height, the first two are empty and the sides are 240 wide each.
Bands bands_around(const Rect& whole, const Rect& inner) {
    return Bands{{
        {whole.left, whole.top, whole.right, inner.top},
        {whole.left, inner.bottom, whole.right, whole.bottom},
        {whole.left, inner.top, inner.left, inner.bottom},
        {inner.right, inner.top, whole.right, inner.bottom},
    }};
}

// Whether the screen still shows the bands of the last frame where they end: the first and last
// pixel of each band. Memory the screen made anew since holds something else there.
bool bands_in_place(const PixelView& screen, const Bands& bands, uint32_t pixel) {
    // Right and bottom edges are exclusive, hence the - 1. Empty bands are skipped first, since
    // they have no pixel to read; with all four empty the answer is true.
    for (const Rect& band : bands.parts) {
        if (band.empty()) continue;
        if (read_pixel(screen, band.left, band.top) != pixel ||
            read_pixel(screen, band.right - 1, band.bottom - 1) != pixel)
            return false;
    }
    return true;
}

}  // namespace

HRESULT copy_frame_to_surface(const Picture* picture) {
    if (!picture) {
        if (display::state().frame_surface)
            clear_surface(display::state().frame_surface->surface.get());
        return 0;
    }
    if (!display::state().frame_surface || !display::state().frame_surface->surface)
        return E_POINTER;
    Surface* surface = display::state().frame_surface->surface.get();
    DDPixelFormat format;
    format.size = DDPIXELFORMAT_SIZE;
    if (HRESULT r = surface->get_pixel_format(&format); dd_failed(r)) return r;
    const int32_t bits = int32_t(format.rgb_bit_count);
    const int32_t bytes = bits / 8;
    SurfaceDesc desc = new_surface_desc();
    if (HRESULT r = surface->lock(nullptr, &desc, DDLOCK_WAIT); dd_failed(r)) return r;
    // The lock succeeded even though it gave no memory, so it still has to be undone. The 1
    // returned is positive and does not show up in a test for negative results.
    if (!desc.surface) {
        surface->unlock(nullptr);
        return 1;
    }
    int32_t dx = 0, dy = 0, sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    // The source bounds are inclusive, which is why the counts passed on below add 1. A picture
    // without pixels counts as not visible, and its size is then not looked at.
    const bool visible =
        picture->pixels && centre_blit(int32_t(desc.width), int32_t(desc.height), dx, dy,
                                       picture->width, picture->height, sx0, sy0, sx1, sy1);
    const int32_t mode = data::state().settings.text_art_mode;
    if (visible && mode == 0 && bits >= 16) {
        // dy counts rows of pitch bytes and dx counts pixels: at 16 bits with a pitch of 2048, dx
        // = 80 and dy = 60 give an offset of 60 × 2048 + 80 × 2 = 123040 bytes.
        uint8_t* dst = static_cast<uint8_t*>(desc.surface) + ptrdiff_t(dy) * desc.pitch +
                       ptrdiff_t(dx) * bytes;
        convert_rows(display::state().frame_format, dst, desc.pitch, picture->row(sy0) + sx0,
                     picture->width, sx1 - sx0 + 1, sy1 - sy0 + 1);
    }
    // Both the GDI copy and the text art below ask this surface for a device context, which
    // DirectDraw refuses while the surface is locked.
    surface->unlock(nullptr);
    if (mode == 0 && bits == 8 && picture->pixels) {
        if (HRESULT r = copy_through_gdi(surface, *picture); dd_failed(r)) return r;
    }
    if (mode >= 1 && visible) draw_text_art(*picture, mode, dx, dy, sx0, sy0, sx1, sy1);
    return 0;
}

HRESULT draw_text(SurfaceHolder* holder, const char* text, int32_t x, int32_t y,
                  COLORREF background, COLORREF colour) {
    if (!holder || !holder->surface || !text) return E_POINTER;
    Surface* surface = holder->surface.get();
    // A lost surface has to get its memory back before it can give a device context.
    if (HRESULT r = surface->restore(); dd_failed(r)) return r;
    DeviceContext* dc = nullptr;
    if (HRESULT r = surface->get_dc(&dc); dd_failed(r)) return r;
    set_bk_mode(dc, OPAQUE);
    set_bk_color(dc, background);
    set_text_color(dc, colour);
    text_out(dc, x, y, text, int(std::strlen(text)));
    surface->release_dc(dc);
    return DD_OK;
}

// Lets GDI do the colour matching: it writes the colour to pixel (0, 0), the raw bytes are read
// back through a lock, and the old pixel is put back. With CLR_INVALID nothing is written and the
// result is the value the pixel already holds.
uint32_t surface_pixel_of(Surface* surface, COLORREF colour) {
    if (!surface) return 0xFFFFFFFF;
    // Stays CLR_INVALID when the pixel was not changed, and that is what skips the restoring step
    // at the end.
    COLORREF kept = CLR_INVALID;
    DeviceContext* dc = nullptr;
    if (colour != CLR_INVALID && !dd_failed(surface->get_dc(&dc))) {
        kept = get_pixel(dc, 0, 0);
        set_pixel(dc, 0, 0, colour);
        surface->release_dc(dc);
    }
    uint32_t value = 0xFFFFFFFF;
    SurfaceDesc desc = new_surface_desc();
    if (!dd_failed(surface->lock(nullptr, &desc, DDLOCK_WAIT))) {
        if (desc.surface) {
            const uint8_t* p = static_cast<const uint8_t*>(desc.surface);
            const uint32_t bits = desc.pixel_format.rgb_bit_count;
            // Only the bytes of one pixel: a narrow surface may end before a whole word.
            const uint32_t bytes = std::clamp<uint32_t>(bits / 8, 1, 4);
            // The lowest byte comes first: at 16 bits the bytes 0x1F, 0xF8 give 0xF81F.
            value = 0;
            for (uint32_t i = 0; i < bytes; ++i)
                value |= uint32_t(p[i]) << (8 * i);
            // Below 8 bits the byte holds neighbouring pixels too, and the mask drops them. 32
            // bits are left out because shifting a 32-bit value by 32 is undefined.
            if (bits < 32) value &= (1u << bits) - 1;
        }
        surface->unlock(nullptr);
    }
    if (kept != CLR_INVALID && !dd_failed(surface->get_dc(&dc))) {
        set_pixel(dc, 0, 0, kept);
        surface->release_dc(dc);
    }
    return value;
}

HRESULT fill_back(COLORREF colour) {
    if (!display::state().display || !display::state().display->back) return E_POINTER;
    BltFx fx;
    // A colour fill takes a raw pixel value in the surface's own format, not a COLORREF.
    fx.fill_color = surface_pixel_of(display::state().display->back.get(), colour);
    return display::state().display->back->blt(nullptr, nullptr, nullptr,
                                               DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

HRESULT fill_back_around(COLORREF colour, const Rect& area, const Rect& kept) {
    if (!display::state().display || !display::state().display->back) return E_POINTER;
    Surface* back = display::state().display->back.get();
    SurfaceDesc desc = new_surface_desc();
    if (HRESULT r = back->get_surface_desc(&desc); dd_failed(r)) return r;
    const Rect whole = intersect_rect(area, Rect{0, 0, int32_t(desc.width), int32_t(desc.height)});
    if (whole.empty()) return DD_OK;
    BltFx fx;
    fx.fill_color = surface_pixel_of(back, colour);
    auto fill = [&](const Rect& band) {
        return band.empty() ? DD_OK
                            : back->blt(&band, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    };
    // Clipping to the area meets the condition of bands_around that the inner rectangle lies
    // inside the whole. If nothing of it is left, the whole area is filled.
    const Rect inner = intersect_rect(kept, whole);
    if (inner.empty()) return fill(whole);
    for (const Rect& band : bands_around(whole, inner).parts)
        if (HRESULT result = fill(band); result < 0) return result;
    return DD_OK;
}

HRESULT blit_to_back(const Rect& rect, const Rect* source) {
    if (!display::state().display || !display::state().display->back ||
        !display::state().frame_surface || !display::state().frame_surface->surface) {
        return E_POINTER;
    }
    return display::state().display->back->blt(&rect, display::state().frame_surface->surface.get(),
                                               source, DDBLT_WAIT, nullptr);
}

HRESULT present_picture(const Picture& picture, const std::vector<MonitorFrame>& frames,
                        COLORREF colour) {
    DisplayDevice* device = display::state().display.get();
    const SurfaceHolder* frame = display::state().frame_surface.get();
    // All of this is tested before the screen is locked, so a refusal here has nothing to undo.
    if (!device || device->windowed || !device->primary || !device->back || !frame ||
        !frame->surface || !picture.pixels || data::state().settings.text_art_mode != 0 ||
        int32_t(frame->desc.width) != picture.width ||
        int32_t(frame->desc.height) != picture.height ||
        display::state().frame_format.bits_per_pixel < 16 || frames.empty())
        return E_NOTIMPL;
    SurfaceDesc desc = new_surface_desc();
    bool kept = false;
    if (HRESULT r = device->primary->lock_screen(&desc, &kept); r == DDERR_UNSUPPORTED) {
        return E_NOTIMPL;
    } else if (dd_failed(r)) {
        return r;
    }
    const Rect whole{0, 0, int32_t(desc.width), int32_t(desc.height)};
    // The stretch below writes its rows without clipping, so a rectangle reaching past the screen
    // would write outside the locked memory.
    bool inside = true;
    for (const MonitorFrame& f : frames)
        inside &=
            !f.dest.empty() && rect_contains(whole, f.monitor) && rect_contains(f.monitor, f.dest);
    PixelLayout layout;
    // Pixels are written at the frame format's depth but placed by the screen's layout, so the two
    // depths must agree.
    if (!inside ||
        !make_layout(int32_t(desc.pixel_format.rgb_bit_count), desc.pixel_format.r_bit_mask,
                     desc.pixel_format.g_bit_mask, desc.pixel_format.b_bit_mask, &layout) ||
        layout.bits_per_pixel != display::state().frame_format.bits_per_pixel) {
        // The empty rectangle reports that nothing on the screen has changed.
        device->primary->unlock_screen(Rect{});
        return E_NOTIMPL;
    }
    const PixelView screen{static_cast<uint8_t*>(desc.surface), whole.width(), whole.height(),
                           desc.pitch, layout};
    DisplayDevice::ScreenBands& shown = device->screen_bands;
    // The bands may stay only if the screen's memory was kept and the last fill had the same
    // rectangles and colour; the pixel samples then confirm it. The pictures themselves are drawn
    // on every call.
    bool in_place = kept && shown.drawn && shown.frames == frames && shown.colour == colour;
    for (const MonitorFrame& f : frames)
        in_place = in_place && bands_in_place(screen, bands_around(f.monitor, f.dest), shown.pixel);
    if (!in_place) {
        // What lies on no monitor is black, as the slow way leaves it.
        if (frames.size() > 1 || !(frames.front().monitor == whole)) fill_pixels(screen, whole, 0);
        // The back buffer has the screen's format, so GDI gives the colour the same value there.
        const uint32_t pixel = surface_pixel_of(device->back.get(), colour);
        for (const MonitorFrame& f : frames)
            for (const Rect& band : bands_around(f.monitor, f.dest).parts)
                fill_pixels(screen, band, pixel);
        // Recorded for the next call's comparison, together with the raw pixel value that
        // bands_in_place looks for.
        shown = DisplayDevice::ScreenBands{true, frames, colour, pixel};
    }
    for (const MonitorFrame& f : frames) {
        stretch_convert_rows(display::state().frame_format, screen.at(f.dest.left, f.dest.top),
                             screen.row_step, f.dest.width(), f.dest.height(), picture.row(0),
                             picture.width, picture.width, picture.height, /*stream=*/true);
    }
    return device->primary->unlock_screen(whole);
}

void draw_depth_test(Picture& picture) {
    Picture pattern(256, 7, 0);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t fall = 255 - i;
        // At i = 64 the falling ramp holds 191 in each channel (0xBFBFBF) and the rising one
        // 0x404040. Rows 1 and 5 are not written and stay black.
        pattern.row(0)[i] = fall << 16 | fall << 8 | fall;
        pattern.row(2)[i] = i << 16;
        pattern.row(3)[i] = i << 8;
        pattern.row(4)[i] = i;
        pattern.row(6)[i] = i << 16 | i << 8 | i;
    }
    picture.assign(pattern);
    // The setting is used as an array index, so a value out of range is held to the nearest entry.
    const int32_t index =
        std::clamp(data::state().settings.color_depth_index, 0, depth_bits_count - 1);
    // The total depth is shared among three channels by whole division: 16 bits would give 5 each.
    dither_picture(picture, depth_bits[index] / 3, 0);
}

void release_frame_bitmap() {
    // A later 8-bit frame finds the pointer empty and makes the bitmap again.
    display::state().frame_bitmap.reset();
}
