/*
 * Builds a whole PNG in memory and passes it to write_record in one call. Pixels become rows with
 * a leading filter byte, the rows are wrapped in a zlib stream, and that stream forms the single
 * IDAT chunk between IHDR and IEND. Chunk framing and the Adler-32 check share one big-endian
 * writer, put32.
 */
#include "tools/cfxrender/png_file.h"

#include <array>
#include <string>
#include <vector>

#include "common/record_file.h"

namespace {

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Returns the raw register without the final inversion, so a caller must XOR the result with
// 0xFFFFFFFF, as chunk does.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    const auto& table = crc_table();
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, uint32_t(body.size()));
    // Taken after the length is written, because the CRC covers the type and body but not the
    // length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

bool write_png(const char* path, const Picture& picture) {
    if (picture.width < 1 || picture.height < 1) return false;
    // Raw scanlines: a filter byte (none) and RGB triples.
    const size_t line = size_t(picture.width) * 3 + 1;
    std::vector<uint8_t> raw;
    raw.reserve(line * size_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        const uint32_t* p = picture.row(y);
        for (int32_t x = 0; x < picture.width; ++x) {
            // Red, green, blue from bits 16-23, 8-15 and 0-7; the top byte is dropped.
            raw.push_back(uint8_t(p[x] >> 16));
            raw.push_back(uint8_t(p[x] >> 8));
            raw.push_back(uint8_t(p[x]));
        }
    }
    // zlib stream of stored blocks of at most 65535 bytes, with its Adler-32 check.
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    // 70000 raw bytes give blocks of 65535 and 4465; only the second has the final flag.
    for (size_t pos = 0; pos < raw.size() || raw.empty();) {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Length, then its complement, low byte first, unlike put32: 4465 (0x1171) gives 71 11 8E
        // EE.
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
        if (last) break;
    }
    put32(z, (b << 16) | a);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put32(header, uint32_t(picture.width));
    put32(header, uint32_t(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", z);
    chunk(file, "IEND", {});
    // The size is passed as int32_t, so a larger file would not survive the cast.
    if (file.size() > size_t(INT32_MAX)) return false;
    return write_record(path, file.data(), int32_t(file.size()));
}
