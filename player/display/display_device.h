#pragma once
// The DirectDraw device of a show in its three forms — exclusive full screen with a flip chain,
// an ordinary window with a clipper, the preview child window — the policy that chooses the
// form, the display mode and the colour depth with their fall-backs, the frame surface that
// holds the current frame in the screen's pixel format, and presenting.
//
// The display facts the engine reads (display_width, display_height, display_bpp) are declared
// in player/startup/startup_state.h and set here.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/rect.h"
#include "platform/window/window.h"
#include "player/display/monitor_layout.h"

class DisplayDevice {
  public:
    std::unique_ptr<DirectDraw> ddraw;
    std::unique_ptr<Surface> primary;  // full screen: the front of the flip chain
    // Full screen: the back buffer of the flip chain; windowed: an off-screen surface of the
    // frame size.
    std::unique_ptr<Surface> back;
    WindowHandle window = 0;
    Rect dest_rect;  // where back goes on the screen, screen coordinates
    int32_t windowed = 0;
    // What present_picture last put around the frames straight on the screen: the monitors'
    // frames and the bands' colour and pixel value.
    struct ScreenBands {
        bool drawn = false;
        std::vector<MonitorFrame> frames;
        uint32_t colour = 0;
        uint32_t pixel = 0;
    };
    ScreenBands screen_bands;

    DisplayDevice() = default;
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;
    virtual ~DisplayDevice();

    // Releases back and primary, gives the window back its normal cooperative level and
    // releases the DirectDraw object. Every init starts with it.
    virtual void release_objects();

    // Each failing step answers E_FAIL.
    HRESULT init_exclusive(WindowHandle window, int32_t width, int32_t height, int32_t bpp);
    HRESULT init_exclusive_current(WindowHandle window);  // keeps the desktop's mode
    HRESULT init_windowed(WindowHandle window, int32_t width, int32_t height);
    HRESULT init_child(WindowHandle window, int32_t width, int32_t height);

    // Full screen: the whole screen; windowed: the window's client area on the screen.
    void update_dest_rect();
    // Windowed: back onto the primary at dest_rect; full screen: flip. A lost surface is
    // restored and DDERR_SURFACELOST returned.
    HRESULT present();
};

// A surface description with its size field set, as every call that takes one asks.
inline SurfaceDesc new_surface_desc() {
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    return desc;
}

// An off-screen surface and the description it reported when made.
struct SurfaceHolder {
    std::unique_ptr<Surface> surface;
    SurfaceDesc desc;
};

// E_POINTER without a DirectDraw object; memory_caps is DDSCAPS_VIDEOMEMORY or
// DDSCAPS_SYSTEMMEMORY.
HRESULT create_offscreen_surface(DisplayDevice& device, int32_t width, int32_t height,
                                 uint32_t memory_caps, std::unique_ptr<SurfaceHolder>* holder);

// Why the display is set up again.
enum class SetupReason {
    Toggle,       // between full screen and window
    SameMode,     // as before
    ModeChanged,  // another program changed the display mode
};

// For the preview (start mode Preview) set_up_preview_display with the preview size whatever
// the reason, else set_up_show_display.
bool set_up_display(WindowHandle window, SetupReason reason);
bool set_up_show_display(WindowHandle window, SetupReason reason);
bool set_up_preview_display(WindowHandle window, int32_t width, int32_t height);

HRESULT create_device(WindowHandle window, bool full, int32_t width, int32_t height, int32_t bpp,
                      bool keep_mode);
HRESULT create_preview_device(WindowHandle window, int32_t width, int32_t height);
// A new frame surface in the screen's format, in video memory if it can be had, else in system
// memory; cleared, and frame_format read from it.
HRESULT create_frame_surface(int32_t width, int32_t height);
// Deletes the frame surface and the device.
void release_display();

struct DesktopFacts {
    int32_t width = 640;
    int32_t height = 480;
    int32_t bits_per_pixel = 8;
    bool known = false;
};
DesktopFacts query_desktop();

// Zeroes the whole surface; a failed lock is returned and nothing is written.
HRESULT clear_surface(Surface* surface);
// display_bpp and frame_format from the frame surface (32 bits, 888 when it reports nothing).
void read_frame_format();
