// cfxpack's commands, checked by reading what they write back with the player's and the sound
// player's own readers: the playlist and movie settings readers, the movie loader, the BMP reader
// and the audio decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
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
#include "player/data/supercfg.h"
#include "sound/audio/memory_file.h"
#include "sound/audio/sample_source.h"
#include "tests/support/temp_folder.h"
#include "tools/cfxpack/art/jpeg_encode.h"
#include "tools/cfxpack/pack/commands.h"
#include "tools/cfxpack/pack/playlist_text.h"
#include "tools/cfxpack/pack/supercfg_text.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string testdata = CFX_TESTDATA_DIR;

// A file that cannot be opened gives an empty vector, not an error, so a missing file shows up
// only in what the caller checks next.
Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that ends with the statement, which flushes and closes the file before
// a command reads it. An existing file is replaced whole; a missing folder is not created.
void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string read_string(const std::string& path) {
    Bytes bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Scrambling twice with one seed gives the input back, so this same call also hides plain data:
// SetUp uses it to make data.1 from a JPEG. The buffer is taken by value, which leaves the
// caller's bytes as they were.
Bytes unscrambled(Bytes bytes, int32_t seed) {
    scramble_buffer(bytes.data(), int32_t(bytes.size()), seed, scramble_width);
    return bytes;
}

// Every file below a folder with its content, to show that a command changed nothing.
std::map<std::string, Bytes> snapshot(const std::string& folder) {
    // The map is sorted by path, so two snapshots compare equal whatever order the folder is
    // walked in. An added, removed or altered file makes them differ; an empty folder does not.
    std::map<std::string, Bytes> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) files[item.path().string()] = read_bytes(item.path().string());
    }
    return files;
}

// The player's view of a pack: it runs as if installed in <pack>/1/, with the emblem made by
// cfxpack as its resource "DATA" 110.
class PlayerView {
  public:
    PlayerView(const std::string& pack, const TempFolder& scratch) {
        std::string emblem = scratch.file("emblem.bin");
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(run_emblem({emblem}), 0);
        emblem_bytes_ = read_bytes(emblem);
        // entry_ holds a bare pointer into emblem_bytes_, and the table is given the address of
        // entry_. Keep the members in this order: they are destroyed in reverse, so the table goes
        // before the data it was built on.
        entry_ = {"DATA", emblem_resource_name, emblem_bytes_.data(), emblem_bytes_.size()};
        table_ = std::make_unique<ResourceTable>(&entry_, 1);
        set_program_path_for_testing(pack + "/1/cfxplayer");
        reset_install_folder_for_testing();
        // This state is shared by the whole process and outlives the view, so the flag is set
        // again for each one.
        data::state().emblem_pending = true;
    }
    // The program path is process-wide too; without this, later tests would still point at this
    // test's pack.
    ~PlayerView() {
        set_program_path_for_testing("");
        reset_install_folder_for_testing();
    }

    // Loads movie n's entry and picture the way a show does.
    bool load(int32_t n, PlaylistEntry* entry) {
        if (!read_playlist(n, false, entry)) return false;
        // load_movie takes no arguments: it finds the picture number and the wanted width in the
        // shared state, so both must be set from the entry before the call.
        data::state().movie_number = entry->mp;
        data::state().movie_width = entry->dx;
        return load_movie();
    }

  private:
    Bytes emblem_bytes_;
    ResourceEntry entry_{};
    std::unique_ptr<ResourceTable> table_;
};

// A small pack made by hand: one movie of a 64 × 48 picture.
class CfxpackPack : public ::testing::Test {
  protected:
    // Builds the smallest pack the commands accept: one scrambled picture, one playlist entry and
    // the movie settings. The folder has to come first, since write_bytes creates none.
    void SetUp() override {
        ASSERT_FALSE(temp.path().empty());
        pack = temp.file("pack");
        fs::create_directories(pack + "/1");
        std::vector<uint8_t> rgb(64 * 48 * 3);
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = uint8_t(i * 7);
        Bytes jpeg;
        ASSERT_TRUE(encode_jpeg(rgb.data(), 64, 48, 3, 90, &jpeg));
        write_bytes(pack + "/1/data.1", unscrambled(jpeg, movie_seed(1)));
        PlaylistEntryText entry;
        entry.number = 1;
        entry.picture = 1;
        // Other tests rely on this value: one reads style 7 back after movies were added, and the
        // damage cases search the playlist text for "as 7".
        entry.style = 7;
        std::string playlist = playlist_header() + playlist_entry_line(entry);
        write_bytes(pack + "/1/playlist.bin", Bytes(playlist.begin(), playlist.end()));
        std::string supercfg = supercfg_line(SuperCfgText{});
        write_bytes(pack + "/1/supercfg.bin", Bytes(supercfg.begin(), supercfg.end()));
    }

