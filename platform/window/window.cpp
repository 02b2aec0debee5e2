/*
 * Keeps the program's classes and windows in one shared state and carries a window from creation
 * to destruction. create_window records it, tells the backend, sends WM_CREATE and links it to
 * other processes last; destroy_window sends WM_DESTROY, takes the children down and then removes
 * the record with its messages and timers. One mutex guards the state and is not recursive in use:
 * procedures and backend calls run with it released, after what they need was copied out. Sent
 * messages call the procedure directly, and def_window_proc supplies the behaviour a procedure
 * leaves to it.
 */
#include "platform/window/window.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/window/window_link.h"
#include "platform/window/window_state.h"

namespace {

// Serial numbers run 1 to 511 and are handed out round the clock, so that a handle of a window
// just destroyed is not at once the handle of the next one.
constexpr uint32_t serial_count = 1u << window_serial_bits;

// Fork copies only the calling thread. Holding the mutex across it makes sure no other thread is
// halfway through a change that the child would inherit, with a lock nobody there could release.
void lock_before_fork() {
    window_state().mutex.lock();
}
void unlock_after_fork() {
    window_state().mutex.unlock();
}

// Handles carry the process id, so the inherited windows are the parent's and the child starts
// with none; registered classes stay. The mutex taken by lock_before_fork is released last.
void reset_in_child() {
    WindowState& state = window_state();
    forget_links_after_fork(state);
    state.windows.clear();
    state.queue.clear();
    state.timers.clear();
    state.quit_pending = false;
    // The inherited descriptor refers to the same counter as the parent's, so a read here would
    // swallow the parent's wake-ups. The child needs its own.
    if (state.wake_fd >= 0) close(state.wake_fd);
    state.wake_fd = make_wake_counter();
    state.mutex.unlock();
}

// The caller holds the mutex, and the pointer is good only until it is released.
WindowRecord* find_record(WindowState& state, WindowHandle window) {
    auto it = state.windows.find(window);
    return it == state.windows.end() ? nullptr : &it->second;
}

// Returns a copy, so that the caller can run the procedure without holding the mutex; null for an
// unknown window.
WindowProc procedure_of(WindowHandle window) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    WindowRecord* record = find_record(state, window);
    return record && record->procedure ? record->procedure : nullptr;
}

// A null pattern matches anything, while an empty one matches only an empty string.
bool matches(const char* wanted, const std::string& actual) {
    return !wanted || actual == wanted;
}

}  // namespace

WindowState& window_state() {
    // Made on first use and never deleted, so it can still be used while static objects are being
    // destroyed at exit. The fork handlers are registered exactly once with it.
    static WindowState* state = [] {
        auto* made = new WindowState;
        made->wake_fd = make_wake_counter();
        pthread_atfork(lock_before_fork, unlock_after_fork, reset_in_child);
        return made;
    }();
    return *state;
}

// A waiter sleeps either in the backend or on the counter, chosen by the same test in the message
// queue, so the wake-up has to go the same way.
void wake_queue(WindowState& state) {
    if (WindowBackend* backend = state.backend.load()) {
        backend->wake();
        return;
    }
    count_wake(state.wake_fd);
}

