/*
 * Synthesises the background sounds as loops meant to repeat without an audible seam.
 * render_loop() makes a loop of the recipe's length, lets the recipe's function add its layers and
 * then sets the level. The layers come from a few shared helpers: held tones counted in whole
 * cycles per loop, struck tones whose tails run on into the loop's start, and noise filtered over
 * two turns. Most renderers finish with reverb, which has to come last to work on every layer. New
 * layers must keep to the same rule: whatever passes the end has to continue at the beginning.
 */
#include "tools/cfxpack/sound/loops.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double two_pi = 6.283185307179586;

// Equal-tempered pitch, in semitones from A 440.
double note(int semitones) {
    // Twelve semitones double the frequency: note(-12) is 220 Hz and note(D4), with D4 = -7, about
    // 293.7 Hz. The 12.0 keeps the division from being cut to whole octaves.
    return 440.0 * std::pow(2.0, semitones / 12.0);
}
constexpr int D2 = -31, A2 = -24, D3 = -19, F3 = -16, A3 = -12, C4 = -9, D4 = -7, E4 = -5, F4 = -4,
              G4 = -2, A4 = 0, C5 = 3, D5 = 5, E5 = 7, F5 = 8, G5 = 10, A5 = 12, C6 = 15, D6 = 17;

float seconds_to_frames(float s) {
    return s * loop_rate;
}

