#include "platform/sdl/message_box.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/window/message_queue.h"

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

// Stands for the box's whole process group: a quit signal, or the owner's end (the parent-death
// signal), takes down the box and anything the toolkit started to show it.
void end_box_group(int) {
    kill(0, SIGKILL);
}

// Runs in the child: shows the box and tells by its exit status whether it was answered.
[[noreturn]] void show_box_and_exit(pid_t owner, const char* text, const char* caption,
                                    uint32_t flags) {
    setpgid(0, 0);
    struct sigaction action {};
    action.sa_handler = end_box_group;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal_number, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != owner) _exit(2);  // the owner ended before the signal was asked for
    // No window of the owner's: its display connection belongs to the owner alone.
    const bool shown = SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0;
    _exit(shown ? 0 : 1);
}

// Whether the program was asked to end (WM_QUIT pending, as a quit signal makes it).
bool quit_requested() {
    Message quit;
    return peek_message(&quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

}  // namespace

int message_box(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
    (void)owner;
    // Without a display there is nobody to answer: fail at once rather than wait.
    if (headless_driver()) return 0;
    uint32_t flags = SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    if ((type & 0xF0) == MB_ICONINFORMATION) flags = SDL_MESSAGEBOX_INFORMATION;
    // The box lives in a process of its own, so that the program can still end while it is up:
    // a quit signal ends the box, and the box ends with the program.
    const std::string box_text = text ? text : "", box_caption = caption ? caption : "";
    const pid_t self = getpid();
    const pid_t box = fork();
    if (box < 0) return 0;
    if (box == 0) show_box_and_exit(self, box_text.c_str(), box_caption.c_str(), flags);
    setpgid(box, box);  // also here, so that the group exists whichever runs first
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(box, &status, WNOHANG);
        if (ended == box) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? IDOK : 0;
        if (ended < 0 && errno != EINTR) return 0;
        if (quit_requested()) {
            kill(-box, SIGKILL);
            while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
            }
            return 0;
        }
        timespec pause{0, 20000000L};
        nanosleep(&pause, nullptr);
    }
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
