#pragma once
// A screen kept in memory: windows are rectangles with framebuffers of their own, the desktop's
// mode and the monitor's sizes are whatever the owner says. For running the display headless
// (tests, tools) and for playing the events a real screen has: another program changing the
// mode, a full-screen window losing the screen.

#include <map>
#include <utility>
#include <vector>

#include "platform/ddraw/screen.h"

class MemoryScreen : public Screen {
  public:
    // The desktop's mode is always one of the monitor's.
    explicit MemoryScreen(const ScreenMode& desktop, std::vector<ScreenMode> monitor = {});

    // A window whose client area lies at the rectangle (screen coordinates).
    void add_window(WindowHandle window, const Rect& client);
    void remove_window(WindowHandle window);
    void move_window(WindowHandle window, const Rect& client);
    // Another program sets the desktop's mode.
    void set_desktop_mode(const ScreenMode& mode);
    // The monitors showing the desktop (a monitor plugged in or out); empty: one monitor showing
    // the whole desktop, as at the start.
    void set_monitors(std::vector<Rect> monitors) { monitors_ = std::move(monitors); }
    // The full-screen window loses (false) or regains the screen.
    void set_screen_held(WindowHandle window, bool held);

    // What the window shows now (row 0 at the top); an empty view for an unknown window.
    PixelView framebuffer(WindowHandle window);
    bool is_full_screen(WindowHandle window) const;
    // Size of the mode the monitor shows now (the desktop's unless a full-screen window changed
    // it).
    int shown_width() const { return shown_width_; }
    int shown_height() const { return shown_height_; }
    // How many times the window's framebuffer was shown, and the last part shown.
    int updates(WindowHandle window) const;
    Rect last_update(WindowHandle window) const;

    ScreenMode desktop_mode() override;
    std::vector<ScreenMode> monitor_modes() override;
    std::vector<Rect> monitors() override;
    bool enter_full_screen(WindowHandle window, int width, int height, int refresh_rate) override;
    void leave_full_screen(WindowHandle window) override;
    bool holds_screen(WindowHandle window) override;
    bool client_rect(WindowHandle window, Rect* rect) override;
    bool lock_framebuffer(WindowHandle window, PixelView* view) override;
    void unlock_framebuffer(WindowHandle window, const Rect& changed) override;

  private:
    struct Window {
        Rect client;
        Rect saved_client;
        bool full_screen = false;
        bool held = true;
        std::vector<uint8_t> pixels;
        PixelView view;
        int updates = 0;
        Rect last_update;
    };
    void resize(Window& w, int width, int height);

    ScreenMode desktop_;
    std::vector<ScreenMode> monitor_;
    std::vector<Rect> monitors_;
    std::map<WindowHandle, Window> windows_;
    int shown_width_;
    int shown_height_;
};
