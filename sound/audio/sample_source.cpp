#include "sound/audio/sample_source.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Modules are rendered at this rate, in stereo.
constexpr int module_rate = 48000;
constexpr int64_t chunk_frames = 4096;

// --- libsndfile over a memory file ---

struct ReadCursor {
    const MemoryFile* file;
    sf_count_t position;
};

sf_count_t cursor_length(void* user) {
    return static_cast<ReadCursor*>(user)->file->size();
}

sf_count_t cursor_seek(sf_count_t offset, int whence, void* user) {
    auto* cursor = static_cast<ReadCursor*>(user);
    sf_count_t base = whence == SEEK_CUR   ? cursor->position
                      : whence == SEEK_END ? cursor->file->size()
                                           : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > cursor->file->size()) return -1;
    cursor->position = target;
    return target;
}

sf_count_t cursor_read(void* out, sf_count_t count, void* user) {
    auto* cursor = static_cast<ReadCursor*>(user);
    sf_count_t left = cursor->file->size() - cursor->position;
    sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    std::memcpy(out, cursor->file->data() + cursor->position, static_cast<size_t>(n));
    cursor->position += n;
    return n;
}

sf_count_t cursor_write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t cursor_tell(void* user) {
    return static_cast<ReadCursor*>(user)->position;
}

// Appends the first `keep` channels of `frames` interleaved frames of `channels` channels.
template <class Sample, class Convert>
bool append_frames(std::vector<int16_t>& samples, const Sample* in, int64_t frames, int channels,
                   int keep, Convert convert) {
    try {
        for (int64_t f = 0; f < frames; ++f) {
            for (int c = 0; c < keep; ++c)
                samples.push_back(convert(in[f * channels + c]));
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int16_t same_sample(int16_t sample) {
    return sample;
}

// Full scale is ±1, as libsndfile hands every format out when asked for floats: integer files
// divided by their full scale, float and lossy files as they hold their values. A file's level
// is thus its own in every format; louder than full scale is cut there.
int16_t from_full_scale(float sample) {
    if (std::isnan(sample)) return 0;
    return int16_t(std::lrint(std::clamp(double(sample) * 32768.0, -32768.0, 32767.0)));
}

std::shared_ptr<SampleSource> decode_with_sndfile(const MemoryFile& file) {
    SF_VIRTUAL_IO io = {cursor_length, cursor_seek, cursor_read, cursor_write, cursor_tell};
    ReadCursor cursor = {&file, 0};
    SF_INFO info = {};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &cursor);
    if (!sound) return nullptr;
    std::shared_ptr<SampleSource> result;
    if (info.channels >= 1 && info.samplerate > 0) {
        auto source = std::make_shared<SampleSource>();
        source->channels = std::min(info.channels, 2);
        source->rate = info.samplerate;
        // Read as floats: reading a float or lossy file as integers would scale it by its own
        // peak, so that a quiet sound came out at full scale.
        std::vector<float> chunk;
        bool ok = true;
        try {
            chunk.resize(static_cast<size_t>(chunk_frames * info.channels));
            if (info.frames > 0 && info.frames < max_source_frames)
                source->samples.reserve(static_cast<size_t>(info.frames * source->channels));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        while (ok && source->frames < max_source_frames) {
            sf_count_t want = std::min(chunk_frames, max_source_frames - source->frames);
            sf_count_t got = sf_readf_float(sound, chunk.data(), want);
            if (got <= 0) break;
            ok = append_frames(source->samples, chunk.data(), got, info.channels, source->channels,
                               from_full_scale);
            source->frames += got;
        }
        if (ok && source->frames > 0) result = std::move(source);
    }
    sf_close(sound);
    return result;
}

// --- libopenmpt ---

std::shared_ptr<SampleSource> decode_with_openmpt(const MemoryFile& file) {
    openmpt_module* module = openmpt_module_create_from_memory2(
        file.data(), static_cast<size_t>(file.size()), openmpt_log_func_silent, nullptr,
        openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (!module) return nullptr;
    auto source = std::make_shared<SampleSource>();
    source->channels = 2;
    source->rate = module_rate;
    std::vector<int16_t> chunk;
    bool ok = true;
    try {
        chunk.resize(static_cast<size_t>(chunk_frames * 2));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // The module is played once (no repeat), so rendering ends with the song.
    while (ok && source->frames < max_source_frames) {
        int64_t want = std::min(chunk_frames, max_source_frames - source->frames);
        size_t got = openmpt_module_read_interleaved_stereo(
            module, module_rate, static_cast<size_t>(want), chunk.data());
        if (got == 0) break;
        ok = append_frames(source->samples, chunk.data(), static_cast<int64_t>(got), 2, 2,
                           same_sample);
        source->frames += static_cast<int64_t>(got);
    }
    openmpt_module_destroy(module);
    if (!ok || source->frames == 0) return nullptr;
    return source;
}

}  // namespace

std::shared_ptr<const SampleSource> open_sample_source(const std::shared_ptr<MemoryFile>& file) {
    if (!file || file->size() == 0) return nullptr;
    if (file->decoded) return file->decoded;
    std::shared_ptr<SampleSource> source = decode_with_sndfile(*file);
    if (!source) source = decode_with_openmpt(*file);
    file->decoded = source;
    return source;
}