int make_wake_counter() {
    // Non-blocking, so that clearing a counter that is already 0 returns at once; close-on-exec
    // keeps it out of started programs.
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void count_wake(int counter) {
    uint64_t one = 1;
    // Wake-ups add up in the counter. A write that fails because the counter is full loses
    // nothing, as it is readable already.
    ssize_t ignored = write(counter, &one, sizeof one);
    (void)ignored;
}

void clear_wakes(int counter) {
    uint64_t count = 0;
    // One read sets the counter back to 0, however many wake-ups were counted.
    ssize_t ignored = read(counter, &count, sizeof count);
    (void)ignored;
}

// Leaves the counter as it is, so it stays readable until clear_wakes; a wake-up counted before
// the call ends it at once.
void wait_for_wake(int counter, int timeout_ms) {
    pollfd wake{counter, POLLIN, 0};
    while (poll(&wake, 1, timeout_ms) < 0 && errno == EINTR) {
    }
}

// Called with the mutex held after messages were taken out, to let threads waiting for room go on.
void queue_shrank(WindowState& state) {
    if (state.queue.size() < size_t(message_queue_limit)) state.queue_space.notify_all();
}

// The caller holds the mutex and calls wake_queue itself once it has let go.
bool enqueue_message(WindowState& state, const Message& message) {
    if (state.queue.size() >= size_t(message_queue_limit)) return false;
    state.queue.push_back(message);
    return true;
}

bool register_class(const WindowClass& window_class) {
    if (!window_class.class_name || !*window_class.class_name || !window_class.procedure)
        return false;
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    std::string name = window_class.class_name;
    // A name already taken is refused and the first registration stays as it was.
    if (state.classes.count(name)) return false;
    RegisteredClass& entry = state.classes[name];
    entry.info = window_class;
    entry.name = name;
    // The caller's string may not outlive the call, so the stored info points at the entry's own
    // copy. An entry copied elsewhere would still point at the old one.
    entry.info.class_name = entry.name.c_str();
    return true;
}

bool unregister_class(const char* class_name) {
    if (!class_name) return false;
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto it = state.classes.find(class_name);
    if (it == state.classes.end()) return false;
    // The records are searched under the same lock that create_window takes, so no window of the
    // class can appear between this test and the erase.
    for (const auto& [handle, record] : state.windows)
        if (record.class_name == class_name) return false;  // still in use
    state.classes.erase(it);
    return true;
}

WindowHandle create_window(uint32_t ex_style, const char* class_name, const char* title,
                           uint32_t style, int x, int y, int width, int height, WindowHandle parent,
                           uintptr_t menu, void* create_params) {
    if (!class_name) return 0;
    WindowState& state = window_state();
    WindowHandle handle = 0;
    WindowProc procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        auto it = state.classes.find(class_name);
        if (it == state.classes.end()) return 0;
        if (parent && !find_record(state, parent)) return 0;
        uint32_t process = uint32_t(getpid());
        if (process >= (1u << (31 - window_serial_bits))) return 0;  // pids stay below 2^22
        // Enough tries to pass every serial once, so this fails only when all 511 are in use.
        // After 511 the next serial is 1; 0 is never given out.
        for (uint32_t tries = 0; tries < serial_count && !handle; ++tries) {
            uint32_t serial = state.next_serial;
            state.next_serial = serial + 1 < serial_count ? serial + 1 : 1;
            WindowHandle candidate = make_handle(process, serial);
            if (!state.windows.count(candidate)) handle = candidate;
        }
        if (!handle) return 0;
        WindowRecord& record = state.windows[handle];
        record.handle = handle;
        record.class_name = class_name;
        // The local copy is for the WM_CREATE call below, which runs after the lock is gone.
        record.procedure = procedure = it->second.info.procedure;
        record.title = title ? title : "";
        record.style = style;
        record.ex_style = ex_style;
        record.parent = parent;
        record.id = intptr_t(menu);
        // Decided once, here: find_window sees only top-level windows, and changing the style
        // later does not alter this.
        record.top_level = !parent && !(style & WS_CHILD);
    }

    // Lives on the stack, so the pointer that WM_CREATE carries is good only during that call.
    CreateStruct create;
    create.create_params = create_params;
    create.menu = menu;
    create.parent = parent;
    create.x = x;
    create.y = y;
    create.width = width;
    create.height = height;
    create.style = style;
    create.ex_style = ex_style;
    create.title = title ? title : "";
    create.class_name = class_name;

    // When the backend refuses, the record is simply erased. The procedure has not heard of the
    // window yet, so it gets no WM_DESTROY.
    if (WindowBackend* backend = state.backend.load();
        backend && !backend->window_created(handle, create)) {
        std::lock_guard<std::mutex> guard(state.mutex);
        state.windows.erase(handle);
        return 0;
    }
    // From here on the procedure and the backend know the window, so a refusal goes through the
    // whole of destroy_window.
    if (procedure(handle, WM_CREATE, 0, LParam(&create)) == -1) {
        destroy_window(handle);
        return 0;
    }
    if (!is_window(handle)) return 0;  // the procedure destroyed it again
    // Linking comes last, so a window refused or destroyed during WM_CREATE is never linked.
    link_window(state, handle);
    return handle;
}

