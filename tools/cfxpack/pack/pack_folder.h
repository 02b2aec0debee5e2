#pragma once
// The files of a pack and where they live: the install folder holds the sample banks, its data
// folder "1/" the playlist, the movie settings, the movies and the help text.

#include <cstdint>
#include <string>

#include "sound/sample_banks.h"  // bank_count

struct PackFolder {
    std::string install;  // ends with '/'
    std::string data;     // install + "1/"

    explicit PackFolder(const std::string& folder);

    std::string playlist() const { return data + "playlist.bin"; }
    std::string supercfg() const { return data + "supercfg.bin"; }
    std::string help() const { return data + "cfx9help.txt"; }
    std::string movie(int32_t number) const;  // data.N
    std::string bank(int32_t number) const;   // datas.N
};
