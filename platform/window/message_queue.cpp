/*
 * Finds the next message by looking at the posted queue, the quit flag, the windows' paint flags
 * and the timers in turn, so that only posted messages are stored and the others are made up at
 * the moment somebody asks. One mutex in the shared window state guards all of these; it is
 * released before sleeping and before a window or timer procedure runs, so those may post, set
 * timers or destroy windows. Waiting is a loop: clear old wake-ups, bring in native input, look,
 * then sleep until a wake-up or the nearest due time. Whatever changes what a waiter could find
 * must therefore call wake_queue after the change.
 */
#include "platform/window/message_queue.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_link.h"
#include "platform/window/window_state.h"

namespace {

// The lower bound also keeps the period from being 0, by which take_message divides.
constexpr uint32_t minimum_timer_elapse = 10;
// Due times are compared as signed 32-bit differences, so a period must stay below 2^31
// milliseconds.
constexpr uint32_t maximum_timer_elapse = 0x7FFFFFFF;

// Because 0, 0 means no filter, WM_NULL cannot be asked for alone.
bool in_range(uint32_t message, uint32_t first, uint32_t last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// True when target is the filter window or lies below it; filter 0 takes everything.
bool in_window(const WindowState& state, WindowHandle target, WindowHandle filter) {
    if (!filter) return true;
    // Climbs from the target through its parents. A message posted to 0 never passes a window
    // filter, and a chain that reaches an unknown handle fails.
    for (WindowHandle window = target; window;) {
        if (window == filter) return true;
        auto it = state.windows.find(window);
        if (it == state.windows.end()) return false;
        window = it->second.parent;
    }
    return false;
}

// The signed difference survives the wrap of the millisecond clock: with now 5 and due 0xFFFFFFFB
// it is 10, so the timer is due, where a plain comparison would say it is not.
bool is_due(uint32_t now, uint32_t due) {
    return int32_t(now - due) >= 0;
}

// The next message by the order of the queue (posted, quit, paint, timer). Mutex held.
bool take_message(WindowState& state, Message* out, WindowHandle filter, uint32_t first,
                  uint32_t last, bool remove, uint32_t now) {
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it) {
        if (!in_range(it->message, first, last) || !in_window(state, it->window, filter)) continue;
        *out = *it;
        // The message was copied out before the erase, which makes the iterator unusable; the
        // return below ends the loop at once.
        if (remove) {
            state.queue.erase(it);
            queue_shrank(state);
        }
        return true;
    }
    // WM_QUIT is a flag and not a queue entry, so it waits behind all posts and cannot be refused
    // by a full queue.
    if (state.quit_pending && in_range(WM_QUIT, first, last)) {
        *out = Message{0, WM_QUIT, WParam(state.quit_code), 0, now};
        if (remove) state.quit_pending = false;
        return true;
    }
    if (in_range(WM_PAINT, first, last)) {
        // The paint flag is not cleared here even when remove is set; only validate_window clears
        // it. Windows already being destroyed are passed over.
        for (const auto& [handle, record] : state.windows) {
            if (!record.needs_paint || record.destroying || !in_window(state, handle, filter))
                continue;
            *out = Message{handle, WM_PAINT, 0, 0, now};  // stays until the window is validated
            return true;
        }
    }
    if (in_range(WM_TIMER, first, last)) {
        TimerRecord* chosen = nullptr;
        for (TimerRecord& timer : state.timers) {
            if (!is_due(now, timer.next_due) || !in_window(state, timer.window, filter)) continue;
            // Takes the timer that has been due longest, so a fast timer cannot starve a slow one;
            // on a tie the earlier in the list wins.
            if (!chosen || int32_t(chosen->next_due - timer.next_due) > 0) chosen = &timer;
        }
        if (chosen) {
            *out = Message{chosen->window, WM_TIMER, chosen->id,
                           LParam(reinterpret_cast<intptr_t>(chosen->proc)), now};
            if (remove) {
                // Every period that went by is answered by this one message; the timer keeps
                // its phase.
                uint32_t periods = (now - chosen->next_due) / chosen->elapse + 1;
                // With a period of 100, due at 1000 and now 1250, periods is 3 and the next due
                // time becomes 1300, not 1350.
                chosen->next_due += periods * chosen->elapse;
            }
            return true;
        }
    }
    return false;
}

// Milliseconds until the first timer the filter lets through is due; -1 when there is none.
int time_to_next_timer(const WindowState& state, WindowHandle filter, uint32_t first, uint32_t last,
                       uint32_t now) {
    // When WM_TIMER is filtered out, a due timer must not end the sleep, or the wait would spin
    // without finding anything.
    if (!in_range(WM_TIMER, first, last)) return -1;
    int soonest = -1;
    for (const TimerRecord& timer : state.timers) {
        if (!in_window(state, timer.window, filter)) continue;
        // An overdue timer gives a negative difference, which becomes 0: do not sleep.
        int wait = std::max(0, int32_t(timer.next_due - now));
        if (soonest < 0 || wait < soonest) soonest = wait;
    }
    return soonest;
}

// Forgets earlier wake-ups; everything they announced is in the queue by now.
void clear_wake(WindowState& state) {
    // With a backend, wake_queue goes to the backend and the counter is not used.
    if (state.backend.load()) return;
    clear_wakes(state.wake_fd);
}

// Call this without the mutex: a backend that posts input through post_message takes it.
void bring_native_events(WindowState& state) {
    if (WindowBackend* backend = state.backend.load()) backend->pump_events();
}

// Sleeps until a wake-up, native input or the timeout; no CPU is used meanwhile.
void block(WindowState& state, int timeout_ms) {
    // The backend has to do the sleeping when there is one, since wake_queue then wakes only the
    // backend. A timeout of -1 sets no limit.
    if (WindowBackend* backend = state.backend.load()) {
        backend->wait_events(timeout_ms);
        return;
    }
    wait_for_wake(state.wake_fd, timeout_ms);
}

// Waits until a message passing the filter can be taken; takes it when remove is set. False when
// the filter window does not exist, or when limit_ms (-1: none) passed first.
bool wait_for_message(Message* message, WindowHandle window, uint32_t first, uint32_t last,
                      bool remove, int limit_ms = -1) {
    WindowState& state = window_state();
    // For limit_ms -1 this is simply the present time, and it is not looked at.
    const uint32_t deadline = time_get_time() + uint32_t(std::max(0, limit_ms));
    for (;;) {
        // Clearing must come before looking. A post that arrives after the look raises the wake-up
        // again and block returns at once; clearing after the look could swallow it and sleep with
        // a message in the queue.
        clear_wake(state);
        bring_native_events(state);
        int timeout;
        {
            std::lock_guard<std::mutex> guard(state.mutex);
            // Tested on every round, because the filter window can be destroyed while this sleeps.
            if (window && !state.windows.count(window)) return false;
            uint32_t now = time_get_time();
            // Looking comes before the deadline test, so a limit of 0 still finds a message that
            // is already there.
            if (take_message(state, message, window, first, last, remove, now)) return true;
            timeout = time_to_next_timer(state, window, first, last, now);
            if (limit_ms >= 0) {
                if (is_due(now, deadline)) return false;
                const int left = int(deadline - now);
                // Sleeps until the nearer of the two: a timer due in 300 ms with 120 ms left gives
                // 120.
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
        }
        // A wake-up promises nothing about the filter, so the loop looks again after each one.
        block(state, timeout);
    }
}

}  // namespace

// The character for a key when no backend can tell. Modifiers are not considered, so letters come
// out in lower case; 0 means the key types nothing.
uint32_t WindowBackend::default_key_character(WParam virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z') return uint32_t(virtual_key - 'A' + 'a');
    if (virtual_key >= '0' && virtual_key <= '9') return uint32_t(virtual_key);
    switch (virtual_key) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return '\b';
        case VK_TAB:
            return '\t';
        case VK_ESCAPE:
            return 0x1B;
        default:
            return 0;
    }
}

