#pragma once
// Encoding finished loops as audio files, into memory.

#include <cstdint>
#include <vector>

#include "tools/cfxpack/sound/synth.h"

// FLAC with 16-bit samples. Lossless, so the seam of a loop stays exactly as it was made (a
// lossy codec blurs the first and last blocks of a stream more than the rest, which would put a
// faint tick at the seam). False, with out emptied, when the encoder fails.
bool encode_flac(const StereoLoop& loop, std::vector<uint8_t>* out);
