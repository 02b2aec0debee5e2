#pragma once
// The ten sample banks "datas.0" … "datas.9": scrambled audio files of any kind the decoders
// recognise, loaded and unscrambled once per process and handed to the audio adapter as
// in-memory files.

#include <cstdint>
#include <memory>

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

extern SampleBank sample_banks[bank_count];

// Loads and unscrambles one bank file; false when it is missing, empty, unreadable, short, or
// no memory is left for it.
bool load_bank(SampleBank& bank, const char* path);

// Loads every bank still enabled from the bank folder and disables those that fail. Always true.
bool load_banks();

// The folder the banks are read from: program_folder(), unless a test named another one.
const char* bank_folder();
void set_bank_folder_for_testing(const char* folder);

// Back to the start values of program load: nothing loaded, every bank enabled.
void release_banks();
