// A small program of the on-screen layer for the end-to-end tests: it shows a window with a
// menu, a dialog with every control kind, a preview inside a foreign X window, a full-screen
// window or a message box, and prints the messages it gets, one a line, for the test to read.
// Usage: platform_ui_demo window | dialog | preview <x11 window id> | fullscreen | box

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/classic_draw.h"
#include "platform/sdl/menu.h"
#include "platform/sdl/window_dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/window/virtual_keys.h"

namespace {

// The first argument picks a mode in main, which creates one window or dialog and hands it to
// run_loop; only the box mode goes without the screen and the loop. Messages come back through
// demo_procedure or dialog_procedure, which print them with say, and the loop ends once one of the
// two posts the quit message. main sets fill_colour before it creates the window, since paint
// reads it at each painting. READY is printed after the set-up, so a reader that waits for it can
// start sending input.
COLORREF fill_colour = rgb(255, 0, 0);

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output to a pipe is held in a buffer, so without the flush a line could stay unseen while the
// program waits for its next message.
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

void paint(WindowHandle window) {
    auto dc = get_dc(window);
    if (!dc) return;
    Rect client;
    get_client_rect(window, &client);
    fill_rect(dc.get(), client, fill_colour);
    release_dc(window, std::move(dc));
}

// A case that returns 0 ends the handling there; one that breaks still passes the message to
// def_window_proc.
LResult demo_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
        case WM_KEYDOWN:
            say("KEYDOWN %u", unsigned(wparam));
            return 0;
        case WM_KEYUP:
            say("KEYUP %u", unsigned(wparam));
            return 0;
        case WM_SYSKEYDOWN:
            say("SYSKEYDOWN %u", unsigned(wparam));
            // The default handling must still see system keys: the full-screen test expects Alt+F4
            // to print SYSKEYDOWN 115 and then SYSCOMMAND F060.
            break;
        case WM_LBUTTONDOWN:
            say("LBUTTONDOWN %d %d", get_x_lparam(lparam), get_y_lparam(lparam));
            return 0;
        case WM_COMMAND:
            say("COMMAND %u", low_word(wparam));
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command, so 0xF063 would print as F060.
            say("SYSCOMMAND %X", unsigned(wparam & 0xFFF0));
            break;
        case WM_SIZE:
            say("SIZE %u %d %d", unsigned(wparam), get_x_lparam(lparam), get_y_lparam(lparam));
            return 0;
        case WM_ACTIVATE:
            say("ACTIVATE %u", low_word(wparam));
            say("HOLDS %d", window_holds_screen(window) ? 1 : 0);
            return 0;
        case WM_ACTIVATEAPP:
            say("ACTIVATEAPP %u", unsigned(wparam));
            return 0;
        case WM_PAINT:
            paint(window);
            break;
        // Only the preview sets a timer. Each tick repaints and compares the client origin with
        // the last one, so a move from 50,50 to 420,300 prints ORIGIN 420 300 once, not at every
        // tick. The static is shared by all windows of this procedure.
        case WM_TIMER: {
            paint(window);
            Point origin;
            client_to_screen(window, &origin);
            static Point last{-1, -1};
            if (!(origin == last)) say("ORIGIN %d %d", origin.x, origin.y);
            last = origin;
            return 0;
        }
        case WM_DESTROY:
            say("DESTROY");
            // Makes get_message return 0 in run_loop, with 0 as the exit code.
            post_quit_message(0);
            return 0;
        default:
            break;
    }
    return def_window_proc(window, message, wparam, lparam);
}

// The text after a tab is only a label; the keys work through accelerator_entries, which repeats
// the ids 1001 and 1002 so that menu and keyboard print the same COMMAND line.
const MenuItemTemplate file_items[] = {
    {MF_SEPARATOR, 0, ""}, {MF_STRING, 1000, "About"},
    {MF_SEPARATOR, 0, ""}, {MF_STRING, 40001, "Pictovia on the WEB"},
    {MF_SEPARATOR, 0, ""}, {MF_STRING, 1002, "Toggle Full-Screen\tAlt+Enter"},
    {MF_SEPARATOR, 0, ""}, {MF_STRING, 1001, "E&xit\tAlt+X"},
    {MF_SEPARATOR, 0, ""},
};
const MenuPopupTemplate popups[] = {{"&File", file_items, int(std::size(file_items))}};
const MenuTemplate demo_menu{popups, 1};
const Accelerator accelerator_entries[] = {
    {FVIRTKEY, VK_ESCAPE, 1001},
    {FVIRTKEY | FALT, VK_RETURN, 1002},
    {FVIRTKEY | FALT, 'X', 1001},
};
// The count is written by hand and must follow the number of entries above.
const AcceleratorTable demo_accelerators{accelerator_entries, 3};

