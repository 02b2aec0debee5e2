#pragma once
// Writing and reading "supercfg.bin", the one line of movie settings:
// "Format 2; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 0;".

#include <cstdint>
#include <string>

struct SuperCfgText {
    int32_t actrec = 1;    // the current movie
    int32_t lastrec = 1;   // number of movies
    int32_t seconds = 30;  // between movie changes; -1 never
    int32_t once = 1;      // each show moves on once as it starts
    int32_t playmode = 0;  // 0 in number order, 1 at random
};

// The line as the player writes it, without a line end.
std::string supercfg_line(const SuperCfgText& record);

// Reads the six keys the way the player does. False, with a reason, when a key is missing or a
// value fails the player's checks.
bool parse_supercfg(const char* text, SuperCfgText* record, std::string* reason);
