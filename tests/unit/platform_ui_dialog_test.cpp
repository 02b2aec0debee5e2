// Dialogs and controls under SDL's dummy driver, driven by synthetic keyboard and mouse events:
// dialog units, control state, Tab order, the dialog keys, clicks and drags, the modal loop, the
// classic look and the message box.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gdi/classic_draw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/ui_scale.h"
#include "platform/window/virtual_keys.h"
#include "tests/support/temp_folder.h"

namespace {

// Dialogs are built from templates in memory, driven with SDL events, and judged by the notices
// their procedure records, by the state of the controls and by the pixels on the surface. The key
// and mouse helpers push an event and then handle everything waiting, so its effects are complete
// when they return. Opening a dialog clears the notices, which lets a test count from zero. The
// scale is a shared setting, put back to 1 before each test because the expected pixel numbers
// depend on it.
constexpr uint32_t visible_tab = WS_VISIBLE | WS_TABSTOP;

// Every control kind the programs' dialogs use.
const ControlTemplate demo_controls[] = {
    {1, ControlKind::button, "OK", 9, 9, 68, 15, visible_tab | BS_DEFPUSHBUTTON},
    {2, ControlKind::button, "Cancel", 87, 9, 68, 15, visible_tab | BS_PUSHBUTTON},
    {IDC_STATIC, ControlKind::button, "Group", 9, 31, 225, 86, WS_VISIBLE | BS_GROUPBOX},
    {2068, ControlKind::button, "Once", 18, 43, 95, 15, visible_tab | BS_AUTOCHECKBOX},
    {2064, ControlKind::static_text, "label", 114, 43, 46, 15, WS_VISIBLE | SS_CENTERIMAGE},
    {2061, ControlKind::button, "Random", 161, 43, 63, 15,
     visible_tab | BS_AUTOCHECKBOX | BS_LEFTTEXT},
    {2062, ControlKind::trackbar, "", 13, 62, 217, 15, visible_tab | TBS_NOTICKS},
    {2003, ControlKind::button, "three", 18, 120, 136, 15,
     visible_tab | BS_AUTO3STATE | BS_PUSHLIKE},
    {2054, ControlKind::button, "hidden", 30, 138, 6, 6, WS_TABSTOP | WS_DISABLED},
    {2010, ControlKind::trackbar, "", 13, 94, 217, 15, visible_tab | TBS_TOP | TBS_AUTOTICKS},
};
// Sizes are in dialog units: 243 × 153 becomes a client area of 365 × 249 pixels at scale 1. The
// control count is taken from the array, so controls can be added without touching it, but the
// tests rely on the ids, the Tab order and the group box at index 2.
const DialogTemplate demo_dialog{"Demo",
                                 0,
                                 0,
                                 243,
                                 153,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                 "MS Sans Serif",
                                 8,
                                 demo_controls,
                                 int(std::size(demo_controls))};

// A notice keeps no window handle.
struct Notice {
    uint32_t message;
    WParam wparam;
    LParam lparam;
};
std::vector<Notice> notices;
intptr_t init_answer = 1;
// Off by default, so that Enter and Escape can be pressed repeatedly on a dialog that stays open.
bool end_on_cancel = false;

// Records the three messages the tests look at and answers nonzero for them. A zero answer leaves
// the message to the dialog's default handling, which supplies the keyboard and closing behaviour
// under test.
intptr_t demo_procedure(WindowHandle dialog, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
        case WM_INITDIALOG:
        case WM_HSCROLL:
            notices.push_back({message, wparam, lparam});
            return message == WM_INITDIALOG ? init_answer : 1;
        case WM_COMMAND:
            notices.push_back({message, wparam, lparam});
            // Adds 40 to the id, so that the result of a modal dialog cannot be mistaken for the
            // plain button id: IDCANCEL, which is 2, comes back as 42.
            if (end_on_cancel && (low_word(wparam) == IDCANCEL || low_word(wparam) == IDOK))
                end_dialog(dialog, intptr_t(low_word(wparam)) + 40);
            return 1;
        default:
            return 0;
    }
}

