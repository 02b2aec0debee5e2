#include "common/folders.h"

#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/file_buffer.h"
#include "common/record_file.h"
#include "common/sound_link.h"
#include "platform/core/program.h"
#include "platform/core/registry.h"
#include "platform/core/windows_folder.h"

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
char shipped_folder_text[text_size];
bool in_system_install = false;

// The shipped pack of a system install that the program at `folder` ("<prefix>/bin/") belongs
// to, or "" when it belongs to none.
std::string system_install_pack(const std::string& folder) {
    const std::string bin = "/bin/";
    if (folder.size() <= bin.size() || folder.compare(folder.size() - bin.size(), bin.size(), bin))
        return {};
    std::string pack = folder.substr(0, folder.size() - bin.size() + 1) + "share/cfx9pack/";
    return file_exists((pack + "1/playlist.bin").c_str()) ? pack : std::string();
}

// Copies the file when the target has none; a copy made by another instance meanwhile is as good.
void copy_if_missing(const std::string& from, const std::string& to) {
    if (file_exists(to.c_str())) return;
    FileBuffer file;
    if (file.load_binary(from.c_str())) write_record(to.c_str(), file.data, file.size);
}

// Writes the key file when it does not name these folders yet, so that a program run from
// elsewhere finds the user's pack, and the key file is written only once.
void record_user_pack(const std::string& user_pack, const std::string& shipped) {
    const std::string path = user_registry_key_path(pack_registry_key);
    if (path.empty()) return;
    auto without_slash = [](std::string folder) {
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    };
    const std::string text = "InstallPath=" + without_slash(user_pack) +
                             "\nShippedPath=" + without_slash(shipped) + "\n";
    FileBuffer old;
    if (old.load_text(path.c_str()) && text == reinterpret_cast<const char*>(old.data)) return;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    write_record(path.c_str(), text.data(), int32_t(text.size()));
}

// The shipped pack the key file names, for a program that found its pack by the key file.
std::string key_shipped_folder(const RegistryKey& key) {
    char value[registry_value_limit];
    if (!query_registry_string(key, "ShippedPath", value, sizeof value) || !*value) return {};
    return std::string(value) + "/";
}

}  // namespace

bool make_user_pack(const std::string& user_pack, const std::string& shipped) {
    std::error_code error;
    std::filesystem::create_directories(user_pack + "1", error);
    if (!std::filesystem::is_directory(user_pack + "1", error)) return false;
    for (const char* name : {"1/playlist.bin", "1/supercfg.bin"})
        copy_if_missing(shipped + name, user_pack + name);
    record_user_pack(user_pack, shipped);
    return true;
}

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
    if (std::string shipped = system_install_pack(program_folder()); !shipped.empty()) {
        // Nothing below the prefix is written: the user's settings live in a pack of their own.
        store(shipped_folder_text, shipped);
        in_system_install = true;
        const std::string user_pack = windows_folder() + "/cfx9pack/";
        // Only an absolute folder: a relative one would put the user's files wherever the
        // program happened to be started.
        if (user_pack[0] != '/') return store(install_folder_text, "");
        make_user_pack(user_pack, shipped);
        return store(install_folder_text, user_pack);
    }
    std::optional<RegistryKey> key = open_registry_key(pack_registry_key);
    if (!key) return store(install_folder_text, "");
    store(shipped_folder_text, key_shipped_folder(*key));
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

const char* shipped_folder() {
    install_folder();
    return shipped_folder_text;
}

bool runs_from_system_install() {
    install_folder();
    return in_system_install;
}

const char* pack_file_for_reading(const char* folder, const char* name) {
    static char result[text_size];
    const std::string below = std::string(folder ? folder : "") + (name ? name : "");
    const std::string own = install_folder() + below;
    const std::string shipped = shipped_folder();
    if (shipped.empty() || file_exists(own.c_str())) return store(result, own);
    const std::string theirs = shipped + below;
    return store(result, file_exists(theirs.c_str()) ? theirs : own);
}

const char* sound_program_folder() {
    static char result[text_size];
    install_folder();
    return store(result, in_system_install ? program_folder() : install_folder());
}

const char* sound_files_folder() {
    static char result[text_size];
    install_folder();
    return store(result, in_system_install ? install_folder() : program_folder());
}

const char* data_folder() {
    static char result[text_size];
    // Without a pack there is no data folder: a relative "1/" would read and write below
    // whatever folder the program was started from.
    const std::string install = install_folder();
    return store(result, install.empty() ? std::string() : install + "1/");
}

const char* data_path(const char* name) {
    static char result[text_size];
    const std::string folder = data_folder();
    return store(result, folder.empty() ? std::string() : folder + (name ? name : ""));
}

void reset_install_folder_for_testing() {
    install_folder_known = false;
    install_folder_text[0] = 0;
    shipped_folder_text[0] = 0;
    in_system_install = false;
}
