#include <cstdint>

#include "platform/core/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"

// The registrations of preview windows. A handle names the same window in every process, so a
// window registered by one copy of the player can be told about changes by another one.

namespace {

constexpr uint32_t notify_gap_ms = 300;

bool window_exists(int32_t window) {
    return is_window(WindowHandle(window));
}

// Forgets windows that are gone and moves a lone registration into the first field.
void tidy_window_fields(SettingsRecord* r) {
    if (r->player_window != 0 && !window_exists(r->player_window)) r->player_window = 0;
    if (r->player_window2 != 0 && !window_exists(r->player_window2)) r->player_window2 = 0;
    if (r->player_window == 0) r->player_window = r->player_window2;
    if (r->player_window == r->player_window2) r->player_window2 = 0;
}

// Two registrations at most; a third is dropped.
void add_window(SettingsRecord* r, int32_t window) {
    if (window == 0 || window == r->player_window || window == r->player_window2) return;
    if (r->player_window == 0) {
        r->player_window = window;
    } else if (r->player_window2 == 0) {
        r->player_window2 = window;
    }
}

bool post_to(int32_t window, uint32_t message) {
    return post_message(WindowHandle(window), message, 0, 0);
}

}  // namespace

void merge_window_fields(SettingsRecord* r, SettingsRecord* s) {
    tidy_window_fields(s);
    tidy_window_fields(r);
    add_window(r, s->player_window);
    add_window(r, s->player_window2);
}

bool register_player_window(int32_t window) {
    SettingsRecord scratch;
    if (read_settings_file(&scratch)) merge_window_fields(&data::state().settings, &scratch);
    add_window(&data::state().settings, window);
    return save_settings(false);
}

bool unregister_player_window(int32_t window) {
    SettingsRecord scratch;
    if (!read_settings_file(&scratch)) return false;
    merge_window_fields(&data::state().settings, &scratch);
    if (data::state().settings.player_window == window) data::state().settings.player_window = 0;
    if (data::state().settings.player_window2 == window) data::state().settings.player_window2 = 0;
    return save_settings(false);
}

void notify_player_windows(uint32_t message) {
    bool posted = false;
    if (data::state().settings.player_window2 != 0)
        posted = post_to(data::state().settings.player_window2, message);
    if (data::state().settings.player_window != 0) {
        if (posted) sleep_ms(notify_gap_ms);
        post_to(data::state().settings.player_window, message);
    }
}