class Dialogs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Must come before open_screen, because SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(open_screen());
    }
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        // A fixed scale keeps the desktop's own setting out of the pixel numbers.
        set_dialog_scale(1);
        notices.clear();
        init_answer = 1;
        end_on_cancel = false;
    }
    void TearDown() override {
        // Some tests destroy the dialog themselves and leave the old handle in the member, hence
        // the check that the window still exists.
        if (dialog && is_window(dialog)) destroy_window(dialog);
        Message message;
        // Messages are thrown away without being dispatched, so leftovers cannot reach the next
        // test.
        while (peek_message(&message, 0, 0, 0, PM_REMOVE)) {
        }
    }
    // Creates the dialog with 77 as its start parameter, shows it and handles the first messages.
    // Notices are cleared last, which drops the WM_INITDIALOG record; a test that wants to see
    // that record must create the dialog itself.
    WindowHandle open_dialog() {
        dialog = create_dialog(&demo_dialog, 0, demo_procedure, 77);
        EXPECT_NE(dialog, 0u);
        show_window(dialog, SW_SHOW);
        pump();
        notices.clear();
        return dialog;
    }
    // Handles everything waiting, as the program's dialog loop does.
    void pump() {
        Message message;
        // The dialog's keyboard handling gets each message first and takes keys such as Tab, Enter
        // and Escape. Only what it declines is dispatched, since doing both would handle a message
        // twice.
        while (peek_message(&message, 0, 0, 0, PM_REMOVE))
            if (!is_dialog_message(dialog, &message)) dispatch_message(&message);
    }
    uint32_t sdl_id() const {
        return SDL_GetWindowID(static_cast<SDL_Window*>(native_sdl_window(dialog)));
    }
    // Pushes the press and the release together and handles them in one go. Controls that act on
    // the release, or report the end of a movement there, are therefore finished on return.
    void key(SDL_Keycode sym, SDL_Scancode scan, uint16_t mods = 0) {
        for (bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = sdl_id();
            event.key.keysym.sym = sym;
            event.key.keysym.scancode = scan;
            event.key.keysym.mod = mods;
            SDL_PushEvent(&event);
        }
        pump();
    }
    // Handles the queue after every single event, so a drag is seen step by step. Motion events
    // carry the left button as held, as they would during a drag.
    void mouse(int x, int y, uint32_t type) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = sdl_id();
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.windowID = sdl_id();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
        pump();
    }
    void click(int x, int y) {
        mouse(x, y, SDL_MOUSEBUTTONDOWN);
        mouse(x, y, SDL_MOUSEBUTTONUP);
    }
    // Returns a copy, including the rectangle in the dialog's client pixels. It does not follow
    // later changes, so tests ask again after moving a thumb. An unknown id is reported as a
    // failure and gives a default state.
    ControlState state_of(int id) {
        ControlState state;
        EXPECT_TRUE(control_state(get_dlg_item(dialog, id), &state)) << id;
        return state;
    }
    // Reads the window's surface, assuming four bytes per pixel. The dialogs here have no menu
    // bar, so client and surface coordinates are the same.
    COLORREF pixel(int x, int y) {
        SDL_Surface* surface =
            SDL_GetWindowSurface(static_cast<SDL_Window*>(native_sdl_window(dialog)));
        uint32_t value = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                      y * surface->pitch + x * 4);
        uint8_t r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return rgb(r, g, b);
    }
    TempFolder runtime;
    WindowHandle dialog = 0;
};

TEST_F(Dialogs, DialogUnitsComeFromTheDialogFont) {
    int bx = 0, by = 0;
    dialog_base_units(&bx, &by);
    EXPECT_EQ(bx, 6);
    EXPECT_EQ(by, 13);
    // A horizontal unit is a quarter of 6 pixels and a vertical one an eighth of 13. So 294 × 13 /
    // 8 = 477.75 goes to 478, and 243 × 6 / 4 = 364.5 goes to 365.
    struct Case {
        Rect units, pixels;
    } cases[] = {
        {{0, 0, 482, 294}, {0, 0, 723, 478}},    // the Configure dialog's client area
        {{14, 18, 150, 33}, {21, 29, 225, 54}},  // its first trackbar
        {{0, 0, 243, 153}, {0, 0, 365, 249}},
        {{1, 1, 3, 3}, {2, 2, 5, 5}},  // halves go up
    };
    for (const Case& c : cases) {
        Rect r = c.units;
        // With no dialog given, the current dialog scale and font decide.
        ASSERT_TRUE(map_dialog_rect(0, &r));
        EXPECT_EQ(r, c.pixels);
    }
    open_dialog();
    Rect client;
    get_client_rect(dialog, &client);
    EXPECT_EQ(client, (Rect{0, 0, 365, 249}));
    // The edges are converted, not the size. The right edge is (13 + 217) × 6 / 4 = 345;
    // converting the width 217 by itself would give 326, and 20 + 326 would end one pixel too far
    // right.
    EXPECT_EQ(state_of(2062).rect, (Rect{20, 101, 345, 125}));
}

