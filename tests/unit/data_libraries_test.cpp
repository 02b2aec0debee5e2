/*
 * Checks how the colour and transform libraries are created, replaced when damaged, extended and
 * navigated, by comparing file bytes and the shared data::state() after each step. Helpers build
 * the expected images byte by byte, which pins the layout on disk apart from the record structs: a
 * 4-byte format number, then records of 168 bytes for colours or 192 for transforms. A test puts a
 * file into the fixture's folder, loads or opens the library, then selects, adds or marks items.
 * Settings that pick an item have to be set before the load that uses them.
 */
#include <gtest/gtest.h>

#include <string>

#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/settings.h"
#include "tests/unit/data_test_pack.h"

namespace {

constexpr const char* colour_file = "cfx9colorlib.bin";
constexpr const char* transform_file = "cfx9transformlib.bin";

// A ColorRecord image: out[c] takes its inputs with the given hi and weight on every input
// listed in `inputs` (a bit mask of red 1, green 2, blue 4).
std::string colour_bytes(int inputs_of_red, int inputs_of_green, int inputs_of_blue,
                         double weight) {
    // Three output blocks of 56 bytes make 168. A block starts with three lo/hi pairs of 4-byte
    // integers, then three 8-byte weights from offset 24; its last 8 bytes stay zero here.
    std::string bytes(168, '\0');
    const int masks[3] = {inputs_of_red, inputs_of_green, inputs_of_blue};
    for (int out = 0; out < 3; ++out) {
        size_t block = size_t(out) * 56;
        for (int in = 0; in < 3; ++in) {
            if (!(masks[out] & (1 << in))) continue;
            // For output 1 and input 2 the block starts at 56, so hi lands at 56 + 16 + 4 = 76 and
            // the weight at 56 + 24 + 16 = 96.
            put_i32(bytes, block + size_t(in) * 8 + 4, 255);  // hi; lo stays 0
            put_f64(bytes, block + 24 + size_t(in) * 8, weight);
        }
    }
    return bytes;
}

std::string header(int32_t format) {
    std::string bytes;
    // The string starts empty, so the put has to grow it to the four bytes of the format number.
    put_i32(bytes, 0, format);
    return bytes;
}

// Transform items 0 to n-1 whose add field of output red tells them apart.
TransformRecord numbered_item(int32_t n, bool disabled = false) {
    TransformRecord r = builtin_transform_item();
    // The field holds n + 1, so a check on item i expects i + 1, and item 0 also differs from the
    // built-in item, whose add is zero.
    r.colours.output[channel_red].add = n + 1;
    r.disabled = disabled ? 1 : 0;
    return r;
}

// Gives each test start settings in the global state, with disabled items hidden, so that
// selection passes over them unless a test turns the setting on.
class DataLibraryTest : public DataPackTest {
  protected:
    void SetUp() override {
        DataPackTest::SetUp();
        data::state().settings = start_settings();
        data::state().settings.show_disabled_items = 0;
    }
    // Replaces the whole file without going through the library object. A library that is already
    // open therefore meets the change as if another process had made it.
    void write_transform_items(const std::vector<TransformRecord>& items) {
        std::string bytes = header(transform_library_format);
        for (const TransformRecord& r : items)
            bytes += bytes_of(r);
        write_file(transform_file, bytes);
    }
};

}  // namespace

// No file exists beforehand, so the load has to create one with two records: 4 + 2 * 168 = 340
// bytes. Item 0 becomes the current item, and the last item is kept as a copy too.
TEST_F(DataLibraryTest, NewColorLibraryHoldsIdentityAndGrey) {
    ASSERT_TRUE(load_color_library());
    const std::string expected =
        header(1) + colour_bytes(1, 2, 4, 1.0) + colour_bytes(7, 7, 7, 1.0 / 3.0);
    ASSERT_EQ(expected.size(), 340u);
    EXPECT_EQ(read_file(colour_file), expected);
    EXPECT_EQ(data::state().color_lib.count, 2);
    EXPECT_EQ(bytes_of(data::state().color_lib.current_item), colour_bytes(1, 2, 4, 1.0));
    EXPECT_EQ(bytes_of(data::state().color_lib.last_item), colour_bytes(7, 7, 7, 1.0 / 3.0));
}

