#pragma once
// What the software DirectDraw needs of the real screen: the desktop's mode, the monitor's
// sizes, where the monitors lie on the desktop, full screen for a window, and the framebuffer of
// a window's client area.
//
// Everything else (surfaces, formats, blits, flips, lost surfaces) is plain memory in ddraw.cpp.
// window_screen.h puts this on the window layer's windows, sdl_screen.h on bare SDL2 windows,
// memory_screen.h keeps it in memory for headless runs.

#include <vector>

#include "platform/gdi/pixels.h"
#include "platform/gdi/rect.h"
#include "platform/window/window.h"

struct ScreenMode {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;  // 8, 16, 24 or 32 (a 24-bit X desktop has 32-bit pixels)
    int refresh_rate = 0;    // Hz; 0 when unknown
    PixelLayout layout;
};

class Screen {
  public:
    virtual ~Screen() = default;

    // The desktop's mode now (another program may change it at any time).
    virtual ScreenMode desktop_mode() = 0;
    // The sizes and refresh rates the monitor can show (bits_per_pixel and layout unused).
    virtual std::vector<ScreenMode> monitor_modes() = 0;
    // The rectangles of the monitors that show the desktop, in desktop coordinates; the first
    // is the primary monitor. One monitor showing the whole desktop unless the screen knows
    // better. Monitors come and go while a program runs (plugged, unplugged, rearranged).
    virtual std::vector<Rect> monitors();

    // Makes the window cover the screen at that size: the desktop's size keeps the mode, another
    // one changes it. refresh_rate 0 takes any. False when the monitor lacks the size or the
    // window has nothing on screen.
    virtual bool enter_full_screen(WindowHandle window, int width, int height,
                                   int refresh_rate) = 0;
    // Back to an ordinary window and the desktop's mode.
    virtual void leave_full_screen(WindowHandle window) = 0;
    // False while a full-screen window has lost the screen (minimised, or another window took
    // the input focus from it).
    virtual bool holds_screen(WindowHandle window) = 0;

    // The client area in screen coordinates; false when the window shows nothing.
    virtual bool client_rect(WindowHandle window, Rect* rect) = 0;
    // The pixels of the client area (row 0 at the top) to draw into, and showing the part
    // changed; every successful lock is followed by one unlock.
    virtual bool lock_framebuffer(WindowHandle window, PixelView* view) = 0;
    virtual void unlock_framebuffer(WindowHandle window, const Rect& changed) = 0;

    // The pixels of a full-screen window's next frame, and showing them. By default the
    // framebuffer; a screen may hand out memory of its own, a different block from one frame to
    // the next, so that a frame is drawn while the last one is still on its way to the screen.
    // Every successful lock is followed by one show.
    virtual bool lock_frame(WindowHandle window, PixelView* view) {
        return lock_framebuffer(window, view);
    }
    virtual void show_frame(WindowHandle window, const Rect& changed) {
        unlock_framebuffer(window, changed);
    }
};

// The screen DirectDraw objects are made on. By default an SdlScreen (sdl_screen.h) made on
// first use; set_screen puts another in its place (owned by the caller, living while any
// DirectDraw object does); nullptr returns to the default.
void set_screen(Screen* screen);
// nullptr when there is no screen at all (SDL has no video driver).
Screen* current_screen();
