#pragma once
// Window classes, windows and their procedures.
//
// A window is an entry in the program's window table: a class, a procedure, a title, styles and
// a parent. It needs no native window to be a full message target (the sound player's window
// never has one); the on-screen part of the layer attaches native windows through
// window_backend.h. Every window can be reached from other processes of the same user by its
// handle, and top-level windows can be found there by class and title (find_window).

#include <cstdint>
#include <string>

#include "platform/window/messages.h"
#include "platform/window/styles.h"

// A 32-bit number naming one window of one process: the owning process id in bits 9 to 30, a
// serial number of that process in bits 0 to 8. The same number means the same window in every
// process, so handles can be stored in files and posted to. Bit 31 stays clear, so a handle kept
// as a signed 32-bit number is never negative. 0 is no window.
using WindowHandle = uint32_t;

constexpr uint32_t window_serial_bits = 9;

// The id of the process that owns the window.
inline uint32_t window_process(WindowHandle window) {
    return window >> window_serial_bits;
}

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

using WindowProc = LResult (*)(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

struct WindowClass {
    uint32_t style = 0;  // CS_...
    WindowProc procedure = nullptr;
    const char* class_name = nullptr;
    // Looked at by the on-screen layer only: resource ids, a brush, a menu resource id.
    uintptr_t icon = 0;
    uintptr_t small_icon = 0;
    uintptr_t cursor = 0;
    uintptr_t background = 0;
    int menu = 0;
};

// What WM_CREATE (and the backend's window_created) receive; lparam of WM_CREATE points to it.
struct CreateStruct {
    void* create_params = nullptr;
    uintptr_t menu = 0;
    WindowHandle parent = 0;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    const char* title = "";
    const char* class_name = "";
};

// Class names are compared exactly. False for a missing name or procedure, or a name in use.
bool register_class(const WindowClass& window_class);
bool unregister_class(const char* class_name);

// Makes a window of a registered class and sends it WM_CREATE; a procedure answering -1 to
// WM_CREATE makes the call fail (the window is destroyed again). The parent must be a window of
// this program or 0. Returns 0 on failure.
WindowHandle create_window(uint32_t ex_style, const char* class_name, const char* title,
                           uint32_t style, int x, int y, int width, int height, WindowHandle parent,
                           uintptr_t menu, void* create_params);

// Sends WM_DESTROY to the window and then to its children, removes them with their timers and
// queued messages. Only for windows of this program.
bool destroy_window(WindowHandle window);

// Destroys every window of this program that is still there, as the normal end of a program
// does one by one: nothing of them is left for other processes to find.
void destroy_all_windows();

// True for a live window of this program or of another process of the same user.
bool is_window(WindowHandle window);

// True when the handle names a window of this program (alive or not).
bool is_own_window_handle(WindowHandle window);

WindowHandle get_parent(WindowHandle window);

// The first top-level window (no parent, not WS_CHILD) whose class and title match; nullptr
// matches any. Windows of this program are looked at first, then those of other processes.
WindowHandle find_window(const char* class_name, const char* title);

// The title, through WM_SETTEXT / WM_GETTEXT for windows of this program; the title of another
// process's window can be read too.
bool set_window_text(WindowHandle window, const char* text);
int get_window_text(WindowHandle window, char* buffer, int size);
std::string window_text(WindowHandle window);

// GWLP_WNDPROC, GWLP_ID, GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA. set returns the old value.
intptr_t get_window_long_ptr(WindowHandle window, int index);
intptr_t set_window_long_ptr(WindowHandle window, int index, intptr_t value);

// Calls the window's procedure at once and returns its answer. Windows of other processes are
// never waited for: the result is 0 and nothing is delivered.
LResult send_message(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

// What a window does with a message its procedure leaves alone: WM_CLOSE destroys the window,
// SC_CLOSE sends WM_CLOSE, WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH keep the title,
// WM_PAINT validates; everything else answers 0.
LResult def_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

// The whole window needs painting: WM_PAINT is produced (after posted messages) until the window
// is validated, which def_window_proc and dispatch_message of WM_PAINT do.
bool invalidate_window(WindowHandle window);
bool validate_window(WindowHandle window);
