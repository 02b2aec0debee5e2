#include "platform/ui/message_box.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/screen_state.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/window/message_queue.h"

extern char** environ;

namespace {

// The box's process is this program started again: what it shows travels in these.
constexpr char text_variable[] = "CFX_MESSAGE_BOX_TEXT";
constexpr char caption_variable[] = "CFX_MESSAGE_BOX_CAPTION";
constexpr char icon_variable[] = "CFX_MESSAGE_BOX_ICON";

bool headless_driver() {
    const char* driver = screen_state().open ? screen_driver() : getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Stands for the box's whole process group: a quit signal, or the owner's end (the parent-death
// signal), takes down the box and anything it started.
void end_box_group(int) {
    // Only a process that leads its own group may take the group down; anything else (started
    // with the box's variables by hand) would take its caller's with it.
    const pid_t group = getpgrp();
    if (group > 1 && group == getpid()) kill(-group, SIGKILL);
    _exit(1);
}

void end_group_on_quit_signals() {
    struct sigaction action {};
    action.sa_handler = end_box_group;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal_number, &action, nullptr);
}

// The environment of the box's process: this one's with what the box shows (made before the
// fork, as the child of a program with threads may only make system calls).
struct BoxStart {
    std::vector<std::string> variables;
    std::vector<char*> environment;
    BoxStart(const std::string& text, const std::string& caption, const std::string& icon) {
        const std::pair<const char*, const std::string*> ours[] = {
            {text_variable, &text}, {caption_variable, &caption}, {icon_variable, &icon}};
        for (char** entry = environ; entry && *entry; ++entry)
            if (std::none_of(std::begin(ours), std::end(ours), [entry](const auto& variable) {
                    return std::strncmp(*entry, variable.first, std::strlen(variable.first)) == 0;
                }))
                variables.emplace_back(*entry);
        for (const auto& [name, value] : ours)
            variables.push_back(std::string(name) + "=" + *value);
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
    }
};

// Runs in the child: joins a group of its own, ends with the owner and starts this program
// afresh as the box, with no display connection or socket of the owner's.
[[noreturn]] void start_box_process(pid_t owner, const BoxStart& start) {
    setpgid(0, 0);
    end_group_on_quit_signals();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the owner's blocked signals must reach the box
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != owner) _exit(2);  // the owner ended before the signal was asked for
    close_range(3, ~0U, 0);
    char name[] = "cfx message box";
    char* arguments[] = {name, nullptr};
    execve("/proc/self/exe", arguments, const_cast<char**>(start.environment.data()));
    _exit(1);
}

// Whether the program was asked to end (WM_QUIT pending, as a quit signal makes it).
bool quit_requested() {
    Message quit;
    return peek_message(&quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

// The box's process, before the program's own start: shows the box and tells by its exit status
// whether it was answered. The parent-death signal and the group stay from the fork; the signal
// handlers are set again, as the start cleared them. This runs before the program's static
// objects are made, which the layers below allow: they keep their state in statics made on first
// use or in constant-initialised objects.
__attribute__((constructor)) void run_as_box_process() {
    const char* text = getenv(text_variable);
    const char* caption = getenv(caption_variable);
    const char* icon = getenv(icon_variable);
    if (!text || !caption || !icon) return;
    const std::string box_text = text, box_caption = caption, box_icon = icon;
    for (const char* name : {text_variable, caption_variable, icon_variable})
        unsetenv(name);
    end_group_on_quit_signals();
    _exit(run_message_box(box_text, box_caption, box_icon) == IDOK ? 0 : 1);
}

}  // namespace

int message_box(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
    (void)owner;
    // Without a display there is nobody to answer: fail at once rather than wait.
    if (headless_driver()) return 0;
    // The box lives in a process of its own, so that the program can still end while it is up:
    // a quit signal ends the box, and the box ends with the program.
    const BoxStart start(text ? text : "", caption ? caption : "",
                         (type & 0xF0) == MB_ICONSTOP ? stop_icon_name : "");
    const pid_t self = getpid();
    const pid_t box = fork();
    if (box < 0) return 0;
    if (box == 0) start_box_process(self, start);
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