    TempFolder temp;
    std::string pack;
};

TEST_F(CfxpackPack, AddedMoviesAreReadBackByThePlayersPlaylistAndMovieLoader) {
    ASSERT_EQ(run_add_movie({pack, testdata + "/jpeg/pillow/hopper.jpg", "--style", "14", "--width",
                             "64", "--items", "3,5,9"}),
              0);
    ASSERT_EQ(run_add_movie({pack, testdata + "/jpeg/libjpeg-turbo/testimggray.jpg"}), 0);

    PlayerView player(pack, temp);
    ASSERT_TRUE(load_supercfg());
    // The pack starts with one movie and each add-movie raises Lastrec by one, so two calls give
    // 3. Actrec is left at 1.
    EXPECT_EQ(data::state().supercfg.Lastrec, 3);
    EXPECT_EQ(data::state().supercfg.Actrec, 1);

    PlaylistEntry entry{};
    ASSERT_TRUE(player.load(1, &entry));  // the first movie is still there
    EXPECT_EQ(entry.as, 7);
    EXPECT_EQ(data::state().movie_picture->width, 64);

    ASSERT_TRUE(player.load(2, &entry));
    EXPECT_EQ(entry.en, 1);
    EXPECT_EQ(entry.as, 14);
    EXPECT_EQ(entry.mp, 2);
    EXPECT_EQ(entry.dx, 64);
    // The items live in the shared state, not in the entry, and the next load replaces them, so
    // they are compared before movie 3 is read.
    EXPECT_EQ(
        std::vector<int32_t>(data::state().playlist_items,
                             data::state().playlist_items + data::state().playlist_item_count),
        (std::vector<int32_t>{3, 5, 9}));
    EXPECT_EQ(data::state().movie_picture->width,
              64);  // hopper is 128 × 128, scaled to the entry's width
    // Halving the width from 128 to 64 halves the height as well: the proportions are kept.
    EXPECT_EQ(data::state().movie_picture->height, 64);
    ASSERT_TRUE(data::state().emblem_picture);

    // Without options: the style follows the movie number, the picture keeps its size.
    ASSERT_TRUE(player.load(3, &entry));
    EXPECT_EQ(entry.as, 3);
    EXPECT_EQ(entry.dx, 0);
    EXPECT_EQ(data::state().playlist_item_count, 1);
    EXPECT_EQ(data::state().movie_picture->width, 227);

    // The index field written by cfxpack is one the player can move on in place.
    ASSERT_TRUE(read_playlist(2, true, &entry));
    // The loads above passed false and left the stored position alone. With true, each read moves
    // it on: the first gives 0 and the second 1, which picks 5 out of 3, 5, 9.
    EXPECT_EQ(entry.index, 0);
    ASSERT_TRUE(read_playlist(2, true, &entry));
    EXPECT_EQ(entry.index, 1);
    EXPECT_EQ(data::state().playlist_items[entry.index], 5);
    // Checked last, so that it also covers the playlist after the player has rewritten the index
    // in it.
    EXPECT_EQ(run_verify({pack}), 0);
}

