/*
 * Checks how the program's own path, a key file and the XDG folders decide where the pack and its
 * data are found. A test first lays out temporary folders and key files, then plays a program
 * path, which also drops the remembered install folder, and then asks the folder functions. The
 * first fixture covers packs found beside the program or through the key. The second derives from
 * it and adds a shipped pack under a prefix, from which a user's own pack is made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/folders.h"
#include "platform/core/program.h"
#include "tests/support/temp_folder.h"

namespace {

// Plays a program at `path`, with the configuration folders under `config` only.
class FolderTest : public ::testing::Test {
  protected:
    // The install folder is remembered per process, so a new path has to be followed by a reset.
    // Calling this again therefore stands for a fresh start of the program.
    void play(const std::string& path) {
        set_program_path_for_testing(path);
        reset_install_folder_for_testing();
    }
    // Replaces the whole key file, since the stream truncates it. The stream is a temporary that
    // closes at the end of the statement, so the text is on disk before the code under test reads
    // it.
    void write_key(const std::string& text) {
        std::filesystem::create_directories(config.file("Pictovia"));
        std::ofstream(config.file("Pictovia/CFX9Pack.reg"), std::ios::binary) << text;
    }
    // The system-wide search path names a folder that does not exist, so keys installed on the
    // machine cannot change the results.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", config.file("none").c_str(), 1);
    }
    // Path and install folder are process-wide and would otherwise carry over into the next test.
    void TearDown() override {
        set_program_path_for_testing("");
        reset_install_folder_for_testing();
    }
    TempFolder config;
};

}  // namespace

TEST_F(FolderTest, ProgramInItsPackFolderFindsThePackAboveIt) {
    // The pack is the parent of the program's folder "1", and the case of the program's name makes
    // no difference to that.
    for (const char* name : {"/opt/Pack/1/cfxplayer", "/opt/Pack/1/CFXPLAYER"}) {
        SCOPED_TRACE(name);
        play(name);
        EXPECT_STREQ(program_folder(), "/opt/Pack/1/");
        EXPECT_STREQ(install_folder(), "/opt/Pack/");
        EXPECT_STREQ(data_folder(), "/opt/Pack/1/");
        EXPECT_STREQ(data_path("cfx9cfg.bin"), "/opt/Pack/1/cfx9cfg.bin");
    }
    play("/opt/Pack/1/CfxPlayer");
    // True asks for the name in lower case, false for the name as it was started.
    EXPECT_STREQ(program_file_name(true), "cfxplayer");
    EXPECT_STREQ(program_file_name(false), "CfxPlayer");
}

TEST_F(FolderTest, ProgramElsewhereTakesTheRegistryValueWhenItIsAPack) {
    TempFolder pack, other;
    // A regular file called cfxsound is what makes the folder count as a pack. The value stands on
    // the second line of the key, so the lines before it have to be skipped.
    std::ofstream(pack.file("cfxsound")) << "#!/bin/sh\n";
    write_key("Other=x\nInstallPath=" + pack.path() + "\n");
    play("/usr/lib/savers/cfxplayer");
    EXPECT_EQ(install_folder(), pack.folder());
    EXPECT_EQ(data_folder(), pack.folder() + "1/");

    // Worked out once: a changed key is not seen by the same process.
    write_key("InstallPath=" + other.path() + "\n");
    EXPECT_EQ(install_folder(), pack.folder());
}

TEST_F(FolderTest, NoPackNoInstallFolder) {
    play("/usr/lib/savers/cfxplayer");
    EXPECT_STREQ(install_folder(), "") << "no key";
    // Nothing is read or written below the folder the program was started from.
    EXPECT_STREQ(data_folder(), "");
    EXPECT_STREQ(data_path("cfx9cfg.bin"), "");

    TempFolder not_a_pack;
    std::filesystem::create_directories(not_a_pack.file("cfxsound"));  // a folder, no program
    struct Case {
        const char* what;
        std::string key;
    };
    // The last two cases share one folder. Its subfolder cfxsound exists but has no cfxsound in
    // it, and the folder itself has a cfxsound that is a directory rather than a file.
    const Case cases[] = {
        {"a key without the value", "Something=else\n"},
        {"a relative value", "InstallPath=Pack\n"},
        {"the current folder", "InstallPath=.\n"},
        {"the root folder without a sound player", "InstallPath=\n"},
        {"a folder without the sound player", "InstallPath=" + not_a_pack.file("cfxsound") + "\n"},
        {"a folder whose sound player is a folder", "InstallPath=" + not_a_pack.path() + "\n"},
    };
    for (const Case& c : cases) {
        write_key(c.key);
        // Played again after each new key, as the empty answer of the case before would otherwise
        // still be the remembered one.
        play("/usr/lib/savers/cfxplayer");
        EXPECT_STREQ(install_folder(), "") << c.what;
    }

    // The system-wide folder is searched after the user's own.
    std::filesystem::remove_all(config.file("Pictovia"));
    TempFolder system, pack;
    std::ofstream(pack.file("cfxsound")) << "#!/bin/sh\n";
    std::filesystem::create_directories(system.file("Pictovia"));
    std::ofstream(system.file("Pictovia/CFX9Pack.reg")) << "InstallPath=" + pack.path() + "\n";
    // The list is separated by colons and its first entry does not exist, so the search has to go
    // on to the second.
    setenv("XDG_CONFIG_DIRS", (config.file("none") + ":" + system.path()).c_str(), 1);
    play("/usr/lib/savers/cfxplayer");
    EXPECT_EQ(install_folder(), pack.folder());
}

TEST_F(FolderTest, TooLongPathsComeBackEmpty) {
    // The folder part is 1 + 250 + 3 = 254 characters. Adding "ok" gives 256, which is still
    // returned; the 27 characters of the long name give 281, and the answer is empty rather than
    // cut short.
    std::string deep = "/" + std::string(250, 'd') + "/1/cfxplayer";
    play(deep);
    EXPECT_EQ(std::string(data_folder()).size(), 254u);
    EXPECT_STREQ(data_path("a-name-that-is-too-long.bin"), "");
    EXPECT_STREQ(data_path("ok"), ("/" + std::string(250, 'd') + "/1/ok").c_str());
}

namespace {

// A system install under a prefix of the test's own: the programs in bin/, the shipped pack in
// share/cfx9pack/, and the user's folders elsewhere.
class SystemInstallTest : public FolderTest {
  protected:
    void SetUp() override {
        // The override hides the base version, so the configuration folders have to be set up by
        // calling it here.
        FolderTest::SetUp();
        setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
        std::filesystem::create_directories(prefix.file("bin"));
        std::filesystem::create_directories(prefix.file("share/cfx9pack/1"));
        // Each file contains its own relative name, so the text of a copy tells which shipped file
        // it came from.
        for (const char* name : {"1/playlist.bin", "1/supercfg.bin", "1/data.1", "datas.0"})
            std::ofstream(prefix.file(std::string("share/cfx9pack/") + name)) << name;
    }
    std::string shipped() const { return prefix.file("share/cfx9pack/"); }
    std::string user_pack() const { return data_home.file("cfx9pack/"); }
    static std::string text_of(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    TempFolder prefix, data_home;
};

}  // namespace

TEST_F(SystemInstallTest, FirstStartMakesTheUsersPackAndRecordsIt) {
    play(prefix.file("bin/cfxplayer"));
    EXPECT_TRUE(runs_from_system_install());
    EXPECT_EQ(install_folder(), user_pack());
    EXPECT_EQ(shipped_folder(), shipped());
    EXPECT_EQ(data_path("cfx9cfg.bin"), user_pack() + "1/cfx9cfg.bin");
    // The playlist and the movie settings are the user's to change; movies and banks are not
    // copied.
    EXPECT_EQ(text_of(user_pack() + "1/playlist.bin"), "1/playlist.bin");
    EXPECT_EQ(text_of(user_pack() + "1/supercfg.bin"), "1/supercfg.bin");
    EXPECT_FALSE(std::filesystem::exists(user_pack() + "1/data.1"));
    EXPECT_FALSE(std::filesystem::exists(user_pack() + "datas.0"));
    // Both paths are recorded without the trailing slash that the folder functions return.
    EXPECT_EQ(text_of(config.file("Pictovia/CFX9Pack.reg")),
              "InstallPath=" + data_home.file("cfx9pack") +
                  "\nShippedPath=" + prefix.file("share/cfx9pack") + "\n");
    EXPECT_EQ(sound_program_folder(), prefix.file("bin/"));
    EXPECT_EQ(sound_files_folder(), user_pack());

    // A later start keeps what the user changed.
    std::ofstream(user_pack() + "1/playlist.bin") << "mine";
    // Another program from the same bin/, played after the reset, acts as the later start. It must
    // find the existing user pack and leave its files as they are.
    play(prefix.file("bin/cfxsound"));
    EXPECT_EQ(install_folder(), user_pack());
    EXPECT_EQ(text_of(user_pack() + "1/playlist.bin"), "mine");
}

TEST_F(SystemInstallTest, ReadersTakeTheUsersCopyElseTheShippedOne) {
    play(prefix.file("bin/cfxplayer"));
    // The first argument is the folder inside the pack with its slash, or empty for the pack's top
    // folder.
    EXPECT_EQ(pack_file_for_reading("1/", "data.1"), shipped() + "1/data.1");
    EXPECT_EQ(pack_file_for_reading("", "datas.0"), shipped() + "datas.0");
    EXPECT_EQ(pack_file_for_reading("1/", "data.2"), user_pack() + "1/data.2")
        << "in neither: the user's path, whose open then fails";
    std::ofstream(user_pack() + "1/data.1") << "own";
    EXPECT_EQ(pack_file_for_reading("1/", "data.1"), user_pack() + "1/data.1");
}

TEST_F(SystemInstallTest, OtherPlacesAreNoSystemInstall) {
    // A bin/ without a shipped pack beside it, and a pack's own folder, keep their old rules.
    TempFolder bare;
    // Neither program exists on disk; the path alone is judged. The second lies under the prefix
    // that does have a shipped pack, but in 1/ instead of bin/.
    for (const std::string& program : {bare.file("bin/cfxplayer"), prefix.file("1/cfxplayer")}) {
        SCOPED_TRACE(program);
        play(program);
        EXPECT_FALSE(runs_from_system_install());
        EXPECT_STREQ(shipped_folder(), "");
        EXPECT_FALSE(std::filesystem::exists(user_pack()));
    }
    // The last program of the loop, prefix/1/cfxplayer, is still being played, so the prefix
    // itself is now the pack.
    EXPECT_EQ(install_folder(), prefix.folder());
    EXPECT_EQ(pack_file_for_reading("1/", "data.1"), prefix.file("1/data.1"));
    EXPECT_EQ(sound_program_folder(), prefix.folder());
    EXPECT_EQ(sound_files_folder(), prefix.file("1/"));
}

TEST_F(SystemInstallTest, UserPackThatCannotBeMadeIsNotFatal) {
    // XDG_DATA_HOME is a file: nothing can be made there, and the paths then fail their opens.
    std::ofstream(data_home.file("file")) << "x";
    setenv("XDG_DATA_HOME", data_home.file("file").c_str(), 1);
    play(prefix.file("bin/cfxplayer"));
    // A regular file stands where a parent folder is needed, so creating the folder fails. The
    // install folder is still named, but no key is recorded for a pack that was not made.
    EXPECT_FALSE(make_user_pack(data_home.file("file/cfx9pack/"), shipped()));
    EXPECT_EQ(install_folder(), data_home.file("file/cfx9pack/"));
    EXPECT_FALSE(std::filesystem::exists(config.file("Pictovia/CFX9Pack.reg")));
}
