#pragma once
// Which movie is current and how the player moves on ("supercfg.bin"): one line of text,
// "Format 2; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 0;" by default.

#include <cstdint>

struct SuperCfgRecord {
    int32_t Format;    // must be 2
    int32_t Actrec;    // the current movie, 1 to Lastrec
    int32_t Lastrec;   // number of movies, at least 1
    int32_t Seconds;   // between movie changes; -1 never
    int32_t Once;      // 1: each show moves the current movie on once when it starts
    int32_t Playmode;  // 0 number order, 1 random
};

extern SuperCfgRecord supercfg;

// Reads the file. A missing or empty file gives the defaults, written anew, and true. A key
// that is missing makes its field -1 and the result false; so do values out of their ranges
// (the record keeps what was read, the file is left as it is).
bool load_supercfg();
bool save_supercfg();
void reset_supercfg();
