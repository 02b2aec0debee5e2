/*
 * Checks that numbered movie files and the emblem resource are unscrambled, decoded, scaled and
 * kept in data::state(), and that failures leave usable pictures in place. The fixture points the
 * program at a temporary pack, helpers make JPEG files and scramble them under a movie's seed, and
 * the expected pixels come from djpeg. A load takes the movie number and width from the state,
 * replaces the movie picture, then decodes the emblem if that is still pending. Because this state
 * outlives a test, the fixture clears it before each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/folders.h"
#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "platform/core/program.h"
#include "platform/core/resources.h"
#include "player/data/bmp_file.h"
#include "player/data/data_state.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "tests/support/reference_images.h"
#include "tests/support/temp_folder.h"

namespace {

// A pack of the test's own: the program plays the player installed in <pack>/1/, so the data
// folder is that folder.
class MovieFiles : public ::testing::Test {
  protected:
    // Pictures left by an earlier test could satisfy the checks for a kept picture, so they are
    // dropped here. The pending flag makes the next load decode the emblem, and a width of 0 keeps
    // a movie at its decoded size.
    void SetUp() override {
        std::filesystem::create_directory(pack.file("1"));
        set_program_path_for_testing(pack.file("1/cfxplayer"));
        // The reset comes after the path is set, here and in TearDown, so that the folder is
        // worked out from the new path.
        reset_install_folder_for_testing();
        data::state().movie_picture.reset();
        data::state().emblem_picture.reset();
        data::state().emblem_pending = true;
        data::state().movie_file.release();
        data::state().movie_number = 1;
        data::state().movie_width = 0;
    }
    void TearDown() override {
        // The temporary pack is deleted after the test, so the program path must not go on
        // pointing into it.
        set_program_path_for_testing("");
        reset_install_folder_for_testing();
    }

    std::string data_file(int number) const {
        return pack.file("1/data." + std::to_string(number));
    }

    // A JPEG made by cjpeg from a generated picture of the given size.
    std::string make_jpeg(int width, int height, const std::string& name) const {
        // A binary PPM: a text header, then three bytes per pixel. The casts wrap, for instance at
        // x = 256, so wide pictures repeat the pattern.
        std::string header =
            "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        std::vector<uint8_t> ppm(header.begin(), header.end());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ppm.push_back(uint8_t(x));
                ppm.push_back(uint8_t(y * 3));
                ppm.push_back(uint8_t((x ^ y) & 0xF0));
            }
        }
        write_bytes(pack.file("source.ppm"), ppm);
        std::string jpeg = pack.file(name);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns a string.
        EXPECT_EQ(run_tool({"cjpeg", "-outfile", jpeg, pack.file("source.ppm")}), 0);
        return jpeg;
    }

    // Puts a JPEG into the data folder as data.N, scrambled with the given seed.
    void install_movie(int number, const std::string& jpeg, int32_t seed) const {
        // The scrambling happens in a copy, so the plain JPEG stays on disk for comparison. A
        // failed ASSERT here ends just this helper, not the calling test.
        std::vector<uint8_t> bytes = read_bytes(jpeg);
        ASSERT_TRUE(scramble_buffer(bytes.data(), int32_t(bytes.size()), seed, scramble_width));
        write_bytes(data_file(number), bytes);
    }

    TempFolder pack;
};

// The emblem resource as the build prepares it: a BMP scrambled with the emblem seed.
struct EmblemResource {
    explicit EmblemResource(const TempFolder& dir, bool scrambled = true) {
        // Fifteen different colours for 5 × 3 pixels. The largest, 14 * 0x0F1D2B = 0xD3985A,
        // leaves the top byte zero.
        for (uint32_t i = 0; i < 5 * 3; ++i)
            pixels.push_back(i * 0x0F1D2B);
        std::string path = dir.file("emblem.bmp");
        EXPECT_TRUE(write_bmp(path.c_str(), pixels.data(), 5, 3, 0));
        bytes = read_bytes(path);
        if (scrambled)
            scramble_buffer(bytes.data(), int32_t(bytes.size()), emblem_seed, scramble_width);
        // The entry points into the byte vector, so the bytes must be finished by now and may not
        // be resized later.
        entry = {"DATA", 110, bytes.data(), bytes.size()};
        table = std::make_unique<ResourceTable>(&entry, 1);
    }
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> bytes;
    ResourceEntry entry{};
    // Declared last so that it is destroyed first, while the entry and bytes it refers to still
    // exist.
    std::unique_ptr<ResourceTable> table;
};

// Makes a copy, so the result stays valid when a later load replaces the picture.
std::vector<uint32_t> pixels_of(const Picture& picture) {
    return std::vector<uint32_t>(picture.pixels.get(),
                                 picture.pixels.get() + picture.pixel_count());
}

}  // namespace

TEST_F(MovieFiles, ScrambledMovieAndEmblemDecode) {
    EmblemResource emblem(pack);
    std::string jpeg = make_jpeg(67, 45, "movie.jpg");
    // The seed depends on the movie number, so the file's number, its seed and the state's
    // movie_number have to agree.
    install_movie(3, jpeg, movie_seed(3));
    data::state().movie_number = 3;

    ASSERT_TRUE(load_movie());
    ASSERT_TRUE(data::state().movie_picture);
    // djpeg decodes the plain JPEG, and the pixels must match exactly, without a tolerance.
    ReferenceImage expected = djpeg_reference(jpeg, pack.file("movie.pnm"));
    ASSERT_EQ(data::state().movie_picture->width, 67);
    ASSERT_EQ(data::state().movie_picture->height, 45);
    EXPECT_EQ(pixels_of(*data::state().movie_picture), expected.pixels);
    // The file's block was unscrambled in place and is kept until the next movie is read.
    EXPECT_EQ(std::vector<uint8_t>(data::state().movie_file.data,
                                   data::state().movie_file.data + data::state().movie_file.size),
              read_bytes(jpeg));

    ASSERT_TRUE(data::state().emblem_picture);
    EXPECT_FALSE(data::state().emblem_pending);
    EXPECT_EQ(data::state().emblem_picture->width, 5);
    EXPECT_EQ(pixels_of(*data::state().emblem_picture), emblem.pixels);
}

TEST_F(MovieFiles, FilesThatDoNotDecodeKeepThePreviousPicture) {
    EmblemResource emblem(pack);
    std::string jpeg = make_jpeg(40, 30, "movie.jpg");
    install_movie(1, jpeg, movie_seed(1));
    ASSERT_TRUE(load_movie());
    // The address is compared later, so that a new picture with equal content would not pass as
    // the kept one.
    Picture* shown = data::state().movie_picture.get();

    std::filesystem::copy_file(jpeg, data_file(2));  // never scrambled
    install_movie(3, jpeg, movie_seed(4));           // scrambled for another movie
    write_bytes(data_file(4), {});                   // empty
    // data.5 does not exist
    const std::pair<int, MovieFault> cases[] = {{2, MovieFault::not_jpeg},
                                                {3, MovieFault::not_jpeg},
                                                {4, MovieFault::unreadable_file},
                                                {5, MovieFault::unreadable_file}};
    for (auto [number, fault] : cases) {
        SCOPED_TRACE(number);
        data::state().movie_number = number;
        EXPECT_EQ(load_movie_or_fault(), fault);
        EXPECT_EQ(data::state().movie_picture.get(), shown);
        EXPECT_EQ(data::state().movie_picture->width, 40);
    }
    // Movie 1 has to load again after the faults, which shows that they leave nothing behind that
    // blocks a good file.
    data::state().movie_number = 1;
    EXPECT_TRUE(load_movie());
}

TEST_F(MovieFiles, PlaylistWidthScalesKeepingProportions) {
    EmblemResource emblem(pack);
    install_movie(1, make_jpeg(800, 533, "wide.jpg"), movie_seed(1));
    struct Case {
        int32_t playlist_width, width, height;
    };
    // 533 / 2 = 266.5 and 533 × 1.5 = 799.5 round to the nearest, halves away from zero.
    const Case cases[] = {{400, 400, 267}, {1200, 1200, 800}, {800, 800, 533}, {0, 800, 533}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playlist_width);
        data::state().movie_width = 0;
        ASSERT_TRUE(load_movie());
        // A copy of the unscaled picture, needed because the next load replaces the one in the
        // state. It is the source for the expected scaled pixels.
        Picture decoded(*data::state().movie_picture);
        data::state().movie_width = c.playlist_width;
        ASSERT_TRUE(load_movie());
        EXPECT_EQ(data::state().movie_picture->width, c.width);
        EXPECT_EQ(data::state().movie_picture->height, c.height);
        // Both directions use one factor taken from the width: 400 / 800 = 0.5 and 1200 / 800 =
        // 1.5.
        double factor = double(c.width) / 800;
        EXPECT_EQ(pixels_of(*data::state().movie_picture),
                  pixels_of(Picture(decoded, factor, factor)));
    }
    // A width that would make the picture larger than any decoder may keeps it as decoded.
    data::state().movie_width = 1 << 20;
    ASSERT_TRUE(load_movie());
    EXPECT_EQ(data::state().movie_picture->width, 800);
}

TEST_F(MovieFiles, EmblemFailuresFailTheLoadAndAreTriedAgain) {
    install_movie(1, make_jpeg(16, 16, "movie.jpg"), movie_seed(1));
    // The movie is handled before the emblem, so this fault is reported with the new movie already
    // in place.
    EXPECT_EQ(load_movie_or_fault(), MovieFault::no_emblem) << "no emblem resource";
    EXPECT_TRUE(data::state().movie_picture) << "the movie itself was loaded";
    EXPECT_TRUE(data::state().emblem_pending);
    {
        // Unscrambling a plain BMP garbles it, so the decoding fails and the emblem stays pending
        // for the next load.
        EmblemResource unscrambled(pack, false);
        EXPECT_FALSE(load_movie());
        EXPECT_TRUE(data::state().emblem_pending);
        EXPECT_FALSE(data::state().emblem_picture);
    }
    {
        EmblemResource emblem(pack);
        EXPECT_TRUE(load_movie());
        EXPECT_FALSE(data::state().emblem_pending);
    }
    Picture* made = data::state().emblem_picture.get();
    // The emblem resource went away with the scope above, so success here depends on the picture
    // kept from before.
    EXPECT_TRUE(load_movie()) << "the emblem is decoded once and then kept";
    EXPECT_EQ(data::state().emblem_picture.get(), made);
}

TEST_F(MovieFiles, FileAndResourceBlocks) {
    write_bytes(data_file(9), {1, 2, 3});
    uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(load_movie_file(9, &data, &size));
    EXPECT_EQ(size, 3);
    // The caller receives a pointer into the block that the state owns and must not free it. The
    // next read, even a failing one, ends its life.
    EXPECT_EQ(data, data::state().movie_file.data);
    EXPECT_EQ(data[2], 3);
    EXPECT_FALSE(load_movie_file(10, &data, &size));
    EXPECT_FALSE(data::state().movie_file.data) << "the previous file's block is freed";

    const uint8_t block[] = {9, 8, 7};
    const ResourceEntry entries[] = {{"DATA", 200, block, sizeof block}};
    ResourceTable table(entries, 1);
    std::unique_ptr<uint8_t[]> copy;
    // The type is asked for in lower case while the table has "DATA", so case does not matter in
    // the match. Unlike a movie file, the bytes become the caller's own copy.
    ASSERT_TRUE(load_resource_copy(200, "data", copy, size));
    EXPECT_EQ(size, 3);
    EXPECT_NE(copy.get(), block);
    EXPECT_EQ(std::vector<uint8_t>(copy.get(), copy.get() + 3),
              std::vector<uint8_t>(block, block + 3));
    EXPECT_FALSE(load_resource_copy(201, "DATA", copy, size));
}
