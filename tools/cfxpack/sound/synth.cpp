/*
 * Computes the signal maths behind the loop building blocks on plain sample arrays, with no state
 * kept between calls. Oscillators and envelopes take their phase from a whole cycle count, as
 * loop_cycles gives it, reduced modulo the frame count. Filter shapes come from the Biquad
 * factories by way of make, and filter_round applies one in place. mix_in and add_reverb change
 * the level, so normalise has to come after them.
 */
#include "tools/cfxpack/sound/synth.h"

#include <algorithm>
#include <cmath>

#include "tools/cfxpack/art/noise.h"  // hash32

namespace {

constexpr double two_pi = 6.283185307179586;

// Divides everything by a0, as Biquad::run has no a0 term. The history fields stay zero, so a new
// filter starts from silence.
Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad f;
    f.b0 = b0 / a0, f.b1 = b1 / a0, f.b2 = b2 / a0, f.a1 = a1 / a0, f.a2 = a2 / a0;
    return f;
}

}  // namespace

void StereoLoop::mix_in(const StereoLoop& other, float gain) {
    for (int i = 0; i < frames && i < other.frames; ++i) {
        left[size_t(i)] += other.left[size_t(i)] * gain;
        right[size_t(i)] += other.right[size_t(i)] * gain;
    }
}

void StereoLoop::normalise(float peak) {
    float top = 0;
    for (int i = 0; i < frames; ++i) {
        top = std::max(top, std::max(std::fabs(left[size_t(i)]), std::fabs(right[size_t(i)])));
    }
    if (top <= 0) return;
    float gain = peak / top;
    for (int i = 0; i < frames; ++i) {
        left[size_t(i)] *= gain;
        right[size_t(i)] *= gain;
    }
}

int64_t loop_cycles(double hz, int frames) {
    // Over 441000 frames 55.03 Hz gives 550.3, so 550 cycles. A very slow hz would round to 0 and
    // stand still, hence at least 1.
    return std::max<int64_t>(1, std::llround(hz * double(frames) / loop_rate));
}

float periodic(int64_t i, int frames, int64_t cycles, float phase) {
    // Taking the remainder in integers keeps the phase exact: frame `frames` gives the same value
    // as frame 0.
    double turns = double((cycles * i) % frames) / double(frames) + phase;
    return float(0.5 + 0.5 * std::sin(two_pi * turns));
}

void pan_gains(float position, float* left, float* right) {
    double angle = (std::clamp(position, -1.0f, 1.0f) + 1) * 0.25 * 3.141592653589793;
    *left = float(std::cos(angle));
    *right = float(std::sin(angle));
}

void Wavetable::add_harmonic(int h, float amplitude, float phase) {
    for (int i = 0; i < size; ++i) {
        // Fills entries 0 to size - 1 only. The extra last entry, which at() reads when
        // interpolating, is set by close() after the last harmonic.
        table_[size_t(i)] += amplitude * float(std::sin(two_pi * (double(h) * i / size + phase)));
    }
}

float loop_noise(int64_t i, uint32_t seed) {
    uint32_t h = hash32(uint32_t(i) * 0x9E3779B1u ^ hash32(seed + 0x1234567u));
    // 24 bits divided by 2^23 span 0 to just under 2, and a float holds them exactly.
    return float(h >> 8) / 8388608.0f - 1.0f;
}

Biquad Biquad::low_pass(double hz, double q) {
    double w = two_pi * hz / loop_rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::band_pass(double hz, double q) {
    double w = two_pi * hz / loop_rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::high_pass(double hz, double q) {
    double w = two_pi * hz / loop_rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void filter_round(std::vector<float>& samples, Biquad filter) {
    for (float x : samples)
        filter.run(x);
    for (float& x : samples)
        x = filter.run(x);
}

void add_reverb(StereoLoop& loop, float seconds_to_fade, float wet) {
    // Four delay lines of lengths with no common factor, mixed by a Householder matrix, each
    // with a gentle low-pass so the tail darkens as it fades.
    const int lengths[4] = {1913, 2591, 3203, 4127};
    std::vector<float> lines[4];
    int positions[4] = {0, 0, 0, 0};
    float gains[4], damp[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        lines[k].assign(size_t(lengths[k]), 0.0f);
        // Low notes lose 60 dB in seconds_to_fade: with 2 seconds, 4127 frames give 10^-0.14,
        // about 0.72 per pass.
        gains[k] = float(std::pow(10.0, -3.0 * lengths[k] / (loop_rate * double(seconds_to_fade))));
    }
    std::vector<float> out_left(size_t(loop.frames)), out_right(size_t(loop.frames));
    // Three turns round the loop: by the third the tail of the end has reached the start.
    for (int turn = 0; turn < 3; ++turn) {
        for (int i = 0; i < loop.frames; ++i) {
            float input = (loop.left[size_t(i)] + loop.right[size_t(i)]) * 0.5f;
            float taps[4];
            for (int k = 0; k < 4; ++k)
                taps[k] = lines[k][size_t(positions[k])];
            float sum = (taps[0] + taps[1] + taps[2] + taps[3]) * 0.5f;
            for (int k = 0; k < 4; ++k) {
                // sum is half the total, so this reflection keeps the energy: taps 1, 0, 0, 0
                // become 0.5, -0.5, -0.5, -0.5. Only gains and damp make the tail fade.
                float back = (taps[k] - sum) * gains[k];
                damp[k] += (back - damp[k]) * 0.45f;
                lines[k][size_t(positions[k])] = damp[k] + input * 0.35f;
                positions[k] = (positions[k] + 1) % lengths[k];
            }
            if (turn == 2) {
                out_left[size_t(i)] = taps[0] - taps[2] + taps[1] * 0.5f;
                out_right[size_t(i)] = taps[1] - taps[3] + taps[2] * 0.5f;
            }
        }
    }
    for (int i = 0; i < loop.frames; ++i) {
        loop.left[size_t(i)] += out_left[size_t(i)] * wet;
        loop.right[size_t(i)] += out_right[size_t(i)] * wet;
    }
}
