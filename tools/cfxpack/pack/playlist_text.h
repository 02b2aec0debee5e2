#pragma once
// Writing and reading "playlist.bin": "Format 2", then one entry a line, each the keys "No",
// "en", "as", "mp", "dx", "ta" (a list ended by ";") and "ti" (three characters, rewritten in
// place by the player as the item rotation moves on).

#include <cstdint>
#include <string>
#include <vector>

#include "player/data/playlist.h"  // max_playlist_items

constexpr int32_t playlist_format = 2;
constexpr int32_t first_style = 1;
constexpr int32_t last_style = 20;
constexpr int32_t max_entry_items = max_playlist_items;

struct PlaylistEntryText {
    int32_t number = 0;             // "No": the movie number, 1 … Lastrec
    int32_t enabled = 1;            // "en"
    int32_t style = 1;              // "as"
    int32_t picture = 0;            // "mp": data.N
    int32_t width = 0;              // "dx": 0 uses the picture as it is
    std::vector<int32_t> items{0};  // "ta": Transform Library items, one per show in turn
    int32_t index = 0;              // "ti": the item of the next show
};

// The header line of a new playlist.
std::string playlist_header();
// One entry as a line of its own. The index is written right-aligned in three characters,
// taken modulo the list length (and 0 if it would still need four), so that it always fits.
std::string playlist_entry_line(const PlaylistEntryText& entry);

// Reads every entry of a playlist text the way the player finds them: each key from its first
// occurrence behind the entry's "No". False, with a reason, when "Format" is missing or not 2 or
// an entry is broken (a missing key, a list without ";" or with more than 1024 items).
bool parse_playlist(const char* text, std::vector<PlaylistEntryText>* entries, std::string* reason);

// The entry the player takes for movie number: the first one with that "No", or null.
const PlaylistEntryText* find_entry(const std::vector<PlaylistEntryText>& entries, int32_t number);

// The items as the playlist writes them: "S,T,U".
std::string item_list_text(const std::vector<int32_t>& items);

// Reads "S,T,U": item numbers 0 or more, 1 to 1024 of them. False on anything else.
bool parse_item_list(const std::string& text, std::vector<int32_t>* items);
