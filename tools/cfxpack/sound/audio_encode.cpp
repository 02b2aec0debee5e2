/*
 * Encodes a finished stereo loop as FLAC in memory. libsndfile expects a file, so five callbacks
 * imitate one on top of the caller's byte vector, sharing a MemorySink that holds the vector and
 * the current position. encode_flac() opens the stream on these callbacks, hands over the frames
 * in one call and closes it; only after closing is the output complete.
 */
#include "tools/cfxpack/sound/audio_encode.h"

#include <algorithm>
#include <cstring>

#include <sndfile.h>

namespace {

// A growing block of memory behind libsndfile's virtual file interface.
struct MemorySink {
    // Belongs to the caller of encode_flac(); the sink only fills it.
    std::vector<uint8_t>* bytes;
    sf_count_t position = 0;
};

sf_count_t sink_length(void* user) {
    return sf_count_t(static_cast<MemorySink*>(user)->bytes->size());
}

sf_count_t sink_seek(sf_count_t offset, int whence, void* user) {
    auto* sink = static_cast<MemorySink*>(user);
    sf_count_t base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? sink->position
                                           : sf_count_t(sink->bytes->size());
    sf_count_t target = base + offset;
    // Only positions before the start are refused. One past the end is allowed, and a later write
    // fills the gap with zeros through resize().
    if (target < 0) return -1;
    sink->position = target;
    return target;
}

sf_count_t sink_read(void* buffer, sf_count_t count, void* user) {
    auto* sink = static_cast<MemorySink*>(user);
    sf_count_t size = sf_count_t(sink->bytes->size());
    // With the position past the end the difference is negative, and max() turns it into a read of
    // 0 bytes.
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - sink->position));
    if (n > 0) std::memcpy(buffer, sink->bytes->data() + sink->position, size_t(n));
    sink->position += n;
    return n;
}

sf_count_t sink_write(const void* buffer, sf_count_t count, void* user) {
    auto* sink = static_cast<MemorySink*>(user);
    size_t end = size_t(sink->position + count);
    // Grows but never shrinks, so the encoder can go back and overwrite its header without losing
    // what follows.
    if (sink->bytes->size() < end) sink->bytes->resize(end);
    std::memcpy(sink->bytes->data() + sink->position, buffer, size_t(count));
    sink->position += count;
    return count;
}

sf_count_t sink_tell(void* user) {
    return static_cast<MemorySink*>(user)->position;
}

}  // namespace

bool encode_flac(const StereoLoop& loop, std::vector<uint8_t>* out) {
    out->clear();
    MemorySink sink{out};
    SF_VIRTUAL_IO io = {sink_length, sink_seek, sink_read, sink_write, sink_tell};
    SF_INFO info = {};
    info.samplerate = loop_rate;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (!file) return false;
    double level = 1.0;  // the smallest file; encoding stays fast
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    std::vector<float> frames(size_t(loop.frames) * 2);
    for (int i = 0; i < loop.frames; ++i) {
        frames[size_t(i) * 2] = loop.left[size_t(i)];
        frames[size_t(i) * 2 + 1] = loop.right[size_t(i)];
    }
    bool ok = sf_writef_float(file, frames.data(), loop.frames) == loop.frames;
    // sf_close() stands first in the condition so that it runs even after a failed write; it also
    // finishes the stream, and its own failure counts.
    ok = sf_close(file) == 0 && ok;
    if (!ok) out->clear();
    return ok && !out->empty();
}
