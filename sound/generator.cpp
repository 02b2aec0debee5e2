#include "sound/generator.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "common/common_state.h"
#include "common/sound_link.h"
#include "platform/core/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/user_lock.h"
#include "platform/window/window.h"
#include "platform/window/window_link.h"
#include "sound/channel_playback.h"
#include "sound/fader.h"
#include "sound/sound_state.h"

namespace {

// The desktop colour's system brush, as a window class names it (colour index 1, plus one).
constexpr uintptr_t desktop_background_brush = 1 + 1;

// Idle wake-up period of the loop.
constexpr uint32_t idle_sleep_ms = 50;

// Held by the one generator of the user. Players that start together each start a generator
// before any of them can be found; all but the first end before they open a bank.
constexpr const char* generator_lock_name = ".cfxsound-generator.lock";
// A generator asked to quit lets go of the lock once its channels are released; one started
// meanwhile waits this long for it rather than leave the show without sound.
constexpr uint32_t predecessor_wait_ms = 1500;

// Set by SIGTERM, SIGINT and SIGHUP; the loop turns it into WM_QUIT, so that a signal ends
// the generator the way a quit message does, with everything released.
volatile std::sig_atomic_t quit_signal = 0;

void on_quit_signal(int) {
    quit_signal = 1;
}

void catch_quit_signals() {
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Ends the loop (WM_QUIT) and says why, for the exit line.
void end_loop(const std::string& reason) {
    sound::state().end_reason = reason;
    post_quit_message(0);
}

// The one line on standard error of every exit: the code and what happened.
int report_exit(int exit_code, const std::string& reason) {
    std::fprintf(stderr, "cfxsound: exit %d: %s\n", exit_code,
                 reason.empty() ? "the generator's message loop ended" : reason.c_str());
    return exit_code;
}

bool sound_switched_on() {
    const SoundSettingsRecord& settings = common::state().sound_settings;
    return settings.enable_master != 0 && settings.sound_allowed != 0;
}

// Takes further copies of the message out of the window's queue unhandled. Done before the
// one copy is handled, so that it acts on the newest state: a settings file written while an
// earlier notice was waiting is still read.
void drop_queued_copies(WindowHandle window, uint32_t message) {
    Message queued;
    while (peek_message(&queued, window, message, message, PM_REMOVE)) {
    }
}

LResult generator_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
        case sound_reload_message:
            drop_queued_copies(window, message);
            // The channels change over without a click: they ramp, they are not cut.
            if (const SoundSettingsRecord before = common::state().sound_settings;
                reload_sound_settings_if_changed() && !change_playing_settings(before))
                end_loop("after a settings change, " + sound::state().end_reason);
            return 0;
        case sound_keep_alive_message:
            drop_queued_copies(window, message);
            sound::state().last_keepalive_time = time_get_time();
            return 0;
        case sound_stop_message:
            drop_queued_copies(window, message);
            sound::state().last_stop_time = time_get_time();
            return 0;
        case sound_quit_message:
            end_loop("asked to quit");
            return 0;
        default:
            return def_window_proc(window, message, wparam, lparam);
    }
}

WindowHandle create_generator_window() {
    WindowClass window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.procedure = generator_window_proc;
    window_class.class_name = sound_window_class;
    window_class.background = desktop_background_brush;
    if (!register_class(window_class)) return 0;
    // Never shown: it exists to be found and posted to.
    WindowHandle window =
        create_window(0, sound_window_class, sound_window_title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 100, 100, 0, 0, nullptr);
    if (!window) unregister_class(sound_window_class);
    return window;
}

void update_fader_in_loop(GeneratorObserver observer) {
    if (update_fader(false)) {
        end_loop("silent for more than " + std::to_string(sound::state().silence_limit_s) +
                 " s, and " + common::state().sound_settings_path +
                 " does not ask the generator to stay running");
    }
    if (observer) observer();
}

}  // namespace

int run_generator(GeneratorObserver observer) {
    // Before the window can be found, so that whoever finds it may also signal the process.
    catch_quit_signals();
    if (hold_user_lock(generator_lock_name, predecessor_wait_ms) == UserLock::held_elsewhere) {
        release_channels();
        return report_exit(exit_success, "another generator already plays for this user");
    }
    WindowHandle window = create_generator_window();
    if (!window) {
        release_channels();
        return report_exit(exit_no_window,
                           "the sound window could not be created, so no player could reach "
                           "this generator");
    }
    // A generator nobody can find would only pile up beside the next one started.
    if (!window_linked(window)) {
        release_channels();
        destroy_window(window);
        unregister_class(sound_window_class);
        return report_exit(exit_no_window,
                           "the message link folder is missing or not private to this user, so "
                           "no player could reach this generator");
    }

    reset_fader(time_get_time());
    update_fader(true);
    int exit_code = exit_generator_ended;
    if (!setup_channels()) {
        exit_code = exit_no_channels;
    } else {
        if (sound_switched_on()) start_channels();
        if (observer) observer();
        for (;;) {
            if (quit_signal) {
                quit_signal = 0;
                end_loop("ended by a signal");
            }
            Message message;
            if (peek_message(&message, 0, 0, 0, PM_NOREMOVE)) {
                update_fader_in_loop(observer);
                if (get_message(&message, 0, 0, 0) == 0) break;
                translate_message(&message);
                dispatch_message(&message);
            } else {
                update_fader_in_loop(observer);
                sleep_ms(idle_sleep_ms);
            }
        }
    }
    const std::string reason = sound::state().end_reason;
    release_channels();
    destroy_window(window);
    unregister_class(sound_window_class);
    return report_exit(exit_code, reason);
}
