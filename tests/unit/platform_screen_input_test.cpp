// Windows on screen under SDL's dummy driver: input events become the system's messages,
// geometry with the menu bar, menus and accelerators, window device contexts, waiting.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/gdi/classic_draw.h"
#include "platform/gdi/gdi.h"
#include "platform/sdl/bell.h"
#include "platform/sdl/menu.h"
#include "platform/sdl/screen_windows.h"
#include "platform/sdl/window_dc.h"
#include "platform/window/virtual_keys.h"
#include "tests/support/temp_folder.h"

namespace {

// Synthetic SDL events go into SDL's queue, come out as window messages, and the tests compare the
// fields of those messages. Traffic is watched in two places: queued messages are collected by
// draining, while chosen messages that arrive by a direct call are recorded by the window
// procedure in a shared vector. The screen, the window class, the menu and the accelerator table
// are set up once for the suite and shared by the tests. A test normally makes its window, drains
// what creation left behind, injects input and then drains again, so that message counts are
// exact.
struct Seen {
    WindowHandle window;
    uint32_t message;
    WParam wparam;
    LParam lparam;
};
std::vector<Seen> sent;  // what reached the procedure directly (send_message)
// Read by the procedure only while use_limits is true. SetUp resets just the flag, so values left
// here by an earlier test have no effect.
MinMaxInfo limits{};
bool use_limits = false;

// Records six kinds of message before deciding how to answer them. Other kinds leave no trace, so
// a check such as "sent holds one entry" counts these six only and says nothing of, for example,
// the key message that caused it.
LResult test_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    if (message == WM_SETCURSOR || message == WM_SYSCOMMAND || message == WM_COMMAND ||
        message == WM_SIZE || message == WM_MOVE || message == WM_SHOWWINDOW)
        sent.push_back({window, message, wparam, lparam});
    // The lparam is a pointer to the asker's structure, which is filled in place. Only the two
    // tracking sizes are written; the other fields keep what the asker put there.
    if (message == WM_GETMINMAXINFO && use_limits) {
        auto* info = reinterpret_cast<MinMaxInfo*>(lparam);
        info->min_track_size = limits.min_track_size;
        info->max_track_size = limits.max_track_size;
        return 0;
    }
    // If SC_CLOSE went on to the default procedure, the Alt+F4 test would lose its window halfway
    // through.
    if (message == WM_SYSCOMMAND) return 0;  // recorded, not acted on
    return def_window_proc(window, message, wparam, lparam);
}

// The order matters to the popup test: separators stand at indexes 0, 2 and 4 and commands at 1, 3
// and 5. The pixel position of "Exit" and the effect of one Down key are both worked out from it.
// The text after a tab only shows the shortcut; the key itself works through the accelerator
// table.
const MenuItemTemplate file_items[] = {
    {MF_SEPARATOR, 0, ""}, {MF_STRING, 1000, "About"},
    {MF_SEPARATOR, 0, ""}, {MF_STRING, 1002, "Toggle Full-Screen\tAlt+Enter"},
    {MF_SEPARATOR, 0, ""}, {MF_STRING, 1001, "E&xit\tAlt+X"},
};
// The last number is the length of file_items and must change together with it.
const MenuPopupTemplate popups[] = {{"&File", file_items, 6}};
const MenuTemplate test_menu{popups, 1};
// Virtual keys with the modifiers they need. Escape and Alt+X share command 1001, and Alt+Enter
// gives 1002, the same commands as the menu items.
const Accelerator accelerator_entries[] = {
    {FVIRTKEY, VK_ESCAPE, 1001},
    {FVIRTKEY | FALT, VK_RETURN, 1002},
    {FVIRTKEY | FALT, 'X', 1001},
};
// Registered by address: the accelerator test expects load_accelerators to give back this very
// object, so it must outlive the suite.
const AcceleratorTable accelerators{accelerator_entries, 3};

