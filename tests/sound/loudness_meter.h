#pragma once
// Loudness of interleaved stereo as the broadcast meters measure it: K-weighting (a high shelf
// of about +4 dB above 1.5 kHz, then a high pass at 38 Hz, their coefficients worked out for
// the rate), mean square over 400 ms blocks every 100 ms, and the integrated loudness of the
// blocks above the absolute gate of −70 LUFS and the relative gate 10 LU below the mean of
// those. Also the sample peak, in dBFS.

#include <cmath>
#include <vector>

struct Loudness {
    double integrated_lufs = -HUGE_VAL;
    double peak_dbfs = -HUGE_VAL;
};

namespace loudness_detail {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double step(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

inline Biquad high_shelf(double rate) {
    const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(M_PI * f0 / rate);
    const double vh = std::pow(10.0, gain_db / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

inline Biquad high_pass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(M_PI * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace loudness_detail

inline Loudness measure_loudness(const std::vector<float>& stereo, int rate) {
    using namespace loudness_detail;
    Loudness result;
    const size_t frames = stereo.size() / 2;
    std::vector<double> weighted_square(frames, 0.0);
    double peak = 0;
    for (int c = 0; c < 2; ++c) {
        Biquad shelf = high_shelf(rate), pass = high_pass(rate);
        for (size_t f = 0; f < frames; ++f) {
            double x = stereo[2 * f + size_t(c)];
            peak = std::max(peak, std::fabs(x));
            double y = pass.step(shelf.step(x));
            weighted_square[f] += y * y;
        }
    }
    result.peak_dbfs = peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
    const size_t block = size_t(rate) * 4 / 10, hop = size_t(rate) / 10;
    std::vector<double> blocks;  // mean square of each block, both channels summed
    for (size_t start = 0; start + block <= frames; start += hop) {
        double sum = 0;
        for (size_t f = start; f < start + block; ++f)
            sum += weighted_square[f];
        blocks.push_back(sum / double(block));
    }
    auto lufs = [](double mean_square) { return -0.691 + 10 * std::log10(mean_square); };
    auto gated_mean = [&](double gate_lufs) {
        double sum = 0;
        int count = 0;
        for (double z : blocks) {
            if (z > 0 && lufs(z) > gate_lufs) {
                sum += z;
                ++count;
            }
        }
        return count > 0 ? sum / count : 0.0;
    };
    double absolute = gated_mean(-70.0);
    if (absolute <= 0) return result;
    double relative = gated_mean(lufs(absolute) - 10.0);
    if (relative > 0) result.integrated_lufs = lufs(relative);
    return result;
}
