#pragma once
// A sample source: the decoded sound of a memory file, its format found from the content.
// Sounds here are never streamed, so a source is decoded whole, into 16-bit frames of one or
// two channels (further channels of a surround file are dropped).

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/audio/memory_file.h"

class AudioDevice;
struct SoundBuffers;

struct SampleSource {
    int channels = 0;              // 1 or 2
    int rate = 0;                  // frames per second
    int64_t frames = 0;            // at least 1
    std::vector<int16_t> samples;  // frames × channels, interleaved

    // The device's copy of the samples, shared by every sound made from this source there.
    mutable std::weak_ptr<SoundBuffers> buffers;
    mutable const AudioDevice* buffers_device = nullptr;
};

// Longest sound kept, in frames (about 12 minutes at 44.1 kHz); longer content is cut there
// so a bank file cannot make the decoder take unbounded memory.
constexpr int64_t max_source_frames = int64_t{1} << 25;

// WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3 and the other formats libsndfile knows; tracker
// modules (MOD, S3M, XM, IT…) when libsndfile does not know the content. Null when neither
// recognises it, when it holds no frames, or when memory runs out. A file is decoded once; later
// opens share that source.
std::shared_ptr<const SampleSource> open_sample_source(const std::shared_ptr<MemoryFile>& file);