TEST_F(Dialogs, InitialisationAndControlState) {
    // Created directly, because open_dialog would clear the notice this test starts with.
    dialog = create_dialog(&demo_dialog, 0, demo_procedure, 77);
    ASSERT_NE(dialog, 0u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_INITDIALOG);
    // The wparam names the control about to receive the focus, the first one with a tab stop. The
    // procedure answers nonzero, which accepts that choice.
    EXPECT_EQ(notices[0].wparam, WParam(get_dlg_item(dialog, 1)));
    EXPECT_EQ(notices[0].lparam, 77);
    EXPECT_EQ(get_focus(), get_dlg_item(dialog, 1));
    EXPECT_FALSE(is_window_visible(dialog));  // no WS_VISIBLE in the template
    EXPECT_EQ(get_dlg_item(dialog, 9999), 0u);
    EXPECT_EQ(get_dlg_ctrl_id(get_dlg_item(dialog, 2061)), 2061);

    EXPECT_TRUE(set_dlg_item_text(dialog, 2064, "each 10 sec"));
    EXPECT_EQ(get_dlg_item_text(dialog, 2064), "each 10 sec");
    // No control has the id 2063, so the call reports failure.
    EXPECT_FALSE(set_dlg_item_text(dialog, 2063, "missing"));

    check_dlg_button(dialog, 2068, BST_CHECKED);
    EXPECT_EQ(is_dlg_button_checked(dialog, 2068), BST_CHECKED);
    // Only three-state boxes hold the third state.
    check_dlg_button(dialog, 2068, BST_INDETERMINATE);
    EXPECT_EQ(is_dlg_button_checked(dialog, 2068), BST_CHECKED);
    check_dlg_button(dialog, 2003, BST_INDETERMINATE);
    EXPECT_EQ(is_dlg_button_checked(dialog, 2003), BST_INDETERMINATE);
    EXPECT_EQ(is_dlg_button_checked(dialog, 9999), 0u);

    // Ranges travel as two signed 16-bit halves; positions stay inside.
    WindowHandle slider = get_dlg_item(dialog, 2062);
    send_message(slider, TBM_SETRANGE, 1, LParam(0 | 32 << 16));
    send_message(slider, TBM_SETPAGESIZE, 0, 5);
    send_message(slider, TBM_SETLINESIZE, 0, 1);
    send_message(slider, TBM_SETPOS, 1, 40);
    EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), 32);
    send_message(slider, TBM_SETPOS, 1, -3);
    EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(send_message(slider, TBM_GETPAGESIZE, 0, 0), 5);
    send_message(slider, TBM_SETRANGE, 1, LParam(0 | 0xFFFF << 16));  // an empty library
    EXPECT_EQ(send_message(slider, TBM_GETRANGEMAX, 0, 0), -1);
    EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), 0);
    // Both ends are above zero here, so the position and the minimum are also checked away from 0.
    send_message(slider, TBM_SETRANGE, 1, LParam(500 | 2000 << 16));
    send_message(slider, TBM_SETPOS, 1, 1000);
    EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), 1000);
    EXPECT_EQ(send_message(slider, TBM_GETRANGEMIN, 0, 0), 500);

    // Enabling and showing work on the control's own window, through the same calls as for any
    // other window.
    enable_window(get_dlg_item(dialog, 2061), false);
    EXPECT_FALSE(is_window_enabled(get_dlg_item(dialog, 2061)));
    show_window(get_dlg_item(dialog, 2064), SW_HIDE);
    EXPECT_FALSE(is_window_visible(get_dlg_item(dialog, 2064)));
}

TEST_F(Dialogs, TabVisitsTheShownEnabledTabStopsInOrder) {
    open_dialog();
    // Takes one more control out of the order. The group box and the label have no tab stop, and
    // 2054 is hidden as well as disabled.
    enable_window(get_dlg_item(dialog, 2061), false);
    std::vector<int> order;
    for (int i = 0; i < 7; ++i) {
        // Noted before Tab is pressed, so the list starts with the initial focus, and its seventh
        // entry shows the wrap back to 1.
        order.push_back(get_dlg_ctrl_id(get_focus()));
        key(SDLK_TAB, SDL_SCANCODE_TAB);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2068, 2062, 2003, 2010, 1}));
    // The loop ended with one more Tab, which put the focus on 2. Going back therefore gives 1
    // first and then wraps round to the last stop, 2010.
    key(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT);
    EXPECT_EQ(get_dlg_ctrl_id(get_focus()), 1);
    key(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT);
    EXPECT_EQ(get_dlg_ctrl_id(get_focus()), 2010);
    // Moving the focus alone must not send the dialog any command.
    EXPECT_TRUE(notices.empty());
}

