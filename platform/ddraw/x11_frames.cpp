#include "platform/ddraw/x11_frames.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

constexpr int image_count = 2;
constexpr int longest_wait_ms = 1000;

struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    bool in_flight = false;  // sent, and the server has not said it is done
};

bool attach_failed = false;

int note_attach_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// Shares the image's memory with the server. The server may refuse (it runs on another machine,
// or cannot reach our segment); its error is caught here, not by the program's handler.
bool attach(Display* display, Image& image) {
    attach_failed = false;
    XErrorHandler kept = XSetErrorHandler(note_attach_error);
    const bool sent = XShmAttach(display, &image.segment) != 0;
    XSync(display, False);
    XSetErrorHandler(kept);
    return sent && !attach_failed;
}

}  // namespace

struct X11Frames::State {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int completion = 0;  // the event type of a finished XShmPutImage
    int width = 0;
    int height = 0;
    PixelLayout layout;
    Image images[image_count];
    int last = 0;    // the image shown last
    int locked = 0;  // the image lent for the frame being drawn

    ~State() {
        if (!display) return;
        // Whatever is still in flight is done once the server answers; then nothing reads the
        // memory any more.
        XSync(display, False);
        for (Image& image : images) {
            if (image.attached) XShmDetach(display, &image.segment);
            if (image.image) {
                image.image->data = nullptr;
                XDestroyImage(image.image);
            }
            if (image.segment.shmaddr && image.segment.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(image.segment.shmaddr);
        }
        if (gc) XFreeGC(display, gc);
        XCloseDisplay(display);
    }

    bool make_image(Image& image, Visual* visual, int depth) {
        image.image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr,
                                      &image.segment, unsigned(width), unsigned(height));
        if (!image.image || image.image->bits_per_pixel != 32 || image.image->bytes_per_line <= 0)
            return false;
        image.segment.shmid =
            shmget(IPC_PRIVATE, size_t(image.image->bytes_per_line) * height, IPC_CREAT | 0600);
        if (image.segment.shmid < 0) return false;
        image.segment.shmaddr = static_cast<char*>(shmat(image.segment.shmid, nullptr, 0));
        // Marked for removal at once: the segment goes when the last of us and the server lets
        // go of it, however the program ends.
        shmctl(image.segment.shmid, IPC_RMID, nullptr);
        if (image.segment.shmaddr == reinterpret_cast<char*>(-1)) return false;
        image.image->data = image.segment.shmaddr;
        image.segment.readOnly = False;
        image.attached = attach(display, image);
        return image.attached;
    }

    // The image shown last, once the server is done with it: the caches still hold it, and a
    // show that waits between frames never needs a second one. Else another one that is free;
    // -1 while all are still on their way.
    int free_image() const {
        if (!images[last].in_flight) return last;
        for (int i = 0; i < image_count; ++i)
            if (!images[i].in_flight) return i;
        return -1;
    }

    // Takes the server's events: a completion frees its image.
    void take_events() {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != completion) continue;
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
            for (Image& image : images)
                if (image.segment.shmseg == done.shmseg) image.in_flight = false;
        }
    }
};

std::unique_ptr<X11Frames> X11Frames::create(SDL_Window* native, int width, int height) {
    if (!native || width <= 0 || height <= 0) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(XDisplayString(info.info.x11.display));
    if (!state->display || !XShmQueryExtension(state->display)) return nullptr;
    state->window = info.info.x11.window;
    state->width = width;
    state->height = height;
    state->completion = XShmGetEventBase(state->display) + ShmCompletion;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(state->display, state->window, &attributes) || !attributes.visual)
        return nullptr;
    const Visual* visual = attributes.visual;
    if (!make_layout(32, uint32_t(visual->red_mask), uint32_t(visual->green_mask),
                     uint32_t(visual->blue_mask), &state->layout))
        return nullptr;
    for (Image& image : state->images)
        if (!state->make_image(image, attributes.visual, attributes.depth)) return nullptr;
    state->gc = XCreateGC(state->display, state->window, 0, nullptr);
    if (!state->gc) return nullptr;
    return std::unique_ptr<X11Frames>(new X11Frames(std::move(state)));
}

X11Frames::X11Frames(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11Frames::~X11Frames() = default;

int X11Frames::width() const {
    return state_->width;
}

int X11Frames::height() const {
    return state_->height;
}

void X11Frames::lock(PixelView* view) {
    State& s = *state_;
    s.take_events();
    for (int waited = 0; s.free_image() < 0 && waited < longest_wait_ms; waited += 10) {
        pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
        poll(&fd, 1, 10);
        s.take_events();
    }
    s.locked = s.free_image() >= 0 ? s.free_image() : (s.last + 1) % image_count;
    Image& image = s.images[s.locked];
    image.in_flight = false;
    *view = PixelView{reinterpret_cast<uint8_t*>(image.image->data), s.width, s.height,
                      image.image->bytes_per_line, s.layout};
}

void X11Frames::show(const Rect& changed) {
    State& s = *state_;
    Image& image = s.images[s.locked];
    s.last = s.locked;
    const Rect part = intersect_rect(changed, Rect{0, 0, s.width, s.height});
    if (part.empty()) return;
    XShmPutImage(s.display, s.window, s.gc, image.image, part.left, part.top, part.left, part.top,
                 unsigned(part.width()), unsigned(part.height()), True);
    XFlush(s.display);
    image.in_flight = true;
}

bool FullScreenFrames::lock(WindowHandle window, SDL_Window* native, PixelView* view) {
    if (!native) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(native, &width, &height);
    Entry& entry = windows_[window];
    if (entry.width != width || entry.height != height) {
        entry.frames.reset();
        entry.frames = X11Frames::create(native, width, height);
        entry.width = width;
        entry.height = height;
    }
    entry.locked = entry.frames != nullptr;
    if (entry.locked) entry.frames->lock(view);
    return entry.locked;
}

bool FullScreenFrames::show(WindowHandle window, const Rect& changed) {
    auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.locked) return false;
    it->second.locked = false;
    it->second.frames->show(changed);
    return true;
}

void FullScreenFrames::forget(WindowHandle window) {
    windows_.erase(window);
}
