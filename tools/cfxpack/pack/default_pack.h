#pragma once
// What a new pack holds: the built-in pictures, the playlist entries that show them (every movie
// style at least once, some pictures twice at another width), the movie settings and the banks.

#include <vector>

#include "tools/cfxpack/pack/playlist_text.h"
#include "tools/cfxpack/pack/supercfg_text.h"

// Entry k shows picture mp of the built-in pictures (picture_recipes()[mp - 1]).
std::vector<PlaylistEntryText> default_playlist();
SuperCfgText default_supercfg();
