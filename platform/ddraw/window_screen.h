#pragma once
// DirectDraw on the window layer's windows: modes come from SDL, everything about windows from
// the window layer, so that full screen hides the menu bar and grabs the keyboard there, and a
// child window draws into its part of its parent's native window. Programs that show windows
// install it with set_screen after open_screen.

#include "platform/ddraw/screen.h"
#include "platform/ddraw/x11_frames.h"

class WindowScreen : public Screen {
  public:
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
    FullScreenFrames frames_;
};

// The window's client area in screen coordinates; false while the window is hidden.
bool client_rect_on_screen(WindowHandle window, Rect* rect);
