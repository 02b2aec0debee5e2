#pragma once
// The window table, the queue and the timers, shared by the files of this module. One mutex
// guards all of it: the program's thread and the socket reader thread both come here. No
// procedure is ever called with the mutex held.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/message_queue.h"
#include "platform/window/window_backend.h"

struct RegisteredClass {
    WindowClass info;
    std::string name;
};

struct WindowRecord {
    WindowHandle handle = 0;
    std::string class_name;
    WindowProc procedure = nullptr;
    std::string title;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    WindowHandle parent = 0;
    intptr_t id = 0;
    intptr_t user_data = 0;
    bool top_level = false;
    bool needs_paint = false;
    bool destroying = false;
    int socket_fd = -1;  // where other processes post to; -1 until linked
    void* native = nullptr;
};

struct TimerRecord {
    WindowHandle window = 0;
    uintptr_t id = 0;
    uint32_t elapse = 0;
    uint32_t next_due = 0;
    TimerProc proc = nullptr;
};

struct WindowState {
    std::mutex mutex;
    std::condition_variable queue_space;  // the reader waits here while the queue is full
    std::map<std::string, RegisteredClass> classes;
    std::map<WindowHandle, WindowRecord> windows;
    std::deque<Message> queue;
    bool quit_pending = false;
    int quit_code = 0;
    std::vector<TimerRecord> timers;
    uintptr_t next_program_timer_id = 0x7000;
    uint32_t next_serial = 1;
    std::atomic<WindowBackend*> backend{nullptr};
    int wake_fd = -1;   // event counter the queue waits on when there is no backend
    int epoll_fd = -1;  // the window sockets, watched by the reader thread
    bool reader_running = false;
};

// The process's state; made on first use and never destroyed, so that the reader thread can
// outlive static destruction at exit.
WindowState& window_state();

// Ends a wait of the program's thread. Needs no lock.
void wake_queue(WindowState& state);

// The event counters (eventfd) that a waiting thread sleeps on: made non-blocking, counted up
// by any thread, cleared once what they announced has been taken, and waited on without using
// the processor.
int make_wake_counter();
void count_wake(int counter);
void clear_wakes(int counter);
void wait_for_wake(int counter, int timeout_ms);

// Wakes the socket reader when it waits for room, after any message left the queue. Every
// drain counts, not only the step from full: the reader may have missed that one. Mutex held.
void queue_shrank(WindowState& state);

// Appends a posted message; false when the queue is full. Mutex held.
bool enqueue_message(WindowState& state, const Message& message);

inline WindowHandle make_handle(uint32_t process, uint32_t serial) {
    return (process << window_serial_bits) | serial;
}
