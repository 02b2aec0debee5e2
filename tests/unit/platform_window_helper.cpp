// A second program for the window-layer tests: it owns a findable window, posts bursts, or waits
// idle, as the test that starts it asks.
//
//   serve <class> <title> <reply-to>  echoes every WM_APP+n (n != 4) to reply-to; WM_APP+4 quits
//   burst <target> <count>            posts count messages WM_APP+5, then WM_APP+6 with the
//                                     number that went through
//   idle                              waits for a one-second timer and prints the CPU it used
//   flood <target> <ms>               posts WM_APP+5 without a pause for that long, then one
//                                     WM_APP+7 carrying the monotonic clock in milliseconds, and
//                                     prints the number of WM_APP+5 that went through
// Handles are written and read as 8 hex digits. Exit code 0 means the mode ran to its end.

#include <sys/resource.h>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/clock.h"
#include "platform/window/message_queue.h"

namespace {

LResult helper_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    if (message == WM_DESTROY) {
        post_quit_message(0);
        return 0;
    }
    return def_window_proc(window, message, wparam, lparam);
}

WindowHandle make_window(const char* class_name, const char* title) {
    WindowClass window_class;
    window_class.procedure = helper_procedure;
    window_class.class_name = class_name;
    if (!register_class(window_class)) return 0;
    return create_window(0, class_name, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         100, 100, 0, 0, nullptr);
}

WindowHandle parse_handle(const char* text) {
    return WindowHandle(std::strtoul(text, nullptr, 16));
}

int serve(const char* class_name, const char* title, WindowHandle reply_to) {
    WindowHandle window = make_window(class_name, title);
    if (!window) return 2;
    std::printf("%08x\n", window);
    std::fflush(stdout);
    Message message;
    while (get_message(&message, 0, 0, 0) > 0) {
        if (message.message == WM_APP + 4) {
            post_quit_message(0);
        } else if (message.message > WM_APP && message.message <= WM_APP + 0x100) {
            post_message(reply_to, message.message, message.wparam, message.lparam);
        }
        dispatch_message(&message);
    }
    return 0;
}

int burst(WindowHandle target, int count) {
    int delivered = 0;
    for (int i = 0; i < count; ++i)
        if (post_message(target, WM_APP + 5, WParam(i), 0)) ++delivered;
    // The summary must arrive; a full receiver empties within moments.
    for (int attempt = 0; attempt < 20000; ++attempt) {
        if (post_message(target, WM_APP + 6, WParam(delivered), 0)) {
            std::printf("%d\n", delivered);
            return 0;
        }
        sleep_ms(1);
    }
    return 3;
}

uint64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

int flood(WindowHandle target, int milliseconds) {
    long delivered = 0;
    for (uint64_t end = monotonic_ms() + uint64_t(milliseconds); monotonic_ms() < end;)
        for (int i = 0; i < 100; ++i)
            if (post_message(target, WM_APP + 5, WParam(i), 0)) ++delivered;
    // A receiver that listens takes this within moments, however busy it was.
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (post_message(target, WM_APP + 7, WParam(monotonic_ms()), 0)) {
            std::printf("%ld\n", delivered);
            return 0;
        }
        sleep_ms(1);
    }
    return 3;
}

long cpu_microseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);  // every thread of the process, the socket reader included
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

int idle() {
    WindowHandle window = make_window("cfx idle helper", "idle");
    if (!window || !set_timer(window, 1, 1000)) return 2;
    long before = cpu_microseconds();
    Message message;
    if (get_message(&message, 0, 0, 0) != 1) return 3;
    long used = cpu_microseconds() - before;
    std::printf("%ld %u\n", used, message.message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "serve") == 0)
        return serve(argv[2], argv[3], parse_handle(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "burst") == 0)
        return burst(parse_handle(argv[2]), std::atoi(argv[3]));
    if (argc == 2 && std::strcmp(argv[1], "idle") == 0) return idle();
    if (argc == 4 && std::strcmp(argv[1], "flood") == 0)
        return flood(parse_handle(argv[2]), std::atoi(argv[3]));
    return 1;
}
