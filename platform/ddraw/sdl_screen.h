#pragma once
// The screen on SDL2: the desktop's mode and the monitor's sizes of SDL's first display, the
// monitors as the X server has them (SDL's displays elsewhere), full
// screen through SDL's full-screen windows (a real mode change for a size other than the
// desktop's), and the framebuffers of SDL windows. The framebuffer is SDL's window surface made
// without acceleration (hint SDL_FRAMEBUFFER_ACCELERATION=0), so that under X it is shared memory
// in the screen's own depth.
//
// A window handle reaches its SDL window only through attach_window: this screen is for programs
// and tests without the window layer (window_screen.h puts DirectDraw on the layer's windows).

#include <map>
#include <memory>

#include "platform/ddraw/screen.h"
#include "platform/ddraw/x11_frames.h"

struct SDL_Window;
struct SDL_Surface;

class SdlScreen : public Screen {
  public:
    // Starts SDL's video; nullptr when no video driver can start.
    static std::unique_ptr<SdlScreen> create();
    ~SdlScreen() override;
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    // A whole native window for a handle.
    void attach_window(WindowHandle window, SDL_Window* native);
    void detach_window(WindowHandle window);

    ScreenMode desktop_mode() override;
    std::vector<ScreenMode> monitor_modes() override;
    std::vector<Rect> monitors() override;
    bool enter_full_screen(WindowHandle window, int width, int height, int refresh_rate) override;
    void leave_full_screen(WindowHandle window) override;
    bool holds_screen(WindowHandle window) override;
    bool client_rect(WindowHandle window, Rect* rect) override;
    bool lock_framebuffer(WindowHandle window, PixelView* view) override;
    void unlock_framebuffer(WindowHandle window, const Rect& changed) override;
    // Under X, through images of the window's own (x11_frames.h).
    bool lock_frame(WindowHandle window, PixelView* view) override;
    void show_frame(WindowHandle window, const Rect& changed) override;

  private:
    SdlScreen() = default;
    SDL_Window* native_of(WindowHandle window) const;

    std::map<WindowHandle, SDL_Window*> attached_;
    std::map<WindowHandle, bool> had_focus_;  // since the window went full screen
    std::map<WindowHandle, SDL_Surface*> locked_;
    FullScreenFrames frames_;
};

// The SdlScreen that current_screen() falls back on, made on first use; nullptr without video.
SdlScreen* default_sdl_screen();
