#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "player/data/bmp_file.h"
#include "tests/support/reference_images.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string bmp_data = std::string(CFX_TESTDATA_DIR) + "/bmp/";

std::unique_ptr<Picture> decode(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<Picture> picture;
    if (!decode_bmp(bytes.data(), int32_t(bytes.size()), picture)) return nullptr;
    return picture;
}

// The decoded picture must match the reference exactly, pixel by pixel.
void expect_same(const Picture& picture, const ReferenceImage& reference) {
    ASSERT_EQ(picture.width, reference.width);
    ASSERT_EQ(picture.height, reference.height);
    int64_t wrong = 0;
    int32_t first_x = -1, first_y = -1;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            if (picture.pixel(x, y) != reference.pixels[size_t(y) * reference.width + x]) {
                if (wrong++ == 0) first_x = x, first_y = y;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first difference at " << first_x << "," << first_y;
}

void put_u16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    put_u16(bytes, at, value);
    put_u16(bytes, at + 2, value >> 16);
}

// A BMP with a 40-byte information header, the given palette (0x00RRGGBB) and pixel bytes.
std::vector<uint8_t> make_bmp(int32_t width, int32_t height, uint32_t bit_count,
                              uint32_t compression, const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> bytes(54 + palette.size() * 4, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put_u32(bytes, 10, uint32_t(bytes.size()));
    put_u32(bytes, 14, 40);
    put_u32(bytes, 18, uint32_t(width));
    put_u32(bytes, 22, uint32_t(height));
    put_u16(bytes, 26, 1);
    put_u16(bytes, 28, bit_count);
    put_u32(bytes, 30, compression);
    put_u32(bytes, 46, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i)
        put_u32(bytes, 54 + i * 4, palette[i]);
    bytes.insert(bytes.end(), bits.begin(), bits.end());
    return bytes;
}

constexpr uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
const std::vector<uint32_t> four_colours = {red, green, blue, white};

std::vector<uint32_t> pixels_of(const Picture& picture) {
    return std::vector<uint32_t>(picture.pixels.get(),
                                 picture.pixels.get() + picture.pixel_count());
}

}  // namespace

