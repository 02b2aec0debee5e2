/*
 * Plays a DirectDraw device in ordinary memory and hands the pixels to a Screen. DirectDraw,
 * Surface and Clipper are thin handles over shared states, so a handle may go while others still
 * use its state. A program sets the cooperative level, then creates surfaces. Blits, locks and
 * device contexts change surface memory, and show_front copies changes of a flip chain's front to
 * the screen. Drawing calls start with refresh, which turns a lost screen or changed desktop into
 * lost surfaces, and then usable, which refuses those until they are restored.
 */
#include "platform/ddraw/ddraw.h"

#include <algorithm>
#include <new>

#include "platform/ddraw/screen.h"

struct ClipperState {
    WindowHandle window = 0;
};

// The state behind a surface, shared by each Surface handle made for it, so a lock taken through
// one handle makes the surface busy for the others.
struct SurfaceState {
    // Keeps the device state alive after the DirectDraw object has gone, so that usable can still
    // read it and answer DDERR_INVALIDOBJECT.
    std::shared_ptr<DeviceState> device;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout;
    std::unique_ptr<uint8_t[]> memory;  // none for the primary of a window: that is the screen
    uint32_t caps = 0;
    // Counts as video memory: it weighs on the budget when it has memory, and a mode change or
    // lost screen loses it. Surfaces in system memory go on through both.
    bool video = false;
    bool primary = false;
    std::shared_ptr<SurfaceState> back;  // the front of a flip chain holds its back buffer
    // Weak, since a strong reference back would form a cycle that never frees the pair.
    std::weak_ptr<SurfaceState> front;   // and the back buffer knows its front
    std::shared_ptr<ClipperState> clipper;
    bool lost = false;
    uint32_t mode_serial = 0;  // the display mode the surface was made in
    bool locked = false;
    Rect lock_rect;
    // The front of a flip chain whose screen pixels are lent out by lock_screen; what they were,
    // and whether they still hold what unlock_screen showed last.
    bool screen_locked = false;
    PixelView screen_view;
    std::vector<const uint8_t*> screen_kept;  // the memory of each block of pixels shown
    std::unique_ptr<DeviceContext> dc;

    size_t bytes() const { return size_t(pitch) * size_t(height); }
    PixelView view() const { return PixelView{memory.get(), width, height, pitch, layout}; }
    Rect bounds() const { return Rect{0, 0, width, height}; }
    // A full-screen primary has memory of its own, which is copied to the screen; a windowed one
    // has none, so this must be tested before view() is used.
    bool window_primary() const { return primary && !memory; }
    bool flip_front() const { return primary && back != nullptr; }
    bool busy() const { return locked || screen_locked || dc != nullptr; }
};

struct DeviceState {
    Screen* screen = nullptr;
    bool alive = true;
    uint32_t level = 0;  // flags of the cooperative level; 0 before it is set
    bool exclusive = false;
    WindowHandle window = 0;
    ScreenMode desktop;  // the desktop's mode when the level was set
    ScreenMode mode;     // the mode surfaces are made in
    bool mode_set = false;
    // Stays set from the first desktop change seen until set_cooperative_level clears it, so that
    // refresh raises mode_serial once and not at each call.
    bool wrong_mode = false;
    bool screen_lost = false;
    // Raised when a mode change is made or noticed; a lost surface with an older number cannot be
    // restored and must be made anew.
    uint32_t mode_serial = 0;
    std::vector<std::weak_ptr<SurfaceState>> surfaces;
    std::weak_ptr<SurfaceState> primary;
};

