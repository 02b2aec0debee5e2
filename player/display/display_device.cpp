/*
 * Creates, replaces and releases the DirectDraw device the show draws on, in full screen, in a
 * window or as a child preview. set_up_display picks the form; each form builds a DisplayDevice
 * with a primary and a back surface, then a separate frame surface whose pixel format is read into
 * the shared display state. The show's set-up falls back from one form to the other before it
 * reports an error. A device must exist before its frame surface, and release_display drops them
 * in the reverse order. DisplayDevice::present then brings the back surface to the screen.
 */
#include "player/display/display_device.h"

#include <cstring>

#include "platform/ddraw/screen.h"
#include "player/display/display_state.h"
#include "player/display/display_window.h"
#include "player/display/monitor_layout.h"
#include "player/display/pixel_format.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"

namespace {

uint32_t window_style(WindowHandle window) {
    return uint32_t(get_window_long_ptr(window, GWL_STYLE));
}

void set_window_style(WindowHandle window, uint32_t style) {
    set_window_long_ptr(window, GWL_STYLE, intptr_t(style));
}

// Every form starts the same: the old objects go, a new DirectDraw object comes with the
// cooperative level of the form.
HRESULT start_device(DisplayDevice& d, WindowHandle window, uint32_t level) {
    // Runs while d.window still names the old window, so the normal cooperative level is given
    // back to the window that held the old one.
    d.release_objects();
    if (dd_failed(direct_draw_create_ex(&d.ddraw))) return E_FAIL;
    if (dd_failed(d.ddraw->set_cooperative_level(window, level))) return E_FAIL;
    return DD_OK;
}

// And ends the same, once its surfaces are made: the device serves the window.
HRESULT finish_device(DisplayDevice& d, WindowHandle window, int32_t windowed) {
    d.window = window;
    // Must be set before update_dest_rect, which chooses between screen and client area by it.
    d.windowed = windowed;
    d.update_dest_rect();
    return DD_OK;
}

// The primary and its back buffer as a flip chain.
HRESULT create_flip_chain(DisplayDevice& d) {
    SurfaceDesc desc = new_surface_desc();
    // DirectDraw reads only the fields named in flags, so the back buffer count would be ignored
    // without its flag.
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.back_buffer_count = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    if (dd_failed(d.ddraw->create_surface(desc, &d.primary))) return E_FAIL;
    // The back buffer came into being with the primary, so it is fetched from the chain rather
    // than created.
    SurfaceCaps caps;
    caps.caps = DDSCAPS_BACKBUFFER;
    if (dd_failed(d.primary->get_attached_surface(caps, &d.back))) return E_FAIL;
    return DD_OK;
}

// The primary of a window, an off-screen back of width × height, and a clipper that keeps blits
// inside the window.
HRESULT create_window_surfaces(DisplayDevice& d, WindowHandle window, int32_t width,
                               int32_t height) {
    SurfaceDesc desc = new_surface_desc();
    // No size is given, because the primary is the whole visible screen even for a windowed
    // device. That is also why the clipper is needed.
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    if (dd_failed(d.ddraw->create_surface(desc, &d.primary))) return E_FAIL;
    // Must precede the casts below, where -1 would become a width of over four billion.
    if (width <= 0 || height <= 0) return E_FAIL;
    SurfaceDesc back = new_surface_desc();
    back.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    back.width = uint32_t(width);
    back.height = uint32_t(height);
    back.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    if (dd_failed(d.ddraw->create_surface(back, &d.back))) return E_FAIL;
    std::unique_ptr<Clipper> clipper;
    if (dd_failed(d.ddraw->create_clipper(0, &clipper))) return E_FAIL;
    if (dd_failed(clipper->set_window(0, window))) return E_FAIL;
    if (dd_failed(d.primary->set_clipper(clipper.get()))) return E_FAIL;
    return DD_OK;
}

// Ends a failed set-up: the device a failed attempt left behind goes first, so that the box can
// appear.
bool fail_setup(int32_t code) {
    // The code passed on tells which step failed: 1 and 2 come from the preview, 3 to 6 from the
    // show. The constant false lets callers return this call directly.
    release_display();
    if (display::state().report_display_error) display::state().report_display_error(code);
    return false;
}

}  // namespace

