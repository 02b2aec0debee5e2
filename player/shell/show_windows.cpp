/*
 * Creates the show windows and turns their messages into changes of shared state, display set-ups
 * and new frames. create_show_window picks windowed_procedure or saver_procedure by the start
 * mode, while the preview uses saver_procedure and leaves its first switch for default processing.
 * Movie steps and movie changes are only noted in startup state, whereas picture size, levels and
 * settings take effect inside the handler. The screen saver closes in two steps: close_allowed
 * must be true before a WM_CLOSE gets through, so the code that ends the show sets the flag as
 * well as posting the message. Handlers that can be slow drain further messages of their own kind,
 * so that a backlog counts once.
 */
#include "player/shell/show_windows.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/shell_open.h"
#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/settings.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/display/frame_presentation.h"
#include "player/display/info_text.h"
#include "player/display/monitor_layout.h"
#include "player/shell/frame_loop.h"
#include "player/shell/shell_state.h"
#include "player/shell/wallpaper.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"

namespace {

// Sizing, moving, maximising and monitor power-down would disturb a full-screen show.
bool refused_in_full_screen(WParam wparam) {
    // The low four bits of a system command are for the system's own use and must be masked off
    // before comparing: dragging the caption sends 0xF012, which becomes SC_MOVE (0xF010).
    switch (uint32_t(wparam) & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
        case SC_MAXIMIZE:
        case SC_MONITORPOWER:
            return display::state().full_screen;
        default:
            return false;
    }
}

// True while the class name is taken. The windowed show, the screen saver and the preview share
// one name with different procedures, so register_show_class has to give up the old class first.
bool class_registered = false;

constexpr uintptr_t presentation_timer_id = 1;
constexpr uint32_t presentation_period_ms = 10;

// The window's display shows its back surface again, at the window's present place.
void present_again() {
    // Window messages can arrive before the display is set up; then there is nothing to present.
    if (!display::state().display) return;
    display::state().display->update_dest_rect();
    display::state().display->present();
}

LResult default_processing(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

void hide_cursor() {
    set_cursor(0);
}

// The picture size changed: a new frame size for the same device in full screen, a new display
// in a window (whose client area follows the frame).
void set_picture_size(WindowHandle window, int32_t index) {
    // Plus at 13 and minus at 0 are clamped back to the present index, so the next line returns
    // without rebuilding anything.
    index = std::clamp(index, 0, 13);
    if (index == data::state().live_screensize_index) return;
    data::state().live_screensize_index = index;
    if (display::state().full_screen) {
        // The fit has to come before the surface, which is made from the frame size held in the
        // show state.
        fit_frame_to_display();
        create_frame_surface(show::state().frame_width, show::state().frame_height);
    } else {
        set_up_display_for_show(window, SetupReason::SameMode);
    }
}

void cycle_info_mode() {
    // Runs 0, 1, 2 and back to 0. For a mode other than 0 the line is drawn at once; at 0 the
    // frame is copied again instead.
    data::state().live_info_mode = (data::state().live_info_mode + 1) % 3;
    if (data::state().live_info_mode != 0)
        update_info_text(true, false);
    else
        copy_frame_to_surface(nullptr);  // clears the line away with the frame surface
}

void cycle_presentation_mode(WindowHandle window) {
    // The new mode is stored first, then the display is set up again without leaving full screen
    // or the window.
    data::state().live_fullscrn_blt_mode = (data::state().live_fullscrn_blt_mode + 1) % 3;
    set_up_display_for_show(window, SetupReason::SameMode);
}

// The hotkeys the windowed show shares with the screen saver; false for any other key.
bool shared_key_up(WindowHandle window, uint32_t key) {
    switch (key) {
        case VK_LEFT:
            // Only a request is left here. It is assigned, not added up, so a second press before
            // it is taken replaces the first.
            startup::state().movie_step_request = -1;
            return true;
        case VK_RIGHT:
            startup::state().movie_step_request = +1;
            return true;
        case 'M':
            data::state().settings.text_art_mode = (data::state().settings.text_art_mode + 1) % 5;
            return true;
        case 'P':
            cycle_info_mode();
            return true;
        case 'Z':
            cycle_presentation_mode(window);
            return true;
        default:
            return false;
    }
}

// Points into the live settings, so that callers change the level in place. Selector 0 falls to
// the default case; the order must match the names shown for F12.
int32_t* selected_level() {
    switch (shell::state().level_selector) {
        case 1:
            return &data::state().settings.sp_contrast_level;
        case 2:
            return &data::state().settings.sp_brightness_level;
        default:
            return &data::state().settings.color_correct_level;
    }
}

// Switches the selected level between two values instead of restoring one default. A contrast of
// 40 goes to 0, then to -100, then to 0 again; a brightness of 0 goes to 250, then to -250, and so
// does not return to 0 by this key.
void reset_selected_level() {
    int32_t& level = *selected_level();
    switch (shell::state().level_selector) {
        case 1:
            level = level != 0 ? 0 : -100;
            break;
        case 2:
            level = level > 0 ? -250 : 250;
            break;
        default:
            level = level != 0 ? 0 : -1000;
            break;
    }
    // A new frame is made at once, so the changed level shows without waiting for the next regular
    // one.
    compose_frame(nullptr, true, true, false);
}

// Decides whether a released key is a hotkey or ends the show. Any key ends it when hotkeys are
// off, and so do codes outside 32 to 189, such as Esc (27) and Enter (13). What remains is tried
// in order: shared keys, digits, keys already served on key down, then the saver's own keys. A new
// hotkey must be handled before the final default, which closes the saver.
void saver_key_up(WindowHandle window, uint32_t key) {
    if (!data::state().settings.enable_hotkeys || key < 32 || key > 189) {
        close_saver();
        return;
    }
    if (shared_key_up(window, key)) return;
    if (key >= '0' && key <= '9') {
        // Digits reach only the upper sizes: 1 gives index 4, 9 gives 12 and 0 gives 13. Smaller
        // ones are reached with the minus key.
        set_picture_size(window, key == '0' ? 13 : int32_t(key - '0') + 3);
        return;
    }
    // These keys and F1 to F8 do their work in saver_key_down. Their release must be swallowed
    // here, or it would fall to the default case and end the show.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return;
    if (key >= VK_F1 && key <= VK_F8) return;
    switch (key) {
        case VK_SPACE:
            show::state().emblem_shown = !show::state().emblem_shown;
            // Space also switches the info line off, whichever way the emblem goes.
            display::state().info_fixed = false;
            data::state().live_info_mode = 0;
            break;
        case VK_OEM_PLUS:
            set_picture_size(window, data::state().live_screensize_index + 1);
            break;
        case VK_OEM_MINUS:
            set_picture_size(window, data::state().live_screensize_index - 1);
            break;
        case 'W':
            wallpaper_shot(true, true);
            break;
        case VK_F9:
            reset_selected_level();
            break;
        case VK_F12: {
            // The selector moves on before its name is looked up, so the first press goes from 0
            // to 1 and shows "contr".
            shell::state().level_selector = (shell::state().level_selector + 1) % 3;
            static const char* const names[3] = {"mix", "contr", "brigh"};
            show_message_text("%s", names[shell::state().level_selector]);
            break;
        }
        // Up and Down have no effect, but need a case of their own so that they do not close the
        // saver.
        case VK_UP:
        case VK_DOWN:
            break;
        default:
            close_saver();
            break;
    }
}

// Works on key down rather than key up, so that a held key repeats its step.
void saver_key_down(uint32_t key) {
    if (key >= VK_NUMPAD1 && key <= VK_NUMPAD9) {
        compose_frame(nullptr, false, false, true);
    } else if (key >= VK_F1 && key <= VK_F8) {
        // F1 to F4 lower the level by 1000, 100, 10 and 1; F5 to F8 raise it by 1, 10, 100 and
        // 1000.
        static const int32_t steps[8] = {-1000, -100, -10, -1, 1, 10, 100, 1000};
        *selected_level() += steps[key - VK_F1];
        compose_frame(nullptr, true, true, false);
    }
}

// Ends the show on a jump of the pointer but not on small or slow movement. The first notification
// leaves close_allowed as it was, so even if a WM_CLOSE is posted below, saver_procedure ignores
// it while the flag is false. From the second one on the flag is set, whatever the distance.
void mouse_wake_up(WindowHandle window) {
    // The notification that comes with the window being shown never ends the show.
    if (shell::state().first_move_seen)
        shell::state().close_allowed = true;
    else
        shell::state().first_move_seen = true;
    Point cursor;
    if (!get_cursor_pos(&cursor)) return;
    // Horizontal and vertical distance are added: from (100, 100) to (103, 96) is 3 + 4 = 7. The
    // subtraction is done in 64 bits so that it cannot overflow.
    const int64_t distance = std::llabs(int64_t(shell::state().wake_reference.x) - cursor.x) +
                             std::llabs(int64_t(shell::state().wake_reference.y) - cursor.y);
    // The distance must exceed the limit; one equal to it does not wake. After a smaller move the
    // reference follows the pointer, so a slow drift does not add up to a jump.
    if (distance > data::state().mouse_wake_distance)
        post_message(window, WM_CLOSE, 0, 0);
    else
        shell::state().wake_reference = cursor;
}

// Brings the preview in line with settings saved elsewhere. Both libraries are loaded again even
// when the settings are unchanged; only the frame work below depends on a change.
void reload_preview_settings() {
    const bool changed = reload_settings_if_changed();
    load_color_library();
    load_transform_library();
    if (!changed) return;
    // The remembered index starts at -1, outside the range 0 to 13, so the first changed reload
    // rebuilds the frame surface.
    if (data::state().settings.screensize_index != shell::state().last_applied_size_index) {
        fit_frame_to_display();
        create_frame_surface(show::state().frame_width, show::state().frame_height);
        shell::state().last_applied_size_index = data::state().settings.screensize_index;
    }
    // Compared before the remembered level is overwritten on the next statement; the other way
    // round the reset would not happen.
    const bool reset =
        data::state().settings.effects_level != shell::state().last_seen_effects_level;
    shell::state().last_seen_effects_level = data::state().settings.effects_level;
    compose_frame(nullptr, true, true, reset);
}

// Replaces the class registered earlier, if there is one. A failure leaves class_registered false,
// so the next call does not try to unregister a class that is not there. The preview passes false
// and gets no menu, small icon or cursor.
bool register_show_class(WindowProc procedure, bool with_menu_and_cursor) {
    if (class_registered) unregister_class(show_window_class);
    WindowClass window_class;
    window_class.procedure = procedure;
    window_class.class_name = show_window_class;
    window_class.icon = show_icon_resource;
    if (with_menu_and_cursor) {
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.small_icon = show_icon_resource;
        window_class.cursor = load_cursor(IDC_HELP);
        window_class.menu = show_menu_resource;
    }
    class_registered = register_class(window_class);
    return class_registered;
}

}  // namespace

bool set_up_display_for_show(WindowHandle window, SetupReason reason) {
    const bool done = set_up_display(window, reason);
    // Read after the set-up, and also when it failed, because the pointer may have moved either
    // way.
    get_cursor_pos(&shell::state().wake_reference);
    return done;
}

// The flag says that the timer is wanted, not that it is running: show_hidden stops the timer but
// keeps the flag, and show_seen_again uses it to start the timer again.
void start_presentation_timer(WindowHandle window) {
    shell::state().presentation_timer = true;
    set_timer(window, presentation_timer_id, presentation_period_ms);
}

void stop_presentation_timer(WindowHandle window) {
    shell::state().presentation_timer = false;
    kill_timer(window, presentation_timer_id);
}

void show_hidden(WindowHandle window) {
    if (shell::state().presentation_timer) kill_timer(window, presentation_timer_id);
}

void show_seen_again(WindowHandle window) {
    // In full screen the next frame comes at once; presenting again would flip to an older one.
    if (!display::state().full_screen) present_again();
    if (shell::state().presentation_timer)
        set_timer(window, presentation_timer_id, presentation_period_ms);
}

// The message number is both the lower and the upper bound of the filter, so other kinds stay
// queued in their order.
int drain_messages(WindowHandle window, uint32_t message) {
    Message taken;
    int count = 0;
    while (peek_message(&taken, window, message, message, PM_REMOVE))
        ++count;
    return count;
}

void close_saver() {
    // Set before the message is posted, since saver_procedure drops a WM_CLOSE while this is
    // false.
    shell::state().close_allowed = true;
    post_message(startup::state().main_window, WM_CLOSE, 0, 0);
}

// Handles messages in two stages. The first switch serves the screen saver and the preview alike;
// after it the preview goes to default processing, so keys, mouse and WM_CLOSE have no special
// meaning there. The second switch holds the rules by which the screen saver hides the cursor,
// refuses system commands and wakes up.
LResult saver_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
        case WM_CREATE:
            get_cursor_pos(&shell::state().wake_reference);
            if (startup::state().start_mode == StartMode::SaverShow) hide_cursor();
            return default_processing(window, message, wparam, lparam);
        case WM_DESTROY:
            post_quit_message(0);
            return 0;
        case WM_TIMER:
            if (window_seen(window)) present_again();
            // A tick comes every 10 ms; those that queued up during a slow frame are dropped
            // instead of presenting the same picture again.
            drain_messages(window, WM_TIMER);
            return 0;
        case reload_settings_message:
            // Outside the preview the request is taken from the queue without any effect.
            if (startup::state().start_mode == StartMode::Preview) reload_preview_settings();
            drain_messages(window, reload_settings_message);
            return 0;
        case change_movie_message:
            startup::state().movie_change_request = true;
            drain_messages(window, change_movie_message);
            return 0;
        default:
            break;
    }
    if (startup::state().start_mode == StartMode::Preview)
        return default_processing(window, message, wparam, lparam);

    switch (message) {
        case WM_CLOSE:
            // Returning 0 without default processing keeps the window open.
            return shell::state().close_allowed
                       ? default_processing(window, message, wparam, lparam)
                       : 0;
        case WM_SHOWWINDOW:
            if (display::state().full_screen && wparam) hide_cursor();
            return default_processing(window, message, wparam, lparam);
        case WM_ACTIVATEAPP:
            // Losing the screen to another program counts as a move of the mouse.
            if (wparam == 0) mouse_wake_up(window);
            return default_processing(window, message, wparam, lparam);
        case WM_SETCURSOR:
            if (display::state().full_screen) {
                hide_cursor();
                // A nonzero answer marks the cursor as dealt with, so default processing does not
                // bring the arrow back.
                return 1;
            }
            return default_processing(window, message, wparam, lparam);
        case WM_KEYDOWN:
            saver_key_down(uint32_t(wparam));
            // Repeats that queued while the frame was composed are dropped, so a level stops
            // changing soon after the key is let go.
            drain_messages(window, WM_KEYDOWN);
            return default_processing(window, message, wparam, lparam);
        case WM_KEYUP:
            saver_key_up(window, uint32_t(wparam));
            return 0;
        case WM_SYSKEYDOWN:
            close_saver();
            return default_processing(window, message, wparam, lparam);
        case WM_SYSCOMMAND:
            // These would close the window, start a screen saver or switch windows during the
            // show, so they are swallowed in a window as well as in full screen.
            switch (uint32_t(wparam) & 0xFFF0) {
                case SC_CLOSE:
                case SC_SCREENSAVE:
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW:
                    return 0;
                default:
                    break;
            }
            if (refused_in_full_screen(wparam)) return 1;
            return default_processing(window, message, wparam, lparam);
        case WM_MOUSEMOVE:
            mouse_wake_up(window);
            return default_processing(window, message, wparam, lparam);
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            close_saver();
            return default_processing(window, message, wparam, lparam);
        default:
            return default_processing(window, message, wparam, lparam);
    }
}

