#include "sound/sample_banks.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/random_generator.h"
#include "common/record_file.h"
#include "common/scrambler_seeds.h"
#include "sound/sound_state.h"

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

std::string bank_path(int n) {
    const sound::SoundState& s = sound::state();
    char path[max_path_length + 1];
    int length = 0;
    if (s.bank_folder.empty() && runs_from_system_install()) {
        // A system install leaves the banks in the shipped pack unless the user has an own copy.
        char name[16];
        std::snprintf(name, sizeof name, "datas.%i", n);
        length = std::snprintf(path, sizeof path, "%s", pack_file_for_reading("", name));
    } else {
        const std::string folder = s.bank_folder.empty() ? program_folder() : s.bank_folder;
        length = std::snprintf(path, sizeof path, "%sdatas.%i", folder.c_str(), n);
    }
    // A path that does not fit is a file that cannot be opened.
    return length > 0 && length <= max_path_length ? path : "";
}

bool load_banks() {
    for (int n = 0; n < bank_count; ++n) {
        SampleBank& bank = sound::state().sample_banks[n];
        if (!bank.enabled) continue;
        const std::string path = bank_path(n);
        if (path.empty() || !load_bank(bank, path.c_str())) bank.enabled = 0;
    }
    return true;
}
