/*
 * Reads playlist entries and decides when the show moves to another movie. When movie_change_due
 * returns true, load_playlist_entry is to follow: it loads supercfg, reads the entry of movie
 * Actrec and restarts the movie's clock. advance_movie only changes Actrec and saves it, so the
 * new movie appears with the next load. The timing rests on shared state: movie_start_time,
 * once_done and skip_next_advance.
 */
#include "player/data/playlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/file_buffer.h"
#include "common/folders.h"
#include "common/millisecond_clock.h"
#include "common/random_generator.h"
#include "player/data/data_state.h"
#include "player/data/record_library.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "player/data/text_keys.h"
#include "player/startup/startup_state.h"

namespace {

constexpr int32_t playlist_format = 2;
constexpr int index_field_width = 3;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// True when the three characters at field are a right-aligned number that fills them exactly:
// blanks, an optional sign and at least one digit, with no digit right behind. Anything else
// would be damaged by writing three characters over it.
bool is_index_field(const char* field, const char* text_end) {
    if (text_end - field < index_field_width) return false;
    // "  7", " -5" and "123" pass; "7  " fails on the blank behind the digit, and "1000" on its
    // fourth digit.
    int i = 0;
    while (i < index_field_width && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    if (i < index_field_width && (field[i] == '-' || field[i] == '+')) ++i;
    // Three blanks, or blanks ending in a sign, leave no room for a digit.
    if (i == index_field_width) return false;
    for (; i < index_field_width; ++i) {
        if (!is_digit(field[i])) return false;
    }
    return field + index_field_width == text_end || !is_digit(field[index_field_width]);
}

// The text for the next index in three characters. An index of four digits is written as its
// negative equivalent (index - n, at least -24 for a list of at most 1024), which the reader
// brings back to the same item.
void format_index(int32_t next, int32_t n, char (&field)[index_field_width + 1]) {
    // With n = 1024, item 1000 is written as -24, and wrap_index turns that into 1024 - 24 = 1000
    // again.
    int32_t value = next < 1000 ? next : next - n;
    // The array is passed by reference, so sizeof gives its 4 bytes and not the size of a pointer.
    std::snprintf(field, sizeof field, "%3d", value);
}

RandomGenerator& playlist_random() {
    return data::state().playlist_random;
}

// Going past an end leads to the opposite end however large the step: with Lastrec 5, both 6 and 9
// give 1, and 0 gives 5. The 64-bit parameter lets callers add a step to Actrec without overflow.
int32_t wrap_movie(int64_t movie) {
    if (movie > data::state().supercfg.Lastrec) return 1;
    if (movie < 1) return data::state().supercfg.Lastrec;
    return int32_t(movie);
}

}  // namespace

bool read_playlist(int32_t movie, bool advance, PlaylistEntry* entry) {
    FileBuffer file;
    if (!file.load_text(data_path("playlist.bin"))) return false;
    char* text = reinterpret_cast<char*>(file.data);
    const char* text_end = text + (file.size - 1);

    int32_t format = 0;
    if (!read_key_value(text, "Format", &format) || format != playlist_format) return false;

    char* start = text;
    for (;;) {
        // Each search begins behind the previous "No", so the loop moves forward, and the first
        // entry with the wanted number is taken. The keys below are then sought from that point
        // on.
        start = find_key(start, "No");
        if (!start) return false;
        start += 2;
        if (read_decimal(start) == movie) break;
    }

    PlaylistEntry e{};
    if (!read_key_value(start, "en", &e.en) || !read_key_value(start, "as", &e.as) ||
        !read_key_value(start, "mp", &e.mp) || !read_key_value(start, "dx", &e.dx)) {
        return false;
    }
    const char* list = find_key(start, "ta");
    if (!list) return false;
    auto items = std::make_unique<int32_t[]>(max_playlist_items);
    int32_t n = 0;
    if (!read_decimal_list(list + 2, items.get(), max_playlist_items, &n)) return false;
    char* ti = find_key(start, "ti");
    if (!ti) return false;
    char* field = ti + 2;
    e.index = wrap_index(read_decimal(field), n);

    // This show uses e.index, and the file gets the one after it: with 5 items and "ti" at 4, item
    // 4 is shown and "  0" is written.
    if (advance && is_index_field(field, text_end)) {
        char next[index_field_width + 1];
        format_index((e.index + 1) % n, n, next);
        // Exactly three characters are replaced, without the terminator, so the rest of the text
        // keeps its place.
        std::memcpy(field, next, index_field_width);
        file.save(data_path("playlist.bin"));
    }

    *entry = e;
    // The caller's entry is already filled here, so its values count only when the result is true;
    // the shared item list is replaced after these checks.
    if (e.en != 0 && e.en != 1) return false;
    if (e.as < 1 || e.mp < 1 || e.dx < 0) return false;
    std::copy(items.get(), items.get() + n, data::state().playlist_items);
    data::state().playlist_item_count = n;
    return true;
}

bool load_playlist_entry(bool advance) {
    if (!load_supercfg()) return false;
    // With Once off and Seconds negative no movie change comes from the clock, and the item
    // rotation stands still as well.
    if (data::state().supercfg.Once == 0 && data::state().supercfg.Seconds < 0) advance = false;
    PlaylistEntry e;
    // On failure the movie number, style, width and start time stay as they were.
    if (!read_playlist(data::state().supercfg.Actrec, advance, &e) || e.en == 0) return false;
    data::state().movie_number = e.mp;
    data::state().movie_style = e.as;
    data::state().movie_width = e.dx;
    if (startup::state().test_show) {
        data::state().settings.transform_library = startup::state().test_item;
        if (data::state().show_test_item) data::state().show_test_item(startup::state().test_item);
    } else {
        // e.index was wrapped to the list's length, so it lies within the list; the item number
        // found there is wrapped later, when the item is selected.
        data::state().settings.transform_library = data::state().playlist_items[e.index];
    }
    data::state().movie_start_time = clock_ms();
    return true;
}

bool movie_change_due() {
    if (!is_large_preview() &&
        (startup::state().start_mode != StartMode::SaverShow || startup::state().test_show)) {
        // The request is dropped, not kept, so it cannot take effect later.
        startup::state().movie_change_request = false;
        return false;
    }
    // Stands before the Lastrec test and leaves Actrec alone, so the current entry can be loaded
    // again even with a single movie.
    if (startup::state().movie_change_request) {
        startup::state().movie_change_request = false;
        return true;
    }
    if (data::state().supercfg.Lastrec <= 1) return false;
    if (startup::state().movie_step_request != 0) {
        advance_movie();
        return true;
    }
    // Actrec moves on and is saved early in the show, while the present picture stays up. The
    // first timed change must then not advance again: when movie 3 is showing and 4 is saved,
    // running out of time loads 4 and not 5.
    if (data::state().supercfg.Once && !data::state().once_done) {
        advance_movie();
        data::state().once_done = true;
        data::state().skip_next_advance = true;
    }
    if (data::state().supercfg.Seconds < 0) return false;
    int32_t elapsed = int32_t(clock_ms() - data::state().movie_start_time);
    if (elapsed < 0) elapsed = 0;
    // Multiplied in 64 bits, because more than 2147483 seconds would overflow 32 bits as
    // milliseconds. With Seconds at 0 a change is due at every call.
    if (int64_t{elapsed} < int64_t{data::state().supercfg.Seconds} * 1000) return false;
    if (!data::state().skip_next_advance) advance_movie();
    data::state().skip_next_advance = false;
    return true;
}

void advance_movie() {
    int32_t next;
    if (startup::state().movie_step_request != 0) {
        next = wrap_movie(int64_t{data::state().supercfg.Actrec} +
                          startup::state().movie_step_request);
        startup::state().movie_step_request = 0;
    } else if (data::state().supercfg.Playmode == 1) {
        // The upper half of the 64-bit product scales the random number to 0 to Lastrec - 1: with
        // Lastrec 10, 0x80000000 gives 5 and so movie 6.
        uint64_t pick =
            (uint64_t{playlist_random().next32()} * uint32_t(data::state().supercfg.Lastrec)) >> 32;
        next = 1 + int32_t(pick);
        // A pick of the current movie becomes the one after it, so with two or more movies the
        // same one does not come twice in a row.
        if (next == data::state().supercfg.Actrec) next = wrap_movie(int64_t{next} + 1);
    } else {
        next = wrap_movie(int64_t{data::state().supercfg.Actrec} + 1);
    }
    data::state().supercfg.Actrec = next;
    // load_playlist_entry loads supercfg anew, so the new Actrec has to be saved.
    save_supercfg();
}
