/*
 * Keeps a preview's show window and display at its parent's client size. When the size differs, it
 * is stored, the show window is moved to it and the display is set up again. Every other case,
 * including an unreadable or empty parent area, returns true and changes nothing.
 */
#include "player/shell/host_window.h"

#include "common/millisecond_clock.h"
#include "platform/sdl/screen_windows.h"
#include "player/display/display_device.h"
#include "player/shell/show_windows.h"
#include "player/startup/startup_state.h"

namespace {

uint32_t last_look = 0;

}  // namespace

bool follow_parent_size(WindowHandle window) {
    startup::StartupState& start = startup::state();
    if (start.start_mode != StartMode::Preview || !start.preview_parent) return true;
    // A look at the parent asks the X server; ten a second follow a resize closely enough.
    const uint32_t now = clock_ms();
    // The unsigned difference survives a wrap of the 32-bit clock: 50 - 4294967286 gives 60.
    if (now - last_look < 100) return true;
    last_look = now;
    Rect client;
    if (!get_client_rect(start.preview_parent, &client)) return true;
    if (client.right <= 0 || client.bottom <= 0) return true;
    if (client.right == start.preview_width && client.bottom == start.preview_height) return true;
    start.preview_width = client.right;
    start.preview_height = client.bottom;
    move_window(window, 0, 0, start.preview_width, start.preview_height, true);
    return set_up_display_for_show(window, SetupReason::SameMode);
}
