#pragma once
// A software DirectDraw 7: one device per show, surfaces in memory with a real pixel layout and
// pitch, blits, a flip chain, clippers, display modes and lost surfaces.
//
// Surfaces of the "video" kind (the primary, its back buffer, off-screen surfaces in video
// memory) are lost when the show loses the screen or the display mode changes, and must be
// restored; surfaces in system memory never are. The screen itself is reached through
// screen.h, so all of this runs headless on a MemoryScreen.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "platform/window/window.h"

using HRESULT = int32_t;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);

constexpr HRESULT make_ddhresult(uint32_t code) {
    return HRESULT(0x88760000u | code);
}

constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_INVALIDMODE = make_ddhresult(80);
constexpr HRESULT DDERR_INVALIDOBJECT = make_ddhresult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = make_ddhresult(145);
constexpr HRESULT DDERR_INVALIDRECT = make_ddhresult(150);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = make_ddhresult(212);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = make_ddhresult(225);
constexpr HRESULT DDERR_NOTFOUND = make_ddhresult(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = make_ddhresult(380);
constexpr HRESULT DDERR_SURFACEBUSY = make_ddhresult(430);
constexpr HRESULT DDERR_SURFACELOST = make_ddhresult(450);
constexpr HRESULT DDERR_WASSTILLDRAWING = make_ddhresult(540);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = make_ddhresult(564);
constexpr HRESULT DDERR_NOHWND = make_ddhresult(569);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = make_ddhresult(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = make_ddhresult(582);
constexpr HRESULT DDERR_NOTLOCKED = make_ddhresult(584);
constexpr HRESULT DDERR_WRONGMODE = make_ddhresult(587);
constexpr HRESULT DDERR_CANTCREATEDC = make_ddhresult(589);
constexpr HRESULT DDERR_NODIRECTDRAWHW = make_ddhresult(604);
constexpr HRESULT DDERR_DCALREADYCREATED = make_ddhresult(620);

constexpr bool dd_failed(HRESULT result) {
    return result < 0;
}

// set_cooperative_level
constexpr uint32_t DDSCL_FULLSCREEN = 0x0001;
constexpr uint32_t DDSCL_ALLOWREBOOT = 0x0002;
constexpr uint32_t DDSCL_NORMAL = 0x0008;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x0010;

// SurfaceDesc::flags: which fields are valid
constexpr uint32_t DDSD_CAPS = 0x00000001;
constexpr uint32_t DDSD_HEIGHT = 0x00000002;
constexpr uint32_t DDSD_WIDTH = 0x00000004;
constexpr uint32_t DDSD_PITCH = 0x00000008;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr uint32_t DDSD_LPSURFACE = 0x00000800;
constexpr uint32_t DDSD_PIXELFORMAT = 0x00001000;
constexpr uint32_t DDSD_REFRESHRATE = 0x00020000;

// SurfaceCaps::caps
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x00000004;
constexpr uint32_t DDSCAPS_COMPLEX = 0x00000008;
constexpr uint32_t DDSCAPS_FLIP = 0x00000010;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x00002000;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr uint32_t DDSCAPS_LOCALVIDMEM = 0x10000000;

// DDPixelFormat::flags
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr uint32_t DDPF_RGB = 0x00000040;

// lock
constexpr uint32_t DDLOCK_WAIT = 0x00000001;
constexpr uint32_t DDLOCK_READONLY = 0x00000010;
constexpr uint32_t DDLOCK_WRITEONLY = 0x00000020;
constexpr uint32_t DDLOCK_DONOTWAIT = 0x00004000;

// blt
constexpr uint32_t DDBLT_ASYNC = 0x00000200;
constexpr uint32_t DDBLT_COLORFILL = 0x00000400;
constexpr uint32_t DDBLT_WAIT = 0x01000000;
constexpr uint32_t DDBLT_DONOTWAIT = 0x08000000;

// flip
constexpr uint32_t DDFLIP_WAIT = 0x00000001;
constexpr uint32_t DDFLIP_DONOTWAIT = 0x00000020;

// The sizes callers put in the size fields, as the descriptions have always had them.
constexpr uint32_t DDSURFACEDESC2_SIZE = 124;
constexpr uint32_t DDPIXELFORMAT_SIZE = 32;

struct DDPixelFormat {
    uint32_t size = 0;  // DDPIXELFORMAT_SIZE
    uint32_t flags = 0;
    uint32_t four_cc = 0;
    uint32_t rgb_bit_count = 0;
    uint32_t r_bit_mask = 0;
    uint32_t g_bit_mask = 0;
    uint32_t b_bit_mask = 0;
    uint32_t rgb_alpha_bit_mask = 0;
};

struct SurfaceCaps {
    uint32_t caps = 0;
    uint32_t caps2 = 0;
};

struct SurfaceDesc {
    uint32_t size = 0;  // DDSURFACEDESC2_SIZE
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t pitch = 0;  // bytes from one row to the next
    uint32_t back_buffer_count = 0;
    uint32_t refresh_rate = 0;
    void* surface = nullptr;  // the locked memory
    DDPixelFormat pixel_format;
    SurfaceCaps caps;
};

struct BltFx {
    uint32_t fill_color = 0;  // a pixel value of the destination's format
};

struct DeviceState;
struct SurfaceState;
struct ClipperState;

// Restricts blits onto the primary surface to the client area of a window.
class Clipper {
  public:
    ~Clipper();
    HRESULT set_window(uint32_t flags, WindowHandle window);
    HRESULT get_window(WindowHandle* window) const;

  private:
    friend class DirectDraw;
    friend class Surface;
    explicit Clipper(std::shared_ptr<ClipperState> state);
    std::shared_ptr<ClipperState> state_;
};

// One reference to a surface. Destroying it releases the reference; the surface itself lives
// while anything holds it (the primary holds its back buffer, a surface its clipper).
class Surface {
  public:
    ~Surface();

    // Locks the whole surface (rect nullptr) or a part; desc receives the memory pointer of the
    // rectangle's top-left pixel, the pitch and the format. desc->size must be
    // DDSURFACEDESC2_SIZE.
    HRESULT lock(const Rect* rect, SurfaceDesc* desc, uint32_t flags);
    HRESULT unlock(const Rect* rect);

    // Copies (stretching by nearest neighbour when the sizes differ) source_rect of source onto
    // dest_rect (nullptr: whole surfaces), or with DDBLT_COLORFILL fills dest_rect with
    // fx->fill_color. Rectangles must lie inside their surfaces, except that a clipper clips
    // the destination. On the primary of a window the destination is in screen coordinates.
    HRESULT blt(const Rect* dest_rect, Surface* source, const Rect* source_rect, uint32_t flags,
                const BltFx* fx);
    // Shows the back buffer: front and back exchange their memory. Only the primary of a flip
    // chain; override must be nullptr or the back buffer.
    HRESULT flip(Surface* override_surface, uint32_t flags);
    // A full-screen show's way onto the screen without the back buffer and the flip's copy: the
    // screen's own pixels for the next frame (Screen::lock_frame), to draw it straight into, and
    // showing the part changed. Only the primary of a flip chain, and only while the screen's
    // pixels are the mode's size and format (DDERR_UNSUPPORTED otherwise, e.g. a depth made in
    // memory, or a screen that shows nothing now). desc receives the pixels as lock gives a
    // surface's; *kept tells whether they still hold what unlock_screen showed from the same
    // memory last (nothing else of this object drew on the screen since; a screen may hand out
    // more than one block of memory in turn). The surface is busy until unlock_screen; the front
    // and the back buffer keep their memory as it was.
    HRESULT lock_screen(SurfaceDesc* desc, bool* kept);
    HRESULT unlock_screen(const Rect& changed);

    // The back buffer of a flip chain (DDSCAPS_BACKBUFFER), as a new reference.
    HRESULT get_attached_surface(const SurfaceCaps& caps, std::unique_ptr<Surface>* surface);

    HRESULT get_surface_desc(SurfaceDesc* desc) const;
    HRESULT get_pixel_format(DDPixelFormat* format) const;
    HRESULT set_clipper(Clipper* clipper);

    // A device context drawing into the surface; the surface is busy until release_dc.
    HRESULT get_dc(DeviceContext** dc);
    HRESULT release_dc(DeviceContext* dc);

    // DD_OK when the surface is usable, DDERR_SURFACELOST when it must be restored.
    HRESULT is_lost() const;
    // Gives a lost surface its memory back (the contents are whatever was there). The primary
    // restores its back buffer too. DDERR_WRONGMODE when the display mode changed since the
    // surface was made (it must be made anew), DDERR_NOEXCLUSIVEMODE while the screen is away.
    HRESULT restore();

  private:
    friend class DirectDraw;
    explicit Surface(std::shared_ptr<SurfaceState> state);
    std::shared_ptr<SurfaceState> state_;
};

class DirectDraw {
  public:
    // Gives up exclusive mode (and with it any display mode set) and makes the surfaces of this
    // object unusable.
    ~DirectDraw();

    // DDSCL_NORMAL, or DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN (optionally | DDSCL_ALLOWREBOOT),
    // which puts the window over the whole screen. Only one object at a time is exclusive:
    // DDERR_EXCLUSIVEMODEALREADYSET for a second.
    HRESULT set_cooperative_level(WindowHandle window, uint32_t flags);

    // Exclusive mode only. Any size the monitor has, at 8, 16, 24 or 32 bits (the depth is
    // made in memory when it differs from the desktop's); refresh_rate 0 takes any. Surfaces in
    // video memory are lost.
    HRESULT set_display_mode(uint32_t width, uint32_t height, uint32_t bits_per_pixel,
                             uint32_t refresh_rate, uint32_t flags);
    HRESULT restore_display_mode();
    // Width, height, refresh rate and pixel format of the mode now; desc->size must be
    // DDSURFACEDESC2_SIZE.
    HRESULT get_display_mode(SurfaceDesc* desc);
    // Every mode set_display_mode accepts.
    HRESULT enum_display_modes(std::vector<SurfaceDesc>* modes);

    // The primary surface (DDSCAPS_PRIMARYSURFACE; in exclusive mode with DDSD_BACKBUFFERCOUNT
    // 1 and DDSCAPS_FLIP | DDSCAPS_COMPLEX a flip chain) or an off-screen surface (DDSD_WIDTH,
    // DDSD_HEIGHT, optionally DDSD_PIXELFORMAT; DDSCAPS_VIDEOMEMORY, DDSCAPS_SYSTEMMEMORY or
    // either). desc.size must be DDSURFACEDESC2_SIZE.
    HRESULT create_surface(const SurfaceDesc& desc, std::unique_ptr<Surface>* surface);
    HRESULT create_clipper(uint32_t flags, std::unique_ptr<Clipper>* clipper);

    // DD_OK while this object may draw; DDERR_NOEXCLUSIVEMODE when its exclusive window lost
    // the screen; DDERR_EXCLUSIVEMODEALREADYSET when another object holds the screen;
    // DDERR_WRONGMODE after the desktop's mode changed under a normal-mode object.
    HRESULT test_cooperative_level();
    // Restores every lost surface of this object; the first failure is returned.
    HRESULT restore_all_surfaces();

  private:
    friend HRESULT direct_draw_create_ex(std::unique_ptr<DirectDraw>* ddraw);
    explicit DirectDraw(std::shared_ptr<DeviceState> state);
    std::shared_ptr<DeviceState> state_;
};

// A DirectDraw object on the current screen (screen.h); DDERR_NODIRECTDRAWHW without one.
HRESULT direct_draw_create_ex(std::unique_ptr<DirectDraw>* ddraw);

// How much "video memory" surfaces may take together (256 MiB unless set); a surface asked for
// in video memory beyond it fails with DDERR_OUTOFVIDEOMEMORY.
void set_video_memory_size(uint64_t bytes);
uint64_t video_memory_size();
