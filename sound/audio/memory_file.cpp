/*
 * Wraps bytes in a shared MemoryFile. The pointer form copies its input and passes the copy to the
 * vector form, which moves it on; running out of memory gives null instead of an exception.
 */
#include "sound/audio/memory_file.h"

#include <new>

std::shared_ptr<MemoryFile> create_memory_file(const void* data, int64_t size) {
    // Null data is accepted with size 0 and makes an empty file.
    if (size < 0 || (size > 0 && !data)) return nullptr;
    std::vector<uint8_t> bytes;
    try {
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes.assign(begin, begin + size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return create_memory_file(std::move(bytes));
}

std::shared_ptr<MemoryFile> create_memory_file(std::vector<uint8_t>&& bytes) {
    try {
        return std::make_shared<MemoryFile>(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
