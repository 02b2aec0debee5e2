#include "platform/sdl/message_box.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <time.h>

#include <cstring>
#include <string>

#include "platform/sdl/screen_state.h"

namespace {

// A display of our own for the bell: the program may ring it before or without any window.
Display* bell_display() {
    static Display* display = [] {
        const char* name = getenv("DISPLAY");
        return name && *name ? XOpenDisplay(nullptr) : nullptr;
    }();
    return display;
}

bool headless_driver() {
    const char* driver = screen_state().open ? screen_driver() : getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

int message_box(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
    // Without a display there is nobody to answer: fail at once rather than wait.
    if (headless_driver()) return 0;
    uint32_t flags = SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    if ((type & 0xF0) == MB_ICONINFORMATION) flags = SDL_MESSAGEBOX_INFORMATION;
    SDL_Window* parent = static_cast<SDL_Window*>(native_sdl_window(owner));
    if (SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", parent) != 0)
        return 0;
    return IDOK;
}

bool message_beep(uint32_t type) {
    (void)type;
    Display* display = bell_display();
    if (!display) return false;
    XBell(display, 0);
    XFlush(display);
    return true;
}

bool beep(uint32_t frequency_hz, uint32_t duration_ms) {
    Display* display = bell_display();
    if (!display) return false;
    XKeyboardState before;
    XGetKeyboardControl(display, &before);
    XKeyboardControl control;
    control.bell_pitch = int(std::min<uint32_t>(frequency_hz, 20000));
    control.bell_duration = int(std::min<uint32_t>(duration_ms, 10000));
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &control);
    XBell(display, 0);
    control.bell_pitch = int(before.bell_pitch);
    control.bell_duration = int(before.bell_duration);
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &control);
    XFlush(display);
    // The tone takes its time, as the caller expects of it.
    timespec wait{time_t(duration_ms / 1000), long(duration_ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
    return true;
}
