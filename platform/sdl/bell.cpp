#include "platform/sdl/bell.h"

#include <X11/Xlib.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A display of our own for the bell: the program may ring it before or without any window.
Display* bell_display() {
    static Display* display = [] {
        const char* name = getenv("DISPLAY");
        return name && *name ? XOpenDisplay(nullptr) : nullptr;
    }();
    return display;
}

}  // namespace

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
    duration_ms = std::min<uint32_t>(duration_ms, 10000);  // the tone and the wait alike
    control.bell_duration = int(duration_ms);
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