TEST_F(CfxpackPack, RefusedInputLeavesThePackUnchanged) {
    const std::string cmyk = testdata + "/jpeg/pillow/pil_sample_cmyk.jpg";
    const std::string rgb = testdata + "/jpeg/pillow/hopper.jpg";
    const std::string bmp = testdata + "/bmp/pillow/hopper.bmp";
    const std::string bad_audio =
        testdata + "/audio/lmms-common_1.2.2+dfsg1-6/lmms/samples/effects/scratch01.ogg";
    const std::string good_audio =
        testdata + "/audio/sound-theme-freedesktop_0.8-2/sounds/freedesktop/stereo/bell.oga";
    std::string too_many_items = "0";
    // One "0" and 1024 more numbers make 1025 items. The values stay between 0 and 6, so that the
    // count is what gets refused.
    for (int i = 1; i < 1025; ++i)
        too_many_items += "," + std::to_string(i % 7);
    // The commands share one signature, so a plain function pointer lets a single table cover all
    // three.
    struct Case {
        const char* what;
        int (*run)(const Words&);
        Words words;
    };
    const Case cases[] = {
        {"a BMP picture", run_add_movie, {pack, bmp}},
        {"a CMYK JPEG", run_add_movie, {pack, cmyk}},
        {"a missing picture", run_add_movie, {pack, temp.file("none.jpg")}},
        {"a 12-bit JPEG", run_add_movie, {pack, testdata + "/jpeg/libjpeg-turbo/testorig12.jpg"}},
        {"style 0", run_add_movie, {pack, rgb, "--style", "0"}},
        {"style 21", run_add_movie, {pack, rgb, "--style=21"}},
        {"a negative width", run_add_movie, {pack, rgb, "--width", "-4"}},
        {"an empty item", run_add_movie, {pack, rgb, "--items", "1,,2"}},
        {"1025 items", run_add_movie, {pack, rgb, "--items", too_many_items}},
        {"an unknown option", run_add_movie, {pack, rgb, "--colour", "3"}},
        {"an option without value", run_add_movie, {pack, rgb, "--style"}},
        {"audio that does not decode", run_add_sound, {pack, "2", bad_audio}},
        {"bank 10", run_add_sound, {pack, "10", good_audio}},
        {"a bank that is no number", run_add_sound, {pack, "x", good_audio}},
        {"a missing sound", run_add_sound, {pack, "2", temp.file("none.ogg")}},
        {"a folder that already holds a pack", run_new, {pack}},
    };
    // Taken once, before the first case. Each refusal is compared with this same state, so a
    // change left behind by one case cannot become the next one's starting point.
    const auto before = snapshot(pack);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.run(c.words), 0);
        EXPECT_TRUE(snapshot(pack) == before);
    }

    // A pack whose movie settings are damaged takes nothing either.
    write_bytes(pack + "/1/supercfg.bin", Bytes{'F', 'o', 'r', 'm', 'a', 't', ' ', '2'});
    // A new snapshot is needed because the test itself has just changed the settings file. The
    // sound bank would be stored outside folder 1, yet it is refused as well.
    const auto damaged = snapshot(pack);
    EXPECT_NE(run_add_movie({pack, rgb}), 0);
    EXPECT_NE(run_add_sound({pack, "1", good_audio}), 0);
    EXPECT_TRUE(snapshot(pack) == damaged);
}

TEST_F(CfxpackPack, AddedSoundIsABankTheSoundPlayerDecodes) {
    const std::string bell =
        testdata + "/audio/sound-theme-freedesktop_0.8-2/sounds/freedesktop/stereo/bell.oga";
    ASSERT_EQ(run_add_sound({pack, "3", bell}), 0);
    Bytes stored = read_bytes(pack + "/datas.3");
    Bytes original = read_bytes(bell);
    EXPECT_NE(stored, original);                          // hidden by the scrambler…
    EXPECT_EQ(unscrambled(stored, bank_seed), original);  // …with the bank seed
    // The unscrambled bank was just compared with these bytes, so decoding the original stands for
    // decoding what was stored.
    auto source = open_sample_source(create_memory_file(original.data(), int64_t(original.size())));
    ASSERT_TRUE(source);
    EXPECT_GT(source->frames, 0);
}

