#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/core/clock.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "tests/unit/data_test_pack.h"

namespace {

constexpr const char* settings_file = "cfx9cfg.bin";
constexpr const char* supercfg_file = "supercfg.bin";

// The defaults by offset, as a file image; random_seed (52) and the fields that reset leaves
// alone are the caller's.
std::string default_image(int32_t seed) {
    std::string b(112, '\0');
    const int32_t values[28] = {2, 0, 1, 1, 0,   4, 1, 1, 13, 3, 0, 1, 0, seed,
                                0, 0, 0, 0, 250, 0, 0, 0, 0,  4, 1, 0, 0, 0};
    for (int i = 0; i < 28; ++i)
        put_i32(b, size_t(i) * 4, values[i]);
    return b;
}

class DataSettingsTest : public DataPackTest {
  protected:
    void SetUp() override {
        DataPackTest::SetUp();
        settings = start_settings();
        clock.install();
    }
    VirtualClock clock{1234567000};  // clock_ms reads 1234567
};

}  // namespace

TEST_F(DataSettingsTest, MissingOrRejectedFilesGiveTheDefaultsWithANewSeed) {
    std::string good = default_image(99);
    std::string format3 = good;
    put_i32(format3, 0, 3);
    const struct {
        const char* what;
        bool present;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"111 bytes", true, good.substr(0, 111)},
        {"format 3", true, format3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path(settings_file));
        if (c.present) write_file(settings_file, c.bytes);
        settings = start_settings();
        load_settings();
        EXPECT_EQ(bytes_of(settings), default_image(1234567));
        EXPECT_EQ(exists(settings_file), c.present);  // nothing is written
        if (c.present) {
            EXPECT_EQ(read_file(settings_file), c.bytes);
        }
    }
}

TEST_F(DataSettingsTest, FileFieldsAreTakenByOffset) {
    std::string image(112, '\0');
    for (int i = 0; i < 28; ++i)
        put_i32(image, size_t(i) * 4, 100 + i);
    put_i32(image, 0, 2);
    put_i32(image, 32, 5);  // screensize_index
    put_i32(image, 64, 2);  // renew_time_index
    put_i32(image, 84, 1);  // color_depth_index
    put_i32(image, 92, 3);  // sleep_index
    write_file(settings_file, image + "tail bytes are never read");
    load_settings();
    EXPECT_EQ(bytes_of(settings), image);
    EXPECT_EQ(settings.expert_mode, 101);
    EXPECT_EQ(settings.random_seed, 113);
    EXPECT_EQ(settings.sp_contrast_level, 119);
    EXPECT_EQ(settings.player_window2, 127);
    EXPECT_EQ(live_screensize_index, 5);
    EXPECT_EQ(live_fullscrn_blt_mode, 104);
    EXPECT_EQ(live_info_mode, 125);
}

TEST_F(DataSettingsTest, TableIndicesOfAHandEditedFileStayInTheirTables) {
    std::string image = default_image(1);
    put_i32(image, 32, 14);         // screensize_index
    put_i32(image, 84, -1);         // color_depth_index
    put_i32(image, 64, INT32_MAX);  // renew_time_index
    put_i32(image, 92, INT32_MIN);  // sleep_index
    write_file(settings_file, image);
    load_settings();
    EXPECT_EQ(settings.screensize_index, 13);
    EXPECT_EQ(settings.color_depth_index, 0);
    EXPECT_EQ(settings.renew_time_index, 13);
    EXPECT_EQ(settings.sleep_index, 0);
    EXPECT_EQ(render_sizes[live_screensize_index].width, 1600);
}

TEST_F(DataSettingsTest, ResetKeepsSeedExpertModeAndWindows) {
    settings.expert_mode = 1;
    settings.random_seed = 777;
    settings.player_window = 11;
    settings.player_window2 = 12;
    settings.reserved = 5;
    settings.screensize_index = 2;
    reset_settings(false);
    std::string expected = default_image(777);
    put_i32(expected, 4, 1);
    put_i32(expected, 104, 11);
    put_i32(expected, 108, 12);
    EXPECT_EQ(bytes_of(settings), expected);
    reset_settings(true);
    EXPECT_EQ(settings.random_seed, 1234567);
}

TEST_F(DataSettingsTest, LiveCopiesAndWakeDistance) {
    const struct {
        int32_t max_mouse_move, distance;
    } cases[] = {{0, 4}, {1, 100}, {2, INT32_MAX}, {3, 4}, {-1, 4}};
    for (const auto& c : cases) {
        settings.max_mouse_move = c.max_mouse_move;
        apply_settings();
        EXPECT_EQ(mouse_wake_distance, c.distance) << c.max_mouse_move;
    }
    settings.fullscrn_blt_mode = 1;
    settings.screensize_index = 7;
    settings.info_mode = 2;
    apply_settings();
    live_fullscrn_blt_mode = 2;  // hotkeys change the live copies only
    live_screensize_index = 3;
    live_info_mode = 0;
    EXPECT_EQ(settings.screensize_index, 7);
    ASSERT_TRUE(save_settings(false));
    const std::string file = read_file(settings_file);
    ASSERT_EQ(file.size(), 112u);
    EXPECT_EQ(get_i32(file, 16), 2);
    EXPECT_EQ(get_i32(file, 32), 3);
    EXPECT_EQ(get_i32(file, 100), 0);
    EXPECT_EQ(file, bytes_of(settings));
}

