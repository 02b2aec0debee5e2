#pragma once
// The message loops of the shows, the frame tick each loop calls, and the keep-alive posts to
// the sound player.

#include <cstdint>

#include "platform/sdl/menu.h"
#include "platform/window/window.h"

// Sleep after each frame in milliseconds, indexed by the settings' sleep_index.
constexpr int sleep_time_count = 15;
extern const uint32_t sleep_times[sleep_time_count];

// The sleep for the settings' sleep_index; an index from a foreign file is brought into the
// table (below 0: the first entry, beyond the end: the last).
uint32_t current_sleep_time();

// Posts the keep-alive to the sound player when more than 100 ms passed since the last one.
void sound_keep_alive();

// One step of the show: 0 (or more) goes on, a negative DirectDraw code ends the show. A screen
// that another program holds makes no frame; a changed display mode sets the display up again;
// lost surfaces are restored and the frame surface cleared.
int32_t frame_tick(WindowHandle window);

enum class LoopEnd { normal, frame_failed };

// The windowed show: accelerators, and frames only while render_when_idle is set.
LoopEnd run_windowed_loop(const AcceleratorTable* accelerators);
// The screen saver and the preview.
LoopEnd run_saver_loop();
// Neither loop makes frames while nothing of the show window can be seen (unmapped, minimised or
// covered, for a preview its host's window): it sleeps until a message comes, still answering
// every message and keeping the sound player alive, and goes on drawing as soon as the window can
// be seen again. The show's clock runs on meanwhile: its first frame after the pause moves the
// movie on by all the time that passed, as after a slow frame.
