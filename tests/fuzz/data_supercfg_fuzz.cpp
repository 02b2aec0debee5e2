// Any bytes as "supercfg.bin": the keys are read without running past the text, a record the
// player accepts survives its own line unchanged, and loading writes only a missing or empty file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "player/data/data_state.h"
#include "player/data/supercfg.h"
#include "tests/fuzz/fuzz_pack.h"

namespace {

bool same_record(const SuperCfgRecord& a, const SuperCfgRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SuperCfgRecord record{};
    const char* missing = nullptr;
    if (read_supercfg_keys(text.c_str(), &record, &missing) && !supercfg_fault(record)) {
        SuperCfgRecord again{};
        if (!read_supercfg_keys(supercfg_line(record).c_str(), &again) ||
            !same_record(record, again))
            __builtin_trap();
    }

    const FuzzPack& pack = FuzzPack::get();
    pack.write("supercfg.bin", data, size);
    data::state().supercfg = default_supercfg_record;
    load_supercfg();
    if (size > 0 && pack.read("supercfg.bin") != text) __builtin_trap();
    return 0;
}