class ScreenInput : public ::testing::Test {
  protected:
    // The driver variable has to be set before the screen opens, because SDL picks its video
    // driver when it starts. The driver name is then checked, so that the suite stops here rather
    // than run on a real desktop.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(open_screen());
        ASSERT_STREQ(screen_driver(), "dummy");
        WindowClass window_class;
        window_class.procedure = test_procedure;
        window_class.class_name = "cfx screen test";
        // A cursor other than the arrow, so that CursorAndFocus can tell the class cursor from an
        // ordinary one.
        window_class.cursor = IDC_HELP;
        register_class(window_class);
        register_menu_resource(102, &test_menu);
        register_accelerator_resource(103, &accelerators);
    }
    void SetUp() override {
        // Each test gets its own runtime folder, since the test framework builds a new fixture
        // object for every test.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        sent.clear();
        use_limits = false;
    }
    void TearDown() override {
        // Windows go first and the queue is emptied afterwards, so that messages left over from
        // their destruction do not show up in the next test, which shares the same screen.
        for (WindowHandle window : made)
            destroy_window(window);
        drain();
    }
    // Creates a window, shows it at once and remembers it for TearDown. Showing leaves messages
    // behind, which is why callers drain before they inject input. The width and height are passed
    // on as they are; with a menu they include the bar.
    WindowHandle make(uint32_t style, MenuHandle menu = 0, int w = 200, int h = 100) {
        WindowHandle window =
            create_window(0, "cfx screen test", "test", style, 50, 60, w, h, 0, menu, nullptr);
        // EXPECT and not ASSERT, because the fatal form returns without a value and so cannot be
        // used in a function that returns one.
        EXPECT_NE(window, 0u);
        made.push_back(window);
        show_window(window, SW_SHOW);
        return window;
    }
    // SDL events name their window by number, not by pointer. An event carrying this number is
    // routed to the given top-level window.
    static uint32_t sdl_id(WindowHandle window) {
        return SDL_GetWindowID(static_cast<SDL_Window*>(native_sdl_window(window)));
    }
    // Every message waiting now.
    std::vector<Message> drain() {
        std::vector<Message> out;
        Message message;
        // Paint messages are left out of the result, because how many there are depends on drawing
        // and not on the input under test.
        while (peek_message(&message, 0, 0, 0, PM_REMOVE))
            if (message.message != WM_PAINT) {
                out.push_back(message);
            } else {
                // A paint message is produced again for as long as the window has an invalid area.
                // Taking it from the queue does not clear that area, so without this call the loop
                // would never end.
                validate_window(message.window);
            }
        return out;
    }
    // Keeps the messages from first to last, both included. The whole queue is emptied all the
    // same, so messages of other kinds are lost to later checks.
    std::vector<Message> drain_kind(uint32_t first, uint32_t last) {
        std::vector<Message> out;
        for (const Message& m : drain())
            if (m.message >= first && m.message <= last) out.push_back(m);
        return out;
    }
    // The modifiers travel inside the event and do not depend on keys pushed earlier: a test can
    // send Alt+X without pressing Alt first. SDL copies the event into its queue, so the local
    // variable may go out of scope.
    static void key(WindowHandle window, SDL_Keycode sym, SDL_Scancode scan, bool down,
                    uint16_t mods = KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = sdl_id(window);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scan;
        event.key.keysym.mod = mods;
        SDL_PushEvent(&event);
    }
    // The coordinates count from the top left of the SDL window, whose first menu_bar_height rows
    // are the bar when there is a menu.
    static void mouse_move(WindowHandle window, int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = sdl_id(window);
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }
    // The position uses the same window coordinates as mouse_move, and the button is always the
    // left one.
    static void mouse_button(WindowHandle window, int x, int y, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = sdl_id(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    TempFolder runtime;
    std::vector<WindowHandle> made;
};

TEST_F(ScreenInput, KeysBecomeVirtualKeyCodes) {
    WindowHandle window = make(WS_OVERLAPPEDWINDOW);
    drain();
    // Two rows share SDLK_END and differ only in the scan code: SDL_SCANCODE_KP_1 must give
    // VK_NUMPAD1 and SDL_SCANCODE_END must give VK_END. The key symbol alone is therefore not
    // enough to choose the virtual key.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint32_t vk;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_9, SDL_SCANCODE_9, '9'},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDLK_UP, SDL_SCANCODE_UP, VK_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
        {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
        {SDLK_F9, SDL_SCANCODE_F9, VK_F9},
        {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, VK_NUMPAD1},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, VK_NUMPAD9},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
        // Keypad keys with the lock off still count as the digits.
        {SDLK_END, SDL_SCANCODE_KP_1, VK_NUMPAD1},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, VK_OEM_MINUS},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
        {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDLK_END, SDL_SCANCODE_END, VK_END},
    };
    for (const Case& c : cases) {
        key(window, c.sym, c.scan, true);
        key(window, c.sym, c.scan, false);
        std::vector<Message> got = drain();
        // Fatal, because the lines below index both entries. Exactly two also means that fetching
        // the messages adds no character message by itself.
        ASSERT_EQ(got.size(), 2u) << c.sym;
        EXPECT_EQ(got[0].message, WM_KEYDOWN) << c.sym;
        EXPECT_EQ(got[0].wparam, c.vk) << c.sym;
        EXPECT_EQ(got[0].window, window);
        EXPECT_EQ(got[0].lparam & 0xFFFF, 1);  // repeat count
        // Bit 30 is the previous key state; it is clear because the key was up before this press.
        EXPECT_EQ(got[0].lparam >> 30 & 1, 0);
        EXPECT_EQ(got[1].message, WM_KEYUP) << c.sym;
        EXPECT_EQ(got[1].wparam, c.vk);
        // Bits 30 and 31 are both set on a release, so the shift leaves binary 11, which is 3. The
        // cast to 32 unsigned bits keeps a sign extension of the lparam out of the result.
        EXPECT_EQ(uint32_t(got[1].lparam) >> 30, 3u);  // was down, goes up
    }
}

