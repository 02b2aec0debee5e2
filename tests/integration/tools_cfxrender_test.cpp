// Drives the real cfxrender program as a user would.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/file_buffer.h"
#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "player/data/bmp_file.h"
#include "player/picture/picture.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the built cfxrender through the shell on sample pictures in a temporary folder, then judges
// it by its exit code and by the files it leaves. Pictures are read back as 32-bit pixels and
// compared byte for byte, with djpeg's output or with a second run of the tool. The djpeg and
// identify programs must be on the search path.
const std::string tool = CFX_BINARY_DIR "/tools/cfxrender/cfxrender";
const std::string jpeg_dir = CFX_TESTDATA_DIR "/jpeg/libjpeg-turbo/";

// Runs a command line of our own making (paths from this test only) and gives its exit code.
int run(const std::string& command) {
    // The redirection is added at the end, so in a command line of several commands it applies to
    // the last one only. A status that is not a normal exit becomes -1, which no test takes for
    // success.
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<Picture> read_bmp(const std::string& path) {
    FileBuffer file;
    std::unique_ptr<Picture> picture;
    // The picture stays null when the file cannot be loaded, so callers test the pointer before
    // they touch pixels.
    if (file.load_binary(path.c_str())) decode_bmp(file.data, file.size, picture);
    return picture;
}

// The pixels of a binary PPM (P6) as 0x00RRGGBB words.
std::vector<uint32_t> read_ppm(const std::string& path, int* width, int* height) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> *width >> *height >> max;
    // The extraction above stops right after the maximum value; this takes the single whitespace
    // byte before the pixels. Left in place, it would shift every colour by one byte.
    in.get();
    std::vector<uint32_t> pixels(size_t(*width) * size_t(*height));
    for (uint32_t& p : pixels) {
        unsigned char rgb[3];
        in.read(reinterpret_cast<char*>(rgb), 3);
        p = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return pixels;
}

size_t files_in(const std::string& folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

}  // namespace

TEST(Cfxrender, FramesZeroWritesTheDecodedPictureAsTheReferenceDecoderSees) {
    TempFolder dir;
    std::string source = jpeg_dir + "testorig.jpg";
    ASSERT_EQ(run(tool + " --frames 0 --out " + dir.file("decoded.bmp") + " " + source), 0);
    ASSERT_EQ(run("djpeg -ppm -outfile " + dir.file("reference.ppm") + " " + source), 0);
    auto decoded = read_bmp(dir.file("decoded.bmp"));
    ASSERT_TRUE(decoded);
    int w = 0, h = 0;
    std::vector<uint32_t> reference = read_ppm(dir.file("reference.ppm"), &w, &h);
    // Both sizes must match before the memcmp, which takes its length from the reference and would
    // otherwise read past a smaller decoded picture.
    ASSERT_EQ(decoded->width, w);
    ASSERT_EQ(decoded->height, h);
    EXPECT_EQ(std::memcmp(decoded->pixels.get(), reference.data(), reference.size() * 4), 0);
}

TEST(Cfxrender, PackMoviesAreUnscrambledWithTheirSeed) {
    TempFolder dir;
    FileBuffer jpeg;
    ASSERT_TRUE(jpeg.load_binary((jpeg_dir + "testimgint.jpg").c_str()));
    // Scrambled in place with the seed of movie 7. The command below names no movie, so the tool
    // can only learn the number from the file name, data.7.
    scramble_buffer(jpeg.data, jpeg.size, movie_seed(7), scramble_width);
    ASSERT_TRUE(jpeg.save(dir.file("data.7").c_str()));
    EXPECT_EQ(run(tool + " --frames 0 --out " + dir.file("seven.bmp") + " " + dir.file("data.7")),
              0);
    EXPECT_TRUE(read_bmp(dir.file("seven.bmp")));
    // The same bytes under another movie number are noise.
    std::filesystem::copy_file(dir.file("data.7"), dir.file("data.8"));
    EXPECT_NE(run(tool + " --frames 0 --out " + dir.file("eight.bmp") + " " + dir.file("data.8")),
              0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("eight.bmp")));
}

TEST(Cfxrender, FramesAnimateAndRepeatExactly) {
    TempFolder dir;
    std::string source = jpeg_dir + "testorig.jpg";
    // Two separate processes get the same arguments; %d in the output name becomes the frame
    // number, so each run leaves files 0 to 2.
    for (const char* run_name : {"a", "b"}) {
        ASSERT_EQ(run(tool + " --style 9 --frames 3 --skip 10 --size 320x240 --out " +
                      dir.file(std::string(run_name) + "-%d.bmp") + " " + source),
                  0);
    }
    auto a0 = read_bmp(dir.file("a-0.bmp")), a2 = read_bmp(dir.file("a-2.bmp"));
    auto b2 = read_bmp(dir.file("b-2.bmp"));
    ASSERT_TRUE(a0 && a2 && b2);
    EXPECT_LE(a0->width, 320);
    EXPECT_LE(a0->height, 240);
    EXPECT_NE(std::memcmp(a0->pixels.get(), a2->pixels.get(), a0->pixel_count() * 4), 0)
        << "consecutive frames differ";
    EXPECT_EQ(std::memcmp(a2->pixels.get(), b2->pixels.get(), a2->pixel_count() * 4), 0)
        << "the virtual clock gives the same frames every run";
}

TEST(Cfxrender, GalleryIsOneLabelledSheet) {
    TempFolder dir;
    ASSERT_EQ(run(tool + " --gallery " + dir.file("sheet.png") + " --seconds 1"), 0);
    // The redirection that run adds lands on the final true, so size.txt keeps what identify
    // printed. The true also hides identify's exit code: if it fails, the text comparison below
    // reports it.
    ASSERT_EQ(run("identify -format %wx%h " + dir.file("sheet.png") + " > " + dir.file("size.txt") +
                  " 2>&1; true"),
              0);
    std::ifstream size(dir.file("size.txt"));
    std::string text;
    size >> text;
    EXPECT_EQ(text, "1856x668");
}

TEST(Cfxrender, BadInputWritesNothing) {
    TempFolder dir;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tool starts.
    std::ofstream(dir.file("junk.jpg")) << "not a picture";
    std::string out = " --out " + dir.file("out.bmp") + " ";
    EXPECT_NE(run(tool + out + dir.file("missing.jpg")), 0);
    EXPECT_NE(run(tool + out + dir.file("junk.jpg")), 0);
    EXPECT_NE(run(tool + out + CFX_TESTDATA_DIR "/jpeg/pillow/pil_sample_cmyk.jpg"), 0);
    EXPECT_NE(run(tool + " --style" + out + jpeg_dir + "testorig.jpg"), 0);
    EXPECT_NE(run(tool + " --bogus" + out + jpeg_dir + "testorig.jpg"), 0);
    EXPECT_NE(run(tool + " --config " + dir.file("junk.jpg") + out + jpeg_dir + "testorig.jpg"), 0);
    // The one file is junk.jpg itself, so none of the six refused runs left an output or a partial
    // file behind.
    EXPECT_EQ(files_in(dir.path()), 1u);
    EXPECT_EQ(run(tool + " --help"), 0);
}