constexpr uint32_t tab = WS_VISIBLE | WS_TABSTOP;
// Places and sizes are in dialog units, which the test turns into pixels by 6/4 across and 13/8
// down: a width of 68 is 102 pixels. The order is also the Tab order, so moving an entry changes
// which control the test's key presses reach.
const ControlTemplate dialog_controls[] = {
    {1, ControlKind::button, "OK", 9, 9, 68, 15, tab | BS_DEFPUSHBUTTON},
    {2055, ControlKind::button, "Audio expert", 87, 9, 68, 15, tab},
    {2057, ControlKind::button, "Video expert", 165, 9, 68, 15, tab | WS_DISABLED},
    {IDC_STATIC, ControlKind::button, "Movie", 9, 31, 225, 86, WS_VISIBLE | BS_GROUPBOX},
    {2068, ControlKind::button, "Once change Movie and", 18, 43, 95, 15, tab | BS_AUTOCHECKBOX},
    {2064, ControlKind::static_text, "each 10 sec", 114, 43, 46, 15, WS_VISIBLE | SS_CENTERIMAGE},
    {2061, ControlKind::button, "Random Chain", 161, 43, 63, 15,
     tab | BS_AUTOCHECKBOX | BS_LEFTTEXT},
    {2062, ControlKind::trackbar, "", 13, 62, 217, 15, tab | TBS_NOTICKS},
    {2067, ControlKind::static_text, "Movie Number", 18, 82, 51, 8, WS_VISIBLE},
    {2066, ControlKind::static_text, "5", 191, 82, 33, 8, WS_VISIBLE | SS_RIGHT},
    {2065, ControlKind::trackbar, "", 13, 94, 217, 15, tab | TBS_TOP | TBS_AUTOTICKS},
    {2003, ControlKind::button, "Stretch to Fullscreen", 9, 127, 105, 15,
     tab | BS_AUTO3STATE | BS_PUSHLIKE},
    {2058, ControlKind::button, "Preview Movie", 128, 127, 105, 15, tab},
};
// The style has no WS_VISIBLE, so the dialog appears only when WM_INITDIALOG shows it, with its
// controls already set.
const DialogTemplate demo_dialog{"SuperCfg Dialog",
                                 0,
                                 0,
                                 243,
                                 153,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                 "MS Sans Serif",
                                 8,
                                 dialog_controls,
                                 int(std::size(dialog_controls))};

intptr_t dialog_procedure(WindowHandle dialog, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
        case WM_INITDIALOG:
            set_window_text(dialog, "cfx demo dialog");
            // The range packs the lowest value in the low word and the highest in the high word:
            // 32 << 16 gives 0 to 32. From position 10, the test's Right key gives 11 and End
            // gives 32.
            send_dlg_item_message(dialog, 2062, TBM_SETRANGE, 1, LParam(0 | 32 << 16));
            send_dlg_item_message(dialog, 2062, TBM_SETPAGESIZE, 0, 5);
            send_dlg_item_message(dialog, 2062, TBM_SETPOS, 1, 10);
            send_dlg_item_message(dialog, 2065, TBM_SETRANGE, 1, LParam(0 | 9 << 16));
            send_dlg_item_message(dialog, 2065, TBM_SETPOS, 1, 4);
            check_dlg_button(dialog, 2061, BST_CHECKED);
            check_dlg_button(dialog, 2003, BST_CHECKED);
            show_window(dialog, SW_SHOW);
            say("READY");
            return 1;
        case WM_COMMAND:
            // The second number is the check state, asked for only above id 2 because 1 and 2
            // close the dialog and have no tick to report.
            say("COMMAND %u %u", low_word(wparam),
                low_word(wparam) > 2 ? is_dlg_button_checked(dialog, int(low_word(wparam))) : 0);
            if (low_word(wparam) == 1 || low_word(wparam) == 2) {
                // Nothing here answers WM_DESTROY, so the quit message has to be posted as well or
                // run_loop would go on waiting.
                destroy_window(dialog);
                post_quit_message(0);
            }
            return 1;
        case WM_HSCROLL:
            // lparam holds the trackbar's handle and the low word the kind of scroll; the position
            // is asked from the control itself.
            say("HSCROLL %d %u %d", get_dlg_ctrl_id(WindowHandle(lparam)), low_word(wparam),
                int(send_message(WindowHandle(lparam), TBM_GETPOS, 0, 0)));
            return 1;
        default:
            return 0;
    }
}