// Eases from 0 to 1 with no slope at either end, so that envelopes built from it have no corners;
// smoothf(0.25) is about 0.156. Values outside 0 to 1 are clamped, so callers may pass any time.
float smoothf(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A held tone from one wavetable, with its own swell.
template <class Envelope>
void add_tone(StereoLoop& loop, const Wavetable& wave, double hz, int detune, float pan, float gain,
              Envelope envelope) {
    // Detune is counted in cycles per loop, not in cents or hertz, which keeps the number of
    // cycles whole. A detune of 1 in a 20-second loop shifts the pitch by 1/20 Hz, whatever the
    // note.
    int64_t cycles = loop_cycles(hz, loop.frames) + detune;
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    for (int i = 0; i < loop.frames; ++i) {
        float v = wave.at(i, loop.frames, cycles) * gain * envelope(i);
        loop.left[size_t(i)] += v * gl;
        loop.right[size_t(i)] += v * gr;
    }
}

// A held tone that moves between two timbres: `blend(i)` 0 gives the first wave, 1 the second.
template <class Blend, class Envelope>
void add_morphing_tone(StereoLoop& loop, const Wavetable& a, const Wavetable& b, double hz,
                       int detune, float pan, float gain, Blend blend, Envelope envelope) {
    // Both waves run at the same cycle count, so they stay in step while the timbre moves from one
    // to the other.
    int64_t cycles = loop_cycles(hz, loop.frames) + detune;
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    for (int i = 0; i < loop.frames; ++i) {
        float x = a.at(i, loop.frames, cycles), y = b.at(i, loop.frames, cycles);
        // A straight mix: a blend of 0.25 gives three quarters of the first wave and one quarter
        // of the second.
        float v = (x + (y - x) * blend(i)) * gain * envelope(i);
        loop.left[size_t(i)] += v * gl;
        loop.right[size_t(i)] += v * gr;
    }
}

// One component of a struck or rubbed sound; its frequency is ratio times the base pitch and need
// not be a whole multiple.
struct Partial {
    double ratio;
    float amplitude;
    float decay_seconds;  // time to fall by 60 dB
};

// A struck sound of decaying partials, starting at `start` seconds with a short soft attack;
// its tail wraps round the loop.
void add_strike(StereoLoop& loop, float start, double hz, std::initializer_list<Partial> partials,
                float pan, float gain, float attack_seconds = 0.004f) {
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    int64_t first = int64_t(seconds_to_frames(start));
    float longest = 0;
    for (const Partial& p : partials)
        longest = std::max(longest, p.decay_seconds);
    // The longest decay sets one span for all the partials. Capping it at the loop's length keeps
    // a strike from going round more than once and piling up on itself.
    int length = std::min(loop.frames, int(seconds_to_frames(longest)));
    float attack = seconds_to_frames(attack_seconds);
    for (const Partial& p : partials) {
        double step = two_pi * hz * p.ratio / loop_rate;
        // Keeps very high partials out. The highest one the present recipes ask for is that of the
        // D6 bell, 1174.7 x 8.93, or about 10.5 kHz.
        if (hz * p.ratio > 18000) continue;
        // 60 dB is a factor of 1000 in amplitude, so exp(-fall * n) reaches 1/1000 after
        // decay_seconds. A 5-second partial is down by 30 dB after 2.5 seconds.
        double fall = std::log(1000.0) / seconds_to_frames(p.decay_seconds);
        for (int n = 0; n < length; ++n) {
            // The ramp rises along half a cosine from 0, reaching 0.5 midway through the attack,
            // so the strike starts without a click.
            float ramp =
                n < attack ? 0.5f - 0.5f * float(std::cos(3.141592653589793 * n / attack)) : 1.0f;
            // The end of the span fades out, so a long tail cannot meet its own start.
            float tail = n > length - 2048 ? float(length - n) / 2048.0f : 1.0f;
            float v =
                float(std::sin(step * n) * std::exp(-fall * n)) * p.amplitude * gain * ramp * tail;
            loop.add(first + n, v * gl, v * gr);
        }
    }
}

// Noise that repeats with the loop, through a filter whose centre moves with the loop.
template <class Centre>
std::vector<float> swept_noise(int frames, uint32_t seed, double q, Centre centre, bool band) {
    std::vector<float> out(static_cast<size_t>(frames));
    Biquad filter = band ? Biquad::band_pass(centre(0), q) : Biquad::low_pass(centre(0), q);
    // The filter remembers past samples, so the first turn serves only to bring it into the state
    // it has at the loop's end. The second turn overwrites the output, and its frame 0 then
    // follows on from the last frame. With a single turn the filter would start from rest and the
    // seam would be heard.
    for (int turn = 0; turn < 2; ++turn) {
        for (int i = 0; i < frames; ++i) {
            // The centre is followed in steps of 32 frames, which saves working out new filter
            // coefficients for every sample. Frame 0 is such a step, so the second turn begins
            // with the right centre again.
            if (i % 32 == 0) {
                filter.retune(band ? Biquad::band_pass(centre(i), q)
                                   : Biquad::low_pass(centre(i), q));
            }
            out[size_t(i)] = filter.run(loop_noise(i, seed));
        }
    }
    return out;
}

// Harmonic amplitudes of a soft saw whose brightness falls off past `bright` harmonics.
auto soft_saw(float bright) {
    // A larger value keeps more of the upper harmonics: the third one gets about 0.12 with bright
    // 3 and about 0.24 with bright 9. The value is captured by copy, as the lambda outlives this
    // call.
    return [bright](int h) { return float(std::exp(-h / bright) / h); };
}

// A voice's spectrum shaped by three formants: a sung vowel.
auto vowel(double f0, double f1, double f2, double f3) {
    return [=](int h) {
        // The formants are fixed in hertz, so the harmonic number is first turned into a
        // frequency. For D3, at 146.8 Hz, the fifth harmonic lies at 734 Hz, near a formant at
        // 780.
        double f = f0 * h;
        if (f > 16000) return 0.0f;
        auto peak = [f](double centre, double width) {
            // The peak falls to one half at a distance of one width from its centre. The small
            // 0.003 added below keeps harmonics between the formants from vanishing.
            double d = (f - centre) / width;
            return 1.0 / (1.0 + d * d);
        };
        return float((peak(f1, 90) + 0.6 * peak(f2, 110) + 0.25 * peak(f3, 160) + 0.003) /
                     std::sqrt(h) * std::exp(-f / 5000));
    };
}

void warm_pad(StereoLoop& loop) {
    int n = loop.frames;
    const int chord[] = {D3, A3, C4, E4, F4};
    const float level[] = {1.0f, 0.8f, 0.55f, 0.45f, 0.35f};
    for (int k = 0; k < 5; ++k) {
        double hz = note(chord[k]);
        // Higher notes get fewer harmonics, so that none goes above about 12 kHz: 81 for D3, 34
        // for F4.
        int count = std::max(1, int(12000 / hz));
        Wavetable dark = Wavetable::from_harmonics(count, soft_saw(3.0f), 11 + k);
        // Differs from the dark table only in the harmonic amplitudes; the count and the last
        // argument are the same.
        Wavetable bright = Wavetable::from_harmonics(count, soft_saw(9.0f), 11 + k);
        // Three voices for each note: the middle one in tune, the outer two 2 cycles per loop
        // below and above it and panned to opposite sides. Over 24 seconds that is 1/12 Hz either
        // way, a very slow drift.
        for (int v = -1; v <= 1; ++v) {
            auto blend = [&](int64_t i) { return periodic(i, n, 2, 0.1f * float(k)) * 0.8f; };
            auto swell = [&](int64_t i) {
                // The rates are 1, 2, 3, 1, 2 for the five notes, so neighbouring notes do not
                // swell together. They have to stay whole numbers for the swell to close at the
                // seam.
                return 0.55f + 0.45f * periodic(i, n, 1 + (k % 3), 0.23f * float(k + v));
            };
            add_morphing_tone(loop, dark, bright, hz, v * 2, float(v) * 0.7f, level[k] * 0.3f,
                              blend, swell);
        }
    }
    add_reverb(loop, 4.0f, 0.35f);
}

void deep_drone(StereoLoop& loop) {
    int n = loop.frames;
    const int tones[] = {D2, A2, D3, A3};
    const float level[] = {1.0f, 0.6f, 0.45f, 0.2f};
    for (int k = 0; k < 4; ++k) {
        double hz = note(tones[k]);
        Wavetable dark = Wavetable::from_harmonics(
            14, [](int h) { return float(1 / std::pow(h, 1.8)); }, 3 + k);
        // The flatter slope makes this the brighter table: the second harmonic has 0.47 of the
        // first, against 0.29 in the dark one.
        Wavetable open = Wavetable::from_harmonics(
            22, [](int h) { return float(1 / std::pow(h, 1.1)); }, 3 + k);
        // Only -1 and +1, with no voice in the middle. The pair is 2 cycles apart, which over 30
        // seconds gives one beat every 15 seconds.
        for (int v = -1; v <= 1; v += 2) {
            auto blend = [&](int64_t i) {
                return periodic(i, n, 1, 0.3f * float(k)) * periodic(i, n, 3);
            };
            auto swell = [&](int64_t i) {
                return 0.7f + 0.3f * periodic(i, n, 2, 0.5f * float(k));
            };
            add_morphing_tone(loop, dark, open, hz, v, float(v) * 0.5f, level[k] * 0.35f, blend,
                              swell);
        }
    }
    // Breath: a band of noise that swells and sinks.
    auto centre = [&](int64_t i) { return 220.0 + 260.0 * periodic(i, n, 2, 0.1f); };
    // Left and right get different seeds but the same centre, so the noise sounds wide while both
    // sides breathe together.
    std::vector<float> l = swept_noise(n, 101, 0.8, centre, true),
                       r = swept_noise(n, 102, 0.8, centre, true);
    for (int i = 0; i < n; ++i) {
        float a = 0.08f * (0.3f + 0.7f * periodic(i, n, 3, 0.6f));
        loop.left[size_t(i)] += l[size_t(i)] * a;
        loop.right[size_t(i)] += r[size_t(i)] * a;
    }
    add_reverb(loop, 5.0f, 0.3f);
}

void soft_bells(StereoLoop& loop) {
    struct Strike {
        float at;
        int pitch;
        float pan, gain;
    };
    const Strike strikes[] = {{0.4f, D5, -0.5f, 1.0f},  {2.3f, A5, 0.4f, 0.7f},
                              {4.1f, F5, -0.2f, 0.8f},  {6.6f, E5, 0.6f, 0.75f},
                              {8.0f, D6, -0.6f, 0.5f},  {10.2f, A4, 0.1f, 0.9f},
                              {12.5f, C6, 0.5f, 0.55f}, {14.1f, G5, -0.3f, 0.7f}};
    // Tails may pass the loop's end: the strike at 14.1 seconds with its 5-second partial runs to
    // 19.1, so in a 16-second loop it sounds on through the first 3.1 seconds.
    for (const Strike& s : strikes) {
        add_strike(loop, s.at, note(s.pitch),
                   {{1.0, 1.0f, 5.0f},
                    {2.0, 0.3f, 3.0f},
                    {2.76, 0.22f, 2.2f},
                    {5.40, 0.1f, 1.2f},
                    {8.93, 0.04f, 0.7f}},
                   s.pan, s.gain * 0.3f);
    }
    int n = loop.frames;
    // One harmonic of amplitude 1, a plain sine. The two tones made from it are about a tenth as
    // loud as the strongest bell, so they stay in the background.
    Wavetable sine = Wavetable::from_harmonics(1, [](int) { return 1.0f; });
    add_tone(loop, sine, note(D4), 0, -0.3f, 0.03f, [&](int64_t i) { return periodic(i, n, 1); });
    add_tone(loop, sine, note(A4), 1, 0.3f, 0.025f,
             [&](int64_t i) { return periodic(i, n, 1, 0.5f); });
    add_reverb(loop, 5.0f, 0.5f);
}

void wind(StereoLoop& loop) {
    int n = loop.frames;
    // One curve drives both the loudness and the filter centre, so a stronger gust is also a
    // brighter one.
    auto gusts = [&](int64_t i, float phase) {
        return 0.25f +
               0.75f * periodic(i, n, 2, phase) * (0.5f + 0.5f * periodic(i, n, 5, phase + 0.3f));
    };
    for (int side = 0; side < 2; ++side) {
        float phase = 0.07f * float(side);
        // The gust moves the centre by octaves rather than by hertz: a gust value of 0.25 gives
        // about 396 Hz, a value of 1 about 909 Hz.
        auto centre = [&](int64_t i) { return 300.0 * std::pow(2.0, 1.6 * gusts(i, phase)); };
        std::vector<float> body = swept_noise(n, 201 + side, 0.9, centre, true);
        auto whistle_centre = [&](int64_t i) {
            return 700.0 + 500.0 * periodic(i, n, 3, phase + 0.2f);
        };
        std::vector<float> whistle = swept_noise(n, 211 + side, 14.0, whistle_centre, true);
        std::vector<float> rumble = swept_noise(
            n, 221 + side, 0.7, [](int64_t) { return 110.0; }, false);
        std::vector<float>& out = side == 0 ? loop.left : loop.right;
        for (int i = 0; i < n; ++i) {
            // The whistle takes the square of the gust and so fades sooner: at 0.5 the body's
            // factor is 0.25 and the whistle's 0.125. The rumble ignores the gusts and fills the
            // lulls.
            float g = gusts(i, phase);
            out[size_t(i)] += body[size_t(i)] * 0.5f * g + whistle[size_t(i)] * 0.5f * g * g +
                              rumble[size_t(i)] * 0.25f;
        }
    }
}

void water(StereoLoop& loop) {
    int n = loop.frames;
    // A bed of rushing water…
    for (int side = 0; side < 2; ++side) {
        auto centre = [&](int64_t i) {
            return 900.0 + 500.0 * periodic(i, n, 7, 0.3f * float(side));
        };
        std::vector<float> bed = swept_noise(n, 301 + side, 0.5, centre, true);
        std::vector<float>& out = side == 0 ? loop.left : loop.right;
        for (int i = 0; i < n; ++i)
            out[size_t(i)] += bed[size_t(i)] * 0.18f;
    }
    // …and many small bubbles, each a tone rising as it closes.
    uint32_t state = 0x51ED2705u;
    // A small number generator with a fixed start, so each rendering places the same bubbles.
    // Unsigned overflow is part of its arithmetic. Dropping 8 bits leaves 24, which a float holds
    // exactly, so the result stays below 1.
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    };
    for (int b = 0; b < 700; ++b) {
        // The five draws for a bubble depend on their order; adding, removing or swapping one
        // changes the bubbles that follow.
        float at = next() * float(n);
        // The power favours low pitches: a draw of 0.5 gives about 1172 Hz instead of 1450. The
        // cube in the amplitude below does the same for quiet bubbles, where 0.5 gives 0.045
        // within a range of 0.03 to 0.15.
        double hz = 500.0 + 1900.0 * std::pow(next(), 1.5f);
        float life = 0.012f + 0.05f * next();
        float amp = 0.03f + 0.12f * std::pow(next(), 3.0f);
        float pan = next() * 1.6f - 0.8f;
        float gl, gr;
        pan_gains(pan, &gl, &gr);
        // After four times its life a bubble has sunk to e^-4, about 2 percent, and can be cut off
        // there.
        int length = int(seconds_to_frames(life * 4));
        double phase = 0;
        for (int k = 0; k < length; ++k) {
            float t = float(k) / loop_rate;
            double f = hz * (1.0 + 0.9 * t / life);
            // The pitch rises during the bubble, to 1.9 times its start when t equals life, so the
            // phase is summed frame by frame; multiplying the current frequency by the time would
            // make it rise too fast.
            phase += two_pi * f / loop_rate;
            float env = std::exp(-t / life) * std::min(1.0f, float(k) / 40.0f);
            float v = float(std::sin(phase)) * env * amp;
            loop.add(int64_t(at) + k, v * gl, v * gr);
        }
    }
    add_reverb(loop, 1.2f, 0.15f);
}