TEST_F(Dialogs, EnterEscapeAndSpace) {
    open_dialog();
    key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].message, WM_COMMAND);
    // The low word is the control's id and the high word the notification code.
    EXPECT_EQ(notices[0].wparam, make_wparam(1, BN_CLICKED));
    // With the focus on another push button, Enter presses that one.
    set_focus(get_dlg_item(dialog, 2));
    key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(low_word(notices[1].wparam), 2u);
    // Escape must mean Cancel even when the focus is on a box that has nothing to do with it. The
    // same box then receives the Space below.
    set_focus(get_dlg_item(dialog, 2068));
    key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(low_word(notices[2].wparam), uint32_t(IDCANCEL));
    // Space clicks the focused box: it changes and the dialog hears of it.
    key(SDLK_SPACE, SDL_SCANCODE_SPACE);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[3].wparam, make_wparam(2068, BN_CLICKED));
    EXPECT_EQ(notices[3].lparam, LParam(get_dlg_item(dialog, 2068)));
    EXPECT_EQ(is_dlg_button_checked(dialog, 2068), BST_CHECKED);
    // The three-state push-like box goes round unchecked, checked, indeterminate.
    set_focus(get_dlg_item(dialog, 2003));
    std::vector<uint32_t> states;
    // Four presses for three states: the fourth shows that the round begins again.
    for (int i = 0; i < 4; ++i) {
        key(SDLK_SPACE, SDL_SCANCODE_SPACE);
        states.push_back(is_dlg_button_checked(dialog, 2003));
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{1, 2, 0, 1}));
    // The close box is Cancel.
    notices.clear();
    Message close{dialog, WM_SYSCOMMAND, SC_CLOSE, 0, 0};
    // Dispatched to the dialog directly; its default handling turns the close command into the
    // same notice as a press on Cancel.
    dispatch_message(&close);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(low_word(notices[0].wparam), uint32_t(IDCANCEL));
}

TEST_F(Dialogs, TrackbarKeys) {
    open_dialog();
    WindowHandle slider = get_dlg_item(dialog, 2010);
    send_message(slider, TBM_SETRANGE, 1, LParam(0 | 1000 << 16));
    send_message(slider, TBM_SETLINESIZE, 0, 1);
    send_message(slider, TBM_SETPAGESIZE, 0, 10);
    send_message(slider, TBM_SETPOS, 1, 500);
    set_focus(slider);
    // Each row starts at the position the previous one left, beginning from 500 with a line of 1
    // and a page of 10.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint32_t code;
        int position;
    } cases[] = {
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, TB_LINEDOWN, 501},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, TB_LINEDOWN, 502},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, TB_LINEUP, 501},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, TB_PAGEDOWN, 511},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, TB_PAGEUP, 501},
        {SDLK_END, SDL_SCANCODE_END, TB_BOTTOM, 1000},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, TB_LINEDOWN, 1000},  // stays at the end
        {SDLK_HOME, SDL_SCANCODE_HOME, TB_TOP, 0},
    };
    for (const Case& c : cases) {
        notices.clear();
        key(c.sym, c.scan);
        // The press gives the movement code and the release gives TB_ENDTRACK. Both are sent even
        // when the thumb is already at the end and the position cannot change.
        ASSERT_EQ(notices.size(), 2u) << c.sym;
        EXPECT_EQ(notices[0].message, WM_HSCROLL);
        EXPECT_EQ(low_word(notices[0].wparam), c.code) << c.sym;
        EXPECT_EQ(notices[0].lparam, LParam(slider));
        EXPECT_EQ(low_word(notices[1].wparam), TB_ENDTRACK);
        EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), c.position) << c.sym;
    }
}