// Every real file the reader takes, against a rendering by another decoder: the reference PNG
// that came with the file, or ImageMagick's own reading of the BMP.
TEST(DecodeBmp, RealFilesItTakesMatchOtherDecoders) {
    struct Case {
        const char* file;
        const char* reference;  // a PNG below bmp/, or nullptr for ImageMagick's reading
    };
    const Case cases[] = {
        {"image-rs/images/Core_1_Bit.bmp", "image-rs/reference/Core_1_Bit.bmp.png"},
        {"image-rs/images/Core_4_Bit.bmp", "image-rs/reference/Core_4_Bit.bmp.png"},
        {"image-rs/images/Core_8_Bit.bmp", "image-rs/reference/Core_8_Bit.bmp.png"},
        {"image-rs/images/Info_1_Bit.bmp", "image-rs/reference/Info_1_Bit.bmp.png"},
        {"image-rs/images/Info_4_Bit.bmp", "image-rs/reference/Info_4_Bit.bmp.png"},
        {"image-rs/images/Info_8_Bit.bmp", "image-rs/reference/Info_8_Bit.bmp.png"},
        {"image-rs/images/Info_R8_G8_B8.bmp", "image-rs/reference/Info_R8_G8_B8.bmp.png"},
        {"image-rs/images/V4_24_Bit.bmp", "image-rs/reference/V4_24_Bit.bmp.png"},
        {"image-rs/images/V5_24_Bit.bmp", "image-rs/reference/V5_24_Bit.bmp.png"},
        {"image-rs/images/pal8v4.bmp", "image-rs/reference/pal8v4.bmp.png"},
        {"image-rs/images/imagemagick_invalid_run_length_issue_2321.bmp", nullptr},
        {"libjpeg-turbo/nightshot_iso_100.bmp", nullptr},
        {"libjpeg-turbo/shira_bird8.bmp", nullptr},
        {"libjpeg-turbo/testimg.bmp", nullptr},
        {"libjpeg-turbo/vgl_5674_0098.bmp", nullptr},
        {"libjpeg-turbo/vgl_6434_0018a.bmp", nullptr},
        {"libjpeg-turbo/vgl_6548_0026a.bmp", nullptr},
        {"pillow/eps/1.bmp", nullptr},
        {"pillow/hopper.bmp", "pillow/hopper.png"},
        {"pillow/hopper_emboss.bmp", nullptr},
        {"pillow/hopper_emboss_more.bmp", nullptr},
        {"pillow/hopper_rle8.bmp", nullptr},
        {"pillow/hopper_rle8_grayscale.bmp", nullptr},
        {"pillow/hopper_rle8_row_overflow.bmp", nullptr},
        {"pillow/pal8v4-bmpsuite-older.bmp", "image-rs/reference/pal8v4.bmp.png"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Picture> picture = decode(read_bytes(bmp_data + c.file));
        ASSERT_TRUE(picture);
        std::string reference = bmp_data + (c.reference ? c.reference : c.file);
        ReferenceImage expected = magick_reference(reference, dir.file("reference.ppm"));
        ASSERT_GT(expected.width, 0) << "ImageMagick could not read " << reference;
        expect_same(*picture, expected);
    }
}

// Files the reader takes whose pixels no other decoder here renders; the expected pixels are
// worked out from the files' bytes.
TEST(DecodeBmp, RealRunLengthFilesOtherDecodersRefuse) {
    // A 2 × 2 picture whose bottom row is one absolute run of three pixels (the third beyond
    // the right edge) and whose top row is never written.
    std::unique_ptr<Picture> overflow =
        decode(read_bytes(bmp_data + "image-rs/images/lenient/rle_overflow.bmp"));
    ASSERT_TRUE(overflow);
    EXPECT_EQ(pixels_of(*overflow), (std::vector<uint32_t>{0, 0, 0x0000FF, 0xFF0000}));

    // 253 bytes that state a 2554 × 18803 picture: within the bound, so it decodes as far as
    // the runs go.
    std::unique_ptr<Picture> sparse =
        decode(read_bytes(bmp_data + "image-rs/bad/Bad_unusual_extend_buffer_usage.bmp"));
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->width, 2554);
    EXPECT_EQ(sparse->height, 18803);
    EXPECT_EQ(sparse->pixel(0, 0), 0u) << "rows no run reaches stay black";
}