void glass_harmonics(StereoLoop& loop) {
    int n = loop.frames;
    Wavetable glass = Wavetable::from_harmonics(3, [](int h) {
        return h == 1 ? 1.0f : h == 2 ? 0.12f : 0.04f;
    });
    const int tones[] = {A4, D5, E5, A5, D6};
    for (int k = 0; k < 5; ++k) {
        for (int v = -1; v <= 1; v += 2) {
            // A quick tremble, whose rate goes from 60 to 112 over the five tones, on top of a
            // slow swell at rate 1 or 2.
            auto shimmer = [&](int64_t i) {
                return (0.75f + 0.25f * periodic(i, n, 60 + 13 * k, 0.1f * float(v))) *
                       (0.3f + 0.7f * periodic(i, n, 1 + k % 2, 0.2f * float(k)));
            };
            // The sign changes with k, so the lower voice of a pair sits on the right for one tone
            // and on the left for the next.
            add_tone(loop, glass, note(tones[k]), v, float(v) * 0.6f * (k % 2 ? 1 : -1), 0.09f,
                     shimmer);
        }
    }
    add_reverb(loop, 6.0f, 0.45f);
}

void ocean(StereoLoop& loop) {
    int n = loop.frames;
    const float crests[] = {0.0f, 6.3f, 12.1f, 18.4f};
    // The swell of each breaking wave, added round the loop.
    std::vector<float> swell(size_t(n), 0.0f);
    for (float crest : crests) {
        int64_t start = int64_t(seconds_to_frames(crest));
        int length = int(seconds_to_frames(9.0f));
        for (int k = 0; k < length; ++k) {
            float t = float(k) / loop_rate;
            float rise = smoothf(t / 1.6f);
            // A wave rises for 1.6 seconds, then dies away to 37 percent every 2.2 seconds, and
            // the last factor takes it to zero over its ninth second.
            float env =
                rise * std::exp(-std::max(0.0f, t - 1.6f) / 2.2f) * smoothf((9.0f - t) / 1.0f);
            // The wave that starts at 18.4 seconds lasts until 27.4, so in a 24-second loop its
            // end lands in the first 3.4 seconds. Waves overlap and add, so the swell may exceed
            // 1; the limits further down allow for that.
            swell[size_t((start + k) % n)] += env;
        }
    }
    for (int side = 0; side < 2; ++side) {
        int lag = side * 2200;
        // The right side hears each wave 2200 frames later. Adding n before the remainder keeps
        // the index from going negative at the start of the loop.
        auto level = [&](int64_t i) { return swell[size_t((i + n - lag) % n)]; };
        auto centre = [&](int64_t i) { return 250.0 + 2600.0 * std::min(1.0f, level(i)); };
        std::vector<float> surf = swept_noise(n, 401 + side, 0.6, centre, false);
        std::vector<float> hiss = swept_noise(
            n, 411 + side, 0.7, [](int64_t) { return 5200.0; }, true);
        std::vector<float>& out = side == 0 ? loop.left : loop.right;
        for (int i = 0; i < n; ++i) {
            // Overlapping waves are held at 1.2. The surf keeps a floor of 0.12 between waves,
            // while the hiss goes with the square and is heard mainly at the crests.
            float s = std::min(1.2f, level(i));
            out[size_t(i)] +=
                surf[size_t(i)] * (0.12f + 0.5f * s) + hiss[size_t(i)] * 0.12f * s * s;
        }
    }
}

