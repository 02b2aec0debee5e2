#pragma once
// Small helpers of the sound tests: synthesised sound files and measurements of rendered
// interleaved stereo.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "tests/support/temp_folder.h"

inline std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes bank n ("datas.n") into the folder, scrambled as the pack ships it.
inline void write_bank(const std::filesystem::path& folder, int n, std::vector<uint8_t> bytes) {
    scramble_buffer(bytes.data(), int32_t(bytes.size()), bank_seed, scramble_width);
    write_file_bytes(folder / ("datas." + std::to_string(n)), bytes);
}

// A 16-bit PCM WAV file of `frames` frames; channel c holds a sine of freqs[c] Hz (0: silence).
inline std::vector<uint8_t> make_sine_wav(int rate, int frames, std::vector<double> freqs,
                                          double amplitude = 0.5) {
    const int channels = static_cast<int>(freqs.size());
    const uint32_t data_bytes = uint32_t(frames) * channels * 2;
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + data_bytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    put32(uint32_t(rate) * channels * 2);
    put16(uint16_t(channels * 2));
    put16(16);
    tag("data");
    put32(data_bytes);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            double v = freqs[c] > 0 ? amplitude * std::sin(2 * M_PI * freqs[c] * f / rate) : 0;
            put16(uint16_t(int16_t(std::lround(v * 32767))));
        }
    }
    return out;
}

// Root mean square of one channel (0 left, 1 right) of interleaved stereo, frames [from, to).
inline double channel_rms(const std::vector<float>& stereo, int channel, size_t from = 0,
                          size_t to = SIZE_MAX) {
    to = std::min(to, stereo.size() / 2);
    if (from >= to) return 0;
    double sum = 0;
    for (size_t f = from; f < to; ++f)
        sum += double(stereo[2 * f + channel]) * stereo[2 * f + channel];
    return std::sqrt(sum / double(to - from));
}

// The frequency of a clean tone on one channel, from its rising zero crossings.
inline double tone_frequency(const std::vector<float>& stereo, int channel, int rate) {
    size_t frames = stereo.size() / 2;
    long first = -1, last = -1, count = 0;
    for (size_t f = 1; f < frames; ++f) {
        if (stereo[2 * (f - 1) + channel] < 0 && stereo[2 * f + channel] >= 0) {
            if (first < 0) first = long(f);
            last = long(f);
            ++count;
        }
    }
    if (count < 2) return 0;
    return double(count - 1) * rate / double(last - first);
}

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;  // interleaved, full scale ±1
};

// Reads a PCM WAV file: the fmt chunk, then the data chunk (to the end of the file when the
// writer left its size open).
inline Wav read_wav(const std::filesystem::path& path) {
    Wav wav;
    auto bytes = read_file_bytes(path);
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return wav;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = u32(at + 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
            wav.channels = u16(at + 10);
            wav.rate = int(u32(at + 12));
            wav.bits = u16(at + 22);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            size_t end = std::min(bytes.size(), at + 8 + size_t(size));
            for (size_t p = at + 8; p + 2 <= end && wav.bits == 16; p += 2)
                wav.samples.push_back(float(int16_t(u16(p))) / 32768.0f);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}
