#pragma once
// A show window on a screen in memory for the display tests: a real window of the window table
// (so its styles are real), a link that keeps its outer rectangle and menu bar the way the
// on-screen layer does, a screen whose full-screen modes can be refused on purpose, and the
// frame composer on a virtual clock with a plain movie picture.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/memory_screen.h"
#include "platform/window/window.h"
#include "player/data/data_state.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/display/display_window.h"
#include "player/display/frame_presentation.h"
#include "player/display/info_text.h"
#include "player/display/pixel_format.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"

namespace display_test {

inline ScreenMode mode(int w, int h, int bits, PixelLayout layout = layout_rgb32(), int rate = 60) {
    return ScreenMode{w, h, bits, rate, layout};
}

// Full-screen requests the test refuses: the desktop's own mode set with its refresh rate (the
// mode the show keeps when it can), a number of 800 × 600 requests, or all of them.
class RefusingScreen : public MemoryScreen {
  public:
    using MemoryScreen::MemoryScreen;

    bool refuse_kept_mode = false;
    int refuse_800 = 0;
    bool refuse_all = false;
    struct Request {
        int width, height, rate;
    };
    std::vector<Request> requests;

    bool enter_full_screen(WindowHandle window, int width, int height, int rate) override {
        requests.push_back({width, height, rate});
        ScreenMode desktop = desktop_mode();
        if (refuse_all) return false;
        if (refuse_kept_mode && rate != 0 && width == desktop.width && height == desktop.height) {
            return false;
        }
        if (width == 800 && height == 600 && refuse_800 > 0) {
            --refuse_800;
            return false;
        }
        return MemoryScreen::enter_full_screen(window, width, height, rate);
    }
};

constexpr int menu_bar = 20;

// Windows as the on-screen layer keeps them: the outer rectangle is the client area plus the
// menu bar; the show's size limits hold the client area at the display size; a menu added or
// taken keeps the client area and changes the outer height.
class MemoryWindowLink : public DisplayWindowLink {
  public:
    explicit MemoryWindowLink(MemoryScreen& screen) : screen_(screen) {}

    struct Place {
        Rect outer;
        bool menu = false;
    };
    std::map<WindowHandle, Place> places;
    bool fail_sizing = false;
    int sizings = 0;

    void add(WindowHandle window, const Rect& outer, bool menu) {
        places[window] = Place{outer, menu};
        screen_.add_window(window, client_of(places[window]));
    }
    Rect client(WindowHandle window) { return client_of(places[window]); }

    bool window_rect(WindowHandle window, Rect* rect) override {
        auto it = places.find(window);
        if (it == places.end()) return false;
        *rect = screen_.is_full_screen(window)
                    ? Rect{0, 0, screen_.shown_width(), screen_.shown_height()}
                    : it->second.outer;
        return true;
    }
    bool move_window(WindowHandle window, const Rect& rect, bool) override {
        Place& p = places[window];
        p.outer = Rect{rect.left, rect.top, rect.left + startup::state().display_width,
                       rect.top + startup::state().display_height + (p.menu ? menu_bar : 0)};
        sync(window);
        return true;
    }
    bool size_client_area(WindowHandle window, int32_t width, int32_t height,
                          bool with_menu) override {
        ++sizings;
        if (fail_sizing) return false;
        Place& p = places[window];
        p.outer.right = p.outer.left + width;
        p.outer.bottom = p.outer.top + height + (with_menu ? menu_bar : 0);
        sync(window);
        return true;
    }
    bool leave_topmost(WindowHandle) override { return true; }
    bool move_corner(WindowHandle window, int32_t x, int32_t y) override {
        Place& p = places[window];
        p.outer = Rect{x, y, x + p.outer.width(), y + p.outer.height()};
        sync(window);
        return true;
    }
    bool work_area(Rect* rect) override {
        ScreenMode d = screen_.desktop_mode();
        *rect = Rect{0, 0, d.width, d.height};
        return true;
    }
    bool client_rect_on_screen(WindowHandle window, Rect* rect) override {
        return screen_.client_rect(window, rect);
    }
    bool has_menu(WindowHandle window) override { return places[window].menu; }
    bool set_show_menu(WindowHandle window, bool shown) override {
        Place& p = places[window];
        if (p.menu != shown) p.outer.bottom += shown ? menu_bar : -menu_bar;
        p.menu = shown;
        sync(window);
        return true;
    }

  private:
    static Rect client_of(const Place& p) {
        return Rect{p.outer.left, p.outer.top + (p.menu ? menu_bar : 0), p.outer.right,
                    p.outer.bottom};
    }
    void sync(WindowHandle window) {
        if (!screen_.is_full_screen(window)) screen_.move_window(window, client_of(places[window]));
    }
    MemoryScreen& screen_;
};

inline LResult plain_procedure(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
    return def_window_proc(w, m, wp, lp);
}

inline WindowHandle make_window(uint32_t style, WindowHandle parent = 0) {
    static bool registered = false;
    if (!registered) {
        WindowClass c;
        c.procedure = plain_procedure;
        c.class_name = "cfx display test";
        registered = register_class(c);
    }
    return create_window(0, "cfx display test", "show", style, 0, 0, 1, 1, parent, 0, nullptr);
}

// A picture with something everywhere, so that misplaced pixels show.
inline std::unique_ptr<Picture> gradient(int32_t width, int32_t height) {
    auto p = std::make_unique<Picture>(width, height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            p->row(y)[x] = uint32_t(x * 255 / width) << 16 | uint32_t(y * 255 / height) << 8 |
                           uint32_t((x * 7 + y * 13) & 0xFF);
        }
    }
    return p;
}

inline int32_t reported_code = 0;
inline void record_report(int32_t code) {
    reported_code = code;
}

// A fresh program: a screen, a show window on it, the composer with a movie.
class DisplayFixture : public ::testing::Test {
  protected:
    explicit DisplayFixture(const ScreenMode& desktop = mode(1280, 1024, 32),
                            std::vector<ScreenMode> monitor = {mode(800, 600, 0),
                                                               mode(1024, 768, 0)})
        : screen(desktop, std::move(monitor)), link(screen) {}

    void SetUp() override {
        display::state() = display::DisplayState{};
        clock.install();
        set_screen(&screen);
        set_display_window_link(&link);
        display::state().report_display_error = record_report;
        reported_code = 0;
        show::state() = show::ShowState{};
        data::state().settings = start_settings();
        data::state().live_screensize_index = 13;
        data::state().live_info_mode = 0;
        startup::state() = startup::StartupState{};
        startup::state().start_mode = StartMode::SaverShow;
        display::state().full_screen = true;
        data::state().movie_number = 3;
        data::state().movie_style = 0;
        data::state().movie_picture = gradient(720, 540);
        data::state().emblem_picture.reset();
        window = make_window(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX);
        ASSERT_NE(window, 0u);
        link.add(window, Rect{200, 100, 201, 121}, true);
    }
    void TearDown() override {
        release_display();
        release_frame_bitmap();
        set_display_window_link(nullptr);
        set_screen(nullptr);
        set_video_memory_size(uint64_t{256} << 20);
        display::state().report_display_error = nullptr;
        if (window) destroy_window(window);
        show::state() = show::ShowState{};
        data::state().movie_picture.reset();
    }

    uint32_t style() const { return uint32_t(get_window_long_ptr(window, GWL_STYLE)); }

    VirtualClock clock{1'000'000};
    RefusingScreen screen;
    MemoryWindowLink link;
    WindowHandle window = 0;
};

}  // namespace display_test
