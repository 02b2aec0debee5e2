// Any bytes as the picture of a movie, through the whole road of a movie file: scrambled into
// "data.<n>" as the packer does, then read, unscrambled, decoded and scaled to the playlist
// width that the first byte chooses. A movie that loads is a picture within the size bound, of
// the playlist width when one was asked for and reachable.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "player/data/data_state.h"
#include "player/data/decode_limit.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "tests/fuzz/fuzz_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(INT32_MAX)) return 0;
    const FuzzPack& pack = FuzzPack::get();
    const FuzzInput input = split_selector(data, size);

    data::state().movie_number = 1 + (input.selector & 7);
    // Widths from "as decoded" up to a little over a screen, in steps that hit odd sizes.
    data::state().movie_width = int32_t(input.selector >> 3) * 67;
    std::vector<uint8_t> file(input.data, input.data + input.size);
    scramble_buffer(file.data(), int32_t(file.size()), movie_seed(data::state().movie_number),
                    scramble_width);
    pack.write("data." + std::to_string(data::state().movie_number), file.data(), file.size());

    data::state().emblem_pending =
        false;  // the emblem is the program's own resource, not outside bytes
    data::state().movie_picture.reset();
    if (load_movie()) {
        if (!data::state().movie_picture) __builtin_trap();
        if (!decoded_size_allowed(data::state().movie_picture->width,
                                  data::state().movie_picture->height))
            __builtin_trap();
        uint32_t top = 0;
        for (size_t i = 0; i < data::state().movie_picture->pixel_count(); ++i)
            top |= data::state().movie_picture->pixels[i];
        if (top >> 24) __builtin_trap();
    }
    pack.remove("data." + std::to_string(data::state().movie_number));
    return 0;
}