// Every other real file is refused, and the picture handed in stays as it was.
TEST(DecodeBmp, RealFilesOutsideTheFormatAreRefused) {
    const std::set<std::string> refused = {
        "image-rs/bad/Bad_clrsUsed.bmp",  // 4278190086 palette entries: runs past the data
        "image-rs/bad/Bad_height.bmp",    // 6 × 2147483647: beyond the size bound
        "image-rs/bad/Bad_width.bmp",     // 2147483647 × 6
        "image-rs/images/Info_1_Bit_Top_Down.bmp",  // negative height
        "image-rs/images/Info_4_Bit_Top_Down.bmp",
        "image-rs/images/Info_8_Bit_Top_Down.bmp",
        "image-rs/images/Info_R8_G8_B8_Top_Down.bmp",
        "image-rs/images/Info_A8_R8_G8_B8.bmp",  // 32 bits per pixel
        "image-rs/images/Info_A8_R8_G8_B8_Top_Down.bmp",
        "image-rs/images/Info_X1_R5_G5_B5.bmp",  // 16 bits per pixel
        "image-rs/images/Info_X1_R5_G5_B5_Top_Down.bmp",
        "image-rs/images/V3_A1_R5_G5_B5.bmp",  // bit fields (compression 3)
        "image-rs/images/V3_A1_R5_G5_B5_Top_Down.bmp",
        "image-rs/images/V3_A4_R4_G4_B4.bmp",
        "image-rs/images/V3_A4_R4_G4_B4_Top_Down.bmp",
        "image-rs/images/V3_R5_G6_B5.bmp",
        "image-rs/images/V3_R5_G6_B5_Top_Down.bmp",
        "image-rs/images/V3_X4_R4_G4_B4.bmp",
        "image-rs/images/V3_X4_R4_G4_B4_Top_Down.bmp",
        "image-rs/images/V3_X8_R8_G8_B8.bmp",
        "image-rs/images/V3_X8_R8_G8_B8_Top_Down.bmp",
        "image-rs/images/V4_A8_R8_G8_B8.bmp",
        "image-rs/images/V4_R5_G6_B5.bmp",
        "image-rs/images/V5_A1_R5_G5_B5.bmp",
        "image-rs/images/V5_A8_R8_G8_B8_Rgb.bmp",  // 32 bits, top-down
        "image-rs/images/lenient/V5_A8_R8_G8_B8_Rgb_BadMask.bmp",
        "image-rs/images/rgba16-1924.bmp",
        "pillow/clipboard.dib",   // no file header
        "pillow/l2rgb_read.bmp",  // 12336 planes
        "pillow/rgb32bf-abgr.bmp",
        "pillow/rgb32bf-rgba.bmp",
    };
    // mmap_error.bmp states its pixels at offset 54, inside its palette: a valid file for this
    // reader (ImageMagick refuses it), so it decodes.
    const std::set<std::string> taken_elsewhere = {
        "pillow/mmap_error.bmp",
    };
    size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bmp_data)) {
        std::string name = entry.path().lexically_relative(bmp_data).string();
        if (!entry.is_regular_file() || entry.path().extension() == ".png") continue;
        if (!refused.count(name)) continue;
        SCOPED_TRACE(name);
        ++seen;
        std::vector<uint8_t> bytes = read_bytes(entry.path().string());
        auto picture = std::make_unique<Picture>(2, 1, 0x123456);
        Picture* before = picture.get();
        EXPECT_FALSE(decode_bmp(bytes.data(), int32_t(bytes.size()), picture));
        EXPECT_EQ(picture.get(), before);
        EXPECT_EQ(picture->pixel(1, 0), 0x123456u);
    }
    EXPECT_EQ(seen, refused.size());
    for (const std::string& name : taken_elsewhere) {
        EXPECT_TRUE(decode(read_bytes(bmp_data + name))) << name;
    }
}

TEST(DecodeBmp, HeadersOutsideTheFormatAreRefused) {
    // A valid 2 × 2 8-bit file, then one field changed at a time.
    const std::vector<uint8_t> valid = make_bmp(2, 2, 8, 0, four_colours, {0, 1, 0, 0, 2, 3, 0, 0});
    ASSERT_TRUE(decode(valid));
    struct Case {
        const char* what;
        size_t offset;
        int bytes;
        uint32_t value;
    };
    const Case cases[] = {
        {"not BM", 0, 2, 'B' | 'A' << 8},
        {"64-byte header", 14, 4, 64},
        {"width 0", 18, 4, 0},
        {"top-down", 22, 4, uint32_t(-2)},
        {"two planes", 26, 2, 2},
        {"16 bits", 28, 2, 16},
        {"32 bits", 28, 2, 32},
        {"2 bits", 28, 2, 2},
        {"bit fields", 30, 4, 3},
        {"4-bit run-length on 8 bits", 30, 4, 2},
        {"palette cut short", 46, 4, 20},
        {"pixels beyond the data", 10, 4, 1000},
        {"past the size bound", 18, 4, 16385},  // × 16384 rows below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = valid;
        if (c.bytes == 2) {
            put_u16(bytes, c.offset, c.value);
        } else {
            put_u32(bytes, c.offset, c.value);
        }
        if (c.offset == 18 && c.value == 16385) put_u32(bytes, 22, 16384);
        EXPECT_FALSE(decode(bytes));
    }
    // Too short to be a BMP at all, and a header cut off by the end of the data.
    EXPECT_FALSE(decode(std::vector<uint8_t>(valid.begin(), valid.begin() + 50)));
    std::vector<uint8_t> cut(valid.begin(), valid.begin() + 52);
    EXPECT_FALSE(decode(cut));
    // The 8-bit run-length form on 4 bits is refused as well.
    EXPECT_FALSE(decode(make_bmp(2, 2, 4, 1, four_colours, {0, 1})));
    EXPECT_FALSE(decode_bmp(nullptr, 100, *std::make_unique<std::unique_ptr<Picture>>()));
}