void choir(StereoLoop& loop) {
    int n = loop.frames;
    const int chord[] = {D3, A3, D4, F4};
    for (int k = 0; k < 4; ++k) {
        double hz = note(chord[k]);
        int count = int(15000 / hz);
        // The tables are made anew for each note because the vowel's formants stay at the same
        // frequencies while the harmonics move with the pitch.
        Wavetable ah = Wavetable::from_harmonics(count, vowel(hz, 780, 1150, 2800), 21 + k);
        Wavetable oo = Wavetable::from_harmonics(count, vowel(hz, 360, 720, 2400), 21 + k);
        for (int v = -1; v <= 1; ++v) {
            auto blend = [&](int64_t i) {
                return periodic(i, n, 1, 0.15f * float(k) + 0.05f * float(v));
            };
            auto breath = [&](int64_t i) {
                return 0.6f + 0.4f * periodic(i, n, 2 + k % 2, 0.3f * float(k));
            };
            add_morphing_tone(loop, ah, oo, hz, v * 3, float(v) * 0.65f, 0.16f, blend, breath);
        }
    }
    add_reverb(loop, 5.0f, 0.4f);
}

void kalimba(StereoLoop& loop) {
    const int pattern[] = {D4, A4, F4, C5, D5, A4, E5, C5, D4, G4, F4, A4,
                           D5, C5, A4, F4, E4, A4, D5, F5, E5, C5, A4, G4};
    // 24 steps of 0.75 seconds make 18 seconds, the length this recipe is given in loop_recipes(),
    // so the figure starts again in time. A change to the step, the number of notes or that length
    // must keep them equal.
    const float step = 0.75f;
    for (int k = 0; k < 24; ++k) {
        // Leaves out steps 5, 7, 11, 15, 17 and 23, so 18 of the 24 notes sound.
        if (k % 6 == 5 || k % 8 == 7) continue;  // rests give the figure room to breathe
        float pan = (k % 2 ? 0.35f : -0.35f);
        float gain = (k % 4 == 0 ? 0.34f : 0.24f);
        add_strike(
            loop, 0.2f + step * float(k), note(pattern[k]),
            {{1.0, 1.0f, 2.2f}, {2.0, 0.05f, 0.8f}, {5.95, 0.16f, 0.25f}, {12.1, 0.04f, 0.08f}},
            pan, gain, 0.002f);
    }
    // Echoes a dotted step apart, alternating sides; they wrap round the loop like the rest.
    StereoLoop dry = loop;
    // The echoes read from the copy made before them, so no echo is echoed again. They come 1.125,
    // 2.25 and 3.375 seconds after the note, at 0.38, 0.144 and 0.055 of its level.
    int delay = int(seconds_to_frames(step * 1.5f));
    float feedback = 0.38f;
    for (int e = 1; e <= 3; ++e) {
        float g = std::pow(feedback, float(e));
        for (int i = 0; i < loop.frames; ++i) {
            float l = dry.left[size_t(i)], r = dry.right[size_t(i)];
            if (e % 2)
                loop.add(int64_t(i) + int64_t(delay) * e, r * g, l * g);
            else
                loop.add(int64_t(i) + int64_t(delay) * e, l * g, r * g);
        }
    }
    add_reverb(loop, 3.0f, 0.3f);
}