bool post_message(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    if (window && !is_own_window_handle(window))
        return post_to_other_process(window, message, wparam, lparam);
    WindowState& state = window_state();
    {
        // The window test and the queuing share one lock, so destroy_window cannot slip in between
        // and leave a message for a dead window behind.
        std::lock_guard<std::mutex> guard(state.mutex);
        if (window && !state.windows.count(window)) return false;
        if (!enqueue_message(state, Message{window, message, wparam, lparam, time_get_time()}))
            return false;
    }
    wake_queue(state);
    return true;
}

// A second call before WM_QUIT is taken only replaces the exit code; one WM_QUIT results.
void post_quit_message(int exit_code) {
    WindowState& state = window_state();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        state.quit_pending = true;
        state.quit_code = exit_code;
    }
    wake_queue(state);
}

bool peek_message(Message* message, WindowHandle window, uint32_t first, uint32_t last,
                  uint32_t remove) {
    if (!message) return false;
    WindowState& state = window_state();
    // Native input is fetched before the lock is taken, so that what it posts can be found by this
    // same call.
    bring_native_events(state);
    std::lock_guard<std::mutex> guard(state.mutex);
    return take_message(state, message, window, first, last, (remove & PM_REMOVE) != 0,
                        time_get_time());
}

// The answer depends on the message number alone, so a WM_QUIT sent through post_message also
// gives 0.
int get_message(Message* message, WindowHandle window, uint32_t first, uint32_t last) {
    if (!message) return -1;
    if (!wait_for_message(message, window, first, last, true)) return -1;
    return message->message == WM_QUIT ? 0 : 1;
}

