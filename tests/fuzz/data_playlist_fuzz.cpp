// Any bytes as "playlist.bin", read for the movie the first byte names, with the in-place
// rewrite of its "ti" index: the file never changes length and never changes outside one
// three-character index field; a taken entry's index lies in its item list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "player/data/data_state.h"
#include "player/data/playlist.h"
#include "tests/fuzz/fuzz_pack.h"

namespace {

// Where the two texts differ, as the first and one past the last differing byte.
std::pair<size_t, size_t> differing_span(const std::string& a, const std::string& b) {
    size_t first = 0;
    while (first < a.size() && a[first] == b[first])
        ++first;
    size_t end = a.size();
    while (end > first && a[end - 1] == b[end - 1])
        --end;
    return {first, end};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzPack& pack = FuzzPack::get();
    const FuzzInput input = split_selector(data, size);
    pack.write("playlist.bin", input.data, input.size);
    const std::string before = pack.read("playlist.bin");

    const int32_t movie = int32_t(input.selector & 0x7F) - 8;
    const bool advance = (input.selector & 0x80) != 0;
    PlaylistEntry entry{};
    const bool taken = read_playlist(movie, advance, &entry);

    const std::string after = pack.read("playlist.bin");
    if (after.size() != before.size()) __builtin_trap();
    if (!advance && after != before) __builtin_trap();
    auto [first, end] = differing_span(before, after);
    if (end > first + 3) __builtin_trap();
    if (data::state().playlist_item_count < 0 ||
        data::state().playlist_item_count > max_playlist_items)
        __builtin_trap();
    if (taken && (entry.index < 0 || entry.index >= data::state().playlist_item_count))
        __builtin_trap();
    return 0;
}
