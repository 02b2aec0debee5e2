#include "player/data/bmp_file.h"

#include <cstring>
#include <vector>

#include "common/record_file.h"
#include "player/data/byte_source.h"
#include "player/data/decode_limit.h"

namespace {

// The shortest file that can hold a header and one pixel.
constexpr int32_t bmp_minimum_size = 51;
constexpr uint32_t core_header_size = 12;
constexpr uint32_t info_header_size = 40;
constexpr uint32_t rejected_header_size = 64;

enum Compression : uint32_t { bmp_plain = 0, bmp_rle8 = 1, bmp_rle4 = 2 };

struct BmpImage {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t planes = 0;
    uint32_t bit_count = 0;
    uint32_t compression = 0;
    uint32_t colours_used = 0;
    uint32_t header_size = 0;
    uint32_t bits_offset = 0;
    uint32_t palette[256] = {};  // already as 0x00RRGGBB
};

uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red << 16 | green << 8 | blue;
}

// Reads the file header and the bitmap header and checks that the combination is one this
// reader decodes. The source is left right behind the fixed part of the bitmap header.
bool read_header(ByteSource& source, BmpImage& image) {
    uint8_t b = source.read_byte();
    uint8_t m = source.read_byte();
    if (b != 'B' || m != 'M') return false;
    source.read_u32();  // file size
    source.read_u16();  // reserved
    source.read_u16();
    image.bits_offset = source.read_u32();
    image.header_size = source.read_u32();
    if (image.header_size == rejected_header_size) return false;
    if (image.header_size == core_header_size) {
        image.width = source.read_u16();
        image.height = source.read_u16();
        image.planes = source.read_u16();
        image.bit_count = source.read_u16();
        image.compression = bmp_plain;
        image.colours_used = 0;
    } else {
        image.width = int32_t(source.read_u32());
        image.height = int32_t(source.read_u32());
        image.planes = source.read_u16();
        image.bit_count = source.read_u16();
        image.compression = source.read_u32();
        source.read_u32();  // image size
        source.read_u32();  // resolutions
        source.read_u32();
        image.colours_used = source.read_u32();
        source.read_u32();  // colours important
    }
    if (source.at_end()) return false;
    if (image.planes != 1) return false;
    bool plain = image.compression == bmp_plain && (image.bit_count == 1 || image.bit_count == 4 ||
                                                    image.bit_count == 8 || image.bit_count == 24);
    bool rle = (image.compression == bmp_rle8 && image.bit_count == 8) ||
               (image.compression == bmp_rle4 && image.bit_count == 4);
    if (!plain && !rle) return false;
    // A negative height (a top-down file) falls out here as well.
    return decoded_size_allowed(image.width, image.height);
}

// Reads the palette that follows the header. Entries beyond the 256 the palette holds are
// passed over, but must still lie inside the data.
bool read_palette(ByteSource& source, BmpImage& image) {
    int64_t count =
        image.colours_used ? int64_t{image.colours_used} : int64_t{1} << image.bit_count;
    bool core = image.header_size == core_header_size;
    int64_t stored = count < 256 ? count : 256;
    for (int64_t i = 0; i < stored; ++i) {
        uint32_t blue = source.read_byte();
        uint32_t green = source.read_byte();
        uint32_t red = source.read_byte();
        if (!core) source.read_byte();
        image.palette[i] = rgb(red, green, blue);
    }
    if (count > stored && !source.seek((count - stored) * (core ? 3 : 4), SeekFrom::current)) {
        return false;
    }
    return !source.at_end();
}

void fill_rows(Picture& picture, int32_t first, int32_t last, uint32_t colour) {
    for (int32_t y = first; y <= last; ++y) {
        uint32_t* row = picture.row(y);
        for (int32_t x = 0; x < picture.width; ++x)
            row[x] = colour;
    }
}

// Rows of palette indices, 1, 4 or 8 bits each, every row padded to a multiple of 4 bytes.
void decode_indexed(ByteSource& source, const BmpImage& image, Picture& picture) {
    const int32_t bits = int32_t(image.bit_count);
    const int64_t row_bytes = (int64_t{image.width} * bits + 31) / 32 * 4;
    const int32_t per_byte = 8 / bits;
    const uint32_t index_mask = (1u << bits) - 1;
    for (int32_t y = image.height - 1; y >= 0; --y) {
        uint32_t* row = picture.row(y);
        int64_t x = 0;
        for (int64_t i = 0; i < row_bytes; ++i) {
            uint32_t byte = source.read_byte();
            for (int32_t k = 0; k < per_byte && x < image.width; ++k, ++x) {
                row[x] = image.palette[(byte >> (8 - bits * (k + 1))) & index_mask];
            }
        }
        if (source.at_end()) {
            // Every further read gives 0, so the rest of the picture is palette entry 0.
            fill_rows(picture, 0, y - 1, image.palette[0]);
            return;
        }
    }
}

bool decode_24_bit(ByteSource& source, const BmpImage& image, Picture& picture) {
    const int32_t padding = int32_t((4 - (int64_t{image.width} * 3) % 4) % 4);
    for (int32_t y = image.height - 1; y >= 0; --y) {
        uint32_t* row = picture.row(y);
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t blue = source.read_byte();
            uint32_t green = source.read_byte();
            uint32_t red = source.read_byte();
            row[x] = rgb(red, green, blue);
        }
        if (padding && !source.seek(padding, SeekFrom::current)) return false;
        if (source.at_end()) {
            fill_rows(picture, 0, y - 1, 0);
            return true;
        }
    }
    return true;
}

