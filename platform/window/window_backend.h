#pragma once
// The seam through which the on-screen part of the layer joins the window table and the queue.
//
// Without a backend the queue waits on an event counter of its own. With one, the queue asks
// the backend to bring native events in (pump_events, before every look at the queue) and to do
// the waiting (wait_events), and calls wake() whenever a message arrives from elsewhere, so that
// a wait for native input also ends for a post from another process or thread.

#include "platform/window/window.h"

class WindowBackend {
  public:
    virtual ~WindowBackend() = default;

    // A window record was made and WM_CREATE is next. The backend makes a native window when
    // the window needs one and keeps it with set_native_window. False fails create_window.
    virtual bool window_created(WindowHandle window, const CreateStruct& create) = 0;

    // The window and its children had WM_DESTROY; its record goes next.
    virtual void window_destroyed(WindowHandle window) = 0;

    virtual void window_text_changed(WindowHandle window, const char* text) {
        (void)window;
        (void)text;
    }

    // Moves native events that arrived into the queue (post_message); called on the program's
    // thread without any lock held.
    virtual void pump_events() = 0;

    // Blocks until a native event arrives, wake() is called, or timeout_ms passes (-1: no
    // limit). A wake() that came since the last wait_events makes this one return at once.
    virtual void wait_events(int timeout_ms) = 0;

    // Callable from any thread.
    virtual void wake() = 0;

    // The character a key-down types (translate_message), 0 for none. The backend knows the
    // keyboard's state and layout; the fallback knows only unshifted keys.
    virtual uint32_t key_character(WParam virtual_key, LParam key_data) {
        (void)key_data;
        return default_key_character(virtual_key);
    }

    static uint32_t default_key_character(WParam virtual_key);

    // Asked first by def_window_proc: the on-screen defaults (menus, cursors, size limits, Alt+F4).
    // True when the backend handled the message and *result is the answer.
    virtual bool default_window_proc(WindowHandle window, uint32_t message, WParam wparam,
                                     LParam lparam, LResult* result) {
        (void)window, (void)message, (void)wparam, (void)lparam, (void)result;
        return false;
    }
};

// Installs the backend (owned by the caller, living until the program ends); nullptr removes it.
void set_window_backend(WindowBackend* backend);
WindowBackend* window_backend();

// A native window (or anything else) the backend keeps with a window of this program.
void set_native_window(WindowHandle window, void* native);
void* native_window(WindowHandle window);