TEST_F(Dialogs, MouseClicksAndDrags) {
    open_dialog();
    // A click on the box of "Random" (text left of the box) ticks it.
    ControlState random = state_of(2061);
    // With the text on the left, the box lies at the right edge of the control. It is 13 pixels
    // wide, so 6 pixels in from the right falls inside it.
    click(random.rect.right - 6, random.rect.top + random.rect.height() / 2);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wparam, make_wparam(2061, BN_CLICKED));
    EXPECT_EQ(is_dlg_button_checked(dialog, 2061), BST_CHECKED);
    EXPECT_EQ(get_focus(), get_dlg_item(dialog, 2061));
    // Pressed on a button and released outside it: no click.
    notices.clear();
    ControlState ok = state_of(1);
    mouse(ok.rect.left + 5, ok.rect.top + 5, SDL_MOUSEBUTTONDOWN);
    // The button has to go on receiving the mouse outside its own rectangle, or it would never
    // learn that the release came elsewhere.
    mouse(ok.rect.left + 5, ok.rect.bottom + 30, SDL_MOUSEMOTION);
    mouse(ok.rect.left + 5, ok.rect.bottom + 30, SDL_MOUSEBUTTONUP);
    EXPECT_TRUE(notices.empty());
    // A disabled button hears nothing.
    enable_window(get_dlg_item(dialog, 2), false);
    ControlState cancel = state_of(2);
    click(cancel.rect.left + 5, cancel.rect.top + 5);
    EXPECT_TRUE(notices.empty());

    WindowHandle slider = get_dlg_item(dialog, 2062);
    send_message(slider, TBM_SETRANGE, 1, LParam(0 | 32 << 16));
    send_message(slider, TBM_SETPAGESIZE, 0, 5);
    send_message(slider, TBM_SETPOS, 1, 0);
    ControlState s = state_of(2062);
    int y = s.rect.top + s.rect.height() / 2;
    // The channel right of the thumb: a page toward the point.
    click(s.rect.left + 200, y);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(low_word(notices[0].wparam), TB_PAGEDOWN);
    EXPECT_EQ(low_word(notices[1].wparam), TB_ENDTRACK);
    EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), 5);
    // Dragging the thumb to the channel's far end (and beyond it) tracks up to 32.
    notices.clear();
    s = state_of(2062);
    // The thumb's centre travels between points 8 pixels inside either edge. The control is 325
    // pixels wide and starts at 20, so position 5 of 32 lies at 20 + 8 + 309 × 5 / 32 = 76.
    int thumb = s.rect.left + 8 + (s.rect.width() - 16) * 5 / 32;
    mouse(thumb, y, SDL_MOUSEBUTTONDOWN);
    // The middle is x = 182, that is 154 of the 309 pixels of travel, or 15.95 of 32 steps, which
    // rounds to the 16 expected below.
    mouse(s.rect.left + s.rect.width() / 2, y, SDL_MOUSEMOTION);
    // Past the right end and 30 pixels lower. Leaving the control does not break off the drag; the
    // position is held at the maximum.
    mouse(s.rect.right + 40, y + 30, SDL_MOUSEMOTION);
    mouse(s.rect.right + 40, y + 30, SDL_MOUSEBUTTONUP);
    // Two tracking notices, the final position and the end of the movement. Pressing on the thumb
    // sends nothing by itself.
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(low_word(notices[0].wparam), TB_THUMBTRACK);
    EXPECT_EQ(high_word(notices[0].wparam), 16u);
    EXPECT_EQ(low_word(notices[1].wparam), TB_THUMBTRACK);
    EXPECT_EQ(high_word(notices[1].wparam), 32u);
    EXPECT_EQ(low_word(notices[2].wparam), TB_THUMBPOSITION);
    EXPECT_EQ(high_word(notices[2].wparam), 32u);
    EXPECT_EQ(low_word(notices[3].wparam), TB_ENDTRACK);
    EXPECT_EQ(send_message(slider, TBM_GETPOS, 0, 0), 32);
}

