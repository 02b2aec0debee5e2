// Load-time cost of a movie picture and of a BMP at 1920 × 1080: the whole file is decoded in
// one pass from memory, so this is what a movie change costs before the first frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "player/data/bmp_file.h"
#include "player/data/jpeg_decoder.h"
#include "tests/support/reference_images.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t picture_w = 1920;
constexpr int32_t picture_h = 1080;
constexpr int rounds = 10;

// Prints the mean time of ten calls and the pixel rate, with the first call left out. The rate
// assumes that each call handles one whole 1920 × 1080 picture.
template <typename F>
void report(const char* name, F&& f) {
    f();  // warm up
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-36s %8.2f ms  %8.1f Mpixel/s\n", name, s * 1000 / rounds,
                double(picture_w) * picture_h * rounds / s / 1e6);
}

}  // namespace

TEST(DataDecodersBench, MoviePictureAndBmp) {
    TempFolder dir;
    std::vector<uint32_t> pixels(size_t(picture_w) * picture_h);
    uint32_t noise = 5;
    for (int32_t y = 0; y < picture_h; ++y) {
        for (int32_t x = 0; x < picture_w; ++x) {
            // Red rises from left to right and green from top to bottom, so x = 960 gives red 960
            // * 255 / 1920 = 127. Blue holds six bits of noise.
            pixels[size_t(y) * picture_w + x] = uint32_t(x * 255 / picture_w) << 16 |
                                                uint32_t(y * 255 / picture_h) << 8 |
                                                (quick_next8(noise) & 0x3F);
        }
    }
    std::string bmp = dir.file("picture.bmp");
    ASSERT_TRUE(write_bmp(bmp.c_str(), pixels.data(), picture_w, picture_h, 0));
    std::string jpeg = dir.file("picture.jpg");
    // The JPEG is made from the BMP just written, so that step has to come first, and the cjpeg
    // program must be there to run.
    ASSERT_EQ(run_tool({"cjpeg", "-quality", "90", "-outfile", jpeg, bmp}), 0);
    const std::vector<uint8_t> bmp_bytes = read_bytes(bmp);
    const std::vector<uint8_t> jpeg_bytes = read_bytes(jpeg);

    std::unique_ptr<Picture> picture;
    report("decode_jpeg", [&] {
        ASSERT_TRUE(decode_jpeg(jpeg_bytes.data(), int32_t(jpeg_bytes.size()), picture));
    });
    std::vector<uint8_t> scrambled = jpeg_bytes;
    scramble_buffer(scrambled.data(), int32_t(scrambled.size()), movie_seed(1), scramble_width);
    report("unscramble + decode_jpeg", [&] {
        // The buffer is changed in place, so each round needs its own copy of the scrambled bytes.
        // Running the same call with the same seed a second time restores them. The time printed
        // includes the copy.
        std::vector<uint8_t> block = scrambled;
        scramble_buffer(block.data(), int32_t(block.size()), movie_seed(1), scramble_width);
        ASSERT_TRUE(decode_jpeg(block.data(), int32_t(block.size()), picture));
    });
    report("decode_bmp 24-bit",
           [&] { ASSERT_TRUE(decode_bmp(bmp_bytes.data(), int32_t(bmp_bytes.size()), picture)); });
    ASSERT_EQ(picture->width, picture_w);
    // The picture now holds the result of the last decode, the BMP, which is lossless, so an exact
    // match is fair; the JPEG would not give one. Column 7 of row 9 is index 9 * 1920 + 7 = 17287.
    EXPECT_EQ(picture->pixel(7, 9), pixels[9 * size_t(picture_w) + 7]);
}
