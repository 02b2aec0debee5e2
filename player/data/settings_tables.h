#pragma once

#include <cstdint>

// Tables indexed by fields of SettingsRecord.
struct RenderSize {
    int32_t width;
    int32_t height;
};

constexpr int render_size_count = 14;
constexpr int depth_bits_count = 5;
constexpr int renew_time_count = 14;

extern const RenderSize render_sizes[render_size_count];  // screensize_index
extern const int32_t depth_bits[depth_bits_count];        // color_depth_index
extern const int32_t renew_times[renew_time_count];       // renew_time_index, seconds; 0 is once
