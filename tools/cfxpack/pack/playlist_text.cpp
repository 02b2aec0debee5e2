/*
 * Converts playlist entries to text and back. Writing needs no state: the header line comes first,
 * then one line for each entry. Reading checks the format number, then walks from one "No" to the
 * next and lets read_entry() fetch the remaining keys from that point, so line ends play no part
 * in it. Item lists given on their own go through parse_item_list(), which is stricter about
 * characters than a plain number conversion.
 */
#include "tools/cfxpack/pack/playlist_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "player/data/text_keys.h"

std::string playlist_header() {
    char line[32];
    std::snprintf(line, sizeof line, "Format %i\n", playlist_format);
    return line;
}

std::string item_list_text(const std::vector<int32_t>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(items[i]);
    }
    return text;
}

std::string playlist_entry_line(const PlaylistEntryText& entry) {
    std::string items = item_list_text(entry.items);
    int32_t count = int32_t(entry.items.size());
    // In C++ the remainder of a negative number is negative, hence the added count: index -1 in a
    // list of three gives -1, then 2, then 2. An empty list skips the division by zero.
    int32_t index = count > 0 ? ((entry.index % count) + count) % count : 0;
    if (index > 999) index = 0;  // the field holds three characters
    // 96 bytes hold the longest case: 23 fixed characters and five numbers of up to 11 each make
    // 78. The item list has no such bound, so it is joined on as a string.
    char line[96];
    std::snprintf(line, sizeof line, "No %i en %i as %i mp %i dx %i ta ", entry.number,
                  entry.enabled, entry.style, entry.picture, entry.width);
    char tail[32];
    std::snprintf(tail, sizeof tail, "; ti%3i\n", index);
    return line + items + tail;
}

namespace {

bool read_entry(const char* start, PlaylistEntryText* entry, std::string* reason) {
    struct Key {
        const char* name;
        int32_t* field;
    };
    const Key keys[] = {{"en", &entry->enabled},
                        {"as", &entry->style},
                        {"mp", &entry->picture},
                        {"dx", &entry->width}};
    for (const Key& key : keys) {
        if (!read_key_value(start, key.name, key.field)) {
            *reason = std::string("entry ") + std::to_string(entry->number) + " has no \"" +
                      key.name + "\"";
            return false;
        }
    }
    const char* list = find_key(start, "ta");
    std::vector<int32_t> items(max_entry_items);
    int32_t count = 0;
    // Skips the two letters of the key. After a failure, a count above the limit tells a list that
    // is too long from one that is missing or not closed.
    if (!list || !read_decimal_list(list + 2, items.data(), max_entry_items, &count)) {
        *reason = "entry " + std::to_string(entry->number) +
                  (count > max_entry_items ? " has more than 1024 items"
                                           : " has no \"ta\" list ended by \";\"");
        return false;
    }
    entry->items.assign(items.begin(), items.begin() + count);
    if (!read_key_value(start, "ti", &entry->index)) {
        *reason = "entry " + std::to_string(entry->number) + " has no \"ti\"";
        return false;
    }
    return true;
}

}  // namespace

bool parse_playlist(const char* text, std::vector<PlaylistEntryText>* entries,
                    std::string* reason) {
    entries->clear();
    int32_t format = 0;
    if (!read_key_value(text, "Format", &format) || format != playlist_format) {
        *reason = "\"Format\" is missing or not 2";
        return false;
    }
    // Each search restarts two characters on, behind the "No" just handled; from the same place it
    // would find that one again without end.
    for (const char* at = find_key(text, "No"); at; at = find_key(at + 2, "No")) {
        PlaylistEntryText entry;
        entry.number = read_decimal(at + 2);
        // Entries read before the broken one stay in the vector, so its contents count only when
        // the result is true.
        if (!read_entry(at + 2, &entry, reason)) return false;
        entries->push_back(entry);
    }
    return true;
}

// The result points into the caller's vector and is valid only until that vector grows, shrinks or
// goes away.
const PlaylistEntryText* find_entry(const std::vector<PlaylistEntryText>& entries, int32_t number) {
    for (const PlaylistEntryText& entry : entries) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

bool parse_item_list(const std::string& text, std::vector<int32_t>* items) {
    items->clear();
    size_t start = 0;
    // The "<=" grants one more turn after a trailing comma: "1," leaves start at 2, the text's
    // size, and the empty part found there is refused. Empty text fails on its first turn
    // likewise.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Accepting digits only keeps out the signs and leading blanks that strtol would let
        // through.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        errno = 0;
        long value = std::strtol(part.c_str(), nullptr, 10);
        // errno catches a value too large for long, the comparison one that fits a 64-bit long but
        // not an int32_t.
        if (errno || value > INT32_MAX) return false;
        items->push_back(int32_t(value));
        if (int32_t(items->size()) > max_entry_items) return false;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !items->empty();
}