bool destroy_window(WindowHandle window) {
    WindowState& state = window_state();
    WindowProc procedure = nullptr;
    std::vector<WindowHandle> children;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        WindowRecord* record = find_record(state, window);
        if (!record) return false;
        // Without this flag a procedure that calls destroy_window from WM_DESTROY would recurse
        // without end.
        if (record->destroying) return true;  // asked again from inside WM_DESTROY
        record->destroying = true;
        procedure = record->procedure;
        // The children are collected first and destroyed after the lock is released, because each
        // of those calls takes the mutex and changes the map being walked.
        for (const auto& [handle, other] : state.windows)
            if (other.parent == window) children.push_back(handle);
    }
    // The parent hears WM_DESTROY before its children do, while its record and theirs still exist
    // and can be asked for text or user data.
    if (procedure) procedure(window, WM_DESTROY, 0, 0);
    for (WindowHandle child : children)
        destroy_window(child);
    if (WindowBackend* backend = state.backend.load()) backend->window_destroyed(window);

    int socket_fd = -1;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // Looked up again, since procedures ran without the lock in between and the earlier
        // pointer cannot be relied on.
        WindowRecord* record = find_record(state, window);
        if (record) socket_fd = record->socket_fd;
        // Record, queued messages and timers go under one lock, so nobody can take a message for a
        // window that is gone.
        state.windows.erase(window);
        state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(),
                                         [&](const Message& m) { return m.window == window; }),
                          state.queue.end());
        queue_shrank(state);
        state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                          [&](const TimerRecord& t) { return t.window == window; }),
                           state.timers.end());
    }
    unlink_window(window, socket_fd);
    return true;
}

void destroy_all_windows() {
    WindowState& state = window_state();
    std::vector<WindowHandle> top_level;
    {
        // A copy of the handles is needed because destroy_window changes the map. A handle that a
        // procedure destroyed in the meantime just gives false.
        std::lock_guard<std::mutex> guard(state.mutex);
        for (const auto& [handle, record] : state.windows)
            if (!record.parent) top_level.push_back(handle);
    }
    // Each takes its children along.
    for (WindowHandle window : top_level)
        destroy_window(window);
}

// Reads only the process id in the handle, so it is true for a window of this program that no
// longer exists; is_window asks further.
bool is_own_window_handle(WindowHandle window) {
    return window && window_process(window) == uint32_t(getpid());
}

bool is_window(WindowHandle window) {
    if (!window) return false;
    if (!is_own_window_handle(window)) return other_process_window_alive(window);
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    return find_record(state, window) != nullptr;
}

// 0 stands for no parent as well as for an unknown window or one of another process.
WindowHandle get_parent(WindowHandle window) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    WindowRecord* record = find_record(state, window);
    return record ? record->parent : 0;
}

// Windows of this program come first. The lock is released before other processes are asked.
WindowHandle find_window(const char* class_name, const char* title) {
    {
        WindowState& state = window_state();
        std::lock_guard<std::mutex> guard(state.mutex);
        for (const auto& [handle, record] : state.windows)
            if (record.top_level && !record.destroying && matches(class_name, record.class_name) &&
                matches(title, record.title))
                return handle;
    }
    return find_other_process_window(class_name, title);
}

bool set_window_text(WindowHandle window, const char* text) {
    if (!is_own_window_handle(window) || !procedure_of(window)) return false;
    // Sent as a message so that a procedure can act on the change or refuse it; def_window_proc is
    // what stores the title.
    return send_message(window, WM_SETTEXT, 0, LParam(text ? text : "")) != 0;
}

int get_window_text(WindowHandle window, char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    // Ended at once, so that the buffer holds an empty string on the failures below.
    buffer[0] = 0;
    if (is_own_window_handle(window))
        return int(send_message(window, WM_GETTEXT, WParam(size), LParam(buffer)));
    std::string title;
    if (!other_process_window_text(window, &title)) return 0;
    // The size counts the closing zero: a buffer of 5 for "Settings" receives "Sett", and 4 is
    // returned.
    size_t count = std::min(title.size(), size_t(size - 1));
    std::memcpy(buffer, title.data(), count);
    buffer[count] = 0;
    return int(count);
}

std::string window_text(WindowHandle window) {
    if (!is_own_window_handle(window)) {
        std::string title;
        return other_process_window_text(window, &title) ? title : std::string();
    }
    // Both length and text come from the window's procedure. The extra byte takes the closing
    // zero, and the string is then cut to what was really copied.
    int length = int(send_message(window, WM_GETTEXTLENGTH, 0, 0));
    std::string text(size_t(length) + 1, '\0');
    int copied = get_window_text(window, text.data(), length + 1);
    text.resize(size_t(copied));
    return text;
}

intptr_t get_window_long_ptr(WindowHandle window, int index) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    WindowRecord* record = find_record(state, window);
    if (!record) return 0;
    switch (index) {
        case GWLP_WNDPROC:
            return intptr_t(record->procedure);
        case GWLP_ID:
            return record->id;
        case GWL_STYLE:
            return intptr_t(record->style);
        case GWL_EXSTYLE:
            return intptr_t(record->ex_style);
        case GWLP_USERDATA:
            return record->user_data;
        default:
            return 0;
    }
}

