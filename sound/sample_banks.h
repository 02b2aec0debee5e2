#pragma once
// The ten sample banks "datas.0" … "datas.9": scrambled audio files of any kind the decoders
// recognise, loaded and unscrambled once per process and handed to the audio adapter as
// in-memory files.

#include <cstdint>
#include <memory>
#include <string>

#include "sound/audio/memory_file.h"

struct SampleBank {
    std::shared_ptr<MemoryFile> file;  // the file's bytes, unscrambled
    int32_t enabled = 1;               // cleared for good when loading fails
    int32_t repeat = 1;                // channels of this bank loop
    double volume = 1.0;               // bank volume factor
    double pitch = 1.0;                // base pitch factor
    double pan = 0.0;                  // stereo position of a bank's single channel
    double offset = 0.0;               // start position (fraction of the length) without effects
};

constexpr int bank_count = 10;

// Loads and unscrambles one bank file; false when it is missing, empty, unreadable, short, or
// no memory is left for it.
bool load_bank(SampleBank& bank, const char* path);

// The file of bank n: "datas.<n>" in the bank folder of the sound state (the program's own
// folder unless the state names another; in a system install the user's own copy, else the
// shipped one); "" when the path would be too long.
std::string bank_path(int n);

// Loads every bank of the sound state still enabled from its bank folder (the program's own
// folder unless the state names another) and disables those that fail. Always true.
bool load_banks();
