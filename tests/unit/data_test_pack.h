#pragma once
// A pack folder of the test process's own: the player plays as installed in <temp>/1/, so every
// data_path names a file in that folder. The folder is made once per process (the settings path
// is kept for the process's life) and emptied before each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/folders.h"
#include "platform/core/program.h"
#include "tests/support/temp_folder.h"

inline const TempFolder& test_pack() {
    static TempFolder pack;
    return pack;
}

class DataPackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(test_pack().path().empty());
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        set_program_path_for_testing(folder() + "cfxplayer");
        reset_install_folder_for_testing();
        ASSERT_EQ(std::string(data_folder()), folder());
    }
    void TearDown() override { set_program_path_for_testing(""); }

    static std::string folder() { return test_pack().file("1/"); }
    static std::string path(const std::string& name) { return folder() + name; }

    static void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    static std::string read_file(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(path(name)); }
};

// Little-endian byte images built field by field, independent of the record structs.
inline void put_i32(std::string& bytes, size_t offset, int32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(uint32_t(value) >> (8 * i));
}
inline void put_f64(std::string& bytes, size_t offset, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    if (bytes.size() < offset + 8) bytes.resize(offset + 8);
    for (int i = 0; i < 8; ++i)
        bytes[offset + i] = char(bits >> (8 * i));
}
inline int32_t get_i32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return int32_t(v);
}
template <typename T>
std::string bytes_of(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