bool wait_message() {
    Message ignored;
    // Nothing is removed, so the message copied here is still there for the next peek or get.
    return wait_for_message(&ignored, 0, 0, 0, false);
}

// The cap keeps the conversion to int from going negative: 0xFFFFFFFF would turn into -1, which
// means no limit.
bool wait_message_for(uint32_t timeout_ms) {
    Message ignored;
    return wait_for_message(&ignored, 0, 0, 0, false,
                            int(std::min(timeout_ms, maximum_timer_elapse)));
}

bool translate_message(const Message* message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return false;
    WindowBackend* backend = window_backend();
    uint32_t character = backend ? backend->key_character(message->wparam, message->lparam)
                                 : WindowBackend::default_key_character(message->wparam);
    // True says that the message was a key-down, not that a character was queued; the same goes
    // for a window that is gone or a full queue below.
    if (!character) return true;
    // The character is the very next message, ahead of whatever input queued up meanwhile (the
    // key's own release included).
    WindowState& state = window_state();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (message->window && !state.windows.count(message->window)) return true;
        if (state.queue.size() >= size_t(message_queue_limit)) return true;
        state.queue.push_front(Message{message->window,
                                       message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                                       character, message->lparam, time_get_time()});
    }
    wake_queue(state);
    return true;
}

LResult dispatch_message(const Message* message) {
    if (!message) return 0;
    WindowState& state = window_state();
    // A timer message with lparam 0 belongs to a timer without a procedure and goes on to the
    // window procedure below.
    if (message->message == WM_TIMER && message->lparam) {
        // Only a procedure this program gave set_timer is ever called, whatever lparam says.
        TimerProc proc = nullptr;
        {
            // Looking the timer up again also means that one killed after its message was taken is
            // no longer called.
            std::lock_guard<std::mutex> guard(state.mutex);
            for (const TimerRecord& timer : state.timers)
                if (timer.window == message->window && timer.id == message->wparam &&
                    LParam(reinterpret_cast<intptr_t>(timer.proc)) == message->lparam)
                    proc = timer.proc;
        }
        if (proc) proc(message->window, WM_TIMER, message->wparam, time_get_time());
        return 0;
    }
    if (!message->window || !is_own_window_handle(message->window)) return 0;
    // The procedure is copied out and called without the mutex, since it may call back into
    // functions that lock it.
    WindowProc procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        auto it = state.windows.find(message->window);
        if (it == state.windows.end()) return 0;
        procedure = it->second.procedure;
    }
    LResult result =
        procedure ? procedure(message->window, message->message, message->wparam, message->lparam)
                  : 0;
    // A procedure that paints without saying so must not be asked again and again.
    if (message->message == WM_PAINT) validate_window(message->window);
    return result;
}

uintptr_t set_timer(WindowHandle window, uintptr_t id, uint32_t elapse_ms, TimerProc proc) {
    elapse_ms = std::clamp(elapse_ms, minimum_timer_elapse, maximum_timer_elapse);
    WindowState& state = window_state();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (window && !state.windows.count(window)) return 0;
        auto same = [&](const TimerRecord& timer) {
            return timer.window == window && timer.id == id;
        };
        // A timer of no window keeps the id it was given only if that timer exists already, which
        // restarts it. Otherwise the loop draws ids until one is neither 0 nor in use; the lambda
        // sees each new id because it captures by reference.
        if (!window && (!id || std::none_of(state.timers.begin(), state.timers.end(), same))) {
            do {
                id = state.next_program_timer_id++;
            } while (!id || std::any_of(state.timers.begin(), state.timers.end(), same));
        }
        auto it = std::find_if(state.timers.begin(), state.timers.end(), same);
        TimerRecord& timer = it != state.timers.end() ? *it : state.timers.emplace_back();
        timer.window = window;
        timer.id = id;
        timer.elapse = elapse_ms;
        // A restart counts a full period from now and drops the old phase.
        timer.next_due = time_get_time() + elapse_ms;
        timer.proc = proc;
    }
    // A thread already asleep computed its timeout without this timer and must do so again.
    wake_queue(state);
    // 0 would read as failure. The record itself keeps id 0, which WM_TIMER carries and kill_timer
    // has to be given.
    return window && !id ? 1 : id;
}

// Dropping the record is enough, since take_message makes timer messages from the records on
// demand.
bool kill_timer(WindowHandle window, uintptr_t id) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto it = std::find_if(state.timers.begin(), state.timers.end(),
                           [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    if (it == state.timers.end()) return false;
    state.timers.erase(it);
    return true;
}