// Returns the old value, so 0 can mean a failure or a field that was 0. Style changes are only
// recorded here; the backend is not told.
intptr_t set_window_long_ptr(WindowHandle window, int index, intptr_t value) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    WindowRecord* record = find_record(state, window);
    if (!record) return 0;
    intptr_t old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            // A null procedure is refused, since create_window and send_message count on one being
            // there.
            if (!value) return 0;
            old = intptr_t(record->procedure);
            record->procedure = reinterpret_cast<WindowProc>(value);
            break;
        case GWLP_ID:
            old = record->id, record->id = value;
            break;
        case GWL_STYLE:
            old = intptr_t(record->style), record->style = uint32_t(value);
            break;
        case GWL_EXSTYLE:
            old = intptr_t(record->ex_style), record->ex_style = uint32_t(value);
            break;
        case GWLP_USERDATA:
            old = record->user_data, record->user_data = value;
            break;
        default:
            return 0;
    }
    return old;
}

// Runs the procedure on the calling thread at once, past the queue and ahead of anything posted.
// The caller must not hold the mutex.
LResult send_message(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    if (!is_own_window_handle(window)) return 0;
    WindowProc procedure = procedure_of(window);
    return procedure ? procedure(window, message, wparam, lparam) : 0;
}

LResult def_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    WindowState& state = window_state();
    // The backend is asked first and can answer any message in place of the defaults below.
    if (WindowBackend* backend = state.backend.load()) {
        LResult result = 0;
        if (backend->default_window_proc(window, message, wparam, lparam, &result)) return result;
    }
    switch (message) {
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            destroy_window(window);
            return 0;
        case WM_SYSCOMMAND:
            // The mask drops the low four bits, so 0xF063 still counts as SC_CLOSE. Closing is
            // sent as WM_CLOSE, so the procedure can decline it.
            if ((wparam & 0xFFF0) == SC_CLOSE) send_message(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_PAINT:
            // Clears the paint flag; otherwise take_message would produce WM_PAINT again and
            // again.
            validate_window(window);
            return 0;
        case WM_SETTEXT: {
            const char* text = lparam ? reinterpret_cast<const char*>(lparam) : "";
            std::string class_name;
            bool top_level = false;
            {
                std::lock_guard<std::mutex> guard(state.mutex);
                WindowRecord* record = find_record(state, window);
                if (!record) return 0;
                record->title = text;
                class_name = record->class_name;
                // A window without a socket is not linked, so there is no published title to
                // renew. The values are copied out because the calls below run without the lock.
                top_level = record->top_level && record->socket_fd >= 0;
            }
            if (top_level) relink_window_text(window, class_name, text, true);
            if (WindowBackend* backend = state.backend.load())
                backend->window_text_changed(window, text);
            return 1;
        }
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> guard(state.mutex);
            WindowRecord* record = find_record(state, window);
            if (!record) return 0;
            if (message == WM_GETTEXTLENGTH) return LResult(record->title.size());
            auto* buffer = reinterpret_cast<char*>(lparam);
            // A size of 0 must stop here, or the subtraction below would wrap round to a huge
            // count.
            if (!buffer || wparam < 1) return 0;
            size_t count = std::min(record->title.size(), size_t(wparam - 1));
            std::memcpy(buffer, record->title.data(), count);
            buffer[count] = 0;
            return LResult(count);
        }
        default:
            return 0;
    }
}

bool invalidate_window(WindowHandle window) {
    WindowState& state = window_state();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        WindowRecord* record = find_record(state, window);
        if (!record) return false;
        // Just a flag, so many calls before the next paint lead to a single WM_PAINT.
        record->needs_paint = true;
    }
    wake_queue(state);
    return true;
}

bool validate_window(WindowHandle window) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    WindowRecord* record = find_record(state, window);
    if (!record) return false;
    record->needs_paint = false;
    return true;
}

// Only the pointer is kept, and it is not deleted here, so the backend must outlive its use. Null
// goes back to the wake counter.
void set_window_backend(WindowBackend* backend) {
    window_state().backend.store(backend);
}

WindowBackend* window_backend() {
    return window_state().backend.load();
}

void set_native_window(WindowHandle window, void* native) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    if (WindowRecord* record = find_record(state, window)) record->native = native;
}

void* native_window(WindowHandle window) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    WindowRecord* record = find_record(state, window);
    // Null for an unknown window as well as for one that was never given a native window.
    return record ? record->native : nullptr;
}
