#pragma once
// Building blocks of the ambient loops. A loop is seamless by construction: every oscillator
// makes a whole number of cycles in the loop's length, every envelope and sweep is periodic in
// it, sounds that start near the end ring on into the beginning (they are added modulo the
// length), and filters and the reverb run round the loop until they have settled, so the last
// sample leads into the first exactly as any two neighbours do.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int loop_rate = 44100;

struct StereoLoop {
    int frames = 0;
    std::vector<float> left, right;

    explicit StereoLoop(int frame_count)
        : frames(frame_count), left(size_t(frame_count)), right(size_t(frame_count)) {}
    // Adds to frame i taken round the loop, so tails wrap into the beginning.
    void add(int64_t i, float l, float r) {
        int64_t j = i % frames;
        if (j < 0) j += frames;
        left[size_t(j)] += l;
        right[size_t(j)] += r;
    }
    void mix_in(const StereoLoop& other, float gain);
    // Scales both channels so that the louder peak is `peak`.
    void normalise(float peak);
};

// The whole number of cycles in `frames` nearest to `hz`: the frequency a loop can hold.
int64_t loop_cycles(double hz, int frames);

// 0…1, a raised sine making `cycles` whole turns in the loop; phase in turns.
float periodic(int64_t i, int frames, int64_t cycles, float phase = 0);

// Left and right gains of a constant-power pan, position -1 (left) … 1 (right).
void pan_gains(float position, float* left, float* right);

// A single cycle of a waveform, band-limited, built from its harmonics' amplitudes. Looked up
// by the exact position within the loop, so its pitch never drifts.
class Wavetable {
  public:
    static constexpr int size = 4096;
    // amplitude(h) for harmonics 1 … count; phases are spread so the sum stays smooth.
    template <class Amplitude>
    static Wavetable from_harmonics(int count, Amplitude amplitude, uint32_t phase_seed = 0);

    // The wave at frame i of a loop of `frames` in which it makes `cycles` turns.
    float at(int64_t i, int frames, int64_t cycles) const {
        double turns = double((cycles * i) % frames) / double(frames);
        double position = turns * size;
        int index = int(position);
        float frac = float(position - index);
        return table_[size_t(index)] + (table_[size_t(index) + 1] - table_[size_t(index)]) * frac;
    }

  private:
    std::vector<float> table_ = std::vector<float>(size + 1);
    void add_harmonic(int h, float amplitude, float phase);
    void close() { table_[size] = table_[0]; }
};

template <class Amplitude>
Wavetable Wavetable::from_harmonics(int count, Amplitude amplitude, uint32_t phase_seed) {
    Wavetable wave;
    for (int h = 1; h <= count; ++h) {
        float a = amplitude(h);
        if (a == 0) continue;
        float phase =
            phase_seed ? float((phase_seed * 2654435761u * uint32_t(h)) >> 8) / 16777216.0f : 0;
        wave.add_harmonic(h, a, phase);
    }
    wave.close();
    return wave;
}

// White noise that repeats with the loop: a value in [-1, 1] for each frame and seed.
float loop_noise(int64_t i, uint32_t seed);

// A second-order filter section (low-pass, band-pass or high-pass).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad low_pass(double hz, double q);
    static Biquad band_pass(double hz, double q);
    static Biquad high_pass(double hz, double q);
    // Takes another filter's coefficients and keeps the state (for sweeps).
    void retune(const Biquad& shape) {
        b0 = shape.b0, b1 = shape.b1, b2 = shape.b2, a1 = shape.a1, a2 = shape.a2;
    }
    float run(float x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return float(y);
    }
};

// Runs a filter round the loop twice and keeps the second turn, so the filter's state at the
// start is the one the end of the loop leaves behind.
void filter_round(std::vector<float>& samples, Biquad filter);

// A small hall: a feedback delay network run round the loop until its tail has settled, mixed
// into the loop with that gain.
void add_reverb(StereoLoop& loop, float seconds_to_fade, float wet);