TEST_F(CfxpackPack, VerifyNamesEachFaultyFile) {
    // Captures the report only to keep it out of the test output. GoogleTest allows one capture of
    // a stream at a time, so each must be fetched before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_verify({pack}), 0);
    testing::internal::GetCapturedStdout();

    struct Case {
        const char* what;
        const char* file;
        // Lambdas without captures convert to this pointer type, which is why the pack's path is
        // passed in.
        void (*damage)(const std::string& pack);
    };
    const Case cases[] = {
        {"a movie file left unscrambled", "data.1",
         [](const std::string& p) {
             // The stored file is already scrambled, so a second pass turns it back into a plain
             // JPEG.
             write_bytes(p + "/1/data.1", unscrambled(read_bytes(p + "/1/data.1"), movie_seed(1)));
         }},
        {"a movie file missing", "data.1",
         [](const std::string& p) { fs::remove(p + "/1/data.1"); }},
        {"a movie without an entry", "playlist.bin",
         [](const std::string& p) {
             // The settings now promise two movies while the playlist has one entry. The message
             // is expected to name the playlist, not the settings file that was altered.
             SuperCfgText two;
             two.lastrec = 2;
             std::string line = supercfg_line(two);
             write_bytes(p + "/1/supercfg.bin", Bytes(line.begin(), line.end()));
         }},
        {"an entry with style 25", "playlist.bin",
         [](const std::string& p) {
             std::string text = read_string(p + "/1/playlist.bin");
             // Depends on SetUp's style 7 and on the wording of the entry line. If "as 7" were not
             // found, replace would throw std::out_of_range.
             text.replace(text.find("as 7"), 4, "as 25");
             write_bytes(p + "/1/playlist.bin", Bytes(text.begin(), text.end()));
         }},
        {"a bank of noise", "datas.4",
         [](const std::string& p) { write_bytes(p + "/datas.4", Bytes(4000, 0x5A)); }},
        {"damaged movie settings", "supercfg.bin",
         [](const std::string& p) { write_bytes(p + "/1/supercfg.bin", Bytes{'x'}); }},
    };
    const auto pristine = snapshot(pack);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewrites every original file, which also brings back a deleted one. It removes nothing,
        // so the datas.4 added by the noise case is still there in the case after it.
        for (const auto& [path, bytes] : pristine)
            write_bytes(path, bytes);
        c.damage(pack);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int result = run_verify({pack});
        // Both captures end before the checks below, so that a failure message reaches the real
        // output.
        testing::internal::GetCapturedStdout();
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(result, 0);
        EXPECT_NE(errors.find(c.file), std::string::npos) << errors;
    }
}

TEST(CfxpackEmblem, UnscramblesToTheBmpThePlayerReads) {
    TempFolder temp;
    std::string out = temp.file("emblem.bin");
    ASSERT_EQ(run_emblem({out}), 0);
    Bytes bytes = read_bytes(out);
    std::unique_ptr<Picture> picture;
    EXPECT_FALSE(
        decode_bmp(bytes.data(), int32_t(bytes.size()), picture));  // scrambled, it is noise
    bytes = unscrambled(bytes, emblem_seed);
    // Stops the test before the two signature bytes are read from a shorter buffer.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    ASSERT_TRUE(decode_bmp(bytes.data(), int32_t(bytes.size()), picture));
    EXPECT_EQ(picture->width, 240);
    EXPECT_EQ(picture->height, 120);
    // A set keeps each pixel value once, so its size is the number of different colours among the
    // 28,800 pixels.
    std::set<uint32_t> colours(picture->pixels.get(), picture->pixels.get() + 240 * 120);
    EXPECT_GT(colours.size(), 1000u);  // a picture, not a flat block
}

// Sample i of one channel, taken round the loop.
int sample(const SampleSource& source, int channel, int64_t i) {
    // In C++ the remainder of a negative number is negative, hence the added length: with 10
    // frames, -1 gives -1, then 9, the last frame; 10 gives 0, the first.
    i = (i % source.frames + source.frames) % source.frames;
    // Channels are interleaved: in stereo, frame 3 of channel 1 is at 3 × 2 + 1 = 7.
    return source.samples[size_t(i * source.channels + channel)];
}

// The largest step between neighbours, and the largest bend (second difference), of one
// channel over frames [from, to) taken round the loop.
struct Roughness {
    int step = 0, bend = 0;
};
Roughness roughness(const SampleSource& source, int channel, int64_t from, int64_t to) {
    Roughness r;
    for (int64_t i = from; i < to; ++i) {
        // Frame i is measured with both neighbours, so the range reads one frame beyond each end.
        // For the samples 0, 10, 0 the step is 10 and the bend |0 - 20 + 0| = 20, while an even
        // slope 0, 10, 20 has no bend.
        int a = sample(source, channel, i - 1), b = sample(source, channel, i),
            c = sample(source, channel, i + 1);
        r.step = std::max(r.step, std::abs(b - a));
        r.bend = std::max(r.bend, std::abs(c - 2 * b + a));
    }
    return r;
}