TEST(DecodeBmp, UncompressedRowsPadAndRunBottomUp) {
    struct Case {
        const char* what;
        int32_t width, height;
        uint32_t bit_count;
        std::vector<uint8_t> bits;
        std::vector<uint32_t> expected;  // top row first
    };
    const Case cases[] = {
        {"24-bit, 1 pixel and 1 padding byte per row",
         1,
         2,
         24,
         {0x01, 0x02, 0x03, 0xEE, 0x04, 0x05, 0x06, 0xEE},
         {0x060504, 0x030201}},
        {"8-bit, 3 pixels and 1 padding byte", 3, 1, 8, {2, 0, 1, 9}, {blue, red, green}},
        {"4-bit, high nibble first", 3, 1, 4, {0x31, 0x20, 0, 0}, {white, green, blue}},
        {"1-bit, most significant bit first",
         10,
         1,
         1,
         {0b10110000, 0b01000000, 0, 0},
         {green, red, green, green, red, red, red, red, red, green}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> palette = c.bit_count == 24 ? std::vector<uint32_t>{} : four_colours;
        std::unique_ptr<Picture> picture =
            decode(make_bmp(c.width, c.height, c.bit_count, 0, palette, c.bits));
        ASSERT_TRUE(picture);
        EXPECT_EQ(pixels_of(*picture), c.expected);
    }
}

TEST(DecodeBmp, CutShortPixelDataReadsAsZero) {
    // 24-bit rows without padding: the missing bytes read as 0, the picture decodes.
    std::unique_ptr<Picture> plain = decode(make_bmp(4, 2, 24, 0, {}, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(pixels_of(*plain), (std::vector<uint32_t>{0, 0, 0, 0, 0x030201, 0x060504, 0, 0}));
    // With padding the skip over it fails at the end of the data, so the file is refused.
    EXPECT_FALSE(decode(make_bmp(1, 2, 24, 0, {}, {1, 2, 3, 0, 4})));
    // Palette rows read index 0 from where the data ends.
    std::unique_ptr<Picture> indexed = decode(make_bmp(1, 3, 8, 0, four_colours, {3, 0, 0, 0, 2}));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(pixels_of(*indexed), (std::vector<uint32_t>{red, blue, white}));
}

TEST(DecodeBmp, LongHeadersAndLargePalettes) {
    // A 124-byte header: the 84 extra bytes are skipped before the palette.
    std::vector<uint8_t> bytes = make_bmp(1, 1, 8, 0, four_colours, {1, 0, 0, 0});
    put_u32(bytes, 14, 124);
    bytes.insert(bytes.begin() + 54, 84, 0xAB);
    put_u32(bytes, 10, uint32_t(bytes.size() - 4));
    std::unique_ptr<Picture> picture = decode(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(0, 0), green);

    // 300 palette entries: the first 256 are kept, the rest must still be in the data.
    std::vector<uint32_t> palette(300, 0x111111);
    palette[255] = white;
    std::unique_ptr<Picture> large = decode(make_bmp(1, 1, 8, 0, palette, {255, 0, 0, 0}));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->pixel(0, 0), white);
    std::vector<uint8_t> short_palette = make_bmp(1, 1, 8, 0, palette, {});
    put_u32(short_palette, 46, 400);
    EXPECT_FALSE(decode(short_palette));
}

TEST(DecodeBmp, RunLengthCodes) {
    struct Case {
        const char* what;
        int32_t width, height;
        uint32_t compression;
        std::vector<uint8_t> bits;
        std::vector<uint32_t> expected;  // top row first; 0 where nothing was written
    };
    const Case cases[] = {
        {"8-bit: runs, end of line, end of bitmap",
         3,
         2,
         1,
         {2, 1, 1, 3, 0, 0, 3, 2, 0, 1, 0xEE, 0xEE},
         {blue, blue, blue, green, green, white}},
        {"8-bit: absolute run over the right edge stays in step",
         2,
         2,
         1,
         {0, 3, 1, 2, 3, 0, 0, 0, 2, 0, 0, 1},
         {red, red, green, blue}},
        {"8-bit: delta leaves pixels unwritten",
         3,
         2,
         1,
         {1, 1, 0, 2, 1, 1, 1, 2, 0, 1},
         {0, 0, blue, green, 0, 0}},
        {"8-bit: no end of bitmap, ends with the data",
         2,
         2,
         1,
         {2, 3, 0, 0, 1, 2},
         {blue, 0, white, white}},
        {"8-bit: odd absolute run is padded",
         3,
         1,
         1,
         {0, 3, 1, 2, 3, 0, 1, 0, 0, 1},
         {green, blue, white}},
        {"4-bit: a run alternates its nibbles",
         5,
         1,
         2,
         {5, 0x12, 0, 1},
         {green, blue, green, blue, green}},
        {"4-bit: absolute run of 5 reads 3 bytes and a padding byte",
         5,
         2,
         2,
         {0, 5, 0x32, 0x10, 0x30, 0x00, 0, 0, 2, 0x01, 0, 1},
         {red, green, 0, 0, 0, white, blue, green, red, white}},
        {"4-bit: absolute run of 3 reads 2 bytes, no padding",
         3,
         1,
         2,
         {0, 3, 0x21, 0x30, 0, 1},
         {blue, green, white}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Picture> picture = decode(make_bmp(
            c.width, c.height, c.compression == 1 ? 8 : 4, c.compression, four_colours, c.bits));
        ASSERT_TRUE(picture);
        EXPECT_EQ(pixels_of(*picture), c.expected);
    }
}

TEST(WriteBmp, RowsAreBottomUpAndPaddedToFourBytes) {
    TempFolder dir;
    std::string path = dir.file("three.bmp");
    const uint32_t pixels[] = {0x010203, 0x040506, 0xFF070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    ASSERT_TRUE(write_bmp(path.c_str(), pixels, 3, 2, 0));
    std::vector<uint8_t> file = read_bytes(path);
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    const std::vector<uint8_t> header = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                         0,   0,   0,  3, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 30), header);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 30, file.begin() + 54),
              std::vector<uint8_t>(24, 0));
    // The last source row comes first, each pixel blue, green, red, then 3 padding bytes.
    const std::vector<uint8_t> rows = {0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11,
                                       0x10, 0,    0,    0,    0x03, 0x02, 0x01, 0x06,
                                       0x05, 0x04, 0x09, 0x08, 0x07, 0,    0,    0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), rows);

    EXPECT_FALSE(write_bmp(dir.file("missing/three.bmp").c_str(), pixels, 3, 2, 0));
}

TEST(WriteBmp, RoundTripsThroughTheReaderAndImageMagick) {
    TempFolder dir;
    uint32_t state = 7;
    for (int32_t width : {1, 2, 3, 4, 5, 33}) {
        for (int32_t height : {1, 3}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            // The source rows lie 2 pixels apart from one another in a wider block.
            const int32_t stride_pixels = width + 2;
            std::vector<uint32_t> source(size_t(stride_pixels) * height);
            for (uint32_t& p : source)
                p = quick_next32(state);
            std::string path = dir.file("round.bmp");
            ASSERT_TRUE(write_bmp(path.c_str(), source.data(), width, height, stride_pixels * 4));

            ReferenceImage expected;
            expected.width = width;
            expected.height = height;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    expected.pixels.push_back(source[size_t(y) * stride_pixels + x] & 0xFFFFFF);
                }
            }
            std::unique_ptr<Picture> picture = decode(read_bytes(path));
            ASSERT_TRUE(picture);
            expect_same(*picture, expected);
            expect_same(*picture, magick_reference(path, dir.file("round.ppm")));
        }
    }
}