// Both run-length forms share their codes; they differ in how a byte holds pixels. Pixels that
// land outside the picture are dropped while their bytes are still read, so the stream stays in
// step. Pixels that no code writes keep the colour the picture was made with.
void decode_run_length(ByteSource& source, const BmpImage& image, Picture& picture) {
    const bool four_bit = image.compression == bmp_rle4;
    int64_t x = 0;
    int64_t y = image.height - 1;
    auto put = [&](uint32_t index) {
        if (x < image.width) picture.row(int32_t(y))[x] = image.palette[index];
        ++x;
    };
    // Rows only ever move up the picture, so once above its top nothing more can land in it.
    while (y >= 0) {
        uint32_t count = source.read_byte();
        if (source.at_end()) return;
        if (count > 0) {
            uint32_t value = source.read_byte();
            if (source.at_end()) return;
            for (uint32_t i = 0; i < count; ++i) {
                put(four_bit ? (i & 1 ? value & 15 : value >> 4) : value);
            }
            continue;
        }
        uint32_t code = source.read_byte();
        if (source.at_end()) return;
        if (code == 0) {
            --y;
            x = 0;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            uint32_t dx = source.read_byte();
            uint32_t dy = source.read_byte();
            if (source.at_end()) return;
            x += dx;
            y -= dy;
        } else {
            uint32_t value = 0;
            for (uint32_t i = 0; i < code; ++i) {
                if (!four_bit || (i & 1) == 0) {
                    value = source.read_byte();
                    if (source.at_end()) return;
                }
                put(four_bit ? (i & 1 ? value & 15 : value >> 4) : value);
            }
            // Absolute runs end on a 16-bit boundary.
            bool padded = four_bit ? (code % 4 == 1 || code % 4 == 2) : (code & 1) != 0;
            if (padded) source.read_byte();
        }
    }
}

}  // namespace

bool decode_bmp(const uint8_t* data, int32_t size, std::unique_ptr<Picture>& picture) {
    if (!data || size < bmp_minimum_size) return false;
    BmpImage image;
    ByteSource source(data, size);
    if (!read_header(source, image)) return false;
    // Longer information headers carry fields this reader has no use for.
    if (image.header_size > info_header_size &&
        !source.seek(int64_t{image.header_size} - info_header_size, SeekFrom::current)) {
        return false;
    }
    if (image.bit_count != 24 && !read_palette(source, image)) return false;
    if (!source.seek(image.bits_offset, SeekFrom::start)) return false;

    auto decoded = std::make_unique<Picture>(image.width, image.height, 0);
    if (image.compression != bmp_plain) {
        decode_run_length(source, image, *decoded);
    } else if (image.bit_count == 24) {
        if (!decode_24_bit(source, image, *decoded)) return false;
    } else {
        decode_indexed(source, image, *decoded);
    }
    picture = std::move(decoded);
    return true;
}

namespace {

void put_u16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void put_u32(uint8_t* at, uint32_t value) {
    put_u16(at, value);
    put_u16(at + 2, value >> 16);
}

}  // namespace

std::vector<uint8_t> encode_bmp(const uint32_t* pixels, int32_t width, int32_t height,
                                int32_t stride) {
    if (width < 0 || height < 0) return {};
    if (!pixels && width > 0 && height > 0) return {};
    const int64_t source_stride = stride < 1 ? int64_t{width} * 4 : stride;
    const int64_t row_bytes = (int64_t{width} * 3 + 3) / 4 * 4;
    const int64_t total = 54 + row_bytes * height;
    if (total > INT32_MAX) return {};

    std::vector<uint8_t> file(size_t(total), 0);
    uint8_t* header = file.data();
    header[0] = 'B';
    header[1] = 'M';
    // The true file size: some readers refuse a file whose header says otherwise.
    put_u32(header + 2, uint32_t(total));
    put_u32(header + 10, 54);
    put_u32(header + 14, 40);
    put_u32(header + 18, uint32_t(width));
    put_u32(header + 22, uint32_t(height));
    put_u16(header + 26, 1);
    put_u16(header + 28, 24);  // compression, image size, resolutions and colours stay 0

    uint8_t* out = file.data() + 54;
    const auto* source = reinterpret_cast<const uint8_t*>(pixels);
    for (int64_t y = int64_t{height} - 1; y >= 0; --y, out += row_bytes) {
        const uint8_t* row = source + y * source_stride;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, row + int64_t{x} * 4, 4);
            out[x * 3] = uint8_t(pixel);
            out[x * 3 + 1] = uint8_t(pixel >> 8);
            out[x * 3 + 2] = uint8_t(pixel >> 16);
        }
    }
    return file;
}

bool write_bmp(const char* path, const uint32_t* pixels, int32_t width, int32_t height,
               int32_t stride) {
    if (!path) return false;
    const std::vector<uint8_t> file = encode_bmp(pixels, width, height, stride);
    return !file.empty() && write_record(path, file.data(), int32_t(file.size()));
}