TEST_F(ScreenInput, AltCombinationsAreSystemKeysAndAltF4Closes) {
    WindowHandle window = make(WS_OVERLAPPEDWINDOW);
    drain();
    sent.clear();
    key(window, SDLK_LALT, SDL_SCANCODE_LALT, true, KMOD_LALT);
    key(window, SDLK_F4, SDL_SCANCODE_F4, true, KMOD_LALT);
    std::vector<Message> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[0].wparam, VK_MENU);
    EXPECT_EQ(got[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[1].wparam, VK_F4);
    // Bit 29 says that Alt was held while the key went down.
    EXPECT_EQ(got[1].lparam >> 29 & 1, 1);
    // The default procedure turns Alt+F4 into a WM_SYSCOMMAND sent back to the same window, where
    // test_procedure records and swallows it. The key message itself is not one of the recorded
    // kinds, so one entry is expected.
    dispatch_message(&got[1]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(sent[0].wparam, SC_CLOSE);

    // A held key repeats as key-downs with the previous-state bit.
    key(window, SDLK_F8, SDL_SCANCODE_F8, true);
    // Alt was never released above, yet these presses must be plain WM_KEYDOWN: the modifiers of
    // the event decide, and they are KMOD_NONE here.
    key(window, SDLK_F8, SDL_SCANCODE_F8, true, KMOD_NONE, true);
    key(window, SDLK_F8, SDL_SCANCODE_F8, true, KMOD_NONE, true);
    got = drain();
    // Repeats arrive as separate messages; they are not merged into one with a higher repeat
    // count.
    ASSERT_EQ(got.size(), 3u);
    for (const Message& m : got)
        EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(got[0].lparam >> 30 & 1, 0);
    EXPECT_EQ(got[2].lparam >> 30 & 1, 1);
}

TEST_F(ScreenInput, MouseIsInClientCoordinatesBelowTheMenuBar) {
    WindowHandle window = make(WS_OVERLAPPEDWINDOW, load_menu(102));
    drain();
    // Creating and showing the window also records messages. They are dropped here so that sent[0]
    // below can only come from the mouse input.
    sent.clear();
    // Seven rows below the bar in window coordinates is y = 7 in client coordinates, while x stays
    // the same.
    mouse_move(window, 30, menu_bar_height + 7);
    mouse_button(window, 31, menu_bar_height + 8, true);
    mouse_button(window, 31, menu_bar_height + 8, false);
    std::vector<Message> got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(get_x_lparam(got[0].lparam), 30);
    EXPECT_EQ(get_y_lparam(got[0].lparam), 7);
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
    // The button flag describes the state after the event: set with the press, already clear with
    // the release.
    EXPECT_EQ(got[1].wparam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(get_y_lparam(got[1].lparam), 8);
    EXPECT_EQ(got[2].message, WM_LBUTTONUP);
    EXPECT_EQ(got[2].wparam & MK_LBUTTON, 0u);
    // The cursor was asked for before the move, for the client area.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].message, WM_SETCURSOR);
    EXPECT_EQ(low_word(uintptr_t(sent[0].lparam)), uint32_t(HTCLIENT));
    EXPECT_EQ(high_word(uintptr_t(sent[0].lparam)), WM_MOUSEMOVE);

    // A press on the bar is no client input: it opens the menu through the default procedure.
    mouse_button(window, 10, 5, true);
    got = drain();
    // The message is only inspected and never dispatched, so no popup opens in this test.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_NCLBUTTONDOWN);
    EXPECT_EQ(got[0].wparam, WParam(HTMENU));
}

TEST_F(ScreenInput, GeometryCountsTheMenuBarAndFollowsTheSizeLimits) {
    Rect wanted{0, 0, 1, 1};
    ASSERT_TRUE(adjust_window_rect(&wanted, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, true));
    // The top edge moves up by the bar and the other three edges stay. Caption and sizing frame
    // add nothing, in agreement with the zero metrics below.
    EXPECT_EQ(wanted, (Rect{0, -menu_bar_height, 1, 1}));
    EXPECT_EQ(get_system_metrics(SM_CYMENU), menu_bar_height);
    EXPECT_EQ(get_system_metrics(SM_CXSIZEFRAME), 0);
    EXPECT_EQ(get_system_metrics(SM_CYCAPTION), 0);

    WindowHandle window = make(WS_OVERLAPPEDWINDOW, 0, 300, 200);
    Rect client, outer;
    ASSERT_TRUE(get_client_rect(window, &client));
    EXPECT_EQ(client, (Rect{0, 0, 300, 200}));
    // A menu keeps the client size and adds the bar to the window.
    ASSERT_TRUE(set_menu(window, load_menu(102)));
    get_client_rect(window, &client);
    get_window_rect(window, &outer);
    EXPECT_EQ(client, (Rect{0, 0, 300, 200}));
    EXPECT_EQ(outer.height(), 200 + menu_bar_height);
    Point point{5, 6};
    ASSERT_TRUE(client_to_screen(window, &point));
    EXPECT_EQ(point, (Point{outer.left + 5, outer.top + menu_bar_height + 6}));
    ASSERT_TRUE(screen_to_client(window, &point));
    EXPECT_EQ(point, (Point{5, 6}));

    use_limits = true;
    // Equal minimum and maximum leave one possible outer size. The request for 1000 × 900 below
    // therefore becomes 320 wide and 240 plus the bar high, and the right edge lands at 70 + 320 =
    // 390.
    limits.min_track_size = limits.max_track_size = Point{320, 240 + menu_bar_height};
    sent.clear();
    ASSERT_TRUE(move_window(window, 70, 80, 1000, 900, true));
    get_window_rect(window, &outer);
    EXPECT_EQ(outer, (Rect{70, 80, 390, 80 + 240 + menu_bar_height}));
    get_client_rect(window, &client);
    EXPECT_EQ(client, (Rect{0, 0, 320, 240}));
    // The flags prove that both messages came. Without them the checks inside the loop would pass
    // unnoticed on an empty list.
    bool moved = false, sized = false;
    for (const Seen& s : sent) {
        if (s.message == WM_MOVE) {
            moved = true;
            EXPECT_EQ(get_x_lparam(s.lparam), 70);
            // WM_MOVE gives the origin of the client area, not of the window, hence the bar's
            // height on top of 80.
            EXPECT_EQ(get_y_lparam(s.lparam), 80 + menu_bar_height);
        }
        if (s.message == WM_SIZE) {
            sized = true;
            EXPECT_EQ(get_x_lparam(s.lparam), 320);
            EXPECT_EQ(get_y_lparam(s.lparam), 240);
        }
    }
    EXPECT_TRUE(moved && sized);

    // Children are placed in the parent's client area.
    WindowHandle child = create_window(0, "cfx screen test", "child", WS_CHILD | WS_VISIBLE, 10, 20,
                                       50, 40, window, 7, nullptr);
    ASSERT_NE(child, 0u);
    point = Point{0, 0};
    client_to_screen(child, &point);
    // The parent's client area starts at (70, 80 + bar), and the child sits at (10, 20) inside it.
    EXPECT_EQ(point, (Point{80, 80 + menu_bar_height + 20}));
    // This is (15, 25) in the parent's client area. Less the child's origin (10, 20) it is (5, 5),
    // and the message must name the child, not the parent.
    mouse_move(window, 15, menu_bar_height + 25);
    std::vector<Message> moves = drain_kind(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, child);
    EXPECT_EQ(get_x_lparam(moves[0].lparam), 5);
    EXPECT_EQ(get_y_lparam(moves[0].lparam), 5);
}

TEST_F(ScreenInput, AcceleratorsMatchKeyAndModifiersExactly) {
    WindowHandle window = make(WS_OVERLAPPEDWINDOW, load_menu(102));
    const AcceleratorTable* table = load_accelerators(103);
    ASSERT_EQ(table, &accelerators);
    drain();
    // Rows with command 0 differ from a table entry by one modifier too few or too many: Enter
    // without Alt, or Escape with Ctrl or Alt.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint16_t mods;
        int command;  // 0: no match
    } cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 1001},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1002},
        {SDLK_x, SDL_SCANCODE_X, KMOD_LALT, 1001},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, 0},
        {SDLK_x, SDL_SCANCODE_X, KMOD_NONE, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LCTRL, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LALT, 0},
    };
    for (const Case& c : cases) {
        sent.clear();
        key(window, c.sym, c.scan, true, c.mods);
        // Alt turns the key-down into WM_SYSKEYDOWN, so the range has to reach from one kind to
        // the other.
        std::vector<Message> got = drain_kind(WM_KEYDOWN, WM_SYSKEYDOWN);
        ASSERT_EQ(got.size(), 1u);
        // A match sends WM_COMMAND straight to the window, which is why it is looked for in sent
        // and not in the queue.
        bool taken = translate_accelerator(window, table, &got[0]);
        EXPECT_EQ(taken, c.command != 0) << c.sym << " " << c.mods;
        if (c.command) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].message, WM_COMMAND);
            EXPECT_EQ(low_word(sent[0].wparam), uint32_t(c.command));
            // A high word of 1 marks a command from an accelerator; the popup test expects 0 for
            // one chosen from the menu.
            EXPECT_EQ(high_word(sent[0].wparam), 1u);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(ScreenInput, MenuBarIsDrawnAndItsPopupPostsTheChosenCommand) {
    WindowHandle window = make(WS_OVERLAPPEDWINDOW, load_menu(102), 320, 240);
    drain();
    PixelView pixels;
    SDL_Surface* surface =
        SDL_GetWindowSurface(static_cast<SDL_Window*>(native_sdl_window(window)));
    ASSERT_NE(surface, nullptr);
    // Assumes four bytes per pixel. The pitch is in bytes and may exceed the width times four, so
    // rows are found through it. Coordinates are those of the whole window, bar included.
    auto colour_at = [&](int x, int y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        uint32_t value = *reinterpret_cast<uint32_t*>(row + x * 4);
        uint8_t r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return rgb(r, g, b);
    };
    // The bar: face colour with dark text in the title.
    EXPECT_EQ(colour_at(300, 10), colour_face);
    // Counting dark pixels over the title's area shows that text was drawn without tying the test
    // to exact glyph shapes.
    int dark = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < menu_bar_height; ++y)
            dark += get_g_value(colour_at(x, y)) < 100;
    EXPECT_GT(dark, 10);
    (void)pixels;

    // Press on "File", release on the last item: its command is posted after the popup closed.
    int item_y = menu_bar_height + 3 + 8 + 17 + 8 + 17 + 8 + 8;  // middle of "Exit"
    // The move and the release are queued before the press is dispatched, because the dispatch
    // does not return until the popup has closed. The menu finds its input already waiting.
    mouse_move(window, 40, item_y);
    mouse_button(window, 40, item_y, false);
    Message press{window, WM_NCLBUTTONDOWN, HTMENU, 0, 0};
    Rect outer;
    get_window_rect(window, &outer);
    // Messages about the non-client area carry screen coordinates, so the window's origin is
    // added.
    press.lparam = make_point_lparam(outer.left + 10, outer.top + 5);
    dispatch_message(&press);
    std::vector<Message> got = drain_kind(WM_COMMAND, WM_COMMAND);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(low_word(got[0].wparam), 1001u);
    EXPECT_EQ(high_word(got[0].wparam), 0u);
    // What the popup covered is back.
    EXPECT_EQ(colour_at(40, item_y), colour_at(300, item_y));

    // From the keyboard: Alt alone opens it at the first item; Down moves past separators.
    key(window, SDLK_LALT, SDL_SCANCODE_LALT, true, KMOD_LALT);
    key(window, SDLK_LALT, SDL_SCANCODE_LALT, false);
    got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].message, WM_SYSKEYUP);
    // Queued ahead for the same reason. The first item is About at index 1; Down skips the
    // separator at index 2 and reaches the full-screen item at index 3, command 1002.
    key(window, SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    key(window, SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    dispatch_message(&got[1]);
    got = drain_kind(WM_COMMAND, WM_COMMAND);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(low_word(got[0].wparam), 1002u);

    // Escape closes it without a command; Alt+F then the underlined letter chooses Exit.
    key(window, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    // F10 released by itself opens the menu just as an Alt tap does.
    Message tap{window, WM_SYSKEYUP, VK_F10, 0, 0};
    dispatch_message(&tap);
    EXPECT_TRUE(drain_kind(WM_COMMAND, WM_COMMAND).empty());
    key(window, SDLK_x, SDL_SCANCODE_X, true);
    Message alt_f{window, WM_SYSCHAR, 'f', 0, 0};
    dispatch_message(&alt_f);
    got = drain_kind(WM_COMMAND, WM_COMMAND);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(low_word(got[0].wparam), 1001u);
}

TEST_F(ScreenInput, WindowContextDrawsIntoTheClientArea) {
    // The size given is the outer one: the bar comes off it.
    WindowHandle window = make(WS_OVERLAPPEDWINDOW, load_menu(102), 64, 48 + menu_bar_height);
    auto dc = get_dc(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->target()->width, 64);
    EXPECT_EQ(dc->target()->height, 48);
    // set_pixel answers the colour it stored, or CLR_INVALID outside the 64 × 48 client area, as x
    // = 64 shows below.
    EXPECT_EQ(set_pixel(dc.get(), 0, 0, rgb(255, 0, 0)), rgb(255, 0, 0));
    EXPECT_EQ(set_pixel(dc.get(), 63, 47, rgb(0, 0, 255)), rgb(0, 0, 255));
    EXPECT_EQ(set_pixel(dc.get(), 64, 0, rgb(0, 0, 255)), CLR_INVALID);
    // The context is moved into the call, which ends its use here. The surface is read only after
    // this.
    ASSERT_TRUE(release_dc(window, std::move(dc)));
    SDL_Surface* surface =
        SDL_GetWindowSurface(static_cast<SDL_Window*>(native_sdl_window(window)));
    auto at = [&](int x, int y) {
        uint32_t value = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                      y * surface->pitch + x * 4);
        uint8_t r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return rgb(r, g, b);
    };
    // Client row 0 lies on window row menu_bar_height, so drawing at the client origin must not
    // touch the bar.
    EXPECT_EQ(at(0, menu_bar_height), rgb(255, 0, 0));
    EXPECT_EQ(at(63, menu_bar_height + 47), rgb(0, 0, 255));
    // A hidden window has nothing to draw on.
    show_window(window, SW_HIDE);
    EXPECT_EQ(get_dc(window), nullptr);
}

TEST_F(ScreenInput, WaitingWakesForInputFromAnotherThread) {
    WindowHandle window = make(WS_OVERLAPPEDWINDOW);
    drain();
    std::thread typist([&] {
        // The delay gives the main thread time to block in get_message, so that the key has to
        // wake it.
        SDL_Delay(50);
        key(window, SDLK_m, SDL_SCANCODE_M, true);
    });
    Message message;
    ASSERT_EQ(get_message(&message, 0, 0, 0), 1);
    // A paint message may come first. It has to be validated, or get_message would return it again
    // and again.
    while (message.message == WM_PAINT) {
        validate_window(message.window);
        ASSERT_EQ(get_message(&message, 0, 0, 0), 1);
    }
    // The thread uses the window, so it must have finished before TearDown destroys it.
    typist.join();
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_EQ(message.wparam, WParam('M'));
}

TEST_F(ScreenInput, BeepsFailAtOnceWithoutADisplay) {
    // The variable is tested for null first, as a string cannot be built from a null pointer. With
    // a display set, the test passes without checking anything.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    if (display.empty()) {
        EXPECT_FALSE(message_beep(0xFFFFFFFF));
        EXPECT_FALSE(beep(1000, 20));
    }
}

