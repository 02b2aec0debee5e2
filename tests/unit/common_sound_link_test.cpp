/*
 * Checks the settings file shared with the sound player and how a player is found, started and
 * sent messages. The settings tests compare the file with bytes built by hand and the held record
 * with its raw memory. The player tests link a small helper program into a temporary pack as
 * cfxsound; it opens the sound window and notes how it was started. Settings, their path and the
 * window handle live in one process-wide state, which the fixture resets before each test. Time
 * limits are measured on a virtual clock where no real process has to be waited for.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/common_state.h"
#include "common/record_file.h"
#include "common/sound_link.h"
#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "tests/support/temp_folder.h"

namespace {

// A missing file gives an empty vector.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Copies the value bytewise because offsets such as 36 are not aligned for a double. The caller
// must leave room for the whole value after the offset.
template <typename T>
void put(std::vector<uint8_t>& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);  // the machine is little-endian
}

// The defaults as the file holds them, written out from the record's table.
std::vector<uint8_t> default_file(uint32_t created_time) {
    // The record is 72 bytes long. The fields at offsets 24, 32, 64 and 68 are not set below and
    // stay zero.
    std::vector<uint8_t> bytes(72, 0);
    for (size_t offset : {0, 4, 8, 12, 16, 20})
        put<int32_t>(bytes, offset, 1);
    put<uint32_t>(bytes, 28, created_time);
    put<double>(bytes, 36, 0.5);
    put<int32_t>(bytes, 44, 2);
    put<double>(bytes, 48, 1.0);
    put<double>(bytes, 56, 1.0);
    return bytes;
}

bool same_record(const SoundSettingsRecord& a, const SoundSettingsRecord& b) {
    // Compares raw memory, so the reserved fields count as well and doubles must agree bit for
    // bit.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class SoundLink : public ::testing::Test {
  protected:
    void SetUp() override {
        // The link between the programs is kept under this folder, so a private one keeps players
        // of other tests or of the user's session out of sight.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        common::state() = common::CommonState{};
        folder = pack.folder();
        settings_file = folder + "cfxsoundcfg.bin";
    }
    void TearDown() override {
        // Stand-ins still running are ended, whoever started them.
        while (WindowHandle window = find_window(sound_window_class, sound_window_title))
            kill(pid_t(window_process(window)), SIGKILL);
    }
    // Waits (at most ten seconds) until a sound window can be found.
    bool wait_for_player() {
        // 1000 looks with 10 ms between them make up the ten seconds. The tests call this while no
        // virtual clock is installed, so the started process gets real time to open its window.
        for (int look = 0; look < 1000; ++look) {
            if (find_sound_player()) return true;
            sleep_ms(10);
        }
        return false;
    }
    // The helper, linked into the pack folder under the sound player's name.
    void install_stand_in() {
        // The helper writes "started" beside the path it was called by, so through this link the
        // note lands in the pack folder and not next to the real binary.
        std::filesystem::create_symlink(COMMON_SOUND_LINK_HELPER, folder + "cfxsound");
    }

    TempFolder runtime;
    TempFolder pack;
    std::string folder;
    std::string settings_file;
};

TEST_F(SoundLink, DefaultsAreWrittenByteForByteAndReadBack) {
    // The clock is set in microseconds and the creation time is kept in milliseconds, hence the
    // factor of 1000.
    VirtualClock clock(uint64_t{0x12345678} * 1000);
    clock.install();
    ASSERT_TRUE(set_sound_settings_path(folder.c_str()));
    EXPECT_EQ(std::string(common::state().sound_settings_path), settings_file);
    reset_sound_settings(true);
    ASSERT_TRUE(save_sound_settings());
    EXPECT_EQ(file_bytes(settings_file), default_file(0x12345678));

    SoundSettingsRecord written = common::state().sound_settings;
    // Clears the held record so that the comparison below can succeed only if the load fills it
    // again.
    common::state().sound_settings = SoundSettingsRecord{};
    ASSERT_TRUE(load_sound_settings());
    EXPECT_TRUE(same_record(common::state().sound_settings, written));
}

TEST_F(SoundLink, ResetStampsTheCreationTimeOnlyWhenAsked) {
    VirtualClock clock(uint64_t{4242} * 1000);
    clock.install();
    // Three values that differ from the defaults: the time must survive a reset with false, while
    // the volume and the reserved field must go back to 0.5 and 0.
    common::state().sound_settings.created_time = 77;
    common::state().sound_settings.sound_volume = 0.9;
    common::state().sound_settings.reserved_64 = 5;
    reset_sound_settings(false);
    EXPECT_EQ(common::state().sound_settings.created_time, 77u);
    EXPECT_EQ(common::state().sound_settings.sound_volume, 0.5);
    EXPECT_EQ(common::state().sound_settings.reserved_64, 0);
    reset_sound_settings(true);
    EXPECT_EQ(common::state().sound_settings.created_time, 4242u);
}

TEST_F(SoundLink, OnlyAWholeRecordOfFormatOneIsTaken) {
    ASSERT_TRUE(set_sound_settings_path(folder.c_str()));
    struct Case {
        const char* what;
        size_t size;  // 0: no file at all
        int32_t format;
        bool taken;
    };
    const Case cases[] = {
        {"missing", 0, 1, false},         {"one byte short", 71, 1, false},
        {"format 2", 72, 2, false},       {"format 0", 72, 0, false},
        {"whole, format 1", 72, 1, true}, {"longer file, first 72 bytes", 80, 1, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(settings_file);
        if (c.size) {
            std::vector<uint8_t> bytes = default_file(9);
            // Cuts the 72 default bytes to 71 or extends them to 80 with 0xEE. The longer file is
            // still taken, from its first 72 bytes.
            bytes.resize(c.size, 0xEE);
            put<int32_t>(bytes, 0, c.format);
            // Offset 44 is the channel count. The file's 7 differs from the 3 held in memory and
            // from the default 2, so the result shows where the value came from.
            put<int32_t>(bytes, 44, 7);
            ASSERT_TRUE(write_record(settings_file.c_str(), bytes.data(), int32_t(bytes.size())));
        }
        SoundSettingsRecord held;
        held.sound_channals = 3;
        common::state().sound_settings = held;
        EXPECT_EQ(reload_sound_settings_if_changed(), c.taken) << c.what;
        // The reload may have replaced the held record, so it is put back before the plain load is
        // tried on the same file.
        common::state().sound_settings = held;
        EXPECT_EQ(load_sound_settings(), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(common::state().sound_settings.sound_channals, 7) << c.what;
            EXPECT_EQ(common::state().sound_settings.created_time, 9u) << c.what;
        } else {
            EXPECT_TRUE(same_record(common::state().sound_settings, held))
                << c.what << ": left untouched";
        }
    }
}

TEST_F(SoundLink, ReloadTellsOnlyARealChange) {
    ASSERT_TRUE(set_sound_settings_path(folder.c_str()));
    reset_sound_settings(true);
    ASSERT_TRUE(save_sound_settings());
    EXPECT_FALSE(reload_sound_settings_if_changed()) << "the file holds what is held";

    SoundSettingsRecord edited = common::state().sound_settings;
    edited.sound_volume = 0.25;
    // A reserved field is changed too, and must arrive like the volume.
    edited.reserved_68 = 1;
    ASSERT_TRUE(write_record(common::state().sound_settings_path, &edited, sizeof edited));
    EXPECT_TRUE(reload_sound_settings_if_changed());
    EXPECT_TRUE(same_record(common::state().sound_settings, edited));
    // The first reload took over the file's content, so a second one finds no difference.
    EXPECT_FALSE(reload_sound_settings_if_changed());
}

TEST_F(SoundLink, NothingIsPostedBeforeAPlayerWasFound) {
    EXPECT_FALSE(post_to_sound_player(sound_keep_alive_message));
    EXPECT_FALSE(find_sound_player());
    // A search without success leaves the handle at 0, and posting goes on being refused.
    EXPECT_EQ(common::state().sound_player_window, 0u);
    EXPECT_FALSE(post_to_sound_player(sound_keep_alive_message));
}

TEST_F(SoundLink, AnAbsentPlayerIsGivenUpAfterTwoSecondsWithDefaultsLeftBehind) {
    // A file of full length but with format 2, and a volume of 0.1 to tell it from the defaults.
    std::vector<uint8_t> foreign = default_file(1);
    put<int32_t>(foreign, 0, 2);
    put<double>(foreign, 36, 0.1);
    ASSERT_TRUE(write_record(settings_file.c_str(), foreign.data(), 72));

    VirtualClock clock(uint64_t{1000} * 1000);
    clock.install();
    EXPECT_FALSE(ensure_sound_player(folder.c_str()));
    // The clock starts at 1000 ms and no real time passes. The three looks are counted from the
    // start, so the total is 2000 ms and not the sum of the three.
    EXPECT_EQ(time_get_time() - 1000u, 2000u) << "looked for after 500, 1000 and 2000 ms";
    EXPECT_EQ(file_bytes(settings_file), default_file(1000)) << "the foreign file was replaced";
    EXPECT_EQ(file_bytes(settings_file + ".damaged"), foreign) << "and kept aside";
    EXPECT_EQ(std::string(common::state().sound_settings_path), settings_file);
}

TEST_F(SoundLink, WithoutAPackFolderNothingIsWrittenOrStarted) {
    install_stand_in();
    std::string here = std::filesystem::current_path().string();
    // The current folder now holds a cfxsound that could be run, so "" and "./" would lead to it
    // if they were accepted.
    std::filesystem::current_path(folder);
    for (const char* none : {"", "./", "relative/"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ensure_sound_player(none)) << none;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("no sound"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line";
    }
    // The current folder belongs to the whole process and is put back for the tests that follow.
    std::filesystem::current_path(here);
    EXPECT_FALSE(std::filesystem::exists(settings_file)) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists(folder + "started")) << "nothing started";
    EXPECT_FALSE(find_sound_player());
}

TEST_F(SoundLink, NoGeneratorIsStartedWhenTheLinkCannotWork) {
    install_stand_in();
    std::string link = runtime.path() + "/cfx9pack";
    mkdir(link.c_str(), 0755);
    // The umask can take bits away from the mode given to mkdir, so chmod sets it exactly. With
    // 0755 other users can enter the folder, and the link is then expected to be refused.
    chmod(link.c_str(), 0755);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ensure_sound_player(folder.c_str()));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no sound player is started"), std::string::npos) << said;
    // A process started by mistake needs a moment to write its note; checking at once could miss
    // it.
    sleep_ms(300);
    EXPECT_FALSE(std::filesystem::exists(folder + "started")) << "a generator nobody could find";
}

TEST_F(SoundLink, ARunningGeneratorIsFoundAtOnceAndNothingIsStarted) {
    Process generator;
    // Called with "serve" the helper writes no note, so a "started" file could come only from a
    // second player started by the code under test.
    ASSERT_TRUE(start_process({COMMON_SOUND_LINK_HELPER, "serve"}, &generator));
    ASSERT_TRUE(wait_for_player());
    install_stand_in();
    // Waiting for the player has already stored its handle. Clearing it makes ensure_sound_player
    // find the window itself.
    common::state().sound_player_window = 0;

    VirtualClock clock(uint64_t{5000} * 1000);
    clock.install();
    EXPECT_TRUE(ensure_sound_player(folder.c_str()));
    EXPECT_EQ(time_get_time(), 5000u) << "no sleeping";
    EXPECT_NE(common::state().sound_player_window, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder + "started"));
    EXPECT_EQ(file_length(settings_file.c_str()), 72) << "the missing file was written";
    // Real time is needed again from here, as the test now waits for a real process to end.
    clock.uninstall();

    EXPECT_TRUE(post_to_sound_player(sound_quit_message));
    int exit_code = -1;
    EXPECT_EQ(wait_process(generator, wait_forever, &exit_code), WaitResult::ended);
    EXPECT_EQ(exit_code, 0) << "it quit on the message";
    EXPECT_TRUE(post_to_sound_player(sound_keep_alive_message))
        << "a stale handle still counts as found";
}

TEST_F(SoundLink, TheStartedPlayerIsTheFoldersProgramWithTheWordGen) {
    // The spaces show that the path reaches the new process as one word.
    folder = pack.folder() + "a pack with spaces/";
    std::filesystem::create_directory(folder);
    install_stand_in();
    ASSERT_TRUE(start_sound_player(folder.c_str(), true));
    ASSERT_TRUE(wait_for_player());
    // The helper closes its note before it opens the window, so once the window is found the note
    // is complete.
    std::vector<uint8_t> record = file_bytes(folder + "started");
    EXPECT_EQ(std::string(record.begin(), record.end()), folder + "cfxsound gen\n");

    EXPECT_FALSE(start_sound_player((pack.folder() + "absent/").c_str(), true));
    // A program of the sound player's name in the current folder is never run.
    std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
    // The current folder does hold the sound player's link, so the refusal comes from the folder
    // text and not from a missing program.
    EXPECT_FALSE(start_sound_player("", true));
    EXPECT_FALSE(start_sound_player("./", true));
    std::filesystem::current_path(here);
    // The folder has 252 characters, and with "cfxsound" after it the path has 260.
    std::string deep = "/" + std::string(250, 'd') + "/";
    EXPECT_FALSE(start_sound_player(deep.c_str(), false)) << "longer than a path may be";
}

}  // namespace
