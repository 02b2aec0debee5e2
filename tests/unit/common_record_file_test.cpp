/*
 * Checks reading, writing, appending and replacing small files, and loading a whole file into a
 * buffer. Expected bytes are put in place and read back with plain streams through the helpers
 * below, so the functions under test are not used to verify themselves. Each test works in a
 * temporary folder of its own. The results show that failures come back as false or a count of 0,
 * with existing content kept.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_buffer.h"
#include "common/record_file.h"
#include "tests/support/temp_folder.h"

namespace {

void write_file(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next call opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST(RecordFile, ReadRecordCountsWhatTheFileHas) {
    TempFolder dir;
    std::string path = dir.file("fifty.bin");
    write_file(path, std::string(50, 'x'));
    std::vector<uint8_t> buffer(112, 0);
    EXPECT_EQ(read_record(path.c_str(), buffer.data(), 112), 50);
    EXPECT_EQ(read_record(path.c_str(), buffer.data(), 0), 0);
    EXPECT_EQ(read_record(dir.file("missing").c_str(), buffer.data(), 112), 0);
    EXPECT_EQ(read_record(dir.path().c_str(), buffer.data(), 112), 0) << "a folder is no file";
    // From offset 40 of 50 bytes, 10 are left, and the count says so although 112 were asked for.
    // A negative offset or one past the end gives 0.
    EXPECT_EQ(read_record_at(path.c_str(), buffer.data(), 112, 40), 10);
    EXPECT_EQ(read_record_at(path.c_str(), buffer.data(), 112, -1), 0);
    EXPECT_EQ(read_record_at(path.c_str(), buffer.data(), 112, 60), 0);
}

TEST(RecordFile, WriteAtNeverCreatesAndAppendDoes) {
    TempFolder dir;
    std::string missing = dir.file("missing.bin");
    EXPECT_FALSE(write_record_at(missing.c_str(), "ab", 2, 0));
    EXPECT_FALSE(exists(missing));

    EXPECT_TRUE(append_record(missing.c_str(), "ab", 2));
    EXPECT_TRUE(append_record(missing.c_str(), "cd", 2));
    EXPECT_EQ(read_file(missing), "abcd");

    // Overwrites in place without cutting the rest: two bytes at offset 1 turn "abcd" into "aXYd".
    EXPECT_TRUE(write_record_at(missing.c_str(), "XY", 2, 1));
    EXPECT_EQ(read_file(missing), "aXYd");
    // One byte at offset 6 of a four-byte file makes it 7 bytes long, with a gap at offsets 4 and
    // 5.
    EXPECT_TRUE(write_record_at(missing.c_str(), "Z", 1, 6));
    EXPECT_EQ(read_file(missing).size(), 7u) << "a write past the end extends the file";
    EXPECT_FALSE(write_record_at(missing.c_str(), "Z", 1, -1));
    // A size of 0 counts as a failure, both for writing at an offset and for appending.
    EXPECT_FALSE(write_record_at(missing.c_str(), "Z", 0, 0));
    EXPECT_FALSE(append_record(missing.c_str(), "Z", 0));
}

TEST(RecordFile, WriteRecordReplacesWholeOrNotAtAll) {
    TempFolder dir;
    std::string path = dir.file("cfg.bin");
    write_file(path, "old content");
    EXPECT_FALSE(write_record(path.c_str(), "new", 0));
    EXPECT_EQ(read_file(path), "old content") << "size 0 leaves the file alone";

    EXPECT_TRUE(write_record(path.c_str(), "new", 3));
    EXPECT_EQ(read_file(path), "new");

    // A write that cannot complete (the folder is read-only for the temporary file) keeps the
    // old content. Root ignores permissions, so use a path whose folder does not exist instead.
    std::string unreachable = dir.file("no-such-folder/cfg.bin");
    EXPECT_FALSE(write_record(unreachable.c_str(), "new", 3));

    // No temporary files are left behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // The one entry is cfg.bin itself.
    EXPECT_EQ(entries, 1);
}

TEST(RecordFile, AReplacementRemovesTheTemporariesOfKilledWritersOnly) {
    // Makes a process number that belongs to no running process: the child ends at once and is
    // reaped by waitpid. It leaves through _exit so that it does not run the test program's exit
    // handlers or flush its copied output buffers.
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    // The parent of the test process serves as a writer that is still running.
    const std::string gone = std::to_string(ended), alive = std::to_string(getppid());

    TempFolder dir;
    const std::string path = dir.file("record.bin");
    struct Case {
        std::string name;
        bool stays;
    };
    // A temporary is named after its target, then the writer's process number, a counter and
    // ".tmp". Just the first two names match that form completely, for this target and with a dead
    // writer; the others each miss one condition and must survive.
    const Case cases[] = {
        {"record.bin." + gone + ".0.tmp", false},
        {"record.bin." + gone + ".17.tmp", false},
        {"record.bin." + alive + ".3.tmp", true},  // its writer may be at work
        {"other.bin." + gone + ".0.tmp", true},    // another file's, left for its next write
        {"record.bin.backup.tmp", true},           // not of our naming
        {"record.bin." + gone + ".0.tmp.keep", true},
        {"record.bin." + gone + ".tmp", true},
    };
    for (const Case& c : cases)
        write_file(dir.file(c.name), "half");
    ASSERT_TRUE(write_record(path.c_str(), "whole", 5));
    EXPECT_EQ(read_file(path), "whole");
    for (const Case& c : cases)
        EXPECT_EQ(exists(dir.file(c.name)), c.stays) << c.name;
}

TEST(RecordFile, PathsLongerThanTheLimitFail) {
    TempFolder dir;
    // The name alone has max_path_length characters, so with the folder in front the path is over
    // the limit whatever the folder's length.
    std::string long_path = dir.folder() + std::string(size_t(max_path_length), 'a');
    EXPECT_FALSE(write_record(long_path.c_str(), "x", 1));
    EXPECT_FALSE(append_record(long_path.c_str(), "x", 1));
    EXPECT_FALSE(file_exists(long_path.c_str()));
    uint8_t byte;
    EXPECT_EQ(read_record(nullptr, &byte, 1), 0);
    EXPECT_EQ(read_record("", &byte, 1), 0);
}

TEST(RecordFile, LengthAndExistence) {
    TempFolder dir;
    std::string empty = dir.file("empty"), ten = dir.file("ten");
    write_file(empty, "");
    write_file(ten, "0123456789");
    // A missing file and an empty one both have length 0; file_exists is what tells them apart.
    EXPECT_EQ(file_length(dir.file("missing").c_str()), 0);
    EXPECT_EQ(file_length(empty.c_str()), 0);
    EXPECT_EQ(file_length(ten.c_str()), 10);
    EXPECT_TRUE(file_exists(empty.c_str()));
    EXPECT_FALSE(file_exists(dir.file("missing").c_str()));
}

TEST(FileBuffer, LoadsBinaryAndText) {
    TempFolder dir;
    std::string empty = dir.file("empty"), ten = dir.file("ten");
    write_file(empty, "");
    write_file(ten, "0123456789");

    FileBuffer buffer;
    // An empty file counts as a failed load and leaves the buffer without data, as a missing file
    // does.
    EXPECT_FALSE(buffer.load_binary(empty.c_str()));
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
    EXPECT_FALSE(buffer.load_text(dir.file("missing").c_str()));
    EXPECT_EQ(buffer.data, nullptr);

    ASSERT_TRUE(buffer.load_binary(ten.c_str()));
    EXPECT_EQ(buffer.size, 10);
    EXPECT_EQ(buffer.is_text, 0);

    // Loads over the binary content without a release in between. Text gets a closing zero that is
    // counted in the size, so 10 characters give 11.
    ASSERT_TRUE(buffer.load_text(ten.c_str()));
    EXPECT_EQ(buffer.size, 11);
    EXPECT_EQ(buffer.is_text, 1);
    EXPECT_EQ(buffer.data[10], 0);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer.data), "0123456789");

    std::string copy = dir.file("copy");
    ASSERT_TRUE(buffer.save(copy.c_str()));
    EXPECT_EQ(read_file(copy), "0123456789") << "the added zero is not written";

    // Release returns the buffer to its empty state, including the text flag.
    buffer.release();
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
    EXPECT_EQ(buffer.is_text, 0);
}

TEST(RecordFile, FormatRecordsAreTakenOnlyWholeAndOfTheirFormat) {
    TempFolder dir;
    struct Record {
        int32_t format;
        int32_t value;
    };
    // Writes the first size bytes of the record, so a size below 8 makes a file that was cut off.
    // It returns the path, and the temporary string lives until the surrounding call has finished.
    auto write = [&](const char* name, Record r, int32_t size) {
        std::string path = dir.file(name);
        write_file(path, std::string(reinterpret_cast<const char*>(&r), size_t(size)));
        return path;
    };
    Record scratch{};
    EXPECT_TRUE(read_format_record(write("good", {2, 7}, 8).c_str(), &scratch, 8, 2));
    EXPECT_EQ(scratch.value, 7);
    EXPECT_FALSE(read_format_record(write("foreign", {3, 7}, 8).c_str(), &scratch, 8, 2));
    // Six bytes hold the complete, matching format field but half of the value, so the length has
    // to be checked as well as the format.
    EXPECT_FALSE(read_format_record(write("short", {2, 7}, 6).c_str(), &scratch, 8, 2));
    EXPECT_FALSE(read_format_record(dir.file("missing").c_str(), &scratch, 8, 2));
    // A file cut before its format field still reads as the wrong format, not as the right one.
    EXPECT_FALSE(read_format_record(write("empty", {2, 7}, 0).c_str(), &scratch, 8, 2));
}
