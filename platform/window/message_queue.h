#pragma once
// The program's one message queue, its timers, and posting to windows here and in other
// processes.
//
// Messages are taken in this order: posted messages (including the input the on-screen layer
// posts) first in, first out; then WM_QUIT once post_quit_message was called; then WM_PAINT of a
// window that needs painting; then WM_TIMER of a due timer. A timer makes one WM_TIMER however
// many periods went by while nobody looked. Waiting blocks the thread (no polling) and wakes for
// a post from this or another process, native input, and the next due timer.

#include <cstdint>

#include "platform/window/window.h"

struct Message {
    WindowHandle window = 0;  // 0: a message of the program itself (WM_QUIT, posts to 0)
    uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    uint32_t time = 0;  // time_get_time when it was posted or produced
};

using TimerProc = void (*)(WindowHandle window, uint32_t message, uintptr_t id, uint32_t time);

// The queue holds at most this many posted messages; further posts fail until it drains.
constexpr int message_queue_limit = 10000;

// Queues the message for the window, never waiting: a window of this program gets it in the
// queue, a window of another process through its socket. 0 posts to the program itself. False
// when the window does not exist (or its process ended), the receiver's queue is full, or the
// message carries pointers and so cannot go to another process (below WM_USER other than
// WM_NULL, WM_CLOSE and WM_COMMAND).
bool post_message(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

// WM_QUIT with the exit code in wparam comes after every message already posted.
void post_quit_message(int exit_code);

// Looks for a message of the window (or its children; 0: any) whose number lies in
// [first, last] (both 0: any) and copies it out; PM_REMOVE also takes it out of the queue.
// WM_QUIT ignores the window filter. Never waits.
bool peek_message(Message* message, WindowHandle window, uint32_t first, uint32_t last,
                  uint32_t remove);

// Waits for such a message and removes it: 0 for WM_QUIT, 1 for any other, -1 when the window
// filter names no window of this program.
int get_message(Message* message, WindowHandle window, uint32_t first, uint32_t last);

// Waits until a message is there to be taken (returns at once when one already is).
bool wait_message();
// The same for at most timeout_ms milliseconds: true when a message is there, false when the
// time ran out first.
bool wait_message_for(uint32_t timeout_ms);

// Turns a key-down into WM_CHAR (WM_SYSKEYDOWN: WM_SYSCHAR) for a key that types a character;
// the character is the next message taken. True for key-down messages.
bool translate_message(const Message* message);

// Hands the message to its window's procedure (a timer procedure for WM_TIMER of a timer made
// with one) and returns the answer. Messages for windows that are gone, and messages of the
// program itself, go nowhere. After WM_PAINT the window counts as painted.
LResult dispatch_message(const Message* message);

// Starts or restarts timer id of the window; elapse is in milliseconds (at least 10). A timer of
// no window gets a new id. Returns the id (1 for a window timer with id 0), 0 on failure.
uintptr_t set_timer(WindowHandle window, uintptr_t id, uint32_t elapse_ms,
                    TimerProc proc = nullptr);
bool kill_timer(WindowHandle window, uintptr_t id);