TEST_F(ScreenInput, CursorAndFocus) {
    WindowHandle window = make(WS_OVERLAPPEDWINDOW);
    // The class cursor is set when the procedure leaves WM_SETCURSOR alone; none hides it.
    send_message(window, WM_SETCURSOR, window, LParam(HTCLIENT | WM_MOUSEMOVE << 16));
    // set_cursor answers the cursor that was in place, which reveals the one chosen by
    // WM_SETCURSOR. Passing 0 also leaves no cursor, so SDL reports it as hidden.
    EXPECT_EQ(set_cursor(0), IDC_HELP);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    set_cursor(load_cursor(IDC_ARROW));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    Point point;
    EXPECT_TRUE(get_cursor_pos(&point));

    WindowHandle child = create_window(0, "cfx screen test", "child", WS_CHILD | WS_VISIBLE, 0, 0,
                                       10, 10, window, 1, nullptr);
    set_focus(child);
    EXPECT_EQ(get_focus(), child);
    // The event names the top-level SDL window, since the child has none of its own in this
    // addressing; the focus decides that the child receives the message.
    key(window, SDLK_q, SDL_SCANCODE_Q, true);
    std::vector<Message> got = drain_kind(WM_KEYDOWN, WM_KEYDOWN);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, child);
    // A disabled window hears no input.
    enable_window(window, false);
    key(window, SDLK_q, SDL_SCANCODE_Q, true);
    EXPECT_TRUE(drain_kind(WM_KEYDOWN, WM_KEYDOWN).empty());
    enable_window(window, true);
    destroy_window(child);
    // The focus is cleared when its window is destroyed; it does not pass to the parent.
    EXPECT_EQ(get_focus(), 0u);
}

}  // namespace
