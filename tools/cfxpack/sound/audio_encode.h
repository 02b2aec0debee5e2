#pragma once
// Encoding finished loops as audio files, into memory.

#include <cstdint>
#include <vector>

#include "tools/cfxpack/sound/synth.h"

// Ogg Vorbis at the given quality (0…1). False, with out emptied, when the encoder fails.
bool encode_ogg_vorbis(const StereoLoop& loop, double quality, std::vector<uint8_t>* out);
