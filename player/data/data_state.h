#pragma once
// What the data module keeps for the whole run, in one object: the settings record and the
// values the show changes without touching it, the SuperCfg record, the two libraries, the
// movie pictures and the current playlist entry.

#include <cstdint>
#include <memory>

#include "common/file_buffer.h"
#include "common/random_generator.h"
#include "player/data/libraries.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "player/picture/picture.h"

namespace data {

struct DataState {
    SettingsRecord settings = start_settings();
    // Values the hotkeys and menus change while the player runs, without touching the record;
    // apply_settings fills them from it and save_settings writes them back.
    int32_t live_fullscrn_blt_mode = 0;
    int32_t live_screensize_index = 0;
    int32_t live_info_mode = 0;
    // Pixels (horizontal plus vertical) the cursor may move between two checks without ending
    // the show; follows max_mouse_move.
    int32_t mouse_wake_distance = 4;

    SuperCfgRecord supercfg = default_supercfg_record;

    RecordLibrary<ColorRecord> color_lib{color_library_format};
    RecordLibrary<TransformRecord> transform_lib{transform_library_format};
    // The item select_transform_item last settled on and the way it stepped to get there.
    int32_t transform_settled = -2;
    int32_t transform_direction = 0;

    std::unique_ptr<Picture> movie_picture;   // the current movie, scaled to the playlist width
    std::unique_ptr<Picture> emblem_picture;  // made at the first successful load_movie
    bool emblem_pending = true;               // true until the emblem has been decoded
    FileBuffer movie_file;                    // the last movie file read, kept until the next

    // The current entry, read by the engine, the movie loader and the Configure dialog.
    int32_t movie_style = 0;   // "as"
    int32_t movie_number = 0;  // "mp": the picture file "data.<n>"
    int32_t movie_width = 0;   // "dx": width to scale the picture to; 0 as decoded
    // The current entry's "ta" list of Transform Library items.
    int32_t playlist_items[max_playlist_items] = {};
    int32_t playlist_item_count = 0;
    uint32_t movie_start_time = 0;  // clock_ms when the entry was loaded
    bool once_done = false;
    bool skip_next_advance = false;
    // The order of a random playlist.
    RandomGenerator playlist_random{32, true};
    // Called in a test show with the item shown, so the shell can put it up as the info text;
    // the data module itself never draws.
    void (*show_test_item)(int32_t item) = nullptr;
};

DataState& state();

}  // namespace data
