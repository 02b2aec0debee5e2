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
    void play(const std::string& path) {
        set_program_path_for_testing(path);
        reset_install_folder_for_testing();
    }
    void write_key(const std::string& text) {
        std::filesystem::create_directories(config.file("Pictovia"));
        std::ofstream(config.file("Pictovia/CFX9Pack.reg"), std::ios::binary) << text;
    }
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", config.file("none").c_str(), 1);
    }
    void TearDown() override {
        set_program_path_for_testing("");
        reset_install_folder_for_testing();
    }
    TempFolder config;
};

}  // namespace

TEST_F(FolderTest, ProgramInItsPackFolderFindsThePackAboveIt) {
    for (const char* name : {"/opt/Pack/1/cfxplayer", "/opt/Pack/1/CFXPLAYER"}) {
        SCOPED_TRACE(name);
        play(name);
        EXPECT_STREQ(program_folder(), "/opt/Pack/1/");
        EXPECT_STREQ(install_folder(), "/opt/Pack/");
        EXPECT_STREQ(data_folder(), "/opt/Pack/1/");
        EXPECT_STREQ(data_path("cfx9cfg.bin"), "/opt/Pack/1/cfx9cfg.bin");
    }
    play("/opt/Pack/1/CfxPlayer");
    EXPECT_STREQ(program_file_name(true), "cfxplayer");
    EXPECT_STREQ(program_file_name(false), "CfxPlayer");
}

TEST_F(FolderTest, ProgramElsewhereTakesTheRegistryValueWhenItIsAPack) {
    TempFolder pack, other;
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
    EXPECT_STREQ(data_folder(), "1/");

    TempFolder not_a_pack;
    std::filesystem::create_directories(not_a_pack.file("cfxsound"));  // a folder, no program
    struct Case {
        const char* what;
        std::string key;
    };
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
        play("/usr/lib/savers/cfxplayer");
        EXPECT_STREQ(install_folder(), "") << c.what;
    }

    // The system-wide folder is searched after the user's own.
    std::filesystem::remove_all(config.file("Pictovia"));
    TempFolder system, pack;
    std::ofstream(pack.file("cfxsound")) << "#!/bin/sh\n";
    std::filesystem::create_directories(system.file("Pictovia"));
    std::ofstream(system.file("Pictovia/CFX9Pack.reg")) << "InstallPath=" + pack.path() + "\n";
    setenv("XDG_CONFIG_DIRS", (config.file("none") + ":" + system.path()).c_str(), 1);
    play("/usr/lib/savers/cfxplayer");
    EXPECT_EQ(install_folder(), pack.folder());
}

TEST_F(FolderTest, TooLongPathsComeBackEmpty) {
    std::string deep = "/" + std::string(250, 'd') + "/1/cfxplayer";
    play(deep);
    EXPECT_EQ(std::string(data_folder()).size(), 254u);
    EXPECT_STREQ(data_path("a-name-that-is-too-long.bin"), "");
    EXPECT_STREQ(data_path("ok"), ("/" + std::string(250, 'd') + "/1/ok").c_str());
}
