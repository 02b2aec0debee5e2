/*
 * Turns the numbered movie file and the emblem resource into pictures in data::state(). The
 * movie's bytes are read into movie_file, unscrambled in place, decoded and then scaled; the
 * emblem follows as long as emblem_pending is set. movie_number and movie_width must be set
 * beforehand, which load_playlist_entry does.
 */
#include "player/data/movie.h"

#include <cstdio>
#include <cstring>

#include "common/folders.h"
#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "platform/core/resources.h"
#include "player/data/bmp_file.h"
#include "player/data/data_state.h"
#include "player/data/decode_limit.h"
#include "player/data/jpeg_decoder.h"
#include "player/data/playlist.h"

// The block handed out still belongs to movie_file: the caller may change its bytes but must not
// free it, and it goes away with the next load.
bool load_movie_file(int32_t number, uint8_t** data, int32_t* size) {
    char name[32];
    std::snprintf(name, sizeof name, "data.%i", number);
    *data = nullptr;
    *size = 0;
    if (!data::state().movie_file.load_binary(pack_file_for_reading("1/", name))) {
        data::state().movie_file.release();
        return false;
    }
    *data = data::state().movie_file.data;
    *size = data::state().movie_file.size;
    return true;
}

bool load_resource_copy(uint32_t name, const char* type, std::unique_ptr<uint8_t[]>& data,
                        int32_t& size) {
    const ResourceEntry* resource = find_resource(type, name);
    // The size is handed out as int32_t, so a larger resource is refused before the conversion
    // could cut it.
    if (!resource || resource->size > size_t(INT32_MAX)) return false;
    data = std::make_unique<uint8_t[]>(resource->size);
    // memcpy must not get a null pointer, even for zero bytes.
    if (resource->size) std::memcpy(data.get(), resource->data, resource->size);
    size = int32_t(resource->size);
    return true;
}

namespace {

// Scales the movie picture to the playlist's width, keeping its proportions. A width that would
// make the picture larger than a movie may be leaves it as decoded.
void scale_to_playlist_width() {
    // A width of 0 or less keeps the decoded size.
    if (data::state().movie_width <= 0 ||
        data::state().movie_width == data::state().movie_picture->width)
        return;
    // A picture of 800 x 600 with a movie_width of 400 gives a factor of 0.5 and a height of 300.
    double factor = double(data::state().movie_width) / data::state().movie_picture->width;
    int64_t height = nearest_int(data::state().movie_picture->height * factor);
    // A very flat picture can round to height 0, which the size check would refuse, so it is
    // counted as 1.
    if (!movie_size_allowed(data::state().movie_width, height < 1 ? 1 : height)) return;
    data::state().movie_picture =
        std::make_unique<Picture>(*data::state().movie_picture, factor, factor);
}

// Unscrambles a private copy, so the resource itself stays scrambled and a later attempt starts
// from the same bytes.
bool load_emblem() {
    std::unique_ptr<uint8_t[]> data;
    int32_t size = 0;
    if (!load_resource_copy(emblem_resource_name, emblem_resource_type, data, size)) return false;
    scramble_buffer(data.get(), size, emblem_seed, scramble_width);
    return decode_bmp(data.get(), size, data::state().emblem_picture);
}

}  // namespace

MovieFault load_movie_or_fault() {
    uint8_t* data = nullptr;
    int32_t size = 0;
    if (!load_movie_file(data::state().movie_number, &data, &size))
        return MovieFault::unreadable_file;
    // Works in place, so the block must be freshly read each time, as it is just above.
    scramble_buffer(data, size, movie_seed(data::state().movie_number), scramble_width);
    if (!decode_jpeg(data, size, data::state().movie_picture)) return MovieFault::not_jpeg;
    scale_to_playlist_width();
    if (data::state().emblem_pending) {
        if (!load_emblem()) return MovieFault::no_emblem;
        data::state().emblem_pending = false;
    }
    return MovieFault::none;
}

bool load_movie() {
    return load_movie_or_fault() == MovieFault::none;
}
