/*
 * Reads, writes, copies, stretches and fills blocks of pixels, going through 0x00RRGGBB words
 * where two layouts differ. A Codec is built for each layout, then rows are decoded into a buffer
 * of words and encoded from it; equal layouts skip this and move raw bytes. Views whose memory
 * overlaps are sorted out before the plain row copies, since memcpy does not allow overlap. The
 * block functions do not clip against the views, so callers must pass blocks that lie inside them.
 * The reference functions do their work one pixel at a time, without the row shortcuts.
 */
#include "platform/gdi/pixels.h"

#include <bit>
#include <cstring>
#include <vector>

namespace {

uint32_t load16(const uint8_t* p) {
    uint16_t v;
    // memcpy makes the access legal at any address, as a pixel row need not be aligned for its
    // type. The bytes are taken in the machine's own order.
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t load24(const uint8_t* p) {
    // Three-byte pixels are put together by hand, lowest byte first, so 0x123456 lies in memory as
    // 56 34 12.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}
uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store16(uint8_t* p, uint32_t v) {
    uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}
void store24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}
void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// One colour channel of a layout.
struct Channel {
    // A mask of 0 means that the layout lacks this channel: it encodes to no bits and decodes to
    // 0.
    uint32_t mask = 0;
    int low = 0;
    int bits = 0;
};

Channel channel_of(uint32_t mask) {
    if (mask == 0) return Channel{};
    // low is the position of the lowest bit and bits the width: mask 0x07E0 gives 5 and 6. The
    // mask must be one unbroken run, or the two would not describe it.
    return Channel{mask, std::countr_zero(mask), std::popcount(mask)};
}

// Repeats the bits of a narrow channel value until they fill 8 bits.
uint32_t widen(uint32_t value, int bits) {
    uint32_t wide = 0;
    int filled = 0;
    // Repeating the bits makes a full channel come out as 255 and not as 248. The 5-bit value 12
    // (01100) becomes 0110001100, whose top 8 bits are 99. bits must be above 0, or the loop would
    // never end.
    while (filled < 8) {
        wide = (wide << bits) | value;
        filled += bits;
    }
    return (wide >> (filled - 8)) & 0xFF;
}

uint32_t put_channel(const Channel& c, uint32_t value8) {
    if (c.mask == 0) return 0;
    // A narrow channel drops low bits without rounding, so 200 becomes 25 in 5 bits; a wide one is
    // shifted up, so 200 becomes 800 in 10 bits.
    uint32_t v = c.bits <= 8 ? value8 >> (8 - c.bits) : value8 << (c.bits - 8);
    return (v << c.low) & c.mask;
}

uint32_t get_channel(const Channel& c, uint32_t pixel) {
    if (c.mask == 0) return 0;
    uint32_t v = (pixel & c.mask) >> c.low;
    // A channel of 8 bits or more gives its top 8, which undoes the shift in put_channel: 800 in
    // 10 bits is 200 again.
    return c.bits >= 8 ? (v >> (c.bits - 8)) & 0xFF : widen(v, c.bits);
}

// The conversions of one layout, worked out once per blit.
enum class Kind { rgb32, rgb24, rgb565, rgb555, palette8, masked };

// kind picks a loop written for one known layout, while masked covers the rest through the
// channels. The channels are filled in for every kind, because encode and decode work from them
// alone.
struct Codec {
    Kind kind;
    int bytes;
    Channel red, green, blue;

    explicit Codec(const PixelLayout& layout)
        : kind(Kind::masked),
          bytes(layout.bytes_per_pixel()),
          red(channel_of(layout.red_mask)),
          green(channel_of(layout.green_mask)),
          blue(channel_of(layout.blue_mask)) {
        // The masks are not looked at here: every palettised 8-bit layout is decoded with the one
        // table of palette_table.
        if (layout.palettised && layout.bits_per_pixel == 8) {
            kind = Kind::palette8;
        } else if (layout == layout_rgb32()) {
            kind = Kind::rgb32;
        } else if (layout == layout_rgb24()) {
            kind = Kind::rgb24;
        } else if (layout == layout_rgb565()) {
            kind = Kind::rgb565;
        } else if (layout == layout_rgb555()) {
            kind = Kind::rgb555;
        }
    }

    uint32_t encode(uint32_t rgb) const {
        return put_channel(red, (rgb >> 16) & 0xFF) | put_channel(green, (rgb >> 8) & 0xFF) |
               put_channel(blue, rgb & 0xFF);
    }
    uint32_t decode(uint32_t pixel) const {
        return get_channel(red, pixel) << 16 | get_channel(green, pixel) << 8 |
               get_channel(blue, pixel);
    }
};

const uint32_t* palette_table() {
    // Built on the first call and shared from then on. An index holds 3 bits of red, 3 of green
    // and 2 of blue from the top down, so 0x25 is 1, 1, 1 and widens to 36, 36, 85, the colour
    // 0x242455.
    static const auto table = [] {
        static uint32_t colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = widen(uint32_t(i) >> 5, 3) << 16 | widen((uint32_t(i) >> 2) & 7, 3) << 8 |
                         widen(uint32_t(i) & 3, 2);
        }
        return colours;
    }();
    return table;
}

// Colour words of a row into pixels of the codec's layout.
void encode_row(const Codec& c, const uint32_t* in, uint8_t* out, int n) {
    switch (c.kind) {
        case Kind::rgb32:
            // The words already have the shape of this layout, so the row is copied as it is, top
            // byte included.
            std::memcpy(out, in, size_t(n) * 4);
            break;
        case Kind::rgb24:
            for (int i = 0; i < n; ++i, out += 3)
                store24(out, in[i]);
            break;
        case Kind::rgb565:
            for (int i = 0; i < n; ++i, out += 2) {
                uint32_t p = in[i];
                // Each shift moves a channel's top bits straight to their place, and the mask cuts
                // off the rest: 0xFF8040 gives 0xF800, 0x0400 and 0x0008, together 0xFC08.
                store16(out, ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
            }
            break;
        case Kind::rgb555:
            for (int i = 0; i < n; ++i, out += 2) {
                uint32_t p = in[i];
                // Green keeps only 5 bits here, so red and green move one place further down than
                // in rgb565, and bit 15 stays 0.
                store16(out, ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
            }
            break;
        case Kind::palette8:
            for (int i = 0; i < n; ++i) {
                uint32_t p = in[i];
                // The palette is laid out so that the index can be computed without a search:
                // 0xFF8040 gives 0xE0, 0x10 and 0x01, index 0xF1.
                out[i] = uint8_t(((p >> 16) & 0xE0) | ((p >> 11) & 0x1C) | ((p >> 6) & 0x03));
            }
            break;
        case Kind::masked:
            for (int i = 0; i < n; ++i, out += c.bytes) {
                uint32_t v = c.encode(in[i]);
                if (c.bytes == 4) {
                    store32(out, v);
                } else if (c.bytes == 3) {
                    store24(out, v);
                } else if (c.bytes == 2) {
                    store16(out, v);
                } else {
                    *out = uint8_t(v);
                }
            }
            break;
    }
}

// Pixels of the codec's layout into colour words (top byte 0).
void decode_row(const Codec& c, const uint8_t* in, uint32_t* out, int n) {
    switch (c.kind) {
        case Kind::rgb32:
            // The fourth byte of a stored pixel may hold anything, so it is masked off to keep the
            // promise of a zero top byte.
            for (int i = 0; i < n; ++i, in += 4)
                out[i] = load32(in) & 0xFFFFFF;
            break;
        case Kind::rgb24:
            for (int i = 0; i < n; ++i, in += 3)
                out[i] = load24(in);
            break;
        case Kind::rgb565:
            for (int i = 0; i < n; ++i, in += 2) {
                uint32_t p = load16(in);
                uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
                // The same bit repetition as in widen, written out for 5 and 6 bits: green 32
                // becomes 128 | 2 = 130, and full channels become 255.
                out[i] =
                    ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | (b << 3) | (b >> 2);
            }
            break;
        case Kind::rgb555:
            for (int i = 0; i < n; ++i, in += 2) {
                uint32_t p = load16(in);
                uint32_t r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
                out[i] =
                    ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | (b << 3) | (b >> 2);
            }
            break;
        case Kind::palette8: {
            const uint32_t* colours = palette_table();
            for (int i = 0; i < n; ++i)
                out[i] = colours[in[i]];
            break;
        }
        case Kind::masked:
            for (int i = 0; i < n; ++i, in += c.bytes) {
                uint32_t v = c.bytes == 4   ? load32(in)
                             : c.bytes == 3 ? load24(in)
                             : c.bytes == 2 ? load16(in)
                                            : *in;
                out[i] = c.decode(v);
            }
            break;
    }
}

// Tells whether the byte ranges of two views overlap. It compares whole views and not the blocks
// to be copied, so two separate blocks of one surface count as shared too; that costs speed but
// leaves the result alone.
bool same_memory(const PixelView& a, const PixelView& b) {
    if (!a.top || !b.top || a.height <= 0 || b.height <= 0) return false;
    auto span = [](const PixelView& v, const uint8_t** lo, const uint8_t** hi) {
        // With a negative row_step row 0 has the highest address, so the lower and upper ends are
        // picked from both outer rows.
        const uint8_t* first = v.row(0);
        const uint8_t* last = v.row(v.height - 1);
        *lo = std::min(first, last);
        *hi = std::max(first, last) + ptrdiff_t(v.width) * v.layout.bytes_per_pixel();
    };
    const uint8_t *alo, *ahi, *blo, *bhi;
    span(a, &alo, &ahi);
    span(b, &blo, &bhi);
    // The upper ends are exclusive, so memories that merely touch do not count as shared.
    return alo < bhi && blo < ahi;
}

// A block of pixels of a layout in memory of its own.
struct Scratch {
    std::vector<uint8_t> bytes;
    PixelView view;

    Scratch(const PixelLayout& layout, int w, int h) {
        int pitch = w * layout.bytes_per_pixel();
        bytes.resize(size_t(pitch) * size_t(h));
        // The view points into bytes, so bytes must not be resized afterwards, and a copied
        // Scratch would still view the memory of the first one.
        view = PixelView{bytes.data(), w, h, pitch, layout};
    }
};

}  // namespace

PixelLayout layout_rgb32() {
    return PixelLayout{32, 0xFF0000, 0x00FF00, 0x0000FF, false};
}
PixelLayout layout_rgb24() {
    return PixelLayout{24, 0xFF0000, 0x00FF00, 0x0000FF, false};
}
PixelLayout layout_rgb565() {
    return PixelLayout{16, 0xF800, 0x07E0, 0x001F, false};
}
PixelLayout layout_rgb555() {
    // Only 15 of the 16 bits carry colour.
    return PixelLayout{16, 0x7C00, 0x03E0, 0x001F, false};
}
PixelLayout layout_palette8() {
    // The masks match the bit fields of palette_table, which lets Codec::encode compute a palette
    // index like any other pixel.
    return PixelLayout{8, 0xE0, 0x1C, 0x03, true};
}

bool make_layout(int bits_per_pixel, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                 PixelLayout* layout) {
    // At 8 bits the masks passed in are ignored and the fixed palette layout is given.
    if (bits_per_pixel == 8) {
        *layout = layout_palette8();
        return true;
    }
    if (bits_per_pixel != 16 && bits_per_pixel != 24 && bits_per_pixel != 32) return false;
    // Computed in 64 bits because shifting a 32-bit one by 32 is undefined. On every refusal
    // below, *layout keeps its old value.
    uint64_t room = (uint64_t{1} << bits_per_pixel) - 1;
    uint32_t masks[3] = {red_mask, green_mask, blue_mask};
    uint32_t seen = 0;
    for (uint32_t m : masks) {
        // A missing channel is allowed, and countr_zero of 0 would give a shift of 32 further
        // down.
        if (m == 0) continue;
        if (m > room || (seen & m) != 0) return false;
        // A single run of ones shares no bit with the number after it: 0x07E0 shifts to 0x3F, and
        // 0x3F & 0x40 is 0. Mask 0x0A shifts to 5, and 5 & 6 is 4, so it is refused.
        uint32_t shifted = m >> std::countr_zero(m);
        if ((shifted & (shifted + 1)) != 0) return false;  // not one run of bits
        seen |= m;
    }
    *layout = PixelLayout{bits_per_pixel, red_mask, green_mask, blue_mask, false};
    return true;
}

uint32_t palette_colour(uint8_t index) {
    return palette_table()[index];
}

uint32_t encode_rgb(const PixelLayout& layout, uint32_t rgb) {
    // A Codec is built for each call, which suits single colours; the row loops keep one for the
    // whole block.
    return Codec(layout).encode(rgb);
}

uint32_t decode_rgb(const PixelLayout& layout, uint32_t pixel) {
    return Codec(layout).decode(pixel);
}

PixelView sub_view(const PixelView& view, const Rect& rect) {
    PixelView part = view;
    // The part shares the pixels, layout and row step of the whole view. The rectangle is not
    // clipped, so it must lie inside.
    part.top = view.at(rect.left, rect.top);
    part.width = rect.width();
    part.height = rect.height();
    return part;
}

uint32_t read_pixel(const PixelView& view, int x, int y) {
    const uint8_t* p = view.at(x, y);
    // The value comes back as stored, in the view's own layout and with its unused bits;
    // decode_rgb turns it into a colour.
    switch (view.layout.bytes_per_pixel()) {
        case 4:
            return load32(p);
        case 3:
            return load24(p);
        case 2:
            return load16(p);
        default:
            return *p;
    }
}

void write_pixel(const PixelView& view, int x, int y, uint32_t pixel) {
    uint8_t* p = view.at(x, y);
    switch (view.layout.bytes_per_pixel()) {
        case 4:
            store32(p, pixel);
            break;
        case 3:
            store24(p, pixel);
            break;
        case 2:
            store16(p, pixel);
            break;
        default:
            *p = uint8_t(pixel);
            break;
    }
}

void copy_pixels(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w,
                 int h) {
    if (w <= 0 || h <= 0) return;
    const bool same_layout = dst.layout == src.layout;
    if (same_memory(dst, src)) {
        if (same_layout && dst.row_step == src.row_step) {
            // Walk rows away from the overlap; memmove takes care of each row.
            size_t row_bytes = size_t(w) * size_t(dst.layout.bytes_per_pixel());
            bool backwards = dst.at(dx, dy) > src.at(sx, sy);
            for (int i = 0; i < h; ++i) {
                int r = backwards ? h - 1 - i : i;
                std::memmove(dst.at(dx, dy + r), src.at(sx, sy + r), row_bytes);
            }
            return;
        }
        // Converting or reversing rows in place could overwrite pixels not yet read, so the block
        // is first taken out whole. The copy has memory of its own, so neither call below comes
        // back to this branch.
        Scratch copy(src.layout, w, h);
        copy_pixels(copy.view, 0, 0, src, sx, sy, w, h);
        copy_pixels(dst, dx, dy, copy.view, 0, 0, w, h);
        return;
    }
    if (same_layout) {
        size_t row_bytes = size_t(w) * size_t(dst.layout.bytes_per_pixel());
        uint8_t* out = dst.at(dx, dy);
        const uint8_t* in = src.at(sx, sy);
        for (int y = 0; y < h; ++y, out += dst.row_step, in += src.row_step) {
            std::memcpy(out, in, row_bytes);
        }
        return;
    }
    Codec from(src.layout), to(dst.layout);
    uint8_t* out = dst.at(dx, dy);
    const uint8_t* in = src.at(sx, sy);
    // One row of words serves the whole block, as each row is encoded before the next is decoded.
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y, out += dst.row_step, in += src.row_step) {
        decode_row(from, in, row.data(), w);
        encode_row(to, row.data(), out, w);
    }
}

void stretch_pixels(const PixelView& dst, const Rect& dst_rect, const Rect& clip,
                    const PixelView& src, const Rect& src_rect) {
    Rect area = intersect_rect(dst_rect, clip);
    if (area.empty() || src_rect.empty()) return;
    if (same_memory(dst, src)) {
        // Stretching within one memory goes through a copy of the source block.
        Scratch copy(src.layout, src_rect.width(), src_rect.height());
        copy_pixels(copy.view, 0, 0, src, src_rect.left, src_rect.top, src_rect.width(),
                    src_rect.height());
        // The copy has the size of the source block, so taking its own bounds as the source leaves
        // the scale unchanged.
        stretch_pixels(dst, dst_rect, clip, copy.view, copy.view.bounds());
        return;
    }
    // 64-bit sizes make the products of position and size below 64-bit as well, so large
    // rectangles do not overflow.
    const int64_t dw = dst_rect.width(), dh = dst_rect.height();
    const int64_t sw = src_rect.width(), sh = src_rect.height();
    const int n = area.width();

    // Source column of each written column, relative to src_rect.left.
    std::vector<int> columns(static_cast<size_t>(n));
    // Positions count from the unclipped left edge and round down. A source 4 wide on a
    // destination 10 wide gives 0 0 0 1 1 2 2 2 3 3, and a clip that starts at the sixth column
    // begins with 2.
    for (int i = 0; i < n; ++i)
        columns[size_t(i)] = int((area.left - dst_rect.left + i) * sw / dw);

    const int bytes = dst.layout.bytes_per_pixel();
    const bool same_layout = dst.layout == src.layout;
    Codec from(src.layout), to(dst.layout);
    std::vector<uint32_t> decoded(same_layout ? 0 : size_t(sw));
    std::vector<uint32_t> gathered(same_layout ? 0 : size_t(n));

    // No source row is -1, so the first pass always produces a row and sets previous_out before
    // anything is copied from it.
    int previous_source_row = -1;
    uint8_t* previous_out = nullptr;
    uint8_t* out = dst.at(area.left, area.top);
    for (int y = area.top; y < area.bottom; ++y, out += dst.row_step) {
        int source_row = src_rect.top + int((y - dst_rect.top) * sh / dh);
        // Source rows never go back as y grows, so repeats are neighbours. When enlarging, a
        // repeated row is copied in its finished form instead of being gathered and converted
        // again.
        if (source_row == previous_source_row) {
            std::memcpy(out, previous_out, size_t(n) * size_t(bytes));
            continue;
        }
        const uint8_t* in = src.at(src_rect.left, source_row);
        if (same_layout) {
            switch (bytes) {
                case 4:
                    for (int i = 0; i < n; ++i)
                        store32(out + 4 * i, load32(in + 4 * columns[i]));
                    break;
                case 3:
                    for (int i = 0; i < n; ++i) {
                        const uint8_t* p = in + 3 * columns[i];
                        uint8_t* q = out + 3 * i;
                        q[0] = p[0];
                        q[1] = p[1];
                        q[2] = p[2];
                    }
                    break;
                case 2:
                    for (int i = 0; i < n; ++i)
                        store16(out + 2 * i, load16(in + 2 * columns[i]));
                    break;
                default:
                    for (int i = 0; i < n; ++i)
                        out[i] = in[columns[i]];
                    break;
            }
        } else {
            // The whole source row is decoded once and the columns are then picked from the words,
            // so a pixel repeated many times is converted only once before encoding.
            decode_row(from, in, decoded.data(), int(sw));
            for (int i = 0; i < n; ++i)
                gathered[size_t(i)] = decoded[size_t(columns[i])];
            encode_row(to, gathered.data(), out, n);
        }
        previous_source_row = source_row;
        previous_out = out;
    }
}

// Expects a pixel already encoded for this layout and a rectangle already clipped to the view.
void fill_pixels(const PixelView& dst, const Rect& rect, uint32_t pixel) {
    if (rect.empty()) return;
    const int n = rect.width();
    uint8_t* out = dst.at(rect.left, rect.top);
    const int bytes = dst.layout.bytes_per_pixel();
    // The first row is filled pixel by pixel, the others are copies of it.
    uint8_t* first = out;
    switch (bytes) {
        case 4:
            for (int i = 0; i < n; ++i)
                store32(first + 4 * i, pixel);
            break;
        case 3:
            for (int i = 0; i < n; ++i)
                store24(first + 3 * i, pixel);
            break;
        case 2:
            for (int i = 0; i < n; ++i)
                store16(first + 2 * i, pixel);
            break;
        default:
            std::memset(first, int(pixel & 0xFF), size_t(n));
            break;
    }
    out += dst.row_step;
    // Adding row_step, which may be negative, reaches the next row of the picture in either
    // storage order. A fill one row high never enters this loop.
    for (int y = rect.top + 1; y < rect.bottom; ++y, out += dst.row_step) {
        std::memcpy(out, first, size_t(n) * size_t(bytes));
    }
}

void reference_copy_pixels(const PixelView& dst, int dx, int dy, const PixelView& src, int sx,
                           int sy, int w, int h) {
    // The whole block is read before anything is written, so overlapping views need no special
    // order here.
    std::vector<uint32_t> block;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            block.push_back(read_pixel(src, sx + x, sy + y));
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = block[size_t(y) * size_t(w) + size_t(x)];
            // Equal layouts pass the raw value on, which also keeps bits that belong to no
            // channel; a trip through decode and encode would lose them.
            if (!(dst.layout == src.layout)) p = encode_rgb(dst.layout, decode_rgb(src.layout, p));
            write_pixel(dst, dx + x, dy + y, p);
        }
    }
}

void reference_stretch_pixels(const PixelView& dst, const Rect& dst_rect, const Rect& clip,
                              const PixelView& src, const Rect& src_rect) {
    Rect area = intersect_rect(dst_rect, clip);
    if (src_rect.empty()) return;
    for (int y = area.top; y < area.bottom; ++y) {
        // Rounds down from the unclipped edges as stretch_pixels does, but works out the position
        // afresh for each pixel: row 5 of 10 from a source 4 high is 5 × 4 / 10 = 2.
        int source_y =
            src_rect.top + int(int64_t(y - dst_rect.top) * src_rect.height() / dst_rect.height());
        for (int x = area.left; x < area.right; ++x) {
            int source_x = src_rect.left +
                           int(int64_t(x - dst_rect.left) * src_rect.width() / dst_rect.width());
            uint32_t p = read_pixel(src, source_x, source_y);
            if (!(dst.layout == src.layout)) p = encode_rgb(dst.layout, decode_rgb(src.layout, p));
            write_pixel(dst, x, y, p);
        }
    }
}

// An empty rectangle needs no test, as the loops then do not run.
void reference_fill_pixels(const PixelView& dst, const Rect& rect, uint32_t pixel) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x)
            write_pixel(dst, x, y, pixel);
    }
}
