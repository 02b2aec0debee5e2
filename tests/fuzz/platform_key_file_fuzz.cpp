// Any bytes as the pack's key file: a value is handed out only whole and terminated within the
// caller's limit, and the install folder worked out from it is a folder text (empty, or ending
// with '/') that fits a path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/folders.h"
#include "common/record_file.h"
#include "platform/core/program.h"
#include "platform/core/registry.h"
#include "tests/support/temp_folder.h"

namespace {

struct KeyFolder {
    KeyFolder() {
        std::filesystem::create_directories(config.file("Pictovia"));
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", config.file("none").c_str(), 1);
        // A program outside any pack, so the key file decides.
        set_program_path_for_testing(config.file("bin/cfxplayer"));
    }
    std::string key_file() const { return config.file(std::string(pack_registry_key) + ".reg"); }
    TempFolder config;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const KeyFolder folder;
    std::ofstream(folder.key_file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    if (auto key = open_registry_key(pack_registry_key)) {
        for (size_t limit : {size_t(1), size_t(8), size_t(max_path_length + 1)}) {
            std::string out(limit + 16, '\x7f');
            if (query_registry_string(*key, "InstallPath", out.data(), limit)) {
                const size_t end = out.find('\0');
                if (end == std::string::npos || end >= limit) __builtin_trap();
                if (out.compare(limit, 16, std::string(16, '\x7f')) != 0) __builtin_trap();
            }
        }
    }

    reset_install_folder_for_testing();
    const std::string install = install_folder();
    if (!install.empty() && install.back() != '/') __builtin_trap();
    if (install.size() > size_t(max_path_length)) __builtin_trap();
    return 0;
}
