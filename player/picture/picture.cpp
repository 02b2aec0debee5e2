/*
 * Holds a picture as one gapless block of 32-bit pixels, row after row, and copies, averages,
 * mirrors and stretches pixels between such blocks. The constructors other than the move get their
 * memory through allocate, which also sets the size and paints the block; a copy or scaled copy
 * then takes its content through assign. Rectangles are given by inclusive corners. The plain copy
 * and average routines require them to lie inside both pictures, and the clipped ones first cut
 * them down with clip_blit. A picture with no pixels has width and height 0, and the routines that
 * touch pixels do nothing for it.
 */
#include "player/picture/picture.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "player/picture/cpu_features.h"
#include "player/picture/pixel_rows.h"

namespace {

// Keeps the low 24 bits; fill clears the top byte of a colour with it.
constexpr uint32_t colour_mask = 0xFFFFFF;

// Frames are read and written all over at once (tiles land anywhere in them), so a large one
// is asked for in huge pages where the system has them: one address translation then covers
// 2 MiB instead of 4 KiB. Smaller pictures are not worth the rounding up.
constexpr size_t huge_page = size_t{2} << 20;
// Counted in bytes: 1 MiB is 262,144 pixels, so a 512 × 512 picture is just large enough.
constexpr size_t huge_pages_from = size_t{1} << 20;

// Picture memory is assumed to be there; drawing into a buffer that is not would be worse than
// stopping, so a failed allocation ends the program.
uint32_t* new_pixels(size_t count) {
    // Checked first because count * 4 would otherwise wrap round and yield a block far too small.
    if (count > SIZE_MAX / 4) std::abort();
    const size_t bytes = count * 4;
    void* p = nullptr;
    if (bytes >= huge_pages_from) {
        // aligned_alloc wants a size that is a multiple of the alignment. An 800 × 600 frame takes
        // 1,920,000 bytes and is rounded up to one huge page, 2,097,152 bytes.
        const size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
        p = std::aligned_alloc(huge_page, rounded);
        // Only advice: without huge pages the memory is the same, in small pages.
        if (p) madvise(p, rounded, MADV_HUGEPAGE);
    } else {
        p = std::malloc(bytes);
    }
    if (!p) std::abort();
    return static_cast<uint32_t*>(p);
}

// Both corners are inclusive, hence < on the far side. It is called from asserts alone, so a build
// with NDEBUG has no use for it and would warn without the attribute.
[[maybe_unused]] bool rect_inside(const Picture& p, int32_t x0, int32_t y0, int32_t x1,
                                  int32_t y1) {
    return x0 >= 0 && y0 >= 0 && x1 < p.width && y1 < p.height;
}

// Reduces v into [0, period) by a true modulo.
int64_t true_modulo(int64_t v, int64_t period) {
    // With period 10, -3 becomes 7. An exact multiple such as -10 becomes 10 here, which the next
    // line turns into 0.
    if (v < 0) v = period - ((-v) % period);
    if (v >= period) v %= period;
    return v;
}

}  // namespace

void Picture::FreePixels::operator()(uint32_t* p) const noexcept {
    // Matches both malloc and aligned_alloc in new_pixels; delete would not.
    std::free(p);
}

Picture::Picture(int32_t width, int32_t height, uint32_t colour) {
    allocate(width, height, colour);
}

Picture::Picture(const Picture& other) {
    allocate(other.width, other.height, 0);
    assign(other);
}

Picture::Picture(const Picture& other, double scale_x, double scale_y) {
    int32_t w = nearest_int(other.width * scale_x);
    int32_t h = nearest_int(other.height * scale_y);
    // Each side is at least one pixel, however small the scale. An empty source thus gives a
    // picture of colour 0, since assign then finds nothing to copy.
    allocate(w < 1 ? 1 : w, h < 1 ? 1 : h, 0);
    assign(other);
}

Picture::Picture(Picture&& other) noexcept
    : width(other.width), height(other.height), pixels(std::move(other.pixels)) {
    // The source must end up with size 0, because its pixel pointer is now null and its row loops
    // would otherwise run over it.
    other.width = 0;
    other.height = 0;
}