namespace {

// One for the whole program: a second device is refused the exclusive level while another holds
// it.
DeviceState* exclusive_owner = nullptr;
uint64_t video_budget = uint64_t{256} << 20;

constexpr int max_side = 16384;

bool same_mode(const ScreenMode& a, const ScreenMode& b) {
    return a.width == b.width && a.height == b.height && a.bits_per_pixel == b.bits_per_pixel;
}

// Drops the entries of surfaces that are gone as it collects the others. The returned pointers are
// strong, so no surface can vanish while a caller loops over them.
std::vector<std::shared_ptr<SurfaceState>> live_surfaces(DeviceState& d) {
    std::vector<std::shared_ptr<SurfaceState>> out;
    std::vector<std::weak_ptr<SurfaceState>> kept;
    for (auto& weak : d.surfaces) {
        if (auto s = weak.lock()) {
            out.push_back(s);
            kept.push_back(weak);
        }
    }
    d.surfaces.swap(kept);
    return out;
}

void lose_surfaces(DeviceState& d) {
    for (auto& s : live_surfaces(d)) {
        // Only the flag is set: the memory stays allocated and still counts against the budget.
        if (s->video) s->lost = true;
        s->screen_kept.clear();
    }
}

// Looks at the screen: a lost exclusive screen or a changed desktop loses the video surfaces. An
// exclusive device at the desktop's size sees another program's mode change as a windowed one
// does; one that set a size of its own changed the desktop itself.
void refresh(DeviceState& d) {
    if (!d.alive || !d.screen || d.level == 0) return;
    if (d.exclusive) {
        bool held = d.screen->holds_screen(d.window);
        // Surfaces are lost once per loss of the screen. Getting the screen back only clears the
        // flag; the surfaces stay lost until they are restored.
        if (!held && !d.screen_lost) {
            d.screen_lost = true;
            lose_surfaces(d);
        } else if (held) {
            d.screen_lost = false;
        }
    }
    const bool own_size = d.mode.width != d.desktop.width || d.mode.height != d.desktop.height;
    if (d.exclusive && d.mode_set && own_size) return;
    if (!d.wrong_mode && !same_mode(d.screen->desktop_mode(), d.desktop)) {
        d.wrong_mode = true;
        ++d.mode_serial;
        lose_surfaces(d);
    }
}

void leave_exclusive(DeviceState& d) {
    if (d.screen) d.screen->leave_full_screen(d.window);
    if (exclusive_owner == &d) exclusive_owner = nullptr;
    d.exclusive = false;
    // The serial goes up only when the program had set a mode. Leaving from the desktop's own mode
    // still loses the video surfaces, but restore_state will not refuse them for their mode.
    if (d.mode_set) ++d.mode_serial;
    d.mode_set = false;
    lose_surfaces(d);
}

// The layout of a display depth: the desktop's own where the depth is the desktop's.
PixelLayout layout_for_depth(int bits, const ScreenMode& desktop) {
    if (bits == desktop.bits_per_pixel) return desktop.layout;
    switch (bits) {
        case 8:
            return layout_palette8();
        case 16:
            return layout_rgb565();
        case 24:
            return layout_rgb24();
        default:
            return layout_rgb32();
    }
}

DDPixelFormat pixel_format_of(const PixelLayout& layout) {
    DDPixelFormat f;
    f.size = DDPIXELFORMAT_SIZE;
    f.rgb_bit_count = uint32_t(layout.bits_per_pixel);
    if (layout.palettised) {
        f.flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    } else {
        f.flags = DDPF_RGB;
        f.r_bit_mask = layout.red_mask;
        f.g_bit_mask = layout.green_mask;
        f.b_bit_mask = layout.blue_mask;
    }
    return f;
}

void describe(const SurfaceState& s, SurfaceDesc* desc) {
    uint32_t size = desc->size;
    *desc = SurfaceDesc{};
    desc->size = size;
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->width = uint32_t(s.width);
    desc->height = uint32_t(s.height);
    desc->pitch = s.pitch;
    desc->pixel_format = pixel_format_of(s.layout);
    desc->caps.caps = s.caps;
    if (s.flip_front()) {
        desc->flags |= DDSD_BACKBUFFERCOUNT;
        desc->back_buffer_count = 1;
    }
}

uint64_t video_in_use(DeviceState& d) {
    uint64_t total = 0;
    for (auto& s : live_surfaces(d)) {
        if (s->video && s->memory) total += s->bytes();
    }
    return total;
}

// Rows are padded to 32 bytes, as display memory tends to be, so that nobody gets away with
// taking the pitch for width × bytes per pixel.
int pitch_for(int width, const PixelLayout& layout) {
    // A row of 300 bytes gives (300 + 31) & ~31 = 331 & ~31 = 320; a row of 320 bytes stays 320.
    return (width * layout.bytes_per_pixel() + 31) & ~31;
}

// A display mode of the size and refresh rate of m, in the layout.
SurfaceDesc describe_mode(const ScreenMode& m, const PixelLayout& layout) {
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc.width = uint32_t(m.width);
    desc.height = uint32_t(m.height);
    desc.pitch = pitch_for(m.width, layout);
    desc.refresh_rate = uint32_t(m.refresh_rate);
    desc.pixel_format = pixel_format_of(layout);
    return desc;
}

HRESULT make_state(const std::shared_ptr<DeviceState>& d, int width, int height,
                   const PixelLayout& layout, bool with_memory,
                   std::shared_ptr<SurfaceState>* out) {
    auto s = std::make_shared<SurfaceState>();
    s->device = d;
    s->width = width;
    s->height = height;
    s->layout = layout;
    s->pitch = pitch_for(width, layout);
    s->mode_serial = d->mode_serial;
    if (with_memory) {
        // The trailing () zeroes the pixels, and nothrow turns a failed allocation into an error
        // code instead of an exception. *out is written only on success.
        s->memory.reset(new (std::nothrow) uint8_t[s->bytes()]());
        if (!s->memory) return DDERR_OUTOFMEMORY;
    }
    *out = s;
    return DD_OK;
}

HRESULT usable(const SurfaceState& s) {
    if (!s.device->alive) return DDERR_INVALIDOBJECT;
    if (s.lost) return DDERR_SURFACELOST;
    return DD_OK;
}

// Puts the changed part of the front of a flip chain on the screen.
void show_front(SurfaceState& front, const Rect& changed) {
    DeviceState& d = *front.device;
    if (!d.screen || !d.exclusive || changed.empty()) return;
    // The copy below writes screen pixels that lock_screen's callers know nothing of, so blocks
    // shown earlier no longer count as kept.
    front.screen_kept.clear();
    PixelView fb;
    if (!d.screen->lock_framebuffer(d.window, &fb)) return;
    // The framebuffer may be smaller than the surface. Even an empty area goes on to the unlock
    // below, which ends the lock.
    Rect area = intersect_rect(intersect_rect(changed, front.bounds()), fb.bounds());
    if (!area.empty()) {
        copy_pixels(fb, area.left, area.top, front.view(), area.left, area.top, area.width(),
                    area.height());
    }
    d.screen->unlock_framebuffer(d.window, area);
}

// Copies, stretches or fills into a block of pixels; to is the whole destination rectangle,
// clip the part of it written.
void draw_block(const PixelView& view, const Rect& to, const Rect& clip, const SurfaceState* src,
                const Rect& from, bool fill, uint32_t fill_pixel) {
    if (clip.empty()) return;
    if (fill) {
        fill_pixels(view, clip, fill_pixel);
    } else if (to.width() == from.width() && to.height() == from.height()) {
        // The source start moves by as much as the clip cut off: with to.left = -10 and clip.left
        // = 0, a copy with from.left = 5 starts at column 15.
        copy_pixels(view, clip.left, clip.top, src->view(), from.left + clip.left - to.left,
                    from.top + clip.top - to.top, clip.width(), clip.height());
    } else {
        stretch_pixels(view, to, clip, src->view(), from);
    }
}

HRESULT restore_state(SurfaceState& s) {
    DeviceState& d = *s.device;
    if (!d.alive) return DDERR_INVALIDOBJECT;
    // Front and back of a flip chain are restored together, whichever of the two is asked. A back
    // buffer that outlived its front stands alone, as lock() then gives nothing.
    SurfaceState* chain = &s;
    std::shared_ptr<SurfaceState> front = s.front.lock();
    if (front) chain = front.get();
    bool lost = chain->lost || (chain->back && chain->back->lost) || s.lost;
    if (!lost) return DD_OK;
    // Made in an earlier mode: no restore can bring it back, and the caller has to create it
    // again.
    if (s.mode_serial != d.mode_serial || chain->mode_serial != d.mode_serial) {
        return DDERR_WRONGMODE;
    }
    if (d.exclusive && d.screen_lost) return DDERR_NOEXCLUSIVEMODE;
    s.lost = false;
    chain->lost = false;
    if (chain->back) chain->back->lost = false;
    return DD_OK;
}

}  // namespace

