/*
 * Keeps the state of drawing contexts and bitmaps and moves pixels between contexts. A selected
 * bitmap and its context point at each other, and select_object and both destructors clear the
 * links they end, so that neither side is left pointing at a destroyed one. A context may also
 * draw into memory it does not own, which has to outlive its use. The pixel calls check for a
 * target, clip or reject the coordinates, do the work and then add the changed area to the
 * context's touched rectangle.
 */
#include <cstdlib>
#include <new>

#include "platform/gdi/gdi.h"

namespace {

DeviceCaps screen_caps;

constexpr int64_t max_side = 32768;
// Together with 4 bytes a pixel this caps one bitmap at 1 GiB; 32768 × 8192 is exactly at the
// limit and still allowed.
constexpr int64_t max_pixels = int64_t{256} << 20;

}  // namespace

void set_screen_device_caps(const DeviceCaps& caps) {
    screen_caps = caps;
}
DeviceCaps screen_device_caps() {
    return screen_caps;
}

DibSection::DibSection(int width, int height, bool bottom_up, std::unique_ptr<uint32_t[]> bits)
    : width_(width), height_(height), bottom_up_(bottom_up), bits_(std::move(bits)) {}

DibSection::~DibSection() {
    if (selected_in_) {
        selected_in_->bitmap_ = nullptr;
        // target_ still holds the old address after this, but target() gives nullptr once
        // has_target_ is false, so the freed pixels cannot be reached through it.
        selected_in_->has_target_ = false;
    }
}

PixelView DibSection::view() const {
    auto* first = reinterpret_cast<uint8_t*>(bits_.get());
    ptrdiff_t pitch = ptrdiff_t(width_) * 4;
    // The view starts at the last stored row and steps backwards. For 10 × 3 pixels the pitch is
    // 40, so row 0 is at byte 80, row 1 at 40 and row 2 at 0.
    if (bottom_up_)
        return PixelView{first + (height_ - 1) * pitch, width_, height_, -pitch, layout_rgb32()};
    return PixelView{first, width_, height_, pitch, layout_rgb32()};
}

std::unique_ptr<DibSection> create_dib_section(int width, int height, int bit_count,
                                               uint32_t** bits) {
    if (bits) *bits = nullptr;
    // Widened before abs, because the most negative int has no positive counterpart in 32 bits.
    int64_t rows = std::abs(int64_t{height});
    if (bit_count != 32 || width <= 0 || rows == 0 || width > max_side || rows > max_side ||
        int64_t{width} * rows > max_pixels) {
        return nullptr;
    }
    // Running out of memory gives nullptr here instead of an exception, and the trailing () zeroes
    // the pixels.
    std::unique_ptr<uint32_t[]> memory(new (std::nothrow) uint32_t[size_t(width) * size_t(rows)]());
    if (!memory) return nullptr;
    std::unique_ptr<DibSection> dib(
        new DibSection(width, int(rows), height > 0, std::move(memory)));
    // The section still owns this memory; the pointer is good only while the section lives.
    if (bits) *bits = dib->bits();
    return dib;
}

DeviceContext::~DeviceContext() {
    if (bitmap_) bitmap_->selected_in_ = nullptr;
}

std::unique_ptr<DeviceContext> create_compatible_dc(const DeviceContext* dc) {
    std::unique_ptr<DeviceContext> memory(new DeviceContext());
    // The capabilities are copied, so a later set_screen_device_caps does not reach contexts that
    // already exist.
    memory->caps_ = dc ? dc->caps_ : screen_device_caps();
    return memory;
}

std::unique_ptr<DeviceContext> create_view_dc(const PixelView& view, const DeviceCaps& caps) {
    std::unique_ptr<DeviceContext> dc(new DeviceContext());
    dc->target_ = view;
    // A null or zero-sized view still makes a context, but one without a target, on which drawing
    // calls do nothing.
    dc->has_target_ = view.top != nullptr && view.width > 0 && view.height > 0;
    dc->caps_ = caps;
    return dc;
}

DibSection* select_object(DeviceContext* dc, DibSection* bitmap) {
    if (!dc) return nullptr;
    DibSection* previous = dc->bitmap_;
    // Unlinking first also makes it harmless to select the same bitmap again: its link is cleared,
    // the branch for another context is skipped, and the link is set once more below.
    if (previous) previous->selected_in_ = nullptr;
    if (bitmap && bitmap->selected_in_ && bitmap->selected_in_ != dc) {
        // Moving it from another context leaves that one with nothing to draw on.
        DeviceContext* other = bitmap->selected_in_;
        other->bitmap_ = nullptr;
        other->has_target_ = false;
    }
    dc->bitmap_ = bitmap;
    if (bitmap) {
        bitmap->selected_in_ = dc;
        dc->target_ = bitmap->view();
        dc->has_target_ = true;
    } else {
        dc->has_target_ = false;
    }
    return previous;
}