TEST_F(Dialogs, ModalDialogDisablesItsOwnerAndReturnsTheResult) {
    // Kept apart from the fixture's dialog member, so TearDown does not know of it and the test
    // destroys it itself.
    WindowHandle owner = create_dialog(&demo_dialog, 0, demo_procedure, 0);
    ASSERT_NE(owner, 0u);
    show_window(owner, SW_SHOW);
    end_on_cancel = true;
    // The procedure sees whether the owner is disabled while the modal dialog runs; the Esc
    // posted at WM_INITDIALOG reaches the dialog's keyboard handling once its loop runs.
    bool owner_disabled = false;
    // The procedure is a lambda without captures, as it has to convert to a plain function
    // pointer. Static variables are its way to reach the test's values.
    static bool* seen_disabled = nullptr;
    static WindowHandle owner_window = 0;
    owner_window = owner;
    seen_disabled = &owner_disabled;
    auto procedure = [](WindowHandle dialog, uint32_t message, WParam wparam,
                        LParam lparam) -> intptr_t {
        if (message == WM_INITDIALOG) {
            post_message(dialog, WM_KEYDOWN, VK_ESCAPE, 1);
            return 1;
        }
        // Looked at before demo_procedure runs, because that call ends the dialog.
        if (message == WM_COMMAND) *seen_disabled = !is_window_enabled(owner_window);
        return demo_procedure(dialog, message, wparam, lparam);
    };
    intptr_t result = dialog_box(&demo_dialog, owner, procedure, 0);
    EXPECT_EQ(result, IDCANCEL + 40);
    EXPECT_TRUE(owner_disabled);
    EXPECT_TRUE(is_window_enabled(owner));
    destroy_window(owner);

    // A WM_QUIT ends the modal loop and is kept for the program's own loop.
    auto quitting = [](WindowHandle, uint32_t message, WParam, LParam) -> intptr_t {
        // Posted while the dialog is being set up, so that its loop meets the quit message as soon
        // as it runs.
        if (message == WM_INITDIALOG) post_quit_message(3);
        return message == WM_INITDIALOG;
    };
    // The 0 shows that the dialog ended without a result of its own; the exit code 3 stays in the
    // queued message.
    EXPECT_EQ(dialog_box(&demo_dialog, 0, quitting, 0), 0);
    Message message;
    ASSERT_TRUE(peek_message(&message, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wparam, 3u);
}

TEST_F(Dialogs, ClassicLook) {
    open_dialog();
    check_dlg_button(dialog, 2068, BST_CHECKED);
    // Drawn explicitly after the check changed, so that the surface is up to date before pixels
    // are read.
    redraw_dialog(dialog);
    EXPECT_EQ(pixel(2, 2), colour_face);
    // The default button has a black frame, then the raised edge.
    ControlState ok = state_of(1);
    EXPECT_EQ(pixel(ok.rect.left, ok.rect.top), colour_text);
    EXPECT_EQ(pixel(ok.rect.left + 1, ok.rect.top + 1), colour_highlight);
    // The right and bottom edges lie just outside the rectangle. Minus 1 is the black frame and
    // minus 2 the raised edge; Cancel has no frame, so its edge is already at minus 1.
    EXPECT_EQ(pixel(ok.rect.right - 2, ok.rect.bottom - 2), colour_dark_shadow);
    ControlState cancel = state_of(2);
    EXPECT_EQ(pixel(cancel.rect.left, cancel.rect.top), colour_highlight);
    EXPECT_EQ(pixel(cancel.rect.right - 1, cancel.rect.bottom - 1), colour_dark_shadow);
    // The checked box: white well with a black tick in it.
    ControlState once = state_of(2068);
    // The box is 13 pixels high and centred in the control: with a height of 24 it starts (24 -
    // 13) / 2 = 5 rows down.
    int top = once.rect.top + (once.rect.height() - 13) / 2;
    EXPECT_EQ(pixel(once.rect.left, top), colour_shadow);
    EXPECT_EQ(pixel(once.rect.left + 3, top + 3), colour_window);
    // The mark starts 3 pixels inside the box; this is its column 2, row 4.
    EXPECT_EQ(pixel(once.rect.left + 3 + 2, top + 3 + 4), colour_text);
    // The group box's etched frame.
    EXPECT_EQ(pixel(demo_controls[2].x * 6 / 4 + 1, 249 * 117 / 153), colour_face);
    int group_left = 14;  // 9 dialog units
    int group_bottom = 117 * 13 / 8;
    // The etched line is a dark row with a light one beneath it. The bottom edge is exclusive, so
    // they are rows 188 and 189.
    EXPECT_EQ(pixel(group_left, group_bottom - 2), colour_shadow);
    EXPECT_EQ(pixel(group_left + 1, group_bottom - 1), colour_highlight);
}

TEST_F(Dialogs, AtTwiceTheScaleEverythingIsTwiceAsLargeAndAsSharp) {
    set_dialog_scale(2);
    int bx = 0, by = 0;
    dialog_base_units(&bx, &by);
    // The font at 22 pixels: its base units are those of 11 pixels, doubled, within a pixel.
    EXPECT_NEAR(bx, 12, 1);
    EXPECT_NEAR(by, 26, 1);
    open_dialog();
    Rect client;
    get_client_rect(dialog, &client);
    // Uses the measured base units, because doubling the font need not double them exactly. Adding
    // half of the divisor, 2 of 4 or 4 of 8, rounds halves up.
    EXPECT_EQ(client, (Rect{0, 0, (243 * bx + 2) / 4, (153 * by + 4) / 8}));
    EXPECT_EQ(state_of(2062).scale, 2.0);
    // A dialog keeps the scale it was made at.
    set_dialog_scale(1);
    // The OK button from the template, 68 × 15 units at (9, 9), written as edges. Although the
    // shared scale is 1 again, mapping through the dialog must give the larger rectangle.
    Rect units{9, 9, 77, 24};
    ASSERT_TRUE(map_dialog_rect(dialog, &units));
    EXPECT_EQ(units, state_of(1).rect);

    check_dlg_button(dialog, 2068, BST_CHECKED);
    redraw_dialog(dialog);
    // The default button's black frame and each line of its raised edge are two pixels wide.
    ControlState ok = state_of(1);
    // Row 8 keeps clear of the corners, where the horizontal edges would mix in.
    for (int i : {0, 1})
        EXPECT_EQ(pixel(ok.rect.left + i, ok.rect.top + 8), colour_text) << i;
    for (int i : {2, 3})
        EXPECT_EQ(pixel(ok.rect.left + i, ok.rect.top + 8), colour_highlight) << i;
    for (int i : {2, 3})
        EXPECT_EQ(pixel(ok.rect.right - 1 - i, ok.rect.top + 8), colour_dark_shadow) << i;
    // The check box is 26 pixels: two-pixel edges around a white well, a tick of 2 × 2 squares.
    ControlState once = state_of(2068);
    int top = once.rect.top + (once.rect.height() - 26) / 2;
    for (int i : {0, 1})
        EXPECT_EQ(pixel(once.rect.left + i, top + 12), colour_shadow) << i;
    for (int i : {2, 3})
        EXPECT_EQ(pixel(once.rect.left + i, top + 12), colour_dark_shadow) << i;
    EXPECT_EQ(pixel(once.rect.left + 5, top + 5), colour_window);
    // The tick's third column runs from its row 4 for three squares: rows 4 to 9 of the mark.
    int mark_x = once.rect.left + 6 + 2 * 2, mark_y = top + 6;
    // Squares 4, 5 and 6 of this column cover pixels 8 to 13 below mark_y. The first and the last
    // of them are checked, and then pixel 7, which must still be white.
    EXPECT_EQ(pixel(mark_x, mark_y + 2 * 4), colour_text);
    EXPECT_EQ(pixel(mark_x + 1, mark_y + 2 * 7 - 1), colour_text);
    EXPECT_EQ(pixel(mark_x, mark_y + 2 * 4 - 1), colour_window);
    // Text is drawn in the larger font: "Once" (no descenders) has 14 black rows at 22 pixels.
    int dark_rows = 0;
    for (int y = once.rect.top; y < once.rect.bottom; ++y) {
        bool dark = false;
        // Starts 34 pixels in, past the 26-pixel box, so that the tick is not counted as text. A
        // row is left as soon as one black pixel is found.
        for (int x = once.rect.left + 34; x < once.rect.left + 110 && !dark; ++x)
            dark = pixel(x, y) == colour_text;
        dark_rows += dark;
    }
    // Asks for a little less than the full height, but for more rows than the text could have at
    // the smaller size.
    EXPECT_GE(dark_rows, 12);
}

// Limits rather than exact values, so that the shade of the drawn icon may vary. A grey can never
// pass, since its channels are equal.
bool is_red(COLORREF c) {
    return get_r_value(c) >= 150 && get_g_value(c) <= 90 && get_b_value(c) <= 90;
}
bool is_white(COLORREF c) {
    return get_r_value(c) >= 240 && get_g_value(c) >= 240 && get_b_value(c) >= 240;
}

TEST_F(Dialogs, MessageBoxFailsAtOnceWithoutADisplay) {
    // The answer 0 is no button's id, so a caller can tell that the box was never shown.
    EXPECT_EQ(message_box(0, "Exit Code 12\n", "Chromaflux 9", MB_OK | MB_ICONSTOP), 0);
}

TEST_F(Dialogs, MessageBoxShowsTheStopSignLeftOfTheTextAndOkBelowAtEachScale) {
    const std::string text =
        "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code 3\n";
    // Empty lines inside the text are kept, but the line end that closes the text adds no sixth
    // line.
    const std::vector<std::string> lines{"DirectDraw 7.0 init failed.", "",
                                         "The program will now exit.", "", "Exit Code 3"};
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        set_dialog_scale(scale);
        MessageBoxTemplate box;
        make_message_box_template(text, "Chromaflux 9", stop_icon_name, &box);
        EXPECT_EQ(box.lines, lines);
        dialog = create_message_box(box);
        ASSERT_NE(dialog, 0u);
        pump();
        EXPECT_EQ(window_text(dialog), "Chromaflux 9");
        ControlState icon = state_of(message_box_icon_id);
        ControlState first = state_of(message_box_first_line_id);
        // Text lines have consecutive ids, so plus 4 is the fifth and last.
        ControlState last = state_of(message_box_first_line_id + 4);
        ControlState ok = state_of(IDOK);
        EXPECT_EQ(get_dlg_item_text(dialog, message_box_first_line_id + 4), "Exit Code 3");
        // A long text starts level with the sign's top, right of it; OK is centred below both.
        EXPECT_LT(icon.rect.right, first.rect.left);
        EXPECT_EQ(icon.rect.top, first.rect.top);
        EXPECT_GT(ok.rect.top, std::max(icon.rect.bottom, last.rect.bottom));
        Rect client;
        get_client_rect(dialog, &client);
        // The left and right edges add up to the client width when the button is centred; an odd
        // remainder may shift it by one pixel.
        EXPECT_NEAR(ok.rect.left + ok.rect.right, client.width(), 1);
        EXPECT_EQ(get_focus(), get_dlg_item(dialog, IDOK));

        // The sign: 32 pixels at 96 dpi, a white cross in a red field inside a white rim.
        redraw_dialog(dialog);
        const int cx = (icon.rect.left + icon.rect.right) / 2;
        const int cy = (icon.rect.top + icon.rect.bottom) / 2;
        EXPECT_TRUE(is_white(pixel(cx, cy)));
        // Measured from the centre of a sign with a half-width of 16: at 10 the cross's middle is
        // passed and the field shows, and 14 is already the rim.
        EXPECT_TRUE(is_red(pixel(cx - 10 * scale, cy))) << std::hex << pixel(cx - 10 * scale, cy);
        EXPECT_TRUE(is_red(pixel(cx, cy + 10 * scale)));
        EXPECT_TRUE(is_white(pixel(cx - 14 * scale, cy)));  // the rim
        int sign_left = icon.rect.left, sign_right = icon.rect.right - 1;
        // Both scans walk inwards over the background along the middle row, so the width found is
        // that of the sign as drawn and not of its control.
        while (pixel(sign_left, cy) == colour_face)
            ++sign_left;
        while (pixel(sign_right, cy) == colour_face)
            --sign_right;
        EXPECT_EQ(sign_right - sign_left + 1, 32 * scale);
        // The next round overwrites the member, and TearDown would then destroy only the last
        // dialog.
        destroy_window(dialog);
    }
}