void singing_bowl(StereoLoop& loop) {
    int n = loop.frames;
    Wavetable sine = Wavetable::from_harmonics(1, [](int) { return 1.0f; });
    const double base = note(D3) * 1.5;  // A3, a fifth above the drone
    // Only ratio and amplitude are used for these held tones, so the decay is left at 0. These
    // entries must not go to add_strike(), which divides by the decay.
    const Partial modes[] = {{1.0, 1.0f, 0}, {2.71, 0.45f, 0}, {5.08, 0.2f, 0}, {8.2, 0.07f, 0}};
    for (int m = 0; m < 4; ++m) {
        // Each mode of a bowl is a pair of close tones; their slow beating is the bowl's voice.
        for (int side = 0; side < 2; ++side) {
            auto wobble = [&](int64_t i) {
                return 0.65f + 0.35f * periodic(i, n, 3 + m, 0.25f * float(side));
            };
            // The second tone of each pair is 8, 12, 16 or 20 cycles per loop higher, which over
            // 20 seconds makes beats of 0.4, 0.6, 0.8 and 1 Hz, faster for the higher modes.
            add_tone(loop, sine, base * modes[m].ratio, side * (8 + 4 * m), side ? 0.5f : -0.5f,
                     modes[m].amplitude * 0.12f, wobble);
        }
    }
    // Two strikes half a loop apart, so they stay evenly spaced as the 20-second loop repeats.
    for (float at : {1.0f, 11.0f}) {
        add_strike(loop, at, base,
                   {{1.0, 0.9f, 9.0f}, {2.71, 0.5f, 6.0f}, {5.08, 0.25f, 3.5f}, {8.2, 0.1f, 2.0f}},
                   at < 5 ? -0.2f : 0.2f, 0.18f, 0.006f);
    }
    add_reverb(loop, 4.0f, 0.3f);
}

}  // namespace

