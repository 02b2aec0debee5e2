/*
 * Plays the real screen in memory: a map holds, by handle, each window's rectangle, pixel buffer
 * and a view onto that buffer. Adding a window, changing its size, entering or leaving full screen
 * and setting the desktop's mode all go through resize, which zeroes the pixels and lays them out
 * in the desktop's format, so a view obtained earlier must be fetched again. Locking hands out the
 * view itself; unlocking copies nothing and just counts the update and records the changed
 * rectangle. Apart from add_window, calls with an unknown handle change nothing and return false,
 * zero or an empty value.
 */
#include "platform/ddraw/memory_screen.h"

MemoryScreen::MemoryScreen(const ScreenMode& desktop, std::vector<ScreenMode> monitor)
    : desktop_(desktop),
      monitor_(std::move(monitor)),
      shown_width_(desktop.width),
      shown_height_(desktop.height) {
    // Adds the desktop's mode to monitor_ if the caller left it out; there are no windows to
    // resize yet.
    set_desktop_mode(desktop);
}

void MemoryScreen::resize(Window& w, int width, int height) {
    // A few bytes of padding per row, as real framebuffers have.
    int pitch = width * desktop_.layout.bytes_per_pixel() + 12;
    // At 4 bytes per pixel a width of 100 gives a pitch of 412. The assignment may move the
    // storage, so the view has to be rebuilt after it.
    w.pixels.assign(size_t(pitch) * size_t(height), 0);
    w.view = PixelView{w.pixels.data(), width, height, pitch, desktop_.layout};
}

void MemoryScreen::add_window(WindowHandle window, const Rect& client) {
    // A handle already present keeps its entry, with its full-screen and held flags and update
    // count; just the rectangle and pixels are replaced.
    Window& w = windows_[window];
    w.client = client;
    resize(w, client.width(), client.height());
}

void MemoryScreen::remove_window(WindowHandle window) {
    windows_.erase(window);
}

void MemoryScreen::move_window(WindowHandle window, const Rect& client) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // Compared before client is overwritten: a move without a change of size keeps the pixels.
    bool same_size = it->second.client.width() == client.width() &&
                     it->second.client.height() == client.height();
    it->second.client = client;
    if (!same_size) resize(it->second, client.width(), client.height());
}

void MemoryScreen::set_desktop_mode(const ScreenMode& mode) {
    desktop_ = mode;
    shown_width_ = mode.width;
    shown_height_ = mode.height;
    bool known = false;
    for (const ScreenMode& m : monitor_) {
        known |=
            m.width == mode.width && m.height == mode.height && m.refresh_rate == mode.refresh_rate;
    }
    if (!known) monitor_.push_back(mode);
    // Windows of unchanged size need new buffers too, because the layout, and with it the pitch,
    // may differ.
    for (auto& [handle, w] : windows_)
        resize(w, w.client.width(), w.client.height());
}

void MemoryScreen::set_screen_held(WindowHandle window, bool held) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.held = held;
}

PixelView MemoryScreen::framebuffer(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? PixelView{} : it->second.view;
}

bool MemoryScreen::is_full_screen(WindowHandle window) const {
    auto it = windows_.find(window);
    return it != windows_.end() && it->second.full_screen;
}

int MemoryScreen::updates(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? 0 : it->second.updates;
}

Rect MemoryScreen::last_update(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? Rect{} : it->second.last_update;
}

ScreenMode MemoryScreen::desktop_mode() {
    return desktop_;
}

std::vector<ScreenMode> MemoryScreen::monitor_modes() {
    return monitor_;
}

std::vector<Rect> MemoryScreen::monitors() {
    return monitors_.empty() ? Screen::monitors() : monitors_;
}

bool MemoryScreen::enter_full_screen(WindowHandle window, int width, int height, int refresh_rate) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return false;
    bool known = false;
    for (const ScreenMode& m : monitor_) {
        known |= m.width == width && m.height == height &&
                 (refresh_rate == 0 || m.refresh_rate == refresh_rate);
    }
    if (!known) return false;
    Window& w = it->second;
    // Saved only on the way in: going from 640x480 to 800x600 while already full screen must not
    // overwrite the windowed rectangle that leave_full_screen puts back.
    if (!w.full_screen) w.saved_client = w.client;
    w.full_screen = true;
    w.held = true;
    w.client = Rect{0, 0, width, height};
    resize(w, width, height);
    shown_width_ = width;
    shown_height_ = height;
    return true;
}

void MemoryScreen::leave_full_screen(WindowHandle window) {
    auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.full_screen) return;
    Window& w = it->second;
    w.full_screen = false;
    w.client = w.saved_client;
    resize(w, w.client.width(), w.client.height());
    shown_width_ = desktop_.width;
    shown_height_ = desktop_.height;
}

bool MemoryScreen::holds_screen(WindowHandle window) {
    auto it = windows_.find(window);
    return it != windows_.end() && it->second.held;
}

bool MemoryScreen::client_rect(WindowHandle window, Rect* rect) {
    auto it = windows_.find(window);
    if (it == windows_.end() || it->second.client.empty()) return false;
    *rect = it->second.client;
    return true;
}

bool MemoryScreen::lock_framebuffer(WindowHandle window, PixelView* view) {
    auto it = windows_.find(window);
    if (it == windows_.end() || it->second.pixels.empty()) return false;
    *view = it->second.view;
    return true;
}

void MemoryScreen::unlock_framebuffer(WindowHandle window, const Rect& changed) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    ++it->second.updates;
    it->second.last_update = changed;
}
