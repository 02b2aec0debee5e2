/*
 * Measures frame times and keeps one line of text in display::state().info_text. update_info_text
 * counts each frame, averages over a period of at least 500 ms, then starts the next period, and
 * draws the line on request through draw_text. show_message_text writes into the same buffer and
 * sets info_fixed, after which periods still run but no longer replace the text.
 */
#include "player/display/info_text.h"

#include <cstdarg>
#include <cstdio>

#include "common/millisecond_clock.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/display/display_device.h"
#include "player/display/display_state.h"
#include "player/display/frame_presentation.h"
#include "player/display/pixel_format.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"

namespace {

void start_period(uint32_t now) {
    display::state().period_started = true;
    display::state().period_start = now;
    display::state().period_frames = 0;
}

void write_statistics(int32_t ms_per_frame) {
    if (data::state().live_info_mode == 1) {
        std::snprintf(display::state().info_text, sizeof display::state().info_text, "%i  %i ms  ",
                      ms_per_frame, show::state().effects_time);
        return;
    }
    // More frames than milliseconds, such as 600 in 500 ms, make ms_per_frame 0; the rate is then
    // shown as 0.00 instead of dividing by zero.
    const double fps = ms_per_frame == 0 ? 0.0 : (ms_per_frame * 0.5 + 1000.0) / ms_per_frame;
    std::snprintf(display::state().info_text, sizeof display::state().info_text,
                  "%ix%i %i bpp%c  %i  %i ms  %.2f fps  ", startup::state().display_width,
                  startup::state().display_height, startup::state().display_bpp,
                  display::state().frame_format.is_standard() ? '!' : '?', ms_per_frame,
                  show::state().effects_time, fps);
}

}  // namespace

HRESULT update_info_text(bool reset, bool draw) {
    const uint32_t now = clock_ms();
    if (!display::state().period_started) start_period(now);
    if (reset) {
        start_period(now);
        show::state().effects_time = 0;
        return 0;
    }
    // Counting before the average is taken keeps the divisor at 1 or more.
    ++display::state().period_frames;
    // The unsigned difference survives a wrap of the clock: from 4294967196 to 100 it is 200 ms.
    int32_t elapsed = int32_t(now - display::state().period_start);
    if (elapsed < 0) elapsed = 0;
    if (elapsed >= 500) {
        if (!display::state().info_fixed)
            write_statistics(elapsed / display::state().period_frames);
        start_period(now);
    }
    if (draw)
        return draw_text(display::state().frame_surface.get(), display::state().info_text,
                         display::state().info_x, display::state().info_y, 0, 0xFFFFFF);
    return 0;
}

void show_message_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut to fit and still ends in a zero.
    std::vsnprintf(display::state().info_text, sizeof display::state().info_text, format, args);
    va_end(args);
    display::state().info_fixed = true;
    data::state().live_info_mode = 1;
}