// A header with no records is a valid file, yet a transform library may not stay empty: the load
// appends one item, giving 4 + 192 = 196 bytes.
TEST_F(DataLibraryTest, EmptyTransformLibraryGetsTheBuiltInItem) {
    write_file(transform_file, header(2));
    ASSERT_TRUE(load_transform_library());
    std::string item = colour_bytes(1, 2, 4, 1.0);
    // The puts extend the 168-byte colour part to 192 bytes: two doubles at 168 and 176, the
    // disabled mark at 184 and four zero bytes at 188.
    put_f64(item, 168, 0.0);
    put_f64(item, 176, 1.0);
    put_i32(item, 184, 0);
    put_i32(item, 188, 0);
    EXPECT_EQ(read_file(transform_file), header(2) + item);
    EXPECT_EQ(read_file(transform_file).size(), 196u);
    EXPECT_EQ(data::state().transform_lib.count, 1);
    EXPECT_EQ(bytes_of(data::state().transform_lib.current_item), item);
}

TEST_F(DataLibraryTest, DamagedFilesAreMadeAnew) {
    const std::string good_colour =
        header(1) + colour_bytes(1, 2, 4, 1.0) + colour_bytes(7, 7, 7, 1.0 / 3.0);
    // The cases cover both checks a file must pass, length and format number. The last one has the
    // exact length of a good file, 4 + 2 * 168, so the format number alone has to reject it.
    const std::string colour_cases[] = {
        "",                                 // empty
        std::string("\x01\x00\x00", 3),     // shorter than the header
        good_colour + "x",                  // one byte beyond a whole record
        header(2) + std::string(168, 'a'),  // another library's format number
        std::string(340, '\xff'),           // foreign bytes of the right length
    };
    for (const std::string& bytes : colour_cases) {
        SCOPED_TRACE(bytes.size());
        write_file(colour_file, bytes);
        EXPECT_TRUE(load_color_library());
        EXPECT_EQ(read_file(colour_file), good_colour);
        // The rejected bytes move to a second file before the new library is written, and the next
        // case replaces that copy.
        EXPECT_EQ(read_file(std::string(colour_file) + ".damaged"), bytes)
            << "the user's bytes are kept";
    }
    // The same rules with the transform sizes: the colour library's format number, 3 bytes of a
    // partial record, and 196 bytes of the right length whose first four do not form the number 2.
    for (const std::string& bytes : {header(1), header(2) + "abc", std::string(196, '\x02')}) {
        SCOPED_TRACE(bytes.size());
        write_file(transform_file, bytes);
        EXPECT_TRUE(load_transform_library());
        EXPECT_EQ(read_file(transform_file), header(2) + bytes_of(builtin_transform_item()));
    }
}

TEST_F(DataLibraryTest, ALibraryThatCannotBeReadIsNotReset) {
    // A directory under the library's name separates "cannot be read" from "missing" and
    // "damaged". Treating it as either of those would replace or rename something whose content is
    // unknown, so the load has to fail and leave it alone.
    std::filesystem::create_directory(path(colour_file));  // exists, reads as nothing
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_color_library());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path(colour_file)));
    EXPECT_FALSE(exists(std::string(colour_file) + ".damaged"));
}

TEST_F(DataLibraryTest, ReloadAfterDamageStillGetsTheBuiltInItem) {
    // The item copies of the earlier load must not make the new built-in item look like a
    // duplicate.
    ASSERT_TRUE(load_transform_library());
    // Four bytes are just the length of a header, so this file is rejected by its format number
    // and not by its size.
    write_file(transform_file, "junk");
    ASSERT_TRUE(load_transform_library());
    EXPECT_EQ(data::state().transform_lib.count, 1);
    EXPECT_EQ(read_file(transform_file).size(), 196u);
}

TEST_F(DataLibraryTest, UnwritableFolderLeavesTheLibraryEmpty) {
    std::filesystem::remove_all(folder());  // every open and write now fails
    EXPECT_FALSE(load_color_library());
    EXPECT_EQ(data::state().color_lib.count, 0);
    EXPECT_FALSE(load_transform_library());
    EXPECT_EQ(data::state().transform_lib.count, 0);
    // Index 0 is the first item of a library that has one. With a count of 0 there is nothing to
    // wrap onto, so the selection must refuse before it divides by the count.
    int32_t index = 0;
    EXPECT_FALSE(select_transform_item(&index));
}

