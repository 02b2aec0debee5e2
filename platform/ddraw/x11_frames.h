#pragma once
// Frames of a full-screen window through two shared-memory images of our own, on an X connection
// of our own: when the next frame comes while the server still copies the last one into the
// window, it is drawn into the other image, and the server's completion event tells when an
// image may be drawn into again. A show that waits between frames finds the last image free and
// keeps drawing into that one, which the caches still hold. Showing through the window's
// framebuffer instead waits, every frame, for a round trip that ends only when the server has
// copied the whole frame. Kept apart from the other screen code because Xlib's names clash with
// ours.

#include <map>
#include <memory>

#include "platform/gdi/pixels.h"
#include "platform/gdi/rect.h"
#include "platform/window/window.h"

struct SDL_Window;

class X11Frames {
  public:
    // Images of the window's size now; nullptr when the window is not on an X display, the
    // server shares no memory with us, or its pixels are not 32-bit words.
    static std::unique_ptr<X11Frames> create(SDL_Window* native, int width, int height);
    ~X11Frames();
    X11Frames(const X11Frames&) = delete;
    X11Frames& operator=(const X11Frames&) = delete;

    int width() const;
    int height() const;
    // The image for the next frame, as soon as the server is done with one (after a second at
    // most: a server that never answers delays frames but does not stop them).
    void lock(PixelView* view);
    // Sends the part of the image just drawn to the window.
    void show(const Rect& changed);

    struct State;

  private:
    explicit X11Frames(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The images of a screen's full-screen windows, made on a window's first frame and made anew
// when its size changes. A window whose images cannot be had (another display system, no shared
// memory) is shown through its framebuffer, and asked about again only at another size.
class FullScreenFrames {
  public:
    // The image for the window's next frame: the whole native window. False when the window
    // goes through its framebuffer.
    bool lock(WindowHandle window, SDL_Window* native, PixelView* view);
    // Shows what lock gave; false when lock gave nothing.
    bool show(WindowHandle window, const Rect& changed);
    // The window leaves full screen or goes away.
    void forget(WindowHandle window);

  private:
    struct Entry {
        std::unique_ptr<X11Frames> frames;
        int width = 0;
        int height = 0;
        bool locked = false;
    };
    std::map<WindowHandle, Entry> windows_;
};