// ---- DisplayDevice ---------------------------------------------------------------------------

DisplayDevice::~DisplayDevice() {
    // The qualified name fixes the call to this class's own version.
    DisplayDevice::release_objects();
}

void DisplayDevice::release_objects() {
    // The surfaces were made by the DirectDraw object, so they go before it. The object then
    // leaves exclusive mode before it is dropped. A second call finds null pointers and does
    // nothing.
    back.reset();
    primary.reset();
    if (ddraw) {
        ddraw->set_cooperative_level(window, DDSCL_NORMAL);
        ddraw.reset();
    }
}

// Full screen in a mode of the caller's choice. DirectDraw allows the mode change only after the
// exclusive level is set, which start_device has done by then.
HRESULT DisplayDevice::init_exclusive(WindowHandle w, int32_t width, int32_t height, int32_t bpp) {
    if (HRESULT r = start_device(*this, w, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN); dd_failed(r)) {
        return r;
    }
    if (width <= 0 || height <= 0 || bpp <= 0) return E_FAIL;
    if (dd_failed(
            ddraw->set_display_mode(uint32_t(width), uint32_t(height), uint32_t(bpp), 0, 0))) {
        return E_FAIL;
    }
    if (HRESULT r = create_flip_chain(*this); dd_failed(r)) return r;
    return finish_device(*this, w, 0);
}

