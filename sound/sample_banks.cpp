#include "sound/sample_banks.h"

#include <cstdio>
#include <new>
#include <string>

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
    bank.data.reset();
    bank.size = 0;
    if (!file_exists(path)) return false;
    // An empty file holds no sound; it counts as short rather than as a sound that fails.
    int32_t size = file_length(path);
    if (size <= 0) return false;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(size)]);
    if (!data) return false;
    if (read_record(path, data.get(), size) != size) return false;
    scramble_buffer(data.get(), size, bank_seed, scramble_width);
    auto file = create_memory_file(data.get(), size);
    if (!file) return false;
    bank.data = std::move(data);
    bank.size = size;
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