const TextFont* select_font(DeviceContext* dc, const TextFont* font) {
    if (!dc) return nullptr;
    const TextFont* previous = dc->font_;
    // Only the pointer is kept, so the font must outlive its selection.
    dc->font_ = font;
    return previous;
}

COLORREF set_bk_color(DeviceContext* dc, COLORREF colour) {
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->bk_color_;
    // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, which is left
    // to mean a missing context.
    dc->bk_color_ = colour & 0xFFFFFF;
    return previous;
}

COLORREF set_text_color(DeviceContext* dc, COLORREF colour) {
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->text_color_;
    dc->text_color_ = colour & 0xFFFFFF;
    return previous;
}

int set_bk_mode(DeviceContext* dc, int mode) {
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = dc->bk_mode_;
    dc->bk_mode_ = mode;
    return previous;
}

COLORREF set_pixel(DeviceContext* dc, int x, int y, COLORREF colour) {
    const PixelView* view = dc ? dc->target() : nullptr;
    if (!view || x < 0 || y < 0 || x >= view->width || y >= view->height) return CLR_INVALID;
    uint32_t pixel = encode_rgb(view->layout, colorref_to_rgb(colour));
    write_pixel(*view, x, y, pixel);
    dc->touch(Rect{x, y, x + 1, y + 1});
    // The result is decoded from what was stored, so it shows the loss of a narrow layout: red 100
    // in a 5-bit channel comes back as 99.
    return rgb_to_colorref(decode_rgb(view->layout, pixel));
}

COLORREF get_pixel(const DeviceContext* dc, int x, int y) {
    const PixelView* view = dc ? dc->target() : nullptr;
    if (!view || x < 0 || y < 0 || x >= view->width || y >= view->height) return CLR_INVALID;
    return rgb_to_colorref(decode_rgb(view->layout, read_pixel(*view, x, y)));
}

bool bit_blt(DeviceContext* dst, int x, int y, int w, int h, const DeviceContext* src, int sx,
             int sy, uint32_t rop) {
    const PixelView* to = dst ? dst->target() : nullptr;
    const PixelView* from = src ? src->target() : nullptr;
    if (!to || !from || rop != SRCCOPY) return false;
    if (w <= 0 || h <= 0) return true;
    // Clip in destination coordinates against both targets.
    Rect area = intersect_rect(Rect{x, y, x + w, y + h}, to->bounds());
    // The source's bounds are moved into destination coordinates. With x 10 and sx -4 the source
    // begins at column 14, and the copy below then starts at source column 14 - 10 - 4 = 0.
    area = intersect_rect(area, Rect{x - sx, y - sy, x - sx + from->width, y - sy + from->height});
    if (area.empty()) return true;
    copy_pixels(*to, area.left, area.top, *from, area.left - x + sx, area.top - y + sy,
                area.width(), area.height());
    dst->touch(area);
    return true;
}

bool stretch_blt(DeviceContext* dst, int x, int y, int w, int h, const DeviceContext* src, int sx,
                 int sy, int sw, int sh, uint32_t rop) {
    const PixelView* to = dst ? dst->target() : nullptr;
    const PixelView* from = src ? src->target() : nullptr;
    if (!to || !from || rop != SRCCOPY || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    Rect source{sx, sy, sx + sw, sy + sh};
    // The source block is not clipped further down, so a block that is partly outside is refused
    // as a whole.
    if (!rect_contains(from->bounds(), source)) return false;
    Rect dest{x, y, x + w, y + h};
    Rect area = intersect_rect(dest, to->bounds());
    if (area.empty()) return true;
    // The unclipped dest goes along with area because the scale and the source positions are
    // counted from it; area alone would squeeze the whole picture into the visible part.
    stretch_pixels(*to, dest, area, *from, source);
    dst->touch(area);
    return true;
}

int get_device_caps(const DeviceContext* dc, int index) {
    if (!dc) return 0;
    switch (index) {
        case HORZRES:
            return dc->caps().horz_res;
        case VERTRES:
            return dc->caps().vert_res;
        case BITSPIXEL:
            return dc->caps().bits_pixel;
        case PLANES:
            return dc->caps().planes;
        default:
            return 0;
    }
}
