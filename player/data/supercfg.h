#pragma once
// Which movie is current and how the player moves on ("supercfg.bin"): one line of text,
// "Format 2; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 0;" by default.

#include <cstdint>
#include <string>

struct SuperCfgRecord {
    int32_t Format;    // must be 2
    int32_t Actrec;    // the current movie, 1 to Lastrec
    int32_t Lastrec;   // number of movies, at least 1
    int32_t Seconds;   // between movie changes; -1 never
    int32_t Once;      // 1: each show moves the current movie on once when it starts
    int32_t Playmode;  // 0 number order, 1 random
};

// What a missing or empty file is replaced by.
constexpr SuperCfgRecord default_supercfg_record = {2, 1, 1, 30, 1, 0};

// The file's one line for r, without a line end; Format is always written as 2.
std::string supercfg_line(const SuperCfgRecord& r);
// Reads the six keys of text into r in their order. A key that is missing makes its field -1,
// is named in *missing (when given) and ends the reading with false.
bool read_supercfg_keys(const char* text, SuperCfgRecord* r, const char** missing = nullptr);
// Why the player refuses r (a value out of its range, e.g. "\"Once\" is neither 0 nor 1"), or
// null when r is good.
const char* supercfg_fault(const SuperCfgRecord& r);

// Reads the file. A missing or empty file gives the defaults, written anew, and true. A key
// that is missing makes its field -1 and the result false; so do values out of their ranges
// (the record keeps what was read, the file is left as it is).
bool load_supercfg();
bool save_supercfg();
void reset_supercfg();
