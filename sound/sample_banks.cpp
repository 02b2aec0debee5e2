#include "sound/sample_banks.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/random_generator.h"
#include "common/record_file.h"
#include "common/scrambler_seeds.h"

SampleBank sample_banks[bank_count];

namespace {

std::string test_bank_folder;
bool bank_folder_overridden = false;

}  // namespace

const char* bank_folder() {
    return bank_folder_overridden ? test_bank_folder.c_str() : program_folder();
}

void set_bank_folder_for_testing(const char* folder) {
    bank_folder_overridden = folder != nullptr;
    test_bank_folder = folder ? folder : "";
}

bool load_bank(SampleBank& bank, const char* path) {
    if (!file_exists(path)) return false;
    // An empty file holds no sound; it counts as short rather than as a sound that fails.
    int32_t size = file_length(path);
    if (size <= 0) return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (read_record(path, bytes.data(), size) != size) return false;
    scramble_buffer(bytes.data(), size, bank_seed, scramble_width);
    // The memory file takes the bytes over: a bank is held in memory once.
    auto file = create_memory_file(std::move(bytes));
    if (!file) return false;
    bank.file = std::move(file);
    return true;
}

bool load_banks() {
    for (int n = 0; n < bank_count; ++n) {
        SampleBank& bank = sample_banks[n];
        if (!bank.enabled) continue;
        char path[max_path_length + 1];
        int length = std::snprintf(path, sizeof path, "%sdatas.%i", bank_folder(), n);
        // A path that does not fit is a file that cannot be opened.
        bool loaded = length > 0 && length <= max_path_length && load_bank(bank, path);
        if (!loaded) bank.enabled = 0;
    }
    return true;
}

void release_banks() {
    for (SampleBank& bank : sample_banks)
        bank = SampleBank();
}
