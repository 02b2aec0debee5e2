/*
 * Asks for the file's length, allocates one block to match and fills it with a single read; saving
 * hands the same block to write_record.
 */
#include "common/file_buffer.h"

#include <cstdlib>

#include "common/record_file.h"

void FileBuffer::release() {
    std::free(data);
    data = nullptr;
    size = 0;
    is_text = 0;
}

bool FileBuffer::load(const char* path, bool text) {
    release();
    int32_t length = file_length(path);
    // A text needs length + 1 bytes, which would overflow int32_t at INT32_MAX.
    if (length < 1 || (text && length == INT32_MAX)) return false;
    int32_t block = text ? length + 1 : length;
    data = static_cast<uint8_t*>(std::malloc(size_t(block)));
    if (!data) return false;
    size = block;
    is_text = text ? 1 : 0;
    if (text) data[length] = 0;
    return read_record(path, data, length) == length;
}

bool FileBuffer::load_binary(const char* path) {
    return load(path, false);
}

bool FileBuffer::load_text(const char* path) {
    return load(path, true);
}

bool FileBuffer::save(const char* path) const {
    if (!data) return false;
    // A text of five bytes has size 6 and writes 5.
    return write_record(path, data, is_text ? size - 1 : size);
}
