#include "player/shell/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/window/message_queue.h"

namespace {

int quit_pipe[2] = {-1, -1};

void on_quit_signal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a pending quit; nothing is lost by a failed write.
    ssize_t ignored = write(quit_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

void watch_quit_pipe() {
    for (;;) {
        char byte = 0;
        ssize_t n = read(quit_pipe[0], &byte, 1);
        if (n == 1) {
            post_quit_message(0);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

}  // namespace

bool install_quit_signals() {
    if (quit_pipe[0] >= 0) return true;
    if (pipe2(quit_pipe, O_CLOEXEC) != 0) return false;
    fcntl(quit_pipe[1], F_SETFL, fcntl(quit_pipe[1], F_GETFL) | O_NONBLOCK);
    // The thread must exist before the handlers, so that no signal waits for a reader.
    std::thread(watch_quit_pipe).detach();
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal_number, &action, nullptr);
    return true;
}
