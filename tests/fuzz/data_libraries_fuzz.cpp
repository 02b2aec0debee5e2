// Any bytes as one of the two library files (the first byte chooses which and the items asked
// for): opening either keeps or remakes a file of whole records, and every selection lands on an
// item that exists.
#include <cstddef>
#include <cstdint>

#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/settings.h"
#include "tests/fuzz/fuzz_pack.h"

namespace {

// Reads the file back from disk after the load, so a remade file is held to the same size rule as
// a kept one: the header plus exactly count records, with no partial record at the end.
template <typename Record>
void check_library_file(const FuzzPack& pack, const char* name, const RecordLibrary<Record>& lib) {
    const std::string file = pack.read(name);
    if (lib.count < 1) __builtin_trap();
    if (file.size() != size_t(lib.header_size) + size_t(lib.count) * sizeof(Record))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzPack& pack = FuzzPack::get();
    const FuzzInput input = split_selector(data, size);
    // The state outlives one call, so settings left by an earlier input must not steer this one.
    data::state().settings = start_settings();
    data::state().settings.color_library = int8_t(input.selector);
    // The colour branch runs only with the top bit set, so its two requests have opposite signs:
    // 0xFB asks for items -5 and 5.
    data::state().settings.color_library2 = -int8_t(input.selector);
    data::state().settings.transform_library = int8_t(input.selector);
    data::state().settings.show_disabled_items = input.selector & 1;

    // An empty input has selector 0 and so takes the transform branch with an empty file.
    if (input.selector & 0x80) {
        pack.write("cfx9colorlib.bin", input.data, input.size);
        if (!load_color_library()) return 0;
        check_library_file(pack, "cfx9colorlib.bin", data::state().color_lib);
        if (data::state().settings.color_library < 0 ||
            data::state().settings.color_library >= data::state().color_lib.count ||
            data::state().settings.color_library2 < 0 ||
            data::state().settings.color_library2 >= data::state().color_lib.count)
            __builtin_trap();
    } else {
        pack.write("cfx9transformlib.bin", input.data, input.size);
        if (!load_transform_library()) return 0;
        check_library_file(pack, "cfx9transformlib.bin", data::state().transform_lib);
        // Single steps try the neighbours, the larger ones overshoot: from item 3, -1000 asks for
        // -997. A refused selection is not checked.
        for (int32_t step : {1, -1, 7, -1000}) {
            int32_t index = data::state().settings.transform_library + step;
            if (select_transform_item(&index) &&
                (index < 0 || index >= data::state().transform_lib.count))
                __builtin_trap();
        }
    }
    return 0;
}