// Full screen in the mode the screen already has: it is read and set again unchanged, with its
// refresh rate, where init_exclusive passes 0 and leaves the rate to the driver.
HRESULT DisplayDevice::init_exclusive_current(WindowHandle w) {
    if (HRESULT r = start_device(*this, w, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
        dd_failed(r)) {
        return r;
    }
    SurfaceDesc mode = new_surface_desc();
    if (dd_failed(ddraw->get_display_mode(&mode))) return E_FAIL;
    if (dd_failed(ddraw->set_display_mode(mode.width, mode.height, mode.pixel_format.rgb_bit_count,
                                          mode.refresh_rate, 0))) {
        return E_FAIL;
    }
    if (HRESULT r = create_flip_chain(*this); dd_failed(r)) return r;
    return finish_device(*this, w, 0);
}

HRESULT DisplayDevice::init_windowed(WindowHandle w, int32_t width, int32_t height) {
    if (HRESULT r = start_device(*this, w, DDSCL_NORMAL); dd_failed(r)) return r;

    // An ordinary framed window; the system menu is create_device's business.
    const uint32_t frame = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX;
    // Clears the popup and frame bits and sets the frame bits again; other bits, such as
    // visibility, stay. This precedes the sizing below, because the frame's thickness decides how
    // large the window must be for a given client area.
    set_window_style(w, (window_style(w) & ~(WS_POPUP | frame)) | frame);

    DisplayWindowLink& link = display_window_link();
    if (!link.size_client_area(w, width, height, link.has_menu(w))) return E_FAIL;
    if (!link.leave_topmost(w)) return E_FAIL;

    Rect outer, work;
    // Moves the window only when its left or top edge lies outside the work area, and only along
    // the edges concerned: a corner at (-20, 40) with a work area from (0, 0) goes to (0, 40). If
    // either rectangle cannot be had, the window stays where it is and set-up goes on.
    if (link.window_rect(w, &outer) && link.work_area(&work) &&
        (outer.left < work.left || outer.top < work.top)) {
        if (!link.move_corner(w, outer.left < work.left ? work.left : outer.left,
                              outer.top < work.top ? work.top : outer.top)) {
            return E_FAIL;
        }
    }

    if (HRESULT r = create_window_surfaces(*this, w, width, height); dd_failed(r)) return r;
    return finish_device(*this, w, 1);
}

// Like init_windowed, but the window's style is left alone, no menu is counted in its size and it
// is not moved into the work area. It also counts as windowed, so present() blits instead of
// flipping.
HRESULT DisplayDevice::init_child(WindowHandle w, int32_t width, int32_t height) {
    if (HRESULT r = start_device(*this, w, DDSCL_NORMAL); dd_failed(r)) return r;
    DisplayWindowLink& link = display_window_link();
    if (!link.size_client_area(w, width, height, false)) return E_FAIL;
    if (!link.leave_topmost(w)) return E_FAIL;
    if (HRESULT r = create_window_surfaces(*this, w, width, height); dd_failed(r)) return r;
    return finish_device(*this, w, 1);
}

void DisplayDevice::update_dest_rect() {
    if (!windowed) {
        // The screen as the mode now shows it.
        SurfaceDesc mode = new_surface_desc();
        // If the query fails, the previous rectangle stays in force.
        if (ddraw && !dd_failed(ddraw->get_display_mode(&mode))) {
            dest_rect = Rect{0, 0, int32_t(mode.width), int32_t(mode.height)};
        }
        return;
    }
    Rect client;
    // Screen coordinates are needed because the windowed blit targets the primary, which spans the
    // screen. The rectangle goes stale when the window moves, so this has to be called again after
    // each move.
    if (display_window_link().client_rect_on_screen(window, &client)) dest_rect = client;
}

HRESULT DisplayDevice::present() {
    if (!primary || !back) return E_POINTER;
    HRESULT r;
    // The flip returns at once when the hardware is busy, so the loop repeats it until it is
    // accepted; the blit waits by its own flag. Any other result ends the loop.
    do {
        r = windowed ? primary->blt(&dest_rect, back.get(), nullptr, DDBLT_WAIT, nullptr)
                     : primary->flip(nullptr, DDFLIP_DONOTWAIT);
    } while (r == DDERR_WASSTILLDRAWING);
    // Restoring gives lost surfaces their memory back but not their pixels. The loss is still
    // returned, so the caller knows that this frame was not shown.
    if (r == DDERR_SURFACELOST) {
        primary->restore();
        back->restore();
    }
    return r;
}

HRESULT create_offscreen_surface(DisplayDevice& device, int32_t width, int32_t height,
                                 uint32_t memory_caps, std::unique_ptr<SurfaceHolder>* holder) {
    // Emptied first and filled only at the end, so after any failure the caller holds null, never
    // a half-made surface.
    holder->reset();
    if (!device.ddraw) return E_POINTER;
    if (width <= 0 || height <= 0) return DDERR_INVALIDPARAMS;
    SurfaceDesc desc = new_surface_desc();
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | memory_caps;
    auto made = std::make_unique<SurfaceHolder>();
    if (HRESULT r = device.ddraw->create_surface(desc, &made->surface); dd_failed(r)) return r;
    // The request named only size and memory. Reading the description back gives what the surface
    // really got, such as its pitch and pixel format.
    made->desc = new_surface_desc();
    if (HRESULT r = made->surface->get_surface_desc(&made->desc); dd_failed(r)) return r;
    *holder = std::move(made);
    return DD_OK;
}

// ---- Set-up ----------------------------------------------------------------------------------

bool set_up_display(WindowHandle window, SetupReason reason) {
    // The preview takes its size from the start-up state and has no use for the reason.
    if (startup::state().start_mode == StartMode::Preview) {
        return set_up_preview_display(window, startup::state().preview_width,
                                      startup::state().preview_height);
    }
    return set_up_show_display(window, reason);
}

bool set_up_show_display(WindowHandle window, SetupReason reason) {
    DisplayWindowLink& link = display_window_link();
    // The placement to come back to. A window that a full-screen device covers has none worth
    // keeping, so a set-up again in full screen keeps the one from before full screen.
    const bool covered = display::state().display && !display::state().display->windowed;
    // With full_screen set, the rectangle is taken only for SameMode while no full-screen device
    // exists, as on a start straight into full screen. A Toggle out of full screen keeps the
    // stored one, which is the place to return to.
    if (!(display::state().full_screen && (reason != SetupReason::SameMode || covered))) {
        link.window_rect(window, &display::state().saved_window_rect);
    }
    // Moves the stored corner to (60, 60) and keeps the size: a 640 by 480 window at (300, 200)
    // becomes (60, 60) to (700, 540).
    if (reason == SetupReason::ModeChanged) {
        display::state().saved_window_rect =
            Rect{60, 60, 60 + display::state().saved_window_rect.width(),
                 60 + display::state().saved_window_rect.height()};
    }
    // Read once before create_device can change the mode, so both forms below work from the same
    // figures.
    const DesktopFacts desktop = query_desktop();
    // Comes after the rectangle is stored, since that test needs the form being left, not the one
    // being entered.
    if (reason == SetupReason::Toggle) display::state().full_screen = !display::state().full_screen;

    bool windowed_tried = false;
    bool full_screen_tried = false;
    // Tries the wanted form, then the other, and gives up on coming back to the first. Starting
    // windowed, two failures end with code 3; starting in full screen, with code 5.
    for (;;) {
        if (!display::state().full_screen) {
            if (windowed_tried) return fail_setup(3);
            take_screen_monitors(false, 0, 0);
            // Leaves room around the frame: a desktop of 1920 by 1080 gives limits of 1860 by
            // 1020.
            fit_frame_size(desktop.width - 60, desktop.height - 60);
            startup::state().display_width = show::state().frame_width;
            startup::state().display_height = show::state().frame_height;
            if (!dd_failed(create_device(window, false, show::state().frame_width,
                                         show::state().frame_height, desktop.bits_per_pixel,
                                         false))) {
                if (dd_failed(create_frame_surface(show::state().frame_width,
                                                   show::state().frame_height))) {
                    // A missing frame surface ends the set-up at once; the other form is tried
                    // only when the device itself fails.
                    return fail_setup(4);
                }
                // Making the device resized the window, so the stored placement is put back
                // afterwards and the destination rectangle is measured again at the new place.
                link.move_window(window, display::state().saved_window_rect, true);
                display::state().display->update_dest_rect();
                return true;
            }
            display::state().full_screen = true;
            windowed_tried = true;
        } else {
            if (full_screen_tried) return fail_setup(5);
            bool made = false;
            take_screen_monitors(false, 0, 0);
            // A desktop of fewer than 8 bits per pixel skips this attempt and goes straight to 800
            // by 600.
            if (desktop.bits_per_pixel >= 8) {
                startup::state().display_width = desktop.width;
                startup::state().display_height = desktop.height;
                made = !dd_failed(create_device(window, true, desktop.width, desktop.height,
                                                desktop.bits_per_pixel, true));
                // The desktop's mode shows every monitor; a mode of our own shows one.
                take_screen_monitors(made, desktop.width, desktop.height);
            }
            if (!made) {
                startup::state().display_width = 800;
                startup::state().display_height = 600;
                // From the deepest colour down, stopping at the first that works. Each attempt
                // begins with create_device releasing what the one before left.
                for (int32_t bpp : {32, 24, 16, 8}) {
                    if (!dd_failed(create_device(window, true, 800, 600, bpp, false))) {
                        made = true;
                        break;
                    }
                }
            }
            if (made) {
                // By now the display size is that of the attempt that succeeded, either the
                // desktop's or 800 by 600.
                fit_frame_to_display();
                if (dd_failed(create_frame_surface(show::state().frame_width,
                                                   show::state().frame_height))) {
                    return fail_setup(6);
                }
                return true;
            }
            display::state().full_screen = false;
            full_screen_tried = true;
        }
    }
}

// Has no second form to fall back on: a failed device or frame surface is reported at once. The
// device comes first because create_frame_surface refuses to work without one.
bool set_up_preview_display(WindowHandle window, int32_t width, int32_t height) {
    startup::state().display_width = width;
    startup::state().display_height = height;
    take_screen_monitors(false, 0, 0);
    if (dd_failed(create_preview_device(window, width, height))) return fail_setup(1);
    fit_frame_size(width, height);
    if (dd_failed(create_frame_surface(show::state().frame_width, show::state().frame_height)))
        return fail_setup(2);
    return true;
}

HRESULT create_device(WindowHandle window, bool full, int32_t width, int32_t height, int32_t bpp,
                      bool keep_mode) {
    // The old device goes before the new one is made, so two never compete for the screen. On
    // failure the new, incomplete device stays in the display state until the next
    // release_display.
    release_display();
    display::state().display = std::make_unique<DisplayDevice>();
    DisplayWindowLink& link = display_window_link();
    if (full) {
        HRESULT r = keep_mode
                        ? display::state().display->init_exclusive_current(window)
                        : display::state().display->init_exclusive(window, width, height, bpp);
        if (dd_failed(r)) return r;
        link.set_show_menu(window, false);
        // The system menu bit goes in full screen and comes back in the windowed branch, so
        // switching forms leaves the window as it was. Both happen only after the device was made.
        set_window_style(window, window_style(window) & ~WS_SYSMENU);
    } else {
        HRESULT r = display::state().display->init_windowed(window, width, height);
        if (dd_failed(r)) return r;
        set_window_style(window, window_style(window) | WS_SYSMENU);
        link.set_show_menu(window, true);
        // The menu bar moved the client area down.
        display::state().display->update_dest_rect();
    }
    take_cursor_position();
    // New surfaces hold undefined pixels, so the back is blacked out before anything can be
    // presented.
    clear_surface(display::state().display->back.get());
    // Only in full screen: a windowed primary is the whole desktop, and clearing it would wipe
    // other programs' windows too.
    if (full) clear_surface(display::state().display->primary.get());
    return DD_OK;
}

HRESULT create_preview_device(WindowHandle window, int32_t width, int32_t height) {
    release_display();
    display::state().display = std::make_unique<DisplayDevice>();
    HRESULT r = display::state().display->init_child(window, width, height);
    if (dd_failed(r)) return r;
    take_cursor_position();
    clear_surface(display::state().display->back.get());
    return DD_OK;
}

HRESULT create_frame_surface(int32_t width, int32_t height) {
    display::state().frame_surface.reset();
    if (!display::state().display) return E_POINTER;
    std::unique_ptr<SurfaceHolder> holder;
    // Video memory is tried first and system memory only when that fails, so the second error is
    // the one returned.
    HRESULT r = create_offscreen_surface(*display::state().display, width, height,
                                         DDSCAPS_VIDEOMEMORY, &holder);
    if (dd_failed(r)) {
        r = create_offscreen_surface(*display::state().display, width, height, DDSCAPS_SYSTEMMEMORY,
                                     &holder);
        if (dd_failed(r)) return r;
    }
    // Has to be stored before the next two calls, since read_frame_format looks for the surface in
    // the display state.
    display::state().frame_surface = std::move(holder);
    clear_surface(display::state().frame_surface->surface.get());
    read_frame_format();
    return DD_OK;
}

void release_display() {
    // The frame surface belongs to the device's DirectDraw object, so it goes first.
    display::state().frame_surface.reset();
    display::state().display.reset();
}

DesktopFacts query_desktop() {
    DesktopFacts facts;
    Screen* screen = current_screen();
    // Without a screen the defaults of DesktopFacts are returned and known is not set here.
    if (!screen) return facts;
    ScreenMode mode = screen->desktop_mode();
    facts.width = mode.width;
    facts.height = mode.height;
    facts.bits_per_pixel = mode.bits_per_pixel;
    facts.known = true;
    return facts;
}

HRESULT clear_surface(Surface* surface) {
    if (!surface) return E_POINTER;
    SurfaceDesc desc = new_surface_desc();
    if (HRESULT r = surface->lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY); dd_failed(r)) {
        return r;
    }
    // The pitch is signed, and a negative one would become an enormous size in the cast.
    if (desc.surface && desc.pitch > 0) {
        // Counts bytes by pitch, not by width, so padding at the row ends is covered: 600 rows
        // with a pitch of 3200 make 1,920,000 bytes. The factors are widened before they are
        // multiplied.
        std::memset(desc.surface, 0, size_t(desc.height) * size_t(desc.pitch));
    }
    surface->unlock(nullptr);
    return DD_OK;
}

void read_frame_format() {
    DDPixelFormat format;
    // DirectDraw expects the structure's size to be filled in before the call.
    format.size = DDPIXELFORMAT_SIZE;
    if (!display::state().frame_surface || !display::state().frame_surface->surface ||
        dd_failed(display::state().frame_surface->surface->get_pixel_format(&format))) {
        // With no surface or no readable format, 32 bits and the default layout are assumed, so
        // the tables below are built either way.
        startup::state().display_bpp = 32;
        display::state().frame_format.set_default(32);
    } else {
        startup::state().display_bpp = int32_t(format.rgb_bit_count);
        display::state().frame_format.set_from_masks(
            int32_t(format.rgb_bit_count), format.r_bit_mask, format.g_bit_mask, format.b_bit_mask);
    }
    // Must follow the choice of format, because the tables are made from it.
    display::state().frame_format.build_tables();
}
