/*
 * Turns the name of an install folder into the paths of the pack's files, working on strings alone
 * without touching the disk.
 */
#include "tools/cfxpack/pack/pack_folder.h"

#include <cstdio>

PackFolder::PackFolder(const std::string& folder) : install(folder) {
    // An empty name means the current folder; left empty, it would give back() below no character
    // to look at.
    if (install.empty()) install = "./";
    if (install.back() != '/') install += '/';
    data = install + "1/";
}

std::string PackFolder::movie(int32_t number) const {
    char name[32];
    std::snprintf(name, sizeof name, "data.%i", number);
    return data + name;
}

std::string PackFolder::bank(int32_t number) const {
    char name[32];
    std::snprintf(name, sizeof name, "datas.%i", number);
    return install + name;
}
