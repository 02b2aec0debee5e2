#include "player/data/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

#include "player/data/decode_limit.h"

namespace {

// The library's default reaction to a fatal error is to print it and end the process; ours
// jumps back into the decoder, which then fails. Warnings are counted by the library and kept
// quiet here: the program never shows decoder messages.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

[[noreturn]] void escape_from_library(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void stay_quiet(j_common_ptr) {}

// The library's working memory (progressive files keep every coefficient, 6 bytes a pixel at
// most) is bounded as well, above what a picture within the size bound needs.
constexpr long library_memory_limit = 256L * 1024 * 1024;

// Runs the library over the stream. Everything that longjmp may cross is plain data owned by
// the library or by the caller, so the jump skips no destructor.
bool run_decoder(jpeg_decompress_struct& info, JpegErrors& errors, const uint8_t* data,
                 int32_t size, std::unique_ptr<Picture>& decoded) {
    if (setjmp(errors.escape)) return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = library_memory_limit;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // CMYK and YCCK have no conversion to RGB; refuse them before asking for one.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return false;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    if (!movie_size_allowed(info.output_width, info.output_height)) return false;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    if (components != 1 && components != 3) return false;

    decoded = std::make_unique<Picture>(int32_t(info.output_width), int32_t(info.output_height), 0);
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * JDIMENSION(components), 1);
    const int32_t width = decoded->width;
    while (info.output_scanline < info.output_height) {
        uint32_t* row = decoded->row(int32_t(info.output_scanline));
        // A memory source never suspends, so every call delivers a line.
        if (jpeg_read_scanlines(&info, line, 1) != 1) return false;
        const JSAMPLE* in = line[0];
        if (components == 3) {
            for (int32_t x = 0; x < width; ++x, in += 3) {
                row[x] = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]);
            }
        } else {
            for (int32_t x = 0; x < width; ++x)
                row[x] = uint32_t(in[x]) * 0x010101u;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool decode_jpeg(const uint8_t* data, int32_t size, std::unique_ptr<Picture>& picture) {
    if (!data || size < 1) return false;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = escape_from_library;
    errors.manager.output_message = stay_quiet;

    std::unique_ptr<Picture> decoded;
    bool done = run_decoder(info, errors, data, size, decoded);
    jpeg_destroy_decompress(&info);
    if (!done || !decoded) return false;
    picture = std::move(decoded);
    return true;
}