// Serves the show in a window, which can also be toggled to full screen; several cases therefore
// test full_screen at the time of the message. Unlike the saver, it leaves unknown keys to default
// processing and lets WM_CLOSE through.
LResult windowed_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
        case WM_DESTROY:
            post_quit_message(0);
            return 0;
        case WM_MOVE:
            present_again();
            return 0;
        case WM_SIZE:
            // SIZE_MAXHIDE means that another window was maximised over this one. Any other size
            // message turns idle rendering on again.
            shell::state().render_when_idle = !(wparam == SIZE_MINIMIZED || wparam == SIZE_MAXHIDE);
            if (display::state().display) display::state().display->update_dest_rect();
            return default_processing(window, message, wparam, lparam);
        case WM_ACTIVATE:
            // The low word tells whether the window is activated, the high word is nonzero while
            // it is minimised; an activated but minimised window counts as inactive.
            startup::state().window_active =
                low_word(wparam) != WA_INACTIVE && high_word(wparam) == 0;
            return default_processing(window, message, wparam, lparam);
        case WM_PAINT:
            if (!display::state().full_screen && display::state().display)
                display::state().display->present();
            return default_processing(window, message, wparam, lparam);
        case WM_SETCURSOR:
            if (display::state().full_screen) {
                hide_cursor();
                return 1;
            }
            return default_processing(window, message, wparam, lparam);
        case WM_GETMINMAXINFO:
            if (!display::state().full_screen) {
                // The client area stays at the frame size: the window cannot be resized.
                auto* info = reinterpret_cast<MinMaxInfo*>(lparam);
                // Frame sides count twice, caption and menu once. A 640 × 480 display with 4-pixel
                // frames and a caption and menu of 20 each gives 648 × 528.
                const Point size{
                    startup::state().display_width + 2 * get_system_metrics(SM_CXSIZEFRAME),
                    startup::state().display_height + 2 * get_system_metrics(SM_CYSIZEFRAME) +
                        get_system_metrics(SM_CYCAPTION) + get_system_metrics(SM_CYMENU)};
                info->min_track_size = size;
                info->max_track_size = size;
                return 0;
            }
            return default_processing(window, message, wparam, lparam);
        case WM_KEYUP:
            if (wparam == VK_SPACE) {
                show::state().emblem_shown = !show::state().emblem_shown;
                return 0;
            }
            if (shared_key_up(window, uint32_t(wparam))) return 0;
            return default_processing(window, message, wparam, lparam);
        case WM_COMMAND:
            switch (low_word(wparam)) {
                case command_about:
                    if (shell::state().open_about_box) shell::state().open_about_box(window);
                    return 0;
                case command_exit:
                    post_message(window, WM_CLOSE, 0, 0);
                    return 0;
                case command_toggle_full_screen:
                    set_up_display_for_show(window, SetupReason::Toggle);
                    return 0;
                case command_web_page:
                    shell_open(product_web_page());
                    return 0;
                default:
                    return default_processing(window, message, wparam, lparam);
            }
        case WM_SYSCOMMAND:
            if (refused_in_full_screen(wparam)) return 1;
            return default_processing(window, message, wparam, lparam);
        case WM_LBUTTONDOWN: {
            Point cursor;
            // A click moves the info line to the pointer. The position is kept in client
            // coordinates and stays unchanged if either call fails.
            if (get_cursor_pos(&cursor) &&
                screen_to_client(startup::state().main_window, &cursor)) {
                display::state().info_x = cursor.x;
                display::state().info_y = cursor.y;
            }
            return 0;
        }
        default:
            return default_processing(window, message, wparam, lparam);
    }
}

