/*
 * Checks how the player's settings record and its small text companion are loaded, checked, saved
 * and merged, using real files in the test's own folder. A test puts values in data::state() or
 * bytes in a file, calls the loader or saver, then compares the record with a byte image, so a
 * field at a wrong offset shows up as well as a wrong value. The clock is virtual, which makes
 * clock-based seeds and waits exact. The second fixture builds on the first and adds real windows
 * and their message queue, for the registrations stored in the record's last two fields.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "common/millisecond_clock.h"
#include "platform/core/clock.h"
#include "platform/window/message_queue.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"
#include "player/data/supercfg.h"
#include "tests/unit/data_test_pack.h"

namespace {

constexpr const char* settings_file = "cfx9cfg.bin";
constexpr const char* supercfg_file = "supercfg.bin";

// The defaults by offset, as a file image; random_seed (52) and the fields that reset leaves
// alone are the caller's.
std::string default_image(int32_t seed) {
    // 28 fields of 4 bytes make 112 bytes, so the entry at index i lands at offset 4 * i: the seed
    // is entry 13, hence offset 52, and the 13 at entry 8 is screensize_index at offset 32.
    std::string b(112, '\0');
    const int32_t values[28] = {2, 0, 1, 1, 0,   4, 1, 1, 13, 3, 0, 1, 0, seed,
                                0, 0, 0, 0, 250, 0, 0, 0, 0,  4, 1, 0, 0, 0};
    for (int i = 0; i < 28; ++i)
        put_i32(b, size_t(i) * 4, values[i]);
    return b;
}

// Gives a test start values and a fixed clock. The clock is a member, so a test can predict a seed
// taken from it: with nothing sleeping it stays at 1234567.
class DataSettingsTest : public DataPackTest {
  protected:
    void SetUp() override {
        DataPackTest::SetUp();
        // Starts from start_settings so that values left by an earlier test in the same process
        // cannot pass for results of this one.
        data::state().settings = start_settings();
        clock.install();
    }
    VirtualClock clock{1234567000};  // clock_ms reads 1234567
};

}  // namespace

// Four ways to have no usable record end alike: defaults in memory, a seed from the clock, and the
// disk left as it was. The image on disk carries seed 99, so finding 1234567 proves that nothing
// was taken from the refused file.
TEST_F(DataSettingsTest, MissingOrRejectedFilesGiveTheDefaultsWithANewSeed) {
    std::string good = default_image(99);
    std::string format3 = good;
    // Full length but another format number, so this case fails on the first field alone and not
    // on the size.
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
        // Puts the start values back before each load; otherwise the defaults from the previous
        // pass would satisfy the comparison even if the load did nothing.
        data::state().settings = start_settings();
        load_settings();
        EXPECT_EQ(bytes_of(data::state().settings), default_image(1234567));
        EXPECT_EQ(exists(settings_file), c.present);  // nothing is written
        if (c.present) {
            EXPECT_EQ(read_file(settings_file), c.bytes);
        }
    }
}

// Gives field i the value 100 + i, so a field read from the wrong place shows which one it came
// from: expert_mode at offset 4 must be 101, and random_seed at offset 52 must be 113.
TEST_F(DataSettingsTest, FileFieldsAreTakenByOffset) {
    std::string image(112, '\0');
    for (int i = 0; i < 28; ++i)
        put_i32(image, size_t(i) * 4, 100 + i);
    // The format has to be 2 or the file would be refused. The four table indices below also need
    // small values, since loading limits them to their tables and 108 at offset 32 would come back
    // as 13.
    put_i32(image, 0, 2);
    put_i32(image, 32, 5);  // screensize_index
    put_i32(image, 64, 2);  // renew_time_index
    put_i32(image, 84, 1);  // color_depth_index
    put_i32(image, 92, 3);  // sleep_index
    // A file longer than 112 bytes is accepted, and only its first 112 bytes count.
    write_file(settings_file, image + "tail bytes are never read");
    load_settings();
    EXPECT_EQ(bytes_of(data::state().settings), image);
    EXPECT_EQ(data::state().settings.expert_mode, 101);
    EXPECT_EQ(data::state().settings.random_seed, 113);
    EXPECT_EQ(data::state().settings.sp_contrast_level, 119);
    EXPECT_EQ(data::state().settings.player_window2, 127);
    // Loading also fills the live copies, so no separate apply_settings call is needed here.
    EXPECT_EQ(data::state().live_screensize_index, 5);
    EXPECT_EQ(data::state().live_fullscrn_blt_mode, 104);
    EXPECT_EQ(data::state().live_info_mode, 125);
}

// An index outside its table is moved to the nearest end and the file is still accepted: 14
// becomes 13, -1 becomes 0, and the extreme integers end at 13 and 0. Without this, the lookup in
// render_sizes below would read outside the array.
TEST_F(DataSettingsTest, TableIndicesOfAHandEditedFileStayInTheirTables) {
    std::string image = default_image(1);
    put_i32(image, 32, 14);         // screensize_index
    put_i32(image, 84, -1);         // color_depth_index
    put_i32(image, 64, INT32_MAX);  // renew_time_index
    put_i32(image, 92, INT32_MIN);  // sleep_index
    write_file(settings_file, image);
    load_settings();
    EXPECT_EQ(data::state().settings.screensize_index, 13);
    EXPECT_EQ(data::state().settings.color_depth_index, 0);
    EXPECT_EQ(data::state().settings.renew_time_index, 13);
    EXPECT_EQ(data::state().settings.sleep_index, 0);
    EXPECT_EQ(render_sizes[data::state().live_screensize_index].width, 1600);
}

TEST_F(DataSettingsTest, ResetKeepsSeedExpertModeAndWindows) {
    data::state().settings.expert_mode = 1;
    data::state().settings.random_seed = 777;
    data::state().settings.player_window = 11;
    data::state().settings.player_window2 = 12;
    data::state().settings.reserved = 5;
    data::state().settings.screensize_index = 2;
    // With false the seed survives along with expert_mode and both windows, while reserved and
    // screensize_index go back to 0 and 13. With true, below, a new seed is taken from the clock.
    reset_settings(false);
    std::string expected = default_image(777);
    put_i32(expected, 4, 1);
    put_i32(expected, 104, 11);
    put_i32(expected, 108, 12);
    EXPECT_EQ(bytes_of(data::state().settings), expected);
    reset_settings(true);
    EXPECT_EQ(data::state().settings.random_seed, 1234567);
}

TEST_F(DataSettingsTest, LiveCopiesAndWakeDistance) {
    const struct {
        // Settings 0, 1 and 2 select a distance, and anything else falls back to the one for 0, so
        // 3 and -1 both give 4. INT32_MAX is a distance that no ordinary mouse movement exceeds.
        int32_t max_mouse_move, distance;
    } cases[] = {{0, 4}, {1, 100}, {2, INT32_MAX}, {3, 4}, {-1, 4}};
    for (const auto& c : cases) {
        data::state().settings.max_mouse_move = c.max_mouse_move;
        apply_settings();
        EXPECT_EQ(data::state().mouse_wake_distance, c.distance) << c.max_mouse_move;
    }
    data::state().settings.fullscrn_blt_mode = 1;
    data::state().settings.screensize_index = 7;
    data::state().settings.info_mode = 2;
    apply_settings();
    data::state().live_fullscrn_blt_mode = 2;  // hotkeys change the live copies only
    data::state().live_screensize_index = 3;
    data::state().live_info_mode = 0;
    EXPECT_EQ(data::state().settings.screensize_index, 7);
    // Saving first copies the live values back into the record, then writes it. That is why offset
    // 32 holds 3 and not the 7 set earlier, and why the record in memory equals the file
    // afterwards.
    ASSERT_TRUE(save_settings(false));
    const std::string file = read_file(settings_file);
    ASSERT_EQ(file.size(), 112u);
    EXPECT_EQ(get_i32(file, 16), 2);
    EXPECT_EQ(get_i32(file, 32), 3);
    EXPECT_EQ(get_i32(file, 100), 0);
    EXPECT_EQ(file, bytes_of(data::state().settings));
}

// Reloading depends on the file differing from the record in memory. A changed file is taken once
// and the next call returns false, because the two then agree.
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
    EXPECT_EQ(data::state().settings.effects_level, 8);
    EXPECT_EQ(data::state().live_info_mode, 1);
    EXPECT_FALSE(reload_settings_if_changed());
    // A file cut to 100 bytes differs too, but it is no whole record: the reload returns false and
    // the values already loaded stay, where load_settings would fall back to defaults.
    write_file(settings_file, changed.substr(0, 100));
    EXPECT_FALSE(reload_settings_if_changed());
    EXPECT_EQ(data::state().settings.effects_level, 8);
}

TEST_F(DataSettingsTest, FailedWriteIsReportedAndKeepsTheRecord) {
    // A folder under the file's name makes the write fail whatever rights the user has, so the
    // test also works for root.
    std::filesystem::create_directory(path(settings_file));  // nothing can replace it
    reset_settings(true);
    data::state().settings.effects_level = 7;
    EXPECT_FALSE(save_settings(true));
    EXPECT_EQ(data::state().settings.effects_level, 7);
    EXPECT_TRUE(std::filesystem::is_directory(path(settings_file)));
}

TEST_F(DataSettingsTest, TheFileADefaultsSaveReplacesIsKeptAsDamaged) {
    const std::string good = default_image(99);
    // One text is a byte short and the other is no record at all. The load refuses both, and the
    // save that follows moves the refused bytes aside before writing 112 new ones.
    for (const std::string& refused : {good.substr(0, 111), std::string("format 3 text")}) {
        SCOPED_TRACE(refused.size());
        // An older damaged copy is already there, so the test also shows that the newer one
        // replaces it.
        write_file(std::string(settings_file) + ".damaged", "an older one");
        write_file(settings_file, refused);
        data::state().settings = start_settings();
        load_settings();
        ASSERT_TRUE(save_settings(true));
        EXPECT_EQ(read_file(settings_file).size(), 112u);
        EXPECT_EQ(read_file(std::string(settings_file) + ".damaged"), refused)
            << "only the latest is kept";
    }
    // A whole record is simply replaced.
    std::filesystem::remove(path(std::string(settings_file) + ".damaged"));
    ASSERT_TRUE(save_settings(true));
    EXPECT_FALSE(exists(std::string(settings_file) + ".damaged"));
}

// A file that exists but cannot be opened is handled differently from a damaged one: its content
// is unknown, so the save fails, says so on stderr, and neither replaces it nor moves it aside.
TEST_F(DataSettingsTest, AFileThatCannotBeReadIsNeverOverwritten) {
    write_file(settings_file, default_image(99) + "x");
    if (geteuid() == 0) {
        // Root reads every file; a folder in its place cannot be read either.
        std::filesystem::remove(path(settings_file));
        std::filesystem::create_directory(path(settings_file));
    } else {
        std::filesystem::permissions(path(settings_file), std::filesystem::perms::none);
    }
    load_settings();
    EXPECT_EQ(bytes_of(data::state().settings), default_image(1234567)) << "defaults in memory";
    // Capturing begins after the load, so the message looked for must come from save_settings.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_settings(true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    EXPECT_FALSE(exists(std::string(settings_file) + ".damaged"));
    EXPECT_TRUE(exists(settings_file));
    std::filesystem::permissions(path(settings_file), std::filesystem::perms::owner_all);
}

// supercfg.bin

TEST_F(DataSettingsTest, MissingSuperCfgIsCreatedWithTheDefaultLine) {
    // Zeros differ from the default values in all but Playmode, so the comparison below shows that
    // the load also filled the record in memory, besides creating the file.
    data::state().supercfg = {0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(load_supercfg());
    const std::string line = "Format 2; Actrec 1, Lastrec 1, Seconds 30, Once 1, Playmode 0;";
    EXPECT_EQ(line.size(), 62u);
    EXPECT_EQ(read_file(supercfg_file), line);
    const SuperCfgRecord expected = {2, 1, 1, 30, 1, 0};
    EXPECT_EQ(bytes_of(data::state().supercfg), bytes_of(expected));
    write_file(supercfg_file, "");  // an empty file is treated like a missing one
    data::state().supercfg.Actrec = 9;
    EXPECT_TRUE(load_supercfg());
    EXPECT_EQ(read_file(supercfg_file), line);
    EXPECT_EQ(data::state().supercfg.Actrec, 1);
}

// Each key is searched for on its own, so order, separators and stray words do not matter, but
// upper and lower case do. Acceptance needs format 2, Actrec of at least 1, Lastrec not below
// Actrec, and 0 or 1 for Once and Playmode. The first case fails because Lastrec 2 is below Actrec
// 3. Text that is no number reads as 0, and 99999999999 stops at INT32_MAX.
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
        // The fives mark fields the reader never reached. With Lastrec missing the result is 2, 1,
        // -1, 5, 5, 5: two fields read, the failed one, and three untouched. Refused values stay
        // in the record, so callers must go by the return value.
        data::state().supercfg = {5, 5, 5, 5, 5, 5};
        EXPECT_EQ(load_supercfg(), c.accepted);
        EXPECT_EQ(bytes_of(data::state().supercfg), bytes_of(c.values));
        EXPECT_EQ(read_file(supercfg_file), c.text);  // never repaired
    }
}

TEST_F(DataSettingsTest, SavedSuperCfgReadsBack) {
    // The 7 in the format field is not written: the file says Format 2 whatever the record holds,
    // so a saved file passes the format check when read back.
    data::state().supercfg = {7, 12, 40, -1, 0, 1};
    ASSERT_TRUE(save_supercfg());
    EXPECT_EQ(read_file(supercfg_file),
              "Format 2; Actrec 12, Lastrec 40, Seconds -1, Once 0, Playmode 1;");
    data::state().supercfg = {};
    EXPECT_TRUE(load_supercfg());
    const SuperCfgRecord expected = {2, 12, 40, -1, 0, 1};
    EXPECT_EQ(bytes_of(data::state().supercfg), bytes_of(expected));
}

// Registrations of preview windows, with real windows of this process (the cross-process case
// is an integration test).

namespace {

// Leaves all messages to the default handling, so the test windows add no behaviour of their own.
LResult quiet_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

// Adds windows that really exist, because merging and notifying depend on whether a handle is
// alive. Windows from live_window are remembered in made and destroyed at the end.
class DataWindowsTest : public DataSettingsTest {
  protected:
    void SetUp() override {
        DataSettingsTest::SetUp();
        // Points the runtime directory at a folder owned by this test, before the first window
        // call, so that lookups through this variable do not reach the user's real one.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        WindowClass window_class;
        window_class.procedure = quiet_procedure;
        window_class.class_name = "cfx data test";
        register_class(window_class);  // already there when several tests share a process
    }
    void TearDown() override {
        for (WindowHandle window : made)
            destroy_window(window);
        Message message;
        // Empties the queue, so that messages left here are not counted by posts() in a later test
        // of the same process.
        while (peek_message(&message, 0, 0, 0, PM_REMOVE)) {
        }
        DataSettingsTest::TearDown();
    }
    int32_t live_window() {
        WindowHandle window = create_window(0, "cfx data test", "preview", WS_OVERLAPPEDWINDOW, 0,
                                            0, 10, 10, 0, 0, nullptr);
        // Zero stands for an empty slot in the settings, so a failed creation must not pass for a
        // window.
        EXPECT_NE(window, 0u);
        made.push_back(window);
        return int32_t(window);
    }
    // Returns a handle that was valid once, which is what a closed player leaves in the file. It
    // is not added to made, since it is already destroyed.
    int32_t dead_window() {
        WindowHandle window = create_window(0, "cfx data test", "gone", WS_OVERLAPPEDWINDOW, 0, 0,
                                            10, 10, 0, 0, nullptr);
        EXPECT_TRUE(destroy_window(window));
        return int32_t(window);
    }
    // Removes what it returns, so a call reports only the messages that arrived since the previous
    // one, in queue order.
    std::vector<std::pair<int32_t, uint32_t>> posts() {
        std::vector<std::pair<int32_t, uint32_t>> taken;
        Message message;
        while (peek_message(&message, 0, 0, 0, PM_REMOVE)) {
            taken.emplace_back(int32_t(message.window), message.message);
        }
        return taken;
    }
    // The window fields of the file.
    std::pair<int32_t, int32_t> registered() {
        const std::string file = read_file(settings_file);
        // A file of another size gives -1 twice, which no expected pair contains, so a missing or
        // short file fails the comparison instead of being read past its end.
        if (file.size() != 112) return {-1, -1};
        return {get_i32(file, 104), get_i32(file, 108)};
    }
    TempFolder runtime;
    std::vector<WindowHandle> made;
};

}  // namespace

TEST_F(DataWindowsTest, MergeTidiesBothRecordsAndKeepsTwoAtMost) {
    // The dead window is created last, so no later window of this test could be given its handle.
    const int32_t a = live_window(), b = live_window(), c = live_window(), gone = dead_window();
    const struct {
        const char* what;
        // r1 and r2 are the record in memory, s1 and s2 the one from the file, and w1 and w2 what
        // memory must hold afterwards. Live windows are taken in the order r1, r2, s1, s2,
        // skipping repeats, until two are found: gone, b, gone, a gives b, a.
        int32_t r1, r2, s1, s2;
        int32_t w1, w2;
    } cases[] = {
        {"takes the file's windows", 0, 0, a, b, a, b},
        {"keeps its own first", a, 0, b, c, a, b},
        {"third is dropped", a, b, c, 0, a, b},
        {"duplicates change nothing", a, b, b, a, a, b},
        {"dead windows are cleared", gone, b, gone, a, b, a},
        {"lone second moves up", 0, a, 0, 0, a, 0},
        {"same window twice", a, a, 0, 0, a, 0},
        {"all dead", gone, gone, gone, gone, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRecord r = start_settings(), s = start_settings();
        r.player_window = c.r1;
        r.player_window2 = c.r2;
        s.player_window = c.s1;
        s.player_window2 = c.s2;
        merge_window_fields(&r, &s);
        EXPECT_EQ(r.player_window, c.w1);
        EXPECT_EQ(r.player_window2, c.w2);
    }
}

TEST_F(DataWindowsTest, RegisterAndUnregisterThroughTheFile) {
    const int32_t a = live_window(), b = live_window(), c = live_window();
    load_settings();
    ASSERT_TRUE(register_player_window(a));
    EXPECT_EQ(registered(), std::make_pair(a, 0));
    // Another process registers b behind our back; our next registration keeps it.
    std::string file = read_file(settings_file);
    put_i32(file, 104, b);
    put_i32(file, 108, 0);
    write_file(settings_file, file);
    ASSERT_TRUE(register_player_window(a));
    EXPECT_EQ(registered(), std::make_pair(a, b));
    // The call still succeeds although c finds no free slot, so true means the file was written,
    // not that the window is in it.
    ASSERT_TRUE(register_player_window(c));  // a third live window is dropped
    EXPECT_EQ(registered(), std::make_pair(a, b));
    ASSERT_TRUE(unregister_player_window(a));
    EXPECT_EQ(registered(), std::make_pair(0, b));  // the next merge moves b up
    // Saving with merge keeps registrations made elsewhere; saving without does not look.
    put_i32(file, 104, c);
    put_i32(file, 108, 0);
    write_file(settings_file, file);
    // Memory holds 0 and b, the file c and 0. The merge moves b up and then adds c, giving b and
    // c.
    ASSERT_TRUE(save_settings(true));
    EXPECT_EQ(registered(), std::make_pair(b, c));
    // The file cannot be merged, so unregistering fails as a whole: b stays in memory and the five
    // bytes on disk stay too.
    write_file(settings_file, "short");
    EXPECT_FALSE(unregister_player_window(b));  // unreadable: the registration stays
    EXPECT_EQ(data::state().settings.player_window, b);
    EXPECT_EQ(read_file(settings_file), "short");
}

// The wait lies between two posts, so it needs both windows registered and the first post, to
// player_window2, to succeed. With one window, or a dead second one, the clock does not move.
TEST_F(DataWindowsTest, NotifyPostsToTheSecondWindowFirstAndSpacesThePosts) {
    const int32_t a = live_window(), b = live_window();
    data::state().settings.player_window = a;
    data::state().settings.player_window2 = b;
    uint32_t before = clock_ms();
    notify_player_windows(WM_APP + 1);
    // The exact value can be tested because sleeping moves the virtual clock by just that amount,
    // and no real time is spent.
    EXPECT_EQ(clock_ms() - before, 300u);  // slept on the virtual clock
    const std::vector<std::pair<int32_t, uint32_t>> both = {{b, WM_APP + 1}, {a, WM_APP + 1}};
    EXPECT_EQ(posts(), both);

    data::state().settings.player_window = 0;
    before = clock_ms();
    notify_player_windows(WM_APP + 2);
    EXPECT_EQ(clock_ms() - before, 0u);
    const std::vector<std::pair<int32_t, uint32_t>> one = {{b, WM_APP + 2}};
    EXPECT_EQ(posts(), one);

    data::state().settings.player_window = a;
    data::state().settings.player_window2 = dead_window();  // a failed post is not waited after
    before = clock_ms();
    notify_player_windows(WM_APP + 1);
    EXPECT_EQ(clock_ms() - before, 0u);
    const std::vector<std::pair<int32_t, uint32_t>> first = {{a, WM_APP + 1}};
    EXPECT_EQ(posts(), first);

    // With both slots empty nothing may be posted.
    data::state().settings.player_window = data::state().settings.player_window2 = 0;
    notify_player_windows(WM_APP + 1);
    EXPECT_TRUE(posts().empty());
}
