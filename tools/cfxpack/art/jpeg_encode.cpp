/*
 * Compresses rows of samples in memory through libjpeg and copies the result into a vector.
 * encode_jpeg checks the arguments and owns both the vector and the raw buffer, while encode holds
 * the library state and the jump target, so a failure there becomes a plain false.
 */
#include "tools/cfxpack/art/jpeg_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg reports errors by calling error_exit, which must not return: jump back out instead of
// letting it end the program.
struct ErrorTrap {
    // Must stay the first member: trap_error casts the pointer to it back to the whole ErrorTrap.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void trap_error(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}
void quiet_message(j_common_ptr) {}

// Kept free of objects with destructors, since an error jumps straight out of it.
bool encode(const uint8_t* samples, int width, int height, int components, int quality,
            unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    // jpeg_std_error fills in every handler, so the replacements have to follow it.
    trap.manager.error_exit = trap_error;
    trap.manager.output_message = quiet_message;
    // Returns 0 when set up and 1 after trap_error jumps back. It has to come before the library
    // calls that can fail.
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so that is set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    // The library advances next_scanline itself as it accepts rows.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + size_t(info.next_scanline) * size_t(width) *
                                                          size_t(components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool encode_jpeg(const uint8_t* samples, int width, int height, int components, int quality,
                 std::vector<uint8_t>* out) {
    out->clear();
    if (!samples || width < 1 || height < 1 || (components != 1 && components != 3)) return false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = encode(samples, width, height, components, quality, &buffer, &size);
    if (ok && buffer) out->assign(buffer, buffer + size);
    // jpeg_mem_dest allocates with malloc when given a null buffer and leaves the freeing to its
    // caller. Freeing null is harmless.
    std::free(buffer);
    return ok && !out->empty();
}