TEST_F(Dialogs, MessageBoxLinesKeepTheTextAsItIs) {
    MessageBoxTemplate box;
    make_message_box_template("Tom & Jerry", "Box", stop_icon_name, &box);
    EXPECT_EQ(box.lines, std::vector<std::string>{"Tom && Jerry"});  // shown with its "&"
    dialog = create_message_box(box);
    ControlState icon = state_of(message_box_icon_id);
    ControlState line = state_of(message_box_first_line_id);
    // A short text stands level with the sign's middle.
    EXPECT_NEAR(line.rect.top + line.rect.bottom, icon.rect.top + icon.rect.bottom, 2);
    destroy_window(dialog);

    // A line wider than a box may be breaks at spaces, every word kept in order.
    std::string words;
    // Numbered words are all different, so a lost, repeated or swapped word would show in the
    // joined text.
    for (int i = 0; i < 60; ++i)
        words += (i ? " word" : "word") + std::to_string(i);
    std::vector<std::string> lines = message_box_lines(words);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& piece : lines)
        joined += (joined.empty() ? "" : " ") + piece;
    EXPECT_EQ(joined, words);
    // A carriage return with a line feed counts as one break. The second line feed after "two"
    // ends an empty line, which is kept; no further line follows it.
    EXPECT_EQ(message_box_lines("one\r\ntwo\n\n"), (std::vector<std::string>{"one", "two", ""}));

    // Without an icon the text starts at the margin.
    make_message_box_template("Exit Code 12\n", "Box", "", &box);
    dialog = create_message_box(box);
    // The icon control is left out altogether rather than made empty or hidden.
    EXPECT_EQ(get_dlg_item(dialog, message_box_icon_id), 0u);
    EXPECT_LT(state_of(message_box_first_line_id).rect.left, 16);
}

TEST_F(Dialogs, MessageBoxEndsOnEnterEscAndTheCloseBox) {
    MessageBoxTemplate box;
    make_message_box_template("Exit Code 12\n", "Chromaflux 9", stop_icon_name, &box);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // The same template serves all three rounds, so making a dialog must not use it up.
        dialog = create_message_box(box);
        pump();
        // No show_window call is made: the box becomes visible on its own, unlike the demo dialog.
        ASSERT_TRUE(is_window_visible(dialog));
        if (way == 0) key(SDLK_RETURN, SDL_SCANCODE_RETURN);
        if (way == 1) key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        if (way == 2) {
            Message close{dialog, WM_SYSCOMMAND, SC_CLOSE, 0, 0};
            dispatch_message(&close);
        }
        // Ending hides the window but does not destroy it, so the test still has to do that before
        // the next round.
        EXPECT_FALSE(is_window_visible(dialog));
        destroy_window(dialog);
    }
}

}  // namespace