Picture& Picture::operator=(Picture&& other) noexcept {
    // Without this test, moving a picture onto itself would set its size to 0 while it still held
    // pixels.
    if (&other != this) {
        width = other.width;
        height = other.height;
        pixels = std::move(other.pixels);
        other.width = 0;
        other.height = 0;
    }
    return *this;
}

void Picture::allocate(int32_t width, int32_t height, uint32_t colour) {
    // The old block is released before the new one is requested, so the two are not held at the
    // same time.
    pixels.reset();
    if (width < 1 || height < 1) {
        this->width = 0;
        this->height = 0;
        return;
    }
    // Set before new_pixels is called, as pixel_count() works from these members.
    this->width = width;
    this->height = height;
    pixels.reset(new_pixels(pixel_count()));
    fill(colour);
}

void Picture::fill(uint32_t colour) {
    colour &= colour_mask;
    uint32_t* p = pixels.get();
    uint32_t* end = p + pixel_count();
    while (p != end)
        *p++ = colour;
}

// Keeps this picture's own size: equal sizes are copied whole, others are stretched to fit. If
// either picture is empty, this one stays as it was.
void Picture::assign(const Picture& other) {
    if (&other == this) return;
    if (other.width == width && other.height == height) {
        if (pixel_count() != 0) std::memcpy(pixels.get(), other.pixels.get(), pixel_count() * 4);
        return;
    }
    resample_rect(0, 0, width - 1, height - 1, other, 0, 0, other.width - 1, other.height - 1);
}

// raw must hold pixel_count() pixels, top row first. They are taken unchanged, top byte included,
// unlike in fill.
void Picture::load_pixels(const uint32_t* raw) {
    if (pixel_count() != 0) std::memcpy(pixels.get(), raw, pixel_count() * 4);
}

// Writes the bottom row first; with height 3, row 0 lands in row 2 of the buffer. The buffer needs
// room for width * height pixels, with no padding between rows.
void Picture::copy_flipped_to(uint32_t* buffer) const {
    size_t row_bytes = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(buffer + static_cast<ptrdiff_t>(height - 1 - y) * width, row(y), row_bytes);
}

void Picture::copy_rect(int32_t dx, int32_t dy, const Picture& src, int32_t sx0, int32_t sy0,
                        int32_t sx1, int32_t sy1) {
    if (sx1 < sx0 || sy1 < sy0) return;
    assert(rect_inside(src, sx0, sy0, sx1, sy1));
    assert(rect_inside(*this, dx, dy, dx + sx1 - sx0, dy + sy1 - sy0));
    const int32_t run = sx1 - sx0 + 1;
    const uint32_t* s = src.row(sy0) + sx0;
    uint32_t* d = row(dy) + dx;
    for (int32_t y = sy0; y <= sy1; ++y) {
        // Row copies behave as memmove: same picture is allowed for rectangles that do not
        // overlap, and stays defined even if a caller ever breaks that.
        copy_row(d, s, run);
        s += src.width;
        d += width;
    }
}

namespace {

// Steps are counted in pixels and are the full widths of the two pictures, so each pass lands on
// the same column one row further down.
void average_rows(uint32_t* d_row, ptrdiff_t d_step, const uint32_t* s_row, ptrdiff_t s_step,
                  int32_t run, int32_t rows) {
    for (int32_t y = 0; y < rows; ++y, d_row += d_step, s_row += s_step)
        average_row(d_row, s_row, run);
}

// The same rows eight pixels a step, where the processor has AVX2; the same bits.
[[gnu::target("avx2"), gnu::flatten]] void average_rows_avx2(uint32_t* d_row, ptrdiff_t d_step,
                                                             const uint32_t* s_row,
                                                             ptrdiff_t s_step, int32_t run,
                                                             int32_t rows) {
    // The flatten attribute inlines the called loops into this function, where they are compiled
    // for AVX2; an ordinary call would run the baseline build.
    average_rows(d_row, d_step, s_row, s_step, run, rows);
}

}  // namespace