const std::vector<LoopRecipe>& loop_recipes() {
    // Built on the first call and kept until the program ends, so references to it stay valid.
    // There are ten recipes, as many as the pack has sample banks.
    static const std::vector<LoopRecipe> recipes = {
        {"warm pad", "a D minor ninth chord of soft detuned voices that slowly open and close", 24,
         warm_pad},
        {"deep drone", "low D and A with a slow beating and a breath of filtered noise", 30,
         deep_drone},
        {"soft bells", "glassy bells struck now and then over a faint bed, in a large hall", 16,
         soft_bells},
        {"wind", "gusts of wind with a thin whistle in the high band", 20, wind},
        {"water", "a brook: rushing water and many small bubbles", 12, water},
        {"glass harmonics", "high shimmering tones, as of wet glass rims", 20, glass_harmonics},
        {"ocean", "four waves breaking on a beach, near and far", 24, ocean},
        {"choir", "a wordless choir moving between 'ah' and 'oo'", 24, choir},
        {"kalimba", "a slow kalimba figure in D minor with echoes", 18, kalimba},
        {"singing bowl", "a singing bowl, rubbed and now and then struck", 20, singing_bowl},
    };
    return recipes;
}

StereoLoop render_loop(const LoopRecipe& recipe) {
    StereoLoop loop(recipe.seconds * loop_rate);
    recipe.render(loop);
    // Comes last because the layers are simply added up with no limit on the way; the gains in the
    // renderers therefore set the balance between layers, not the final level.
    loop.normalise(0.5f);
    return loop;
}
