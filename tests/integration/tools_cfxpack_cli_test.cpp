// The real cfxpack program: its exit codes for good and bad command lines, run as a user runs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks the cfxpack program from outside, by exit code alone. A table pairs each command line
// with the code it must give: 0 for work done, 1 for a command that was understood but failed, 2
// for a command line that is refused. The helper puts the program's path in front of the words,
// starts it and waits up to 60 seconds; it gives -1 when the program cannot start or does not end
// in time, which matches no row.
int run_cfxpack(std::vector<std::string> words) {
    words.insert(words.begin(), CFXPACK_PATH);
    Process process;
    if (!start_process(words, &process)) return -1;
    int code = -1;
    if (wait_process(process, 60000, &code) != WaitResult::ended) return -1;
    return code;
}

TEST(CfxpackProgram, ExitCodesTellDoneRefusedAndBadCommandLines) {
    TempFolder temp;
    const std::string emblem = temp.file("emblem.bin");
    struct Case {
        std::vector<std::string> words;
        int code;
    };
    const Case cases[] = {
        {{}, 2},
        {{"help"}, 0},
        {{"unpack", temp.path()}, 2},
        {{"verify"}, 2},
        {{"verify", temp.path(), "extra"}, 2},
        {{"verify", temp.file("no-pack")}, 1},
        {{"add-movie", temp.path(), CFX_TESTDATA_DIR "/jpeg/pillow/hopper.jpg"}, 1},
        {{"add-sound", temp.path(), "11",
          CFX_TESTDATA_DIR "/audio/alsa-utils_1.2.8-1/sounds/alsa/Noise.wav"},
         2},
        {{"emblem", temp.file("missing-folder/emblem.bin")}, 1},
        {{"emblem", emblem}, 0},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.words)
            line += " " + word;
        SCOPED_TRACE("cfxpack" + line);
        EXPECT_EQ(run_cfxpack(c.words), c.code);
    }
    // The last row of the table wrote this file; file_size throws when there is none, so a missing
    // emblem also fails the test.
    EXPECT_GT(std::filesystem::file_size(emblem), 54u);
    EXPECT_FALSE(std::filesystem::exists(temp.file("missing-folder")));
}

}  // namespace
