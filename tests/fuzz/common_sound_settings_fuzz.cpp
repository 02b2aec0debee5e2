// Any bytes as "cfxsoundcfg.bin": a record is taken only whole and of its format, and whatever
// numbers it holds, the channel set-up worked out from it stays inside the channel table.
#include <cstddef>
#include <cstdint>

#include "common/common_state.h"
#include "common/sound_link.h"
#include "sound/channel_playback.h"
#include "tests/fuzz/fuzz_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzPack& pack = FuzzPack::get();
    static const bool path_set = set_sound_settings_path(pack.data_folder().c_str());
    if (!path_set) __builtin_trap();
    pack.write("cfxsoundcfg.bin", data, size);

    reset_sound_settings(false);
    const bool taken = load_sound_settings();
    // The record is its first 72 bytes; what follows them is not read.
    if (taken !=
        (size >= size_t(sound_settings_size) && data[0] == 1 && !data[1] && !data[2] && !data[3]))
        __builtin_trap();

    const SoundSettingsRecord& settings = common::state().sound_settings;
    const int n = channel_count(settings);
    if (n < 0 || n > channels_per_bank) __builtin_trap();
    SampleBank bank;
    for (int i = 0; i < n; ++i)
        channel_params(bank, i, settings);
    return 0;
}