bool make_class() {
    WindowClass window_class;
    window_class.procedure = demo_procedure;
    window_class.class_name = "cfx demo";
    window_class.cursor = IDC_ARROW;
    return register_class(window_class);
}

// get_message gives a positive value for a message, 0 for quit and a negative one for failure,
// which becomes exit code 1. With a dialog, the accelerators and the window are not used.
int run_loop(const AcceleratorTable* accelerators, WindowHandle window, WindowHandle dialog) {
    Message message;
    int got;
    while ((got = get_message(&message, 0, 0, 0)) > 0) {
        if (dialog) {
            is_dialog_message(dialog, &message);
            continue;
        }
        // A key taken as an accelerator is not dispatched, so Escape prints COMMAND 1001 and no
        // KEYDOWN line.
        if (accelerators && translate_accelerator(window, accelerators, &message)) continue;
        translate_message(&message);
        dispatch_message(&message);
    }
    return got < 0 ? 1 : int(message.wparam);
}

}  // namespace

// Each exit code tells where a run stopped: 2 for bad arguments, 3 for the screen, 4 for a window
// or dialog, 5 for full screen, 24 and 25 for the preview's parent and its own window.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string mode = argv[1];
    if (mode == "box") {
        std::string text = "Exit Code 12\n";
        say("BOX %d", message_box(0, text.c_str(), "Chromaflux 9", MB_OK | MB_ICONSTOP));
        return 0;
    }
    if (!open_screen()) return 3;
    make_class();
    if (mode == "window") {
        // Has to come before load_menu(102) below, which looks the menu up by this number.
        register_menu_resource(102, &demo_menu);
        Rect outer{0, 0, 320, 240};
        uint32_t style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
        // Grows the rectangle by the frame, caption and menu bar, so that the client area comes
        // out at 320 by 240; only its width and height are used afterwards.
        adjust_window_rect(&outer, style, true);
        WindowHandle window =
            create_window(0, "cfx demo", "cfx demo window", style, 40, 40, outer.width(),
                          outer.height(), 0, load_menu(102), nullptr);
        if (!window) return 4;
        show_window(window, SW_SHOW);
        say("READY");
        return run_loop(&demo_accelerators, window, 0);
    }
    if (mode == "dialog") {
        WindowHandle dialog = create_dialog(&demo_dialog, 0, dialog_procedure, 0);
        if (!dialog) return 4;
        return run_loop(nullptr, 0, dialog);
    }
    if (mode == "preview" && argc > 2) {
        fill_colour = rgb(0, 255, 0);
        // The id is read as decimal, the form in which the foreign host prints it.
        WindowHandle parent = adopt_foreign_window(std::strtoul(argv[2], nullptr, 10));
        if (!parent) return 24;
        Rect client;
        get_client_rect(parent, &client);
        // Takes the parent's client size as it is now: a host of 200 by 150 gives READY 200 150.
        WindowHandle preview = create_window(0, "cfx demo", "Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                                             client.right, client.bottom, parent, 0, nullptr);
        if (!preview) return 25;
        set_timer(preview, 1, 10);
        say("READY %d %d", client.right, client.bottom);
        int code = run_loop(nullptr, preview, 0);
        // Reached only after the loop has ended, so END 0 after DESTROY shows that losing the
        // host's window did not kill the program.
        say("END %d", code);
        return code;
    }
    if (mode == "fullscreen") {
        fill_colour = rgb(0, 0, 255);
        WindowHandle window =
            create_window(0, "cfx demo", "cfx demo full", WS_POPUP, 0, 0, 64, 64, 0, 0, nullptr);
        if (!window) return 4;
        show_window(window, SW_SHOW);
        // The window starts at 64 by 64 and takes the screen's size only here, after it has been
        // shown.
        if (!enter_window_full_screen(window, get_system_metrics(SM_CXSCREEN),
                                      get_system_metrics(SM_CYSCREEN), 0))
            return 5;
        set_cursor(0);
        say("READY");
        return run_loop(nullptr, window, 0);
    }
    return 2;
}
