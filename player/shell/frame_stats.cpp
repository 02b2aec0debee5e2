/*
 * Counts presented frames and, at a normal exit, writes the count and the time they spanned to the
 * path taken from the environment. The variable is read once, at the first frame, so later changes
 * to it have no effect. A run that presents no frame never registers the writer and leaves no
 * file.
 */
#include "player/shell/frame_stats.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct FrameStats {
    bool asked = false;
    std::string path;
    uint64_t frames = 0;
    uint64_t first_ms = 0;
    uint64_t last_ms = 0;
};

FrameStats& stats() {
    static FrameStats state = [] {
        FrameStats s;
        const char* path = std::getenv("CFXPLAYER_STATS");
        s.asked = path && *path;
        if (s.asked) s.path = path;
        return s;
    }();
    return state;
}

// The real clock, whatever clock the show runs on.
uint64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void write_stats() {
    const FrameStats& s = stats();
    FILE* file = std::fopen(s.path.c_str(), "w");
    if (!file) return;
    std::fprintf(file, "frames %llu\nmilliseconds %llu\n",
                 static_cast<unsigned long long>(s.frames),
                 static_cast<unsigned long long>(s.last_ms - s.first_ms));
    std::fclose(file);
}

}  // namespace

void note_frame_presented() {
    FrameStats& s = stats();
    if (!s.asked) return;
    s.last_ms = now_ms();
    if (s.frames++ == 0) {
        s.first_ms = s.last_ms;
        // The state was constructed before this registration, so write_stats runs before its
        // destructor and the path is still valid.
        std::atexit(write_stats);
    }
}
