#include "player/shell/frame_loop.h"

#include "common/millisecond_clock.h"
#include "common/sound_link.h"
#include "platform/core/clock.h"
#include "platform/window/message_queue.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/display/monitor_layout.h"
#include "player/shell/full_screen_tick.h"
#include "player/shell/host_window.h"
#include "player/shell/shell_state.h"
#include "player/shell/show_windows.h"
#include "player/startup/startup_state.h"

const uint32_t sleep_times[sleep_time_count] = {0,   5,   10,  15,  20,  30,  50,  70,
                                                100, 150, 200, 300, 500, 700, 1000};

namespace {

// While nothing of the show can be seen the loop waits for messages, and at the latest after
// this long sends the sound player its keep-alive, as the slowest show does after each frame;
// the sound stays full for three seconds after one.
constexpr uint32_t hidden_wait_ms = 1000;

// Whether anything of the show window can be seen; a change either way goes to the show windows.
bool show_seen() {
    const WindowHandle window = startup::state().main_window;
    const bool seen = window_seen(window);
    if (seen != shell::state().show_seen) {
        shell::state().show_seen = seen;
        if (seen)
            show_seen_again(window);
        else
            show_hidden(window);
    }
    return seen;
}

}  // namespace

uint32_t current_sleep_time() {
    int32_t index = data::state().settings.sleep_index;
    if (index < 0) index = 0;
    if (index >= sleep_time_count) index = sleep_time_count - 1;
    return sleep_times[index];
}

void sound_keep_alive() {
    const uint32_t now = clock_ms();
    if (now - shell::state().keep_alive_time > 100) {
        post_to_sound_player(sound_keep_alive_message);
        shell::state().keep_alive_time = now;
    }
}

int32_t frame_tick(WindowHandle window) {
    if (!follow_parent_size(window)) return E_FAIL;
    if (!display::state().display || !display::state().display->ddraw) return E_POINTER;
    HRESULT result = display::state().display->ddraw->test_cooperative_level();
    if (result == DDERR_NOEXCLUSIVEMODE || result == DDERR_EXCLUSIVEMODEALREADYSET) {
        // Somebody else has the screen: wait for it to come back.
        sleep_ms(10);
        return 0;
    }
    if (result == DDERR_WRONGMODE)
        return set_up_display_for_show(window, SetupReason::ModeChanged) ? 0 : E_FAIL;
    if (result < 0) return result;
    result = follow_monitor_changes();
    if (result < 0) return result;
    result = full_screen_tick();
    if (result == DDERR_SURFACELOST) {
        if (display::state().display && display::state().display->ddraw &&
            display::state().display->ddraw->restore_all_surfaces() >= 0 &&
            display::state().frame_surface)
            clear_surface(display::state().frame_surface->surface.get());
        return 0;
    }
    return result < 0 ? result : 0;
}

LoopEnd run_windowed_loop(const AcceleratorTable* accelerators) {
    Message message;
    for (;;) {
        if (peek_message(&message, 0, 0, 0, PM_NOREMOVE)) {
            sound_keep_alive();
            if (get_message(&message, 0, 0, 0) == 0) return LoopEnd::normal;
            if (accelerators &&
                translate_accelerator(startup::state().main_window, accelerators, &message))
                continue;
            translate_message(&message);
            dispatch_message(&message);
            continue;
        }
        sound_keep_alive();
        if (!shell::state().render_when_idle) {
            // Minimised: keep-alives only as messages come, so that the sound fades out.
            wait_message();
        } else if (!show_seen()) {
            wait_message_for(hidden_wait_ms);
        } else {
            if (frame_tick(startup::state().main_window) < 0) return LoopEnd::frame_failed;
            sleep_ms(current_sleep_time());
        }
    }
}

LoopEnd run_saver_loop() {
    Message message;
    for (;;) {
        while (!peek_message(&message, 0, 0, 0, PM_NOREMOVE)) {
            sound_keep_alive();
            if (!show_seen()) {
                wait_message_for(hidden_wait_ms);
                continue;
            }
            if (frame_tick(startup::state().main_window) < 0) return LoopEnd::frame_failed;
            sleep_ms(current_sleep_time());
        }
        sound_keep_alive();
        if (get_message(&message, 0, 0, 0) == 0) return LoopEnd::normal;
        translate_message(&message);
        dispatch_message(&message);
    }
}
