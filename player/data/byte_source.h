#pragma once
// A read cursor over a memory block for the program's own file readers. Reads past the end give
// 0 and raise the end flag instead of leaving the block, so a reader can walk a damaged file with
// plain reads and look at the flag where it matters.

#include <cstdint>

enum class SeekFrom { start, current };

class ByteSource {
  public:
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t position = 0;
    bool end = false;

    ByteSource(const uint8_t* block, int32_t length) : data(block), size(length < 0 ? 0 : length) {}

    uint8_t read_byte() {
        if (position >= size) {
            end = true;
            return 0;
        }
        return data[position++];
    }
    uint16_t read_u16() {
        uint16_t low = read_byte();
        return uint16_t(low | (read_byte() << 8));
    }
    uint32_t read_u32() {
        uint32_t low = read_u16();
        return low | (uint32_t(read_u16()) << 16);
    }
    bool at_end() const { return end; }

    // Moves to offset from the start or from the current position. Fails, leaving the position
    // as it was, when the new position would lie before the start or beyond the end; the end
    // itself is a valid position.
    bool seek(int64_t offset, SeekFrom from) {
        int64_t target = (from == SeekFrom::start ? 0 : int64_t{position}) + offset;
        if (target < 0 || target > size) return false;
        position = int32_t(target);
        return true;
    }
};
