#pragma once
// The screen on SDL2: the desktop's mode and the monitor's sizes of SDL's first display, full
// screen through SDL's full-screen windows (a real mode change for a size other than the
// desktop's), and the framebuffers of SDL windows. The framebuffer is SDL's window surface made
// without acceleration (hint SDL_FRAMEBUFFER_ACCELERATION=0), so that under X it is shared memory
// in the screen's own depth.
//
// A window handle reaches its SDL window through the lookup the window layer installs, or else
// through the windows attached here. A window may be only part of a native window (a child
// drawn inside its parent's): the lookup then names that part.

#include <map>
#include <memory>

#include "platform/ddraw/screen.h"

struct SDL_Window;
struct SDL_Surface;

class SdlScreen : public Screen {
  public:
    // Starts SDL's video; nullptr when no video driver can start.
    static std::unique_ptr<SdlScreen> create();
    ~SdlScreen() override;
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    // Where a window is: its native window and the part of that one's client area it covers
    // (an empty area: all of it).
    struct Place {
        SDL_Window* native = nullptr;
        Rect area;
    };
    using WindowLookup = bool (*)(WindowHandle window, void* context, Place* place);
    // How handles find their SDL windows (nullptr: only the attached ones).
    void set_window_lookup(WindowLookup lookup, void* context);
    // A whole native window for a handle, for programs and tests without the window layer.
    void attach_window(WindowHandle window, SDL_Window* native);
    void detach_window(WindowHandle window);

    ScreenMode desktop_mode() override;
    std::vector<ScreenMode> monitor_modes() override;
    bool enter_full_screen(WindowHandle window, int width, int height, int refresh_rate) override;
    void leave_full_screen(WindowHandle window) override;
    bool holds_screen(WindowHandle window) override;
    bool client_rect(WindowHandle window, Rect* rect) override;
    bool lock_framebuffer(WindowHandle window, PixelView* view) override;
    void unlock_framebuffer(WindowHandle window, const Rect& changed) override;

  private:
    SdlScreen() = default;
    bool place_of(WindowHandle window, Place* place) const;
    SDL_Window* native_of(WindowHandle window) const;

    WindowLookup lookup_ = nullptr;
    void* lookup_context_ = nullptr;
    std::map<WindowHandle, SDL_Window*> attached_;
    std::map<WindowHandle, bool> had_focus_;  // since the window went full screen
    struct Locked {
        SDL_Surface* surface;
        Rect area;
    };
    std::map<WindowHandle, Locked> locked_;
};

// The SdlScreen that current_screen() falls back on, made on first use; nullptr without video.
SdlScreen* default_sdl_screen();
