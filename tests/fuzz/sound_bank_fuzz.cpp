// Any bytes as a sample bank: scrambled into "datas.<n>" as the packer does, then loaded,
// unscrambled and decoded by whichever decoder recognises the content. A sound that decodes is
// one or two channels of at least one frame, within the length bound, with every sample there.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "sound/audio/sample_source.h"
#include "sound/sample_banks.h"
#include "tests/fuzz/fuzz_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(INT32_MAX)) return 0;
    const FuzzPack& pack = FuzzPack::get();
    std::vector<uint8_t> file(data, data + size);
    scramble_buffer(file.data(), int32_t(file.size()), bank_seed, scramble_width);
    pack.write("datas.0", file.data(), file.size());

    SampleBank bank;
    if (!load_bank(bank, pack.path("datas.0").c_str())) return 0;
    auto source = open_sample_source(bank.file);
    if (!source) return 0;
    if (source->channels < 1 || source->channels > 2) __builtin_trap();
    if (source->frames < 1 || source->frames > max_source_frames) __builtin_trap();
    if (source->samples.size() != size_t(source->frames) * size_t(source->channels))
        __builtin_trap();
    return 0;
}