// ---- Clipper ---------------------------------------------------------------------------------

Clipper::Clipper(std::shared_ptr<ClipperState> state) : state_(std::move(state)) {}
Clipper::~Clipper() = default;

HRESULT Clipper::set_window(uint32_t flags, WindowHandle window) {
    if (flags != 0) return DDERR_INVALIDPARAMS;
    state_->window = window;
    return DD_OK;
}

HRESULT Clipper::get_window(WindowHandle* window) const {
    if (!window) return DDERR_INVALIDPARAMS;
    *window = state_->window;
    return state_->window ? DD_OK : DDERR_NOHWND;
}

// ---- Surface ---------------------------------------------------------------------------------

Surface::Surface(std::shared_ptr<SurfaceState> state) : state_(std::move(state)) {}
Surface::~Surface() = default;

// Lends the surface's own memory, not a copy: the address is that of the area's top left pixel,
// and rows lie desc->pitch bytes apart. One lock holds the whole surface, so a second one is
// refused even for a rectangle that does not overlap.
HRESULT Surface::lock(const Rect* rect, SurfaceDesc* desc, uint32_t flags) {
    (void)flags;  // nothing is ever still drawing, so waiting or not is the same
    SurfaceState& s = *state_;
    if (!desc || desc->size != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
    refresh(*s.device);
    if (HRESULT r = usable(s); r != DD_OK) return r;
    if (s.window_primary()) return DDERR_UNSUPPORTED;
    if (s.busy()) return DDERR_SURFACEBUSY;
    Rect area = rect ? *rect : s.bounds();
    if (area.empty() || !rect_contains(s.bounds(), area)) return DDERR_INVALIDRECT;
    describe(s, desc);
    desc->flags |= DDSD_LPSURFACE;
    desc->surface = s.view().at(area.left, area.top);
    s.locked = true;
    s.lock_rect = area;
    return DD_OK;
}

HRESULT Surface::unlock(const Rect* rect) {
    (void)rect;
    SurfaceState& s = *state_;
    if (!s.locked) return DDERR_NOTLOCKED;
    s.locked = false;
    // Writes under a lock reach only the surface's memory, so the locked area is shown now. A
    // front lost in the meantime is unlocked all the same, but not shown.
    if (s.flip_front() && !s.lost) show_front(s, s.lock_rect);
    return DD_OK;
}

HRESULT Surface::blt(const Rect* dest_rect, Surface* source, const Rect* source_rect,
                     uint32_t flags, const BltFx* fx) {
    SurfaceState& s = *state_;
    DeviceState& d = *s.device;
    refresh(d);
    if (HRESULT r = usable(s); r != DD_OK) return r;
    const bool fill = (flags & DDBLT_COLORFILL) != 0;
    if (fill ? fx == nullptr : source == nullptr) return DDERR_INVALIDPARAMS;
    if (s.busy()) return DDERR_SURFACEBUSY;

    const SurfaceState* src = nullptr;
    Rect from;
    if (!fill) {
        src = source->state_.get();
        if (HRESULT r = usable(*src); r != DD_OK) return r;
        if (src->busy()) return DDERR_SURFACEBUSY;
        if (src->window_primary()) return DDERR_UNSUPPORTED;
        from = source_rect ? *source_rect : src->bounds();
        if (from.empty() || !rect_contains(src->bounds(), from)) return DDERR_INVALIDRECT;
    }
    Rect to = dest_rect ? *dest_rect : s.bounds();
    if (to.empty()) return DDERR_INVALIDRECT;
    // Without a clipper, a destination that sticks out is an error; with one it is cut to the
    // surface, or to the client area for a windowed primary.
    if (!s.clipper && !rect_contains(s.bounds(), to)) return DDERR_INVALIDRECT;
    uint32_t fill_pixel = 0;
    if (fill) {
        int bits = s.layout.bits_per_pixel;
        // Keeps just the bits of one pixel: 0x12345678 at 16 bits becomes 0x5678. At 32 bits the
        // shift would be undefined, so that depth takes the colour whole.
        fill_pixel = bits >= 32 ? fx->fill_color : fx->fill_color & ((1u << bits) - 1);
    }

    if (s.window_primary()) {
        // The primary of a window is the screen: draw into the window's framebuffer, clipped to
        // its client area.
        WindowHandle window = s.clipper && s.clipper->window ? s.clipper->window : d.window;
        Rect client;
        if (!window || !d.screen || !d.screen->client_rect(window, &client)) return DD_OK;
        Rect visible = intersect_rect(to, client);
        if (visible.empty()) return DD_OK;
        PixelView fb;
        if (!d.screen->lock_framebuffer(window, &fb)) return DD_OK;
        // Destinations on a windowed primary are in screen coordinates, while the framebuffer
        // begins at the client area: with the client at (100, 50), a destination at (120, 60) goes
        // to (20, 10).
        Rect to_fb = offset_rect(to, -client.left, -client.top);
        Rect clip_fb = intersect_rect(offset_rect(visible, -client.left, -client.top), fb.bounds());
        // The fill value was given in the surface's layout, so it is encoded anew when the
        // window's pixels are laid out otherwise.
        if (fill && !(fb.layout == s.layout)) {
            fill_pixel = encode_rgb(fb.layout, decode_rgb(s.layout, fill_pixel));
        }
        draw_block(fb, to_fb, clip_fb, src, from, fill, fill_pixel);
        d.screen->unlock_framebuffer(window, clip_fb);
        return DD_OK;
    }

    Rect clip = intersect_rect(to, s.bounds());
    draw_block(s.view(), to, clip, src, from, fill, fill_pixel);
    if (s.flip_front()) show_front(s, clip);
    return DD_OK;
}

HRESULT Surface::flip(Surface* override_surface, uint32_t flags) {
    (void)flags;
    SurfaceState& s = *state_;
    refresh(*s.device);
    if (HRESULT r = usable(s); r != DD_OK) return r;
    if (!s.flip_front()) return DDERR_NOTFLIPPABLE;
    if (override_surface && override_surface->state_ != s.back) return DDERR_INVALIDPARAMS;
    if (s.back->lost) return DDERR_SURFACELOST;
    if (s.busy() || s.back->busy()) return DDERR_SURFACEBUSY;
    // Only the memory changes places; the states stay, so handles to front and back keep their
    // roles. This is why neither may be busy: a lent address or device context would end up on the
    // other surface's pixels.
    std::swap(s.memory, s.back->memory);
    show_front(s, s.bounds());
    return DD_OK;
}

// Lends the screen's own frame, past the surface's memory, which keeps its older pixels. *kept
// tells whether this block was shown before and still counts as intact: with blocks A and B taking
// turns, the first two calls give false and the third, A again, gives true.
HRESULT Surface::lock_screen(SurfaceDesc* desc, bool* kept) {
    SurfaceState& s = *state_;
    DeviceState& d = *s.device;
    if (!desc || desc->size != DDSURFACEDESC2_SIZE || !kept) return DDERR_INVALIDPARAMS;
    refresh(d);
    if (HRESULT r = usable(s); r != DD_OK) return r;
    if (!s.flip_front()) return DDERR_NOTFLIPPABLE;
    if (s.busy()) return DDERR_SURFACEBUSY;
    if (!d.screen || !d.exclusive) return DDERR_UNSUPPORTED;
    PixelView fb;
    if (!d.screen->lock_frame(d.window, &fb)) return DDERR_UNSUPPORTED;
    // The caller gets the surface's description with only pitch and address taken from the frame,
    // so size and layout must agree and rows must run downwards. A frame that does not fit is
    // handed back with an empty rectangle, since lock_frame has already lent it.
    if (fb.width != s.width || fb.height != s.height || !(fb.layout == s.layout) ||
        fb.row_step <= 0) {
        d.screen->show_frame(d.window, Rect{});
        return DDERR_UNSUPPORTED;
    }
    *kept = std::find(s.screen_kept.begin(), s.screen_kept.end(), fb.top) != s.screen_kept.end();
    describe(s, desc);
    desc->flags |= DDSD_LPSURFACE;
    desc->pitch = int32_t(fb.row_step);
    desc->surface = fb.top;
    s.screen_locked = true;
    s.screen_view = fb;
    return DD_OK;
}

HRESULT Surface::unlock_screen(const Rect& changed) {
    SurfaceState& s = *state_;
    DeviceState& d = *s.device;
    if (!s.screen_locked) return DDERR_NOTLOCKED;
    s.screen_locked = false;
    const uint8_t* shown = s.screen_view.top;
    if (std::find(s.screen_kept.begin(), s.screen_kept.end(), shown) == s.screen_kept.end()) {
        // A screen that keeps making new memory must not make this list grow without end.
        if (s.screen_kept.size() >= 4) s.screen_kept.erase(s.screen_kept.begin());
        // With blocks A to E shown in turn, E pushes out A, the oldest, and lock_screen then
        // reports A as not kept.
        s.screen_kept.push_back(shown);
    }
    if (d.screen) d.screen->show_frame(d.window, intersect_rect(changed, s.bounds()));
    return DD_OK;
}

HRESULT Surface::get_attached_surface(const SurfaceCaps& caps, std::unique_ptr<Surface>* surface) {
    if (!surface) return DDERR_INVALIDPARAMS;
    surface->reset();
    if (!state_->device->alive) return DDERR_INVALIDOBJECT;
    if ((caps.caps & DDSCAPS_BACKBUFFER) == 0 || !state_->back) return DDERR_NOTFOUND;
    // A new handle on the same state, owned by the caller: it keeps the back buffer alive even
    // after the front has gone.
    surface->reset(new Surface(state_->back));
    return DD_OK;
}

HRESULT Surface::get_surface_desc(SurfaceDesc* desc) const {
    if (!desc || desc->size != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
    describe(*state_, desc);
    return DD_OK;
}

HRESULT Surface::get_pixel_format(DDPixelFormat* format) const {
    if (!format || format->size != DDPIXELFORMAT_SIZE) return DDERR_INVALIDPARAMS;
    *format = pixel_format_of(state_->layout);
    return DD_OK;
}

HRESULT Surface::set_clipper(Clipper* clipper) {
    // Shares the clipper's state: a window set on the Clipper later still takes effect here, and
    // the Clipper object itself may go first.
    state_->clipper = clipper ? clipper->state_ : nullptr;
    return DD_OK;
}

HRESULT Surface::get_dc(DeviceContext** dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    SurfaceState& s = *state_;
    refresh(*s.device);
    if (HRESULT r = usable(s); r != DD_OK) return r;
    if (s.dc) return DDERR_DCALREADYCREATED;
    if (s.locked) return DDERR_SURFACEBUSY;
    if (s.window_primary()) return DDERR_CANTCREATEDC;
    // The device context is made on the surface's memory and belongs to the surface; the caller
    // borrows the pointer until release_dc. Meanwhile the surface is busy, so lock, blt and flip
    // are refused.
    s.dc = create_view_dc(s.view(), DeviceCaps{s.width, s.height, s.layout.bits_per_pixel, 1});
    *dc = s.dc.get();
    return DD_OK;
}

HRESULT Surface::release_dc(DeviceContext* dc) {
    SurfaceState& s = *state_;
    if (!dc || dc != s.dc.get()) return DDERR_INVALIDPARAMS;
    // Read before the reset, which destroys the context.
    Rect touched = dc->touched_rect();
    s.dc.reset();
    if (s.flip_front() && !s.lost) show_front(s, touched);
    return DD_OK;
}

HRESULT Surface::is_lost() const {
    refresh(*state_->device);
    return usable(*state_);
}

HRESULT Surface::restore() {
    refresh(*state_->device);
    return restore_state(*state_);
}

// ---- DirectDraw ------------------------------------------------------------------------------

DirectDraw::DirectDraw(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {}

DirectDraw::~DirectDraw() {
    DeviceState& d = *state_;
    // The screen is given back first, while the device still counts as alive. Surfaces that
    // outlive this object keep the state, find alive false, and are turned away by usable.
    if (d.exclusive) leave_exclusive(d);
    for (auto& s : live_surfaces(d))
        s->lost = true;
    d.alive = false;
}

HRESULT direct_draw_create_ex(std::unique_ptr<DirectDraw>* ddraw) {
    if (!ddraw) return DDERR_INVALIDPARAMS;
    ddraw->reset();
    Screen* screen = current_screen();
    if (!screen) return DDERR_NODIRECTDRAWHW;
    auto state = std::make_shared<DeviceState>();
    state->screen = screen;
    ddraw->reset(new DirectDraw(state));
    return DD_OK;
}

HRESULT DirectDraw::set_cooperative_level(WindowHandle window, uint32_t flags) {
    DeviceState& d = *state_;
    const uint32_t exclusive_bits = flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    // Normal and exclusive bits shut each other out, and one kind is needed: with both or neither
    // the two sides are equal, which is an error.
    if (normal == (exclusive_bits != 0)) return DDERR_INVALIDPARAMS;
    if (exclusive_bits && exclusive_bits != (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) {
        return DDERR_INVALIDPARAMS;
    }
    if (!d.screen) return DDERR_GENERIC;
    if (!normal) {
        if (window == 0) return DDERR_INVALIDPARAMS;
        if (exclusive_owner && exclusive_owner != &d) return DDERR_EXCLUSIVEMODEALREADYSET;
        // Moving to another window gives up the old one first, which also loses the video
        // surfaces. The same window again keeps the display mode and just clears screen_lost.
        if (d.exclusive && d.window != window) leave_exclusive(d);
        if (!d.exclusive) {
            ScreenMode desktop = d.screen->desktop_mode();
            if (!d.screen->enter_full_screen(window, desktop.width, desktop.height, 0)) {
                return DDERR_GENERIC;
            }
            d.desktop = desktop;
            d.mode = desktop;
            d.mode_set = false;
            d.wrong_mode = false;
        }
        d.exclusive = true;
        exclusive_owner = &d;
        d.screen_lost = false;
    } else {
        if (d.exclusive) leave_exclusive(d);
        // Takes the present desktop as the new reference, which ends wrong_mode. Video surfaces
        // lost by the change still carry the old serial and have to be made again.
        d.desktop = d.screen->desktop_mode();
        d.mode = d.desktop;
        d.wrong_mode = false;
    }
    d.window = window;
    d.level = flags;
    return DD_OK;
}

HRESULT DirectDraw::set_display_mode(uint32_t width, uint32_t height, uint32_t bits_per_pixel,
                                     uint32_t refresh_rate, uint32_t flags) {
    DeviceState& d = *state_;
    if (flags != 0) return DDERR_INVALIDPARAMS;
    refresh(d);
    if (!d.exclusive) return DDERR_NOEXCLUSIVEMODE;
    // These four depths are accepted at each size the monitor has, since the search below compares
    // only size and rate. enum_display_modes lists them in the same way.
    if (bits_per_pixel != 8 && bits_per_pixel != 16 && bits_per_pixel != 24 &&
        bits_per_pixel != 32) {
        return DDERR_INVALIDMODE;
    }
    // -1 means no match. A refresh_rate of 0 takes the first mode of that size: with 800 × 600
    // listed at 60 and then at 75, rate becomes 60.
    int rate = -1;
    for (const ScreenMode& m : d.screen->monitor_modes()) {
        if (uint32_t(m.width) == width && uint32_t(m.height) == height &&
            (refresh_rate == 0 || uint32_t(m.refresh_rate) == refresh_rate)) {
            rate = m.refresh_rate;
            break;
        }
    }
    if (rate < 0) return DDERR_INVALIDMODE;
    if (!d.screen->enter_full_screen(d.window, int(width), int(height), int(refresh_rate))) {
        return DDERR_INVALIDMODE;
    }
    d.mode = ScreenMode{int(width), int(height), int(bits_per_pixel), rate,
                        layout_for_depth(int(bits_per_pixel), d.desktop)};
    d.mode_set = true;
    // The new serial comes with the loss: video surfaces made before this answer restore with
    // DDERR_WRONGMODE, while those in system memory stay usable.
    ++d.mode_serial;
    lose_surfaces(d);
    return DD_OK;
}

HRESULT DirectDraw::restore_display_mode() {
    DeviceState& d = *state_;
    if (!d.mode_set) return DD_OK;
    if (d.exclusive) d.screen->enter_full_screen(d.window, d.desktop.width, d.desktop.height, 0);
    d.mode = d.desktop;
    d.mode_set = false;
    ++d.mode_serial;
    lose_surfaces(d);
    return DD_OK;
}

HRESULT DirectDraw::get_display_mode(SurfaceDesc* desc) {
    DeviceState& d = *state_;
    if (!desc || desc->size != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
    if (!d.screen) return DDERR_GENERIC;
    refresh(d);
    // An exclusive device reports the mode it set, with its own depth; a windowed one reports the
    // desktop as it is now, even after a change that surfaces have not followed.
    ScreenMode m = d.exclusive ? d.mode : d.screen->desktop_mode();
    *desc = describe_mode(m, m.layout);
    return DD_OK;
}

HRESULT DirectDraw::enum_display_modes(std::vector<SurfaceDesc>* modes) {
    DeviceState& d = *state_;
    if (!modes) return DDERR_INVALIDPARAMS;
    modes->clear();
    if (!d.screen) return DDERR_GENERIC;
    ScreenMode desktop = d.screen->desktop_mode();
    for (const ScreenMode& m : d.screen->monitor_modes()) {
        for (int bits : {8, 16, 24, 32})
            modes->push_back(describe_mode(m, layout_for_depth(bits, desktop)));
    }
    return DD_OK;
}

namespace {

constexpr uint32_t flip_chain = DDSCAPS_FLIP | DDSCAPS_COMPLEX;

// Whether a primary surface may be made as asked; *backs receives the number of back buffers.
HRESULT check_primary_request(DeviceState& d, const SurfaceDesc& desc, uint32_t caps,
                              uint32_t* backs) {
    if (desc.flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
    // The reference is weak, so the place is free again once the last owner of the old primary
    // lets go.
    if (!d.primary.expired()) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    *backs = (desc.flags & DDSD_BACKBUFFERCOUNT) ? desc.back_buffer_count : 0;
    if (*backs > 0) {
        if (!d.exclusive) return DDERR_NOEXCLUSIVEMODE;
        if ((caps & flip_chain) != flip_chain) return DDERR_INVALIDPARAMS;
        if (*backs > 1) return DDERR_UNSUPPORTED;
    } else if (caps & DDSCAPS_FLIP) {
        return DDERR_INVALIDPARAMS;
    }
    if (d.exclusive && d.screen_lost) return DDERR_NOEXCLUSIVEMODE;
    if (d.exclusive) {
        const ScreenMode& m = d.mode;
        // 1024 × 768 at 4 bytes per pixel has a pitch of 4096 and needs 3145728 bytes, or 6291456
        // with a back buffer. Both surfaces are reckoned at once, before either is made.
        uint64_t need = uint64_t(pitch_for(m.width, m.layout)) * uint64_t(m.height) * (1 + *backs);
        if (video_in_use(d) + need > video_budget) return DDERR_OUTOFVIDEOMEMORY;
    }
    return DD_OK;
}

// The primary surface in the screen's mode, and its back buffer when a flip chain was asked.
HRESULT make_primary(const std::shared_ptr<DeviceState>& state, uint32_t caps, uint32_t backs,
                     std::shared_ptr<SurfaceState>* made) {
    DeviceState& d = *state;
    const ScreenMode& m = d.mode;
    const uint32_t kept = caps & (flip_chain | DDSCAPS_3DDEVICE);
    std::shared_ptr<SurfaceState> s;
    if (HRESULT r = make_state(state, m.width, m.height, m.layout, d.exclusive, &s); r != DD_OK)
        return r;
    s->primary = true;
    s->video = true;
    s->caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | kept |
              (backs ? DDSCAPS_FRONTBUFFER : 0);
    if (backs) {
        std::shared_ptr<SurfaceState> back;
        if (HRESULT r = make_state(state, m.width, m.height, m.layout, true, &back); r != DD_OK)
            return r;
        back->video = true;
        back->caps = DDSCAPS_BACKBUFFER | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | kept;
        back->front = s;
        s->back = back;
        // The back buffer is registered here, the front by create_surface. Without its entry, a
        // lost screen would not mark it and the budget would not count it.
        d.surfaces.push_back(back);
    }
    d.primary = s;
    *made = s;
    return DD_OK;
}

// The layout an off-screen surface asks for: the screen's, or its own pixel format.
HRESULT offscreen_layout(const SurfaceDesc& desc, const PixelLayout& screen, PixelLayout* layout) {
    *layout = screen;
    if (!(desc.flags & DDSD_PIXELFORMAT)) return DD_OK;
    const DDPixelFormat& f = desc.pixel_format;
    if (f.flags & DDPF_PALETTEINDEXED8) {
        *layout = layout_palette8();
        return DD_OK;
    }
    // A palette can be asked for by DDPF_PALETTEINDEXED8 alone; a bit count and masks that lead to
    // a palettised layout are refused.
    if (!(f.flags & DDPF_RGB) ||
        !make_layout(int(f.rgb_bit_count), f.r_bit_mask, f.g_bit_mask, f.b_bit_mask, layout) ||
        layout->palettised)
        return DDERR_INVALIDPIXELFORMAT;
    return DD_OK;
}

// An off-screen plain surface: in video memory unless system memory was asked or the budget is
// spent (then in system memory, unless video memory was insisted on).
HRESULT make_offscreen(const std::shared_ptr<DeviceState>& state, const SurfaceDesc& desc,
                       uint32_t caps, std::shared_ptr<SurfaceState>* made) {
    DeviceState& d = *state;
    if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) ||
        desc.width == 0 || desc.height == 0 || desc.width > max_side || desc.height > max_side)
        return DDERR_INVALIDPARAMS;
    if (caps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER))
        return DDERR_INVALIDPARAMS;
    PixelLayout layout;
    if (HRESULT r = offscreen_layout(desc, d.mode.layout, &layout); r != DD_OK) return r;
    const bool system = (caps & DDSCAPS_SYSTEMMEMORY) != 0;
    const bool video_asked = (caps & DDSCAPS_VIDEOMEMORY) != 0;
    if (system && video_asked) return DDERR_INVALIDPARAMS;
    bool video = !system;
    uint64_t need = uint64_t(pitch_for(int(desc.width), layout)) * desc.height;
    if (video && video_in_use(d) + need > video_budget) {
        if (video_asked) return DDERR_OUTOFVIDEOMEMORY;
        video = false;
    }
    std::shared_ptr<SurfaceState> s;
    if (HRESULT r = make_state(state, int(desc.width), int(desc.height), layout, true, &s);
        r != DD_OK)
        return r;
    s->video = video;
    // Drops the placement bits asked for and sets those of the memory really used, so the caller
    // can tell from the caps where an undecided request ended up.
    s->caps = (caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM)) |
              DDSCAPS_OFFSCREENPLAIN |
              (video ? DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM : DDSCAPS_SYSTEMMEMORY);
    *made = s;
    return DD_OK;
}

}  // namespace

HRESULT DirectDraw::create_surface(const SurfaceDesc& desc, std::unique_ptr<Surface>* surface) {
    if (!surface) return DDERR_INVALIDPARAMS;
    // Letting go of what *surface held comes first, so an old primary kept in the same pointer
    // does not block a new one. It is gone even when the call fails.
    surface->reset();
    DeviceState& d = *state_;
    if (desc.size != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
    if (d.level == 0) return DDERR_NOCOOPERATIVELEVELSET;
    refresh(d);
    const uint32_t caps = (desc.flags & DDSD_CAPS) ? desc.caps.caps : 0;
    std::shared_ptr<SurfaceState> s;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        uint32_t backs = 0;
        if (HRESULT r = check_primary_request(d, desc, caps, &backs); r != DD_OK) return r;
        if (HRESULT r = make_primary(state_, caps, backs, &s); r != DD_OK) return r;
    } else if (HRESULT r = make_offscreen(state_, desc, caps, &s); r != DD_OK) {
        return r;
    }
    d.surfaces.push_back(s);
    surface->reset(new Surface(s));
    return DD_OK;
}

HRESULT DirectDraw::create_clipper(uint32_t flags, std::unique_ptr<Clipper>* clipper) {
    if (!clipper || flags != 0) return DDERR_INVALIDPARAMS;
    // Bound to no device and without a window yet; until one is set, blt uses the device's own
    // window.
    clipper->reset(new Clipper(std::make_shared<ClipperState>()));
    return DD_OK;
}

HRESULT DirectDraw::test_cooperative_level() {
    DeviceState& d = *state_;
    if (!d.screen) return DDERR_GENERIC;
    refresh(d);
    if (d.exclusive && d.screen_lost) return DDERR_NOEXCLUSIVEMODE;
    if (!d.exclusive && exclusive_owner && exclusive_owner != &d)
        return DDERR_EXCLUSIVEMODEALREADYSET;
    if (d.wrong_mode) return DDERR_WRONGMODE;
    return DD_OK;
}

HRESULT DirectDraw::restore_all_surfaces() {
    DeviceState& d = *state_;
    refresh(d);
    HRESULT first = DD_OK;
    // Goes on after a failure, so one surface that cannot come back does not hold up the others;
    // the first error is returned.
    for (auto& s : live_surfaces(d)) {
        HRESULT r = restore_state(*s);
        if (r != DD_OK && first == DD_OK) first = r;
    }
    return first;
}

void set_video_memory_size(uint64_t bytes) {
    // Weighs on later requests only: surfaces already made stay, even when together they exceed
    // the new size.
    video_budget = bytes;
}
uint64_t video_memory_size() {
    return video_budget;
}
