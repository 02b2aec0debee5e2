#pragma once
// Deterministic randomness for the picture painters and the synthesiser: integer hashes, a small
// seeded generator, gradient noise with its fractal sums, and cellular (Voronoi) noise. Everything
// follows from the seeds, never from a clock, so a pack is the same every time it is made.

#include <cmath>
#include <cstdint>

inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

inline uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
    return hash32(a ^ hash32(b ^ hash32(c)));
}

// A value in [0, 1) from three integers.
inline float hash_unit(uint32_t a, uint32_t b, uint32_t c) {
    return float(hash3(a, b, c) >> 8) * (1.0f / 16777216.0f);
}

// A seeded stream of numbers for placing things (stars, bells, cells).
class ArtRandom {
  public:
    explicit ArtRandom(uint32_t seed) : state_(hash32(seed) | 1) {}
    uint32_t next() {
        state_ += 0x9E3779B9u;
        return hash32(state_);
    }
    float unit() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

  private:
    uint32_t state_;
};

struct Vec2 {
    float x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float k) {
    return {a.x * k, a.y * k};
}
inline float length(Vec2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Nearest feature points of cellular noise.
struct CellHit {
    float edge_distance;  // distance to the nearest border between two cells
    float centre_distance;
    uint32_t cell_id;  // stable id of the nearest cell
    Vec2 centre;       // its feature point
};

class Noise {
  public:
    explicit Noise(uint32_t seed);

    // Gradient noise, roughly in [-1, 1], smooth, with period 256 in both directions.
    float gradient(float x, float y) const;
    float gradient(Vec2 p) const { return gradient(p.x, p.y); }

    // Fractal sum of octaves, each rotated against the last so no grid shows.
    float fbm(Vec2 p, int octaves, float gain = 0.5f, float lacunarity = 2.0f) const;
    // Sharp crests where the noise crosses zero, in [0, 1].
    float ridged(Vec2 p, int octaves, float gain = 0.5f, float lacunarity = 2.0f) const;
    // The fbm seen through two layers of itself: marbled, smoke-like structure. The two warp
    // vectors come out too, for colouring.
    float warped(Vec2 p, int octaves, float strength, Vec2* q_out = nullptr,
                 Vec2* r_out = nullptr) const;

    // Cellular noise on a jittered grid of cells of size 1.
    CellHit cells(Vec2 p, float jitter = 0.9f) const;

  private:
    uint8_t perm_[512];
    uint32_t seed_;
};