TEST(CfxpackDefaultPack, VerifiesCoversEveryStyleAndPlaysInBothPlayers) {
    TempFolder temp;
    std::string pack = temp.file("pack");
    testing::internal::CaptureStdout();
    ASSERT_EQ(run_new({pack}), 0);
    EXPECT_EQ(run_verify({pack}), 0);
    testing::internal::GetCapturedStdout();

    {
        PlayerView player(pack, temp);
        ASSERT_TRUE(load_supercfg());
        // A lower bound only; the style check after the loop needs at least 20 entries, since each
        // entry adds one style.
        ASSERT_GE(data::state().supercfg.Lastrec, 12);
        std::set<int32_t> styles, pictures;
        int small = 0, medium = 0, large = 0;
        for (int32_t n = 1; n <= data::state().supercfg.Lastrec; ++n) {
            SCOPED_TRACE(n);
            PlaylistEntry entry{};
            ASSERT_TRUE(player.load(n, &entry));
            styles.insert(entry.as);
            EXPECT_GE(data::state().playlist_item_count, 1);
            // Entries may share a picture. Its size is counted at its first appearance, while
            // styles are collected from every entry before this line.
            if (!pictures.insert(entry.mp).second) continue;
            // The conditional picks which counter to raise. Small and large need both sides within
            // or beyond their limits, so a 900 × 600 picture, wide enough but not high enough for
            // large, counts as medium.
            int32_t w = data::state().movie_picture->width, h = data::state().movie_picture->height;
            (w <= 440 && h <= 330 ? small : w > 880 && h > 660 ? large : medium)++;
        }
        std::set<int32_t> all_styles;
        for (int32_t s = 1; s <= 20; ++s)
            all_styles.insert(s);
        // Equality works both ways: no style from 1 to 20 is missing and none outside that range
        // occurs.
        EXPECT_EQ(styles, all_styles);
        EXPECT_GE(pictures.size(), 12u);
        EXPECT_GE(small, 2);
        EXPECT_GE(large, 2);
        // With at least two small and two large pictures, this asks for five medium ones or more.
        EXPECT_GT(medium, small + large);
    }
    std::string help = read_string(pack + "/1/cfx9help.txt");
    EXPECT_NE(help.find("cfxpack add-movie"), std::string::npos);
    EXPECT_NE(help.find("SPACE"), std::string::npos);

    for (int bank = 0; bank < 10; ++bank) {
        SCOPED_TRACE("bank " + std::to_string(bank));
        Bytes bytes = unscrambled(read_bytes(pack + "/datas." + std::to_string(bank)), bank_seed);
        auto source = open_sample_source(create_memory_file(bytes.data(), int64_t(bytes.size())));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->channels, 2);
        EXPECT_EQ(source->rate, 44100);
        // The loop lasts between 10 and 30 seconds: 441,000 to 1,323,000 frames at this rate.
        EXPECT_GE(source->frames, 10 * 44100);
        EXPECT_LE(source->frames, 30 * 44100);
        // Across the seam, from the last frame back to the first, the sound steps no further than
        // anywhere inside the loop, and bends no more sharply than within a quarter second of the
        // seam (a click is a sudden step, which shows as a sharp bend on both sides of it).
        const int64_t frames = source->frames, near = 44100 / 4;
        for (int channel = 0; channel < 2; ++channel) {
            // Frame -1 wraps round to the last frame, so this is the jump heard when the loop
            // starts again.
            int seam_step = std::abs(sample(*source, channel, 0) - sample(*source, channel, -1));
            // Covers frames -1 and 0, the two sides of the seam; their neighbours bring in frames
            // -2 and 1.
            Roughness seam = roughness(*source, channel, -1, 1);
            // Starts at 1 and ends before the last frame so that no neighbour wraps round, which
            // keeps the seam out of its own yardstick.
            Roughness inside = roughness(*source, channel, 1, frames - 1);
            Roughness around = roughness(*source, channel, 1, near);
            Roughness before = roughness(*source, channel, frames - near, frames - 1);
            EXPECT_LE(seam_step, inside.step);
            // The bend is held to the quarter seconds beside the seam, because a sharp sound
            // elsewhere in the loop would raise the limit and hide a click in a quiet place.
            EXPECT_LE(seam.bend, std::max(around.bend, before.bend));
        }
    }
}

}  // namespace
