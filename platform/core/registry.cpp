/*
 * Turns a key path into a file name below each configuration folder, reads the first one that
 * opens whole into memory, and answers value queries by scanning that text. Nothing is cached
 * between calls: open_registry_key reads the environment and the file anew, while a RegistryKey
 * keeps the text it was opened with.
 */
#include "platform/core/registry.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string user_config_folder() {
    const char* home_config = std::getenv("XDG_CONFIG_HOME");
    if (home_config && *home_config) return home_config;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

std::vector<std::string> config_folders() {
    std::vector<std::string> folders;
    if (std::string own = user_config_folder(); !own.empty()) folders.push_back(own);
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = (dirs && *dirs) ? dirs : "/etc/xdg";
    std::stringstream parts(list);
    for (std::string folder; std::getline(parts, folder, ':');) {
        // An empty part, as in "/a::/b", is skipped; it would otherwise name a file in the root
        // folder.
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

}  // namespace

std::optional<RegistryKey> open_registry_key(const char* key_path) {
    if (!key_path || !*key_path) return std::nullopt;
    for (const std::string& folder : config_folders()) {
        std::ifstream file(folder + "/" + key_path + ".reg", std::ios::binary);
        if (!file) continue;
        std::stringstream text;
        text << file.rdbuf();
        return RegistryKey{text.str()};
    }
    return std::nullopt;
}

bool query_registry_string(const RegistryKey& key, const char* name, char* out, size_t limit) {
    if (!name || !out || limit == 0) return false;
    std::stringstream lines(key.text);
    const size_t name_length = std::strlen(name);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The name must match from the first byte, case included, with "=" right after it: "Size"
        // finds neither "size=1" nor "Size2=1". The first matching line decides, even when its
        // value does not fit.
        if (line.size() <= name_length || line.compare(0, name_length, name) != 0 ||
            line[name_length] != '=') {
            continue;
        }
        std::string value = line.substr(name_length + 1);
        if (value.size() + 1 > limit) return false;
        std::memcpy(out, value.c_str(), value.size() + 1);
        return true;
    }
    return false;
}

std::string user_registry_key_path(const char* key_path) {
    std::string folder = user_config_folder();
    if (folder.empty() || !key_path || !*key_path) return {};
    return folder + "/" + key_path + ".reg";
}
