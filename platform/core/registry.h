#pragma once
// The read-only registry of the pack: one key file "<vendor>/<product>.reg" of "Name=value" lines,
// looked up in $XDG_CONFIG_HOME (default ~/.config) and then in each folder of $XDG_CONFIG_DIRS
// (default /etc/xdg). The first key file found is the key.

#include <cstddef>
#include <optional>
#include <string>

struct RegistryKey {
    std::string text;  // the whole key file
};

// Opens "<key_path>.reg", for instance "Pictovia/CFX9Pack"; nothing when no such file is readable.
std::optional<RegistryKey> open_registry_key(const char* key_path);

// Copies the string value `name` into out (at most limit − 1 bytes and a zero); false when the
// value is missing or does not fit.
bool query_registry_string(const RegistryKey& key, const char* name, char* out, size_t limit);

// Where the user's own key file "<key_path>.reg" lies, in $XDG_CONFIG_HOME (default ~/.config):
// the key open_registry_key finds first. "" when neither is set.
std::string user_registry_key_path(const char* key_path);