void Picture::average_rect(int32_t dx, int32_t dy, const Picture& src, int32_t sx0, int32_t sy0,
                           int32_t sx1, int32_t sy1) {
    if (sx1 < sx0 || sy1 < sy0) return;
    assert(rect_inside(src, sx0, sy0, sx1, sy1));
    assert(rect_inside(*this, dx, dy, dx + sx1 - sx0, dy + sy1 - sy0));
    const int32_t run = sx1 - sx0 + 1;
    const int32_t rows = sy1 - sy0 + 1;
    // Decided once for the rectangle, outside the row loop.
    if (cpu_has_avx2()) {
        average_rows_avx2(row(dy) + dx, width, src.row(sy0) + sx0, src.width, run, rows);
    } else {
        average_rows(row(dy) + dx, width, src.row(sy0) + sx0, src.width, run, rows);
    }
}

void Picture::copy_rect_clipped(int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                                int32_t sy0, int32_t sx1, int32_t sy1) {
    // The corners are by-value parameters, so clip_blit narrows only this call's copies. What it
    // leaves meets the asserts in copy_rect.
    if (!clip_blit(width, height, dx, dy, src.width, src.height, sx0, sy0, sx1, sy1)) return;
    copy_rect(dx, dy, src, sx0, sy0, sx1, sy1);
}

void Picture::average_rect_clipped(int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                                   int32_t sy0, int32_t sx1, int32_t sy1) {
    if (!clip_blit(width, height, dx, dy, src.width, src.height, sx0, sy0, sx1, sy1)) return;
    average_rect(dx, dy, src, sx0, sy0, sx1, sy1);
}

void Picture::mirror_tile_from(const Picture& src, int32_t x0, int32_t y0) {
    mirror_tile_rows_from(src, x0, y0, 0, height - 1);
}

// Fills rows first to last, both inclusive, as if src were laid out endlessly with every second
// tile mirrored, and (x0, y0) were the top left corner of the view. Each row depends only on its
// own number, so separate bands add up to the same picture as one call. src must be a different
// picture, as the rows are copied with memcpy.
void Picture::mirror_tile_rows_from(const Picture& src, int32_t x0, int32_t y0, int32_t first,
                                    int32_t last) {
    if (pixel_count() == 0 || src.pixel_count() == 0) return;
    if (first < 0) first = 0;
    if (last >= height) last = height - 1;
    const int64_t sw = src.width;
    const int64_t sh = src.height;
    // The pattern repeats after a tile and its mirror image, hence twice the source size. Reducing
    // the offset also makes it non-negative, which the % and / below rely on.
    const int64_t ox = true_modulo(x0, 2 * sw);
    const int64_t oy = true_modulo(y0, 2 * sh);
    uint32_t* d_row = pixels.get() + static_cast<ptrdiff_t>(first) * width;
    for (int32_t r = first; r <= last; ++r, d_row += width) {
        int64_t t = oy + r;
        int64_t source_row = t % sh;
        // Odd tiles run backwards: with sh = 4, t = 3, 4, 5 read rows 3, 3, 2, so the edge row
        // appears twice at a fold.
        if ((t / sh) & 1) source_row = sh - 1 - source_row;
        const uint32_t* s_row = src.row(static_cast<int32_t>(source_row));
        // Whole runs between folds: forwards on even tiles, backwards on mirrored ones.
        uint32_t* d = d_row;
        int64_t x = 0;
        while (x < width) {
            int64_t u = ox + x;
            int64_t c = u % sw;
            // Pixels left before the next fold. With sw = 100, ox = 150 and width = 120, the first
            // run is 50 pixels, read backwards from column 49 to 0; the second is columns 0 to 69
            // forwards.
            int64_t run = sw - c;
            if (run > width - x) run = width - x;
            if (((u / sw) & 1) == 0) {
                std::memcpy(d, s_row + c, static_cast<size_t>(run) * 4);
                d += run;
            } else {
                const uint32_t* s = s_row + (sw - 1 - c);
                uint32_t* end = d + run;
                while (d != end)
                    *d++ = *s--;
            }
            x += run;
        }
    }
}

