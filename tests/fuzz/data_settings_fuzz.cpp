// Any bytes as "cfx9cfg.bin": a record is taken only whole and of its format, with every table
// index brought into its table, and loading never writes the file.
#include <cstddef>
#include <cstdint>

#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "tests/fuzz/fuzz_pack.h"

namespace {

bool indices_in_tables(const SettingsRecord& r) {
    return r.screensize_index >= 0 && r.screensize_index < render_size_count &&
           r.color_depth_index >= 0 && r.color_depth_index < depth_bits_count &&
           r.renew_time_index >= 0 && r.renew_time_index < renew_time_count && r.sleep_index >= 0 &&
           r.sleep_index < sleep_times_count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzPack& pack = FuzzPack::get();
    pack.write("cfx9cfg.bin", data, size);
    const std::string before = pack.read("cfx9cfg.bin");

    SettingsRecord record = start_settings();
    if (read_settings_file(&record) && !indices_in_tables(record)) __builtin_trap();

    data::state().settings = start_settings();
    load_settings();
    if (!indices_in_tables(data::state().settings)) __builtin_trap();
    if (data::state().live_screensize_index < 0 ||
        data::state().live_screensize_index >= render_size_count)
        __builtin_trap();
    if (pack.read("cfx9cfg.bin") != before) __builtin_trap();
    return 0;
}
