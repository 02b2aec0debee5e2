/*
 * Builds smooth and cellular noise from a seed. The constructor shuffles a permutation table that
 * gradient looks up; fbm and ridged sum octaves of gradient, and warped feeds fbm back into
 * itself. cells bypasses the table and hashes cell coordinates with the seed. Sampling changes no
 * state, so points can be asked for in any order.
 */
#include "tools/cfxpack/art/noise.h"

#include <algorithm>

namespace {

// Sixteen unit gradients spread evenly around the circle.
struct GradientTable {
    float x[16], y[16];
    GradientTable() {
        for (int i = 0; i < 16; ++i) {
            // The half step starts the angles at 11.25 degrees, so no gradient lies along an axis.
            double a = (i + 0.5) * 3.14159265358979 / 8;
            x[i] = float(std::cos(a));
            y[i] = float(std::sin(a));
        }
    }
};
const GradientTable gradients;

// Slope and curvature are both zero at 0 and 1, so neighbouring lattice cells meet without a
// crease.
inline float fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Each octave is turned by about 37 degrees and shifted, so the octaves' grids never line up.
constexpr float turn_cos = 0.7986f, turn_sin = 0.6018f;
inline Vec2 next_octave(Vec2 p, float lacunarity) {
    return {(turn_cos * p.x - turn_sin * p.y) * lacunarity + 17.13f,
            (turn_sin * p.x + turn_cos * p.y) * lacunarity + 5.71f};
}

}  // namespace

Noise::Noise(uint32_t seed) : seed_(seed) {
    ArtRandom random(seed);
    for (int i = 0; i < 256; ++i)
        perm_[i] = uint8_t(i);
    // A Fisher–Yates shuffle: swapping keeps each value 0…255 in the table exactly once.
    for (int i = 255; i > 0; --i)
        std::swap(perm_[i], perm_[random.next() % uint32_t(i + 1)]);
    // The second copy spares a wrap in gradient, where a table value plus a masked coordinate
    // reaches 510 at most.
    for (int i = 0; i < 256; ++i)
        perm_[256 + i] = perm_[i];
}

float Noise::gradient(float x, float y) const {
    float fx = std::floor(x), fy = std::floor(y);
    // Floor and mask together carry the pattern across zero: x = -0.3 gives cell -1, which becomes
    // 255, with dx = 0.7.
    int ix = int(fx) & 255, iy = int(fy) & 255;
    float dx = x - fx, dy = y - fy;
    auto corner = [&](int cx, int cy, float ox, float oy) {
        int h = perm_[perm_[(ix + cx) & 255] + ((iy + cy) & 255)] & 15;
        return gradients.x[h] * ox + gradients.y[h] * oy;
    };
    float n00 = corner(0, 0, dx, dy), n10 = corner(1, 0, dx - 1, dy);
    float n01 = corner(0, 1, dx, dy - 1), n11 = corner(1, 1, dx - 1, dy - 1);
    float u = fade(dx), v = fade(dy);
    float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    // Unit gradients reach about 0.707 in the middle of a cell, so this factor stretches the
    // result to about ±1.
    return (a + (b - a) * v) * 1.42f;
}

float Noise::fbm(Vec2 p, int octaves, float gain, float lacunarity) const {
    float sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * gradient(p);
        total += amplitude;
        amplitude *= gain;
        p = next_octave(p, lacunarity);
    }
    // Dividing by the summed amplitudes keeps the range independent of the octave count, which
    // must be at least 1.
    return sum / total;
}

float Noise::ridged(Vec2 p, int octaves, float gain, float lacunarity) const {
    float sum = 0, amplitude = 1, total = 0, weight = 1;
    for (int i = 0; i < octaves; ++i) {
        float n = 1 - std::fabs(gradient(p));
        n *= n;
        sum += amplitude * n * weight;
        // Detail is let through only near crests of the octave before: n of 2/3 or more passes the
        // next in full, while low ground stays smooth.
        weight = std::clamp(n * 1.5f, 0.0f, 1.0f);
        total += amplitude;
        amplitude *= gain;
        p = next_octave(p, lacunarity);
    }
    return sum / total;
}

float Noise::warped(Vec2 p, int octaves, float strength, Vec2* q_out, Vec2* r_out) const {
    // The constant offsets read distant parts of the same noise, so the two components do not move
    // together.
    Vec2 q{fbm(p, octaves), fbm(p + Vec2{5.2f, 1.3f}, octaves)};
    Vec2 r{fbm(p + q * strength + Vec2{1.7f, 9.2f}, octaves),
           fbm(p + q * strength + Vec2{8.3f, 2.8f}, octaves)};
    if (q_out) *q_out = q;
    if (r_out) *r_out = r;
    return fbm(p + r * strength, octaves);
}

CellHit Noise::cells(Vec2 p, float jitter) const {
    float fx = std::floor(p.x), fy = std::floor(p.y);
    int ix = int(fx), iy = int(fy);
    Vec2 f{p.x - fx, p.y - fy};
    auto feature = [&](int cx, int cy) {
        // Hashing absolute cell coordinates gives a cell the same point whichever neighbour asks
        // for it.
        uint32_t h = hash3(uint32_t(cx), uint32_t(cy), seed_);
        float jx = float(h & 0xFFFF) / 65535.0f, jy = float(h >> 16) / 65535.0f;
        return Vec2{0.5f + (jx - 0.5f) * jitter, 0.5f + (jy - 0.5f) * jitter};
    };
    // First the nearest feature point, then the distance to the borders around it.
    float best = 1e9f;
    Vec2 best_offset{}, best_cell{};
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            Vec2 cell{float(i), float(j)};
            Vec2 offset = cell + feature(ix + i, iy + j) - f;
            float d = dot(offset, offset);
            if (d < best) {
                best = d;
                best_offset = offset;
                best_cell = cell;
            }
        }
    }
    float edge = 1e9f;
    // This search is centred on the winning cell, not on the cell holding p, and skips the winner
    // itself, whose span is zero.
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            Vec2 cell = best_cell + Vec2{float(i), float(j)};
            Vec2 offset = cell + feature(ix + int(cell.x), iy + int(cell.y)) - f;
            Vec2 between = offset - best_offset;
            float span = dot(between, between);
            if (span < 1e-6f) continue;
            // Distance to the line halfway between two feature points. With offsets (0.2, 0) and
            // (-0.6, 0) the midpoint is (-0.2, 0) and the direction (-1, 0), giving 0.2.
            float d = dot((best_offset + offset) * 0.5f, between * (1 / std::sqrt(span)));
            edge = std::min(edge, d);
        }
    }
    CellHit hit;
    hit.edge_distance = edge;
    hit.centre_distance = std::sqrt(best);
    int cx = ix + int(best_cell.x), cy = iy + int(best_cell.y);
    // A different seed keeps the id unrelated to the hash that placed the point.
    hit.cell_id = hash3(uint32_t(cx), uint32_t(cy), seed_ + 1);
    hit.centre = p + best_offset;
    return hit;
}
