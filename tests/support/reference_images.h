#pragma once
// Pictures as other programs decode them, for comparing the player's decoders against: the
// command-line tools run as real processes and write PNM files that are read back here.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/process.h"

struct ReferenceImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row 0 at the top
};

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs a tool and gives its exit code, or -1 when it could not be run or did not end in time.
inline int run_tool(const std::vector<std::string>& argv) {
    Process process;
    if (!start_process(argv, &process)) return -1;
    int code = -1;
    if (wait_process(process, 60000, &code) != WaitResult::ended) {
        close_process(process);
        return -1;
    }
    return code;
}

// Reads a binary PPM (P6) or PGM (P5) file with 8-bit samples; empty on any other content.
inline ReferenceImage read_pnm(const std::string& path) {
    std::vector<uint8_t> bytes = read_bytes(path);
    size_t at = 0;
    auto number = [&]() -> int64_t {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else if (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' ||
                       bytes[at] == '\t') {
                ++at;
            } else {
                break;
            }
        }
        int64_t value = -1;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
            value = (value < 0 ? 0 : value * 10) + (bytes[at++] - '0');
        }
        return value;
    };
    if (bytes.size() < 3 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return {};
    const int channels = bytes[1] == '6' ? 3 : 1;
    at = 2;
    int64_t width = number(), height = number(), maxval = number();
    ++at;  // the single white-space character before the samples
    if (width < 1 || height < 1 || maxval != 255) return {};
    if (bytes.size() < at + size_t(width * height * channels)) return {};
    ReferenceImage image;
    image.width = int32_t(width);
    image.height = int32_t(height);
    image.pixels.resize(size_t(width * height));
    const uint8_t* in = bytes.data() + at;
    for (uint32_t& pixel : image.pixels) {
        pixel = channels == 3 ? uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2]
                              : uint32_t(in[0]) * 0x010101u;
        in += channels;
    }
    return image;
}

// djpeg's decoding with its default settings (a warning, exit code 2, still gives a picture).
inline ReferenceImage djpeg_reference(const std::string& jpeg, const std::string& out_pnm) {
    int code = run_tool({"djpeg", "-pnm", "-outfile", out_pnm, jpeg});
    if (code != 0 && code != 2) return {};
    return read_pnm(out_pnm);
}

// ImageMagick's decoding of any picture file it knows, flattened to 8-bit RGB.
inline ReferenceImage magick_reference(const std::string& picture, const std::string& out_ppm) {
    if (run_tool({"convert", picture, "-depth", "8", "ppm:" + out_ppm}) != 0) return {};
    return read_pnm(out_ppm);
}