void Picture::resample_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Picture& src,
                            int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) {
    if (x1 < x0 || y1 < y0 || sx1 < sx0 || sy1 < sy0) return;
    // A rectangle reaching outside its picture is dropped whole, neither clipped nor asserted.
    if (x0 < 0 || y0 < 0 || sx0 < 0 || sy0 < 0) return;
    if (x1 > width - 1 || y1 > height - 1 || sx1 > src.width - 1 || sy1 > src.height - 1) return;
    const int32_t w = x1 - x0 + 1;
    const int32_t h = y1 - y0 + 1;
    if (w == sx1 - sx0 + 1 && h == sy1 - sy0 + 1) {
        copy_rect(x0, y0, src, sx0, sy0, sx1, sy1);
        return;
    }
    // Source pixels per target pixel. Shrinking 10 columns to 4 gives 2.5, so columns 0, 2, 5 and
    // 7 are picked; nothing is blended.
    const double fx = static_cast<double>(sx1 - sx0 + 1) / w;
    const double fy = static_cast<double>(sy1 - sy0 + 1) / h;
    // No source row is negative, so the first row is always built from the source.
    int32_t previous_row = -1;
    uint32_t* d_row = row(y0) + x0;
    for (int32_t y = 0; y < h; ++y, d_row += width) {
        // The products stay below the source extent, so the plain conversions are defined.
        int32_t source_row = sy0 + static_cast<int32_t>(y * fy);
        if (source_row == previous_row) {
            // Enlarging repeats rows: the row just made is the same again.
            std::memcpy(d_row, d_row - width, static_cast<size_t>(w) * 4);
            continue;
        }
        previous_row = source_row;
        const uint32_t* s_row = src.row(source_row) + sx0;
        for (int32_t x = 0; x < w; ++x)
            d_row[x] = s_row[static_cast<int32_t>(x * fx)];
    }
}

// Trims a copy to what lies inside both pictures, moving source and target together so that pixels
// keep their partners. Returns false if nothing is left; the arguments may have been changed by
// then.
bool clip_blit(int32_t dst_width, int32_t dst_height, int32_t& dx, int32_t& dy, int32_t src_width,
               int32_t src_height, int32_t& sx0, int32_t& sy0, int32_t& sx1, int32_t& sy1) {
    if (sx1 < sx0 || sy1 < sy0) return false;
    // 64-bit so that far-off positions cannot overflow on the way.
    auto lead = [](int64_t s0, int64_t d) {
        int64_t a = s0 < 0 ? -s0 : 0;
        int64_t b = d < 0 ? -d : 0;
        return a > b ? a : b;
    };
    auto trail = [](int64_t s1, int64_t s_size, int64_t d_end, int64_t d_size) {
        int64_t a = s1 > s_size - 1 ? (s_size - 1) - s1 : 0;
        int64_t b = d_end > d_size - 1 ? (d_size - 1) - d_end : 0;
        return a < b ? a : b;
    };
    // lead gives the larger overhang at the near edge, zero or more; trail gives the one at the
    // far edge as zero or less. With sx0 = 0, sx1 = 9 and dx = -5, left is 5: columns 5 to 9 go to
    // 0 to 4.
    int64_t left = lead(sx0, dx);
    int64_t top = lead(sy0, dy);
    int64_t right = trail(sx1, src_width, int64_t{dx} + sx1 - sx0, dst_width);
    int64_t bottom = trail(sy1, src_height, int64_t{dy} + sy1 - sy0, dst_height);
    int64_t nsx0 = sx0 + left, ndx = dx + left, nsy0 = sy0 + top, ndy = dy + top;
    int64_t nsx1 = sx1 + right, nsy1 = sy1 + bottom;
    sx0 = static_cast<int32_t>(nsx0);
    dx = static_cast<int32_t>(ndx);
    sy0 = static_cast<int32_t>(nsy0);
    dy = static_cast<int32_t>(ndy);
    sx1 = static_cast<int32_t>(nsx1);
    sy1 = static_cast<int32_t>(nsy1);
    return nsx1 >= nsx0 && nsy1 >= nsy0;
}

bool centre_blit(int32_t dst_width, int32_t dst_height, int32_t& dx, int32_t& dy, int32_t src_width,
                 int32_t src_height, int32_t& sx0, int32_t& sy0, int32_t& sx1, int32_t& sy1) {
    sx0 = 0;
    sy0 = 0;
    sx1 = src_width - 1;
    sy1 = src_height - 1;
    // Negative when the source is larger, and clip_blit then cuts both sides. For 1000 columns
    // into 800, dx starts at -100 and ends at 0, with source columns 100 to 899.
    dx = dst_width / 2 - src_width / 2;
    dy = dst_height / 2 - src_height / 2;
    return clip_blit(dst_width, dst_height, dx, dy, src_width, src_height, sx0, sy0, sx1, sy1);
}
