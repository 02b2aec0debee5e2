#include "common/folders.h"

#include <sys/stat.h>
#include <cstring>
#include <string>

#include "common/record_file.h"
#include "common/sound_link.h"
#include "platform/core/program.h"
#include "platform/core/registry.h"

namespace {

constexpr size_t text_size = max_path_length + 1;
constexpr size_t registry_value_limit = 1024;

// Copies text into a static result, or makes the result empty when it does not fit.
const char* store(char (&result)[text_size], const std::string& text) {
    if (text.size() >= text_size) {
        result[0] = 0;
    } else {
        std::memcpy(result, text.c_str(), text.size() + 1);
    }
    return result;
}

bool install_folder_known = false;
char install_folder_text[text_size];

}  // namespace

const char* program_folder() {
    static char result[text_size];
    std::string path = program_path();
    size_t slash = path.rfind('/');
    return store(result, slash == std::string::npos ? path : path.substr(0, slash + 1));
}

const char* program_file_name(bool lower) {
    static char result[text_size];
    std::string path = program_path();
    size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) return result;
    std::string name = path.substr(slash + 1);
    if (lower) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
    }
    return store(result, name);
}

const char* install_folder() {
    if (install_folder_known) return install_folder_text;
    install_folder_known = true;
    if (runs_from_installed_place()) {
        std::string folder = program_folder();
        if (folder.size() >= 2) folder.resize(folder.size() - 2);
        return store(install_folder_text, folder);
    }
    std::optional<RegistryKey> key = open_registry_key(pack_registry_key);
    if (!key) return store(install_folder_text, "");
    char value[registry_value_limit];
    if (!query_registry_string(*key, "InstallPath", value, sizeof value))
        return store(install_folder_text, "");
    // Only a pack is taken: a folder named from wherever the program was started, or one
    // without the sound player, would have programs run and files written outside any pack.
    std::string folder = std::string(value) + "/";
    if (folder[0] != '/') return store(install_folder_text, "");
    std::string sound_player = folder + sound_player_name + executable_suffix();
    struct stat info {};
    if (stat(sound_player.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return store(install_folder_text, "");
    return store(install_folder_text, folder);
}

const char* data_folder() {
    static char result[text_size];
    return store(result, std::string(install_folder()) + "1/");
}

const char* data_path(const char* name) {
    static char result[text_size];
    return store(result, std::string(data_folder()) + (name ? name : ""));
}

void reset_install_folder_for_testing() {
    install_folder_known = false;
    install_folder_text[0] = 0;
}
