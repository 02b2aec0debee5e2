#pragma once
// A picture in linear light while it is painted, and the small colour helpers the painters share.
// Painters add light freely (glows, stars, emission); `finish` tone-maps it into 8-bit sRGB.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb operator*(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(float k, Rgb a) {
    return a * k;
}
inline Rgb& operator+=(Rgb& a, Rgb b) {
    return a = a + b;
}
inline Rgb& operator*=(Rgb& a, float k) {
    return a = a * k;
}

inline float clamp01(float x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}
inline float mix(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Rgb mix(Rgb a, Rgb b, float t) {
    return a + (b - a) * t;
}
inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float luminance(Rgb c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// An sRGB colour written as 0xRRGGBB, in linear light.
Rgb srgb(uint32_t hex);

// exp(-density × absorption) per channel: light left after passing through a tinted medium.
inline Rgb transmit(Rgb absorption, float density) {
    return {std::exp(-absorption.r * density), std::exp(-absorption.g * density),
            std::exp(-absorption.b * density)};
}

// A colour ramp through evenly spaced stops, t in 0…1 (clamped).
class Gradient {
  public:
    Gradient(std::initializer_list<uint32_t> stops);
    Rgb at(float t) const;

  private:
    std::vector<Rgb> stops_;
};

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    Rgb& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Adds a round glow of that colour, gaussian with the radius as its sigma.
    void add_glow(float cx, float cy, float radius, Rgb colour);
};

// Last steps of every picture: exposure, a soft vignette, a filmic curve, sRGB, a little grain
// (which also keeps smooth skies free of bands), then 8-bit samples, three per pixel.
struct FinishStyle {
    float exposure = 1.0f;
    float vignette = 0.25f;  // darkening at the corners, 0…1
    float grain = 0.012f;    // amplitude of the film grain in output units
    uint32_t grain_seed = 1;
};
std::vector<uint8_t> finish(const Canvas& canvas, const FinishStyle& style);