TEST_F(DataSettingsTest, ReloadOnlyWhenTheFileChanged) {
    reset_settings(true);
    ASSERT_TRUE(save_settings(false));
    load_settings();
    EXPECT_FALSE(reload_settings_if_changed());
    std::string changed = read_file(settings_file);
    put_i32(changed, 20, 8);   // effects_level
    put_i32(changed, 100, 1);  // info_mode
    write_file(settings_file, changed);
    EXPECT_TRUE(reload_settings_if_changed());
    EXPECT_EQ(settings.effects_level, 8);
    EXPECT_EQ(live_info_mode, 1);
    EXPECT_FALSE(reload_settings_if_changed());
    write_file(settings_file, changed.substr(0, 100));
    EXPECT_FALSE(reload_settings_if_changed());
    EXPECT_EQ(settings.effects_level, 8);
}

TEST_F(DataSettingsTest, FailedWriteIsReportedAndKeepsTheRecord) {
    std::filesystem::create_directory(path(settings_file));  // nothing can replace it
    reset_settings(true);
    settings.effects_level = 7;
    EXPECT_FALSE(save_settings(true));
    EXPECT_EQ(settings.effects_level, 7);
    EXPECT_TRUE(std::filesystem::is_directory(path(settings_file)));
}

// supercfg.bin

TEST_F(DataSettingsTest, MissingSuperCfgIsCreatedWithTheDefaultLine) {
    supercfg = {0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(load_supercfg());
    const std::string line = "Format 2; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 0;";
    EXPECT_EQ(line.size(), 62u);
    EXPECT_EQ(read_file(supercfg_file), line);
    const SuperCfgRecord expected = {2, 1, 1, 30, 1, 0};
    EXPECT_EQ(bytes_of(supercfg), bytes_of(expected));
    write_file(supercfg_file, "");  // an empty file is treated like a missing one
    supercfg.Actrec = 9;
    EXPECT_TRUE(load_supercfg());
    EXPECT_EQ(read_file(supercfg_file), line);
    EXPECT_EQ(supercfg.Actrec, 1);
}

TEST_F(DataSettingsTest, SuperCfgFilesAreReadAndChecked) {
    const struct {
        const char* text;
        bool accepted;
        SuperCfgRecord values;
    } cases[] = {
        {"Format 2; Actrec 3, Lastrec 2, Seconds 30, Once 1, Playmode 0;",
         false,
         {2, 3, 2, 30, 1, 0}},
        {"Format 2; Actrec 1, Lastrec 5, Seconds -1, Once 0, Playmode 1;",
         true,
         {2, 1, 5, -1, 0, 1}},
        {"Playmode 1 Once 0 Seconds 7 Lastrec 9 Actrec 4 Format 2", true, {2, 4, 9, 7, 0, 1}},
        {"junk Format\t+2;;Actrec   8, xx Lastrec 12; Seconds 99999999999 Once 1 Playmode 0\n",
         true,
         {2, 8, 12, INT32_MAX, 1, 0}},
        {"Format 3; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 0;",
         false,
         {3, 1, 1, 30, 1, 0}},
        {"Format 2; Actrec 0, Lastrec 1, Seconds 30, Once 1, Playmode 0;",
         false,
         {2, 0, 1, 30, 1, 0}},
        {"Format 2; Actrec 1, Lastrec 0, Seconds 30, Once 1, Playmode 0;",
         false,
         {2, 1, 0, 30, 1, 0}},
        {"Format 2; Actrec 1, Lastrec 1, Seconds 30, Once 2, Playmode 0;",
         false,
         {2, 1, 1, 30, 2, 0}},
        {"Format 2; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 2;",
         false,
         {2, 1, 1, 30, 1, 2}},
        {"Format 2; Actrec x, Lastrec 1, Seconds 30, Once 1, Playmode 0;",
         false,
         {2, 0, 1, 30, 1, 0}},
        // A missing key makes its field -1 and ends the reading there.
        {"Format 2; Actrec 1, Seconds 30, Once 1, Playmode 0;", false, {2, 1, -1, 5, 5, 5}},
        {"format 2; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 0;",
         false,
         {-1, 5, 5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_file(supercfg_file, c.text);
        supercfg = {5, 5, 5, 5, 5, 5};
        EXPECT_EQ(load_supercfg(), c.accepted);
        EXPECT_EQ(bytes_of(supercfg), bytes_of(c.values));
        EXPECT_EQ(read_file(supercfg_file), c.text);  // never repaired
    }
}

TEST_F(DataSettingsTest, SavedSuperCfgReadsBack) {
    supercfg = {7, 12, 40, -1, 0, 1};
    ASSERT_TRUE(save_supercfg());
    EXPECT_EQ(read_file(supercfg_file),
              "Format 2; Actrec 12, Lastrec 40, Seconds -1, Once 0, Playmode 1;");
    supercfg = {};
    EXPECT_TRUE(load_supercfg());
    const SuperCfgRecord expected = {2, 12, 40, -1, 0, 1};
    EXPECT_EQ(bytes_of(supercfg), bytes_of(expected));
}