TEST_F(DataLibraryTest, WrappedSelection) {
    write_transform_items(
        {numbered_item(0), numbered_item(1), numbered_item(2), numbered_item(3), numbered_item(4)});
    // Opened directly and not through load_transform_library, so the settings play no part in
    // which item is current.
    ASSERT_TRUE(data::state().transform_lib.open_library(path(transform_file).c_str()));
    ASSERT_EQ(data::state().transform_lib.count, 5);
    const struct {
        int32_t request, settled;
    } cases[] = {{-1, 4}, {7, 2}, {-5, 0}, {-6, 4}, {5, 0}, {INT32_MIN, 2}, {INT32_MAX, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        int32_t index = c.request;
        ASSERT_TRUE(data::state().transform_lib.select_item_wrapped(&index));
        // The index is passed in and out: the caller gets back the settled item, which must match
        // the library's own current index and item copy.
        EXPECT_EQ(index, c.settled);
        EXPECT_EQ(data::state().transform_lib.current_index, c.settled);
        EXPECT_EQ(data::state().transform_lib.current_item.colours.output[0].add, c.settled + 1);
    }
    // The plain selection does not wrap, so the first index past either end is refused.
    EXPECT_FALSE(data::state().transform_lib.select_item(5));
    EXPECT_FALSE(data::state().transform_lib.select_item(-1));
}

TEST_F(DataLibraryTest, AddItemRefusesCopiesAndZero) {
    // After this load the current item is the identity and the last item is grey, which are the
    // two copies a new item is compared with.
    ASSERT_TRUE(load_color_library());
    const std::string before = read_file(colour_file);
    EXPECT_FALSE(add_colour_item(grey_colour_item()));      // the last item
    EXPECT_FALSE(add_colour_item(identity_colour_item()));  // the current item
    // A record of zeros is refused although it equals neither stored item.
    EXPECT_FALSE(add_colour_item(ColorRecord{}));
    EXPECT_EQ(read_file(colour_file), before);

    ColorRecord fresh = identity_colour_item();
    fresh.output[channel_green].add = 17;
    EXPECT_TRUE(add_colour_item(fresh));
    EXPECT_EQ(data::state().color_lib.count, 3);
    // Adding appends at the end and leaves the selection where it was.
    EXPECT_EQ(data::state().color_lib.current_index, 0);
    EXPECT_EQ(read_file(colour_file), before + bytes_of(fresh));
    // The second attempt fails because the first made this record the last item.
    EXPECT_FALSE(add_colour_item(fresh));
}

TEST_F(DataLibraryTest, MixedColoursBecomeATransformItemWithTheLevels) {
    ASSERT_TRUE(load_transform_library());
    // The levels are whole-number settings that are stored scaled: -120 * 0.01 is -1.2 and 300 *
    // 0.004 is 1.2. The checks below compare doubles exactly, so the same multiplication has to be
    // used on both sides.
    data::state().settings.sp_contrast_level = -120;
    data::state().settings.sp_brightness_level = 300;
    ColorRecord mix = grey_colour_item();
    ASSERT_TRUE(add_transform_item(mix));
    TransformRecord stored;
    // Item 0 is the built-in one made by the load, so the added item is number 1.
    ASSERT_TRUE(data::state().transform_lib.read_item(1, &stored));
    EXPECT_EQ(bytes_of(stored.colours), bytes_of(mix));
    EXPECT_EQ(stored.contrast, -120 * 0.01);
    EXPECT_EQ(stored.brightness, 300 * 0.004);
    EXPECT_EQ(stored.disabled, 0);
}

TEST_F(DataLibraryTest, OtherProcessesChangesAreSeenOnEachAccess) {
    write_transform_items({numbered_item(0), numbered_item(1)});
    ASSERT_TRUE(data::state().transform_lib.open_library(path(transform_file).c_str()));
    // Another process appends an item: it can be read although the count is older.
    write_transform_items({numbered_item(0), numbered_item(1), numbered_item(2)});
    TransformRecord r;
    ASSERT_TRUE(data::state().transform_lib.read_item(2, &r));
    EXPECT_EQ(r.colours.output[0].add, 3);
    // The file shrinks: the item beyond its end is refused, the buffer stays as it was.
    write_transform_items({numbered_item(0)});
    EXPECT_FALSE(data::state().transform_lib.read_item(1, &r));
    EXPECT_EQ(r.colours.output[0].add, 3);
    // A refused selection must also leave the current item's copy untouched.
    EXPECT_FALSE(data::state().transform_lib.select_item(1));
    EXPECT_EQ(data::state().transform_lib.current_item.colours.output[0].add, 1);
}

TEST_F(DataLibraryTest, DisabledItemsArePassedOverInTheDirectionOfTheMove) {
    write_transform_items({numbered_item(0), numbered_item(1), numbered_item(2),
                           numbered_item(3, true), numbered_item(4)});
    ASSERT_TRUE(data::state().transform_lib.open_library(path(transform_file).c_str()));
    // The rows build on each other, since a move starts from the item settled before it. Going
    // from 2 to 3 meets the disabled item upwards and ends on 4; going from 4 to 3 ends on 2.
    // Requests -2 and 8 both wrap to item 3 and follow the same rule.
    const struct {
        int32_t request, settled;
    } moves[] = {{2, 2}, {3, 4}, {4, 4}, {3, 2}, {3, 4}, {-2, 2}, {8, 4}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.request);
        int32_t index = m.request;
        ASSERT_TRUE(select_transform_item(&index));
        EXPECT_EQ(index, m.settled);
        EXPECT_EQ(data::state().transform_lib.current_index, m.settled);
    }
    // With disabled items shown, the same request stays on item 3.
    data::state().settings.show_disabled_items = 1;
    int32_t index = 3;
    ASSERT_TRUE(select_transform_item(&index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(data::state().transform_lib.current_item.disabled, 1);
}

TEST_F(DataLibraryTest, AllItemsDisabledStaysOnTheRequest) {
    write_transform_items({numbered_item(0, true), numbered_item(1, true), numbered_item(2, true)});
    ASSERT_TRUE(data::state().transform_lib.open_library(path(transform_file).c_str()));
    // No enabled item exists, so the search has to end by itself instead of circling, and it falls
    // back on the requested index.
    int32_t index = 1;
    ASSERT_TRUE(select_transform_item(&index));
    EXPECT_EQ(index, 1);
}

TEST_F(DataLibraryTest, DisabledMarkIsWrittenAtTheCurrentItem) {
    write_transform_items({numbered_item(0), numbered_item(1), numbered_item(2)});
    // This setting makes item 1 current during the load, so the mark has to land in the second
    // record.
    data::state().settings.transform_library = 1;
    data::state().settings.show_disabled_items = 1;
    ASSERT_TRUE(load_transform_library());
    ASSERT_TRUE(set_item_disabled(true));
    const std::string bytes = read_file(transform_file);
    // The mark sits 184 bytes into a record: 4 + 192 + 184 = 380 for item 1. The neighbours' marks
    // and the file size show that four bytes are changed in place and nothing is appended.
    EXPECT_EQ(get_i32(bytes, 4 + 1 * 192 + 184), 1);
    EXPECT_EQ(get_i32(bytes, 4 + 0 * 192 + 184), 0);
    EXPECT_EQ(get_i32(bytes, 4 + 2 * 192 + 184), 0);
    EXPECT_EQ(bytes.size(), 4u + 3 * 192);
}

TEST_F(DataLibraryTest, ColourLibrarySettingsAreBroughtIntoRange) {
    std::string bytes = header(1);
    for (int i = 0; i < 4; ++i) {
        ColorRecord r = identity_colour_item();
        r.output[channel_blue].add = i;
        bytes += bytes_of(r);
    }
    write_file(colour_file, bytes);
    // With four items the settings are clamped, not wrapped: 9 becomes 3, where wrapping would
    // give 1, and -5 becomes 0, where wrapping would give 3.
    data::state().settings.color_library = 9;
    data::state().settings.color_library2 = -5;
    ASSERT_TRUE(load_color_library());
    EXPECT_EQ(data::state().settings.color_library, 3);
    EXPECT_EQ(data::state().settings.color_library2, 0);
    EXPECT_EQ(data::state().color_lib.current_index, 3);
    EXPECT_EQ(data::state().color_lib.current_item.output[channel_blue].add, 3);
    // Correcting the settings must not touch the library file.
    EXPECT_EQ(read_file(colour_file), bytes);
}
