#pragma once
// A pack folder of the fuzzing process's own: the player plays as installed in <temp>/1/, so
// every data_path names a file there. Made on first use, removed when the process ends.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/folders.h"
#include "platform/core/program.h"
#include "tests/support/temp_folder.h"

class FuzzPack {
  public:
    static FuzzPack& get() {
        static FuzzPack pack;
        return pack;
    }
    // The data folder "<temp>/1/", ending with '/'.
    const std::string& data_folder() const { return data_folder_; }
    std::string path(const std::string& name) const { return data_folder_ + name; }

    void write(const std::string& name, const uint8_t* data, size_t size) const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void remove(const std::string& name) const { std::remove(path(name).c_str()); }

  private:
    FuzzPack() {
        data_folder_ = temp_.file("1/");
        std::filesystem::create_directories(data_folder_);
        set_program_path_for_testing(data_folder_ + "cfxplayer");
        reset_install_folder_for_testing();
        if (std::string(::data_folder()) != data_folder_) __builtin_trap();
    }
    TempFolder temp_;
    std::string data_folder_;
};

// The input cut into a leading selector byte and the rest, for targets that fuzz several
// readers or a reader with a parameter.
struct FuzzInput {
    uint8_t selector = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};
inline FuzzInput split_selector(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    return {data[0], data + 1, size - 1};
}
