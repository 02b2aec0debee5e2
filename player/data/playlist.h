#pragma once
// The playlist ("playlist.bin"): for each movie number the picture file, the movie style, the
// picture width and a rotation of Transform Library items, one per show. It also decides when
// the show moves on to another movie.

#include <cstdint>

constexpr int32_t max_playlist_items = 1024;

struct PlaylistEntry {
    int32_t en;     // 1: the movie may be shown
    int32_t as;     // movie style
    int32_t mp;     // movie picture number
    int32_t dx;     // picture width
    int32_t index;  // into the item list, for this show
};

// Reads movie's entry; with advance the entry's "ti" moves on by one in the file. The item list
// goes into playlist_items only when the entry is valid.
bool read_playlist(int32_t movie, bool advance, PlaylistEntry* entry);
// Loads the entry of the current movie into the globals and the settings' transform_library.
bool load_playlist_entry(bool advance);
// Asked once per frame: whether the show is to load the current movie's entry now.
bool movie_change_due();
// Moves Actrec on by the pending arrow key, at random or by one, and saves it.
void advance_movie();