// Registers the class for the start mode, then creates and shows the window. create_window can
// already send messages to the procedure, before main_window is set, so the WM_CREATE handler must
// rely on its own window argument.
WindowHandle create_show_window(int show_command, const AcceleratorTable** accelerators) {
    const bool windowed = startup::state().start_mode == StartMode::WindowedShow;
    if (!register_show_class(windowed ? windowed_procedure : saver_procedure, true)) return 0;
    if (accelerators) *accelerators = load_accelerators(show_accelerator_resource);
    const int width = 1 + 2 * get_system_metrics(SM_CXSIZEFRAME);
    const int height = 1 + get_system_metrics(SM_CYCAPTION) + get_system_metrics(SM_CYMENU) +
                       2 * get_system_metrics(SM_CYSIZEFRAME);
    WindowHandle window = create_window(0, show_window_class, startup::state().show_title.c_str(),
                                        WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX,
                                        CW_USEDEFAULT, CW_USEDEFAULT, width, height, 0, 0, nullptr);
    if (!window) return 0;
    // A screen saver covers every monitor.
    if (!windowed) set_covers_desktop(window);
    // Set before the window is shown, because close_saver and the click handler find the window
    // through it.
    startup::state().main_window = window;
    show_window(window, show_command);
    update_window(window);
    return window;
}

// The child is created visible and needs no separate show call. main_window changes only on
// success.
WindowHandle create_preview_window(WindowHandle parent, int32_t width, int32_t height) {
    if (!register_show_class(saver_procedure, false)) return 0;
    WindowHandle window =
        create_window(0, show_window_class, startup::state().preview_title.c_str(),
                      WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, 0, nullptr);
    if (window) startup::state().main_window = window;
    return window;
}
