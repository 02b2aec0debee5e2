#pragma once
// The current movie's picture and the built-in emblem: finding their files, unscrambling them and
// decoding them into pictures.

#include <cstdint>
#include <memory>

#include "common/file_buffer.h"
#include "player/picture/picture.h"

// The resource that holds the emblem: a scrambled BMP file.
constexpr uint32_t emblem_resource_name = 110;
constexpr const char* emblem_resource_type = "DATA";

// Why a movie did not load.
enum class MovieFault {
    none,
    unreadable_file,  // data.N is missing, empty or cannot be read whole
    not_jpeg,         // it does not decode as a JPEG picture
    no_emblem,        // the movie loaded, the built-in emblem did not
};

// Loads movie movie_number of the playlist into movie_picture and, until it has succeeded once,
// the emblem into emblem_picture. A fault when the movie file is missing or does not decode (the
// previous movie picture stays), or when the emblem cannot be had (it is tried again next time).
MovieFault load_movie_or_fault();
// load_movie_or_fault () succeeded.
bool load_movie();

// Reads data.N of the data folder into movie_file (freeing the previous one) and hands out its
// block. False when the file is missing, empty or cannot be read whole.
bool load_movie_file(int32_t number, uint8_t** data, int32_t* size);

// Copies a program resource into a new block of the caller's. False when there is no such
// resource.
bool load_resource_copy(uint32_t name, const char* type, std::unique_ptr<uint8_t[]>& data,
                        int32_t& size);
