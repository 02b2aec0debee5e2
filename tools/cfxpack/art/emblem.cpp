/*
 * Computes the emblem from distances alone, with no stored artwork or random state, so repeated
 * calls give equal pixels. For each pixel paint_emblem averages four results of shade in linear
 * values and encodes only the average. Inside shade, each shape is a distance turned into a solid
 * core by smoothstep and a halo by exp; added layers may exceed 1, and to_byte clamps them.
 */
#include "tools/cfxpack/art/emblem.h"

#include <algorithm>
#include <cmath>

#include "tools/cfxpack/art/canvas.h"

namespace {

// A fully saturated colour from a hue in turns.
Rgb spectrum(float hue) {
    // A clamped triangle wave, wrapped by floor so hues outside 0…1 work. For hue 0 the offsets
    // give 1, 0 and 0, which is pure red.
    auto channel = [hue](float offset) {
        float t = hue + offset;
        t -= std::floor(t);
        return clamp01(std::fabs(t * 6 - 3) - 1);
    };
    return {channel(0.0f), channel(2.0f / 3), channel(1.0f / 3)};
}

float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    // Clamping t keeps the nearest point on the segment, which rounds its ends. The end points
    // must differ, or the division is by zero.
    float t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

Rgb shade(float x, float y) {
    const float w = float(emblem_width), h = float(emblem_height);
    const float cx = w / 2, cy = h / 2;
    // The plate: a rounded rectangle with a lit rim.
    float qx = std::max(std::fabs(x - cx) - (w / 2 - 14), 0.0f),
          qy = std::max(std::fabs(y - cy) - (h / 2 - 14), 0.0f);
    // Signed distance to the outline: negative inside, zero on it. Insetting by 14 and rounding by
    // 12 leaves a 2 pixel margin round the plate.
    float corner = std::hypot(qx, qy) - 12;
    Rgb c = mix(Rgb{0.06f, 0.04f, 0.16f}, Rgb{0.015f, 0.01f, 0.05f}, y / h);
    c = mix(c, Rgb{0.0f, 0.0f, 0.0f}, smoothstep(-1.0f, 0.5f, corner));
    c += Rgb{0.35f, 0.3f, 0.6f} * (std::exp(-std::fabs(corner + 1.5f) * 1.2f) * 0.5f);
    // Leaving here keeps the glows of the ring, beads and figure from spilling past the plate.
    if (corner > 0.5f) return c;
    float dx = x - cx, dy = y - cy;
    float r = std::hypot(dx, dy);
    float hue = std::atan2(dy, dx) / 6.2831853f + 0.5f;
    // Light streaks reaching out to both sides.
    c += Rgb{0.5f, 0.6f, 1.0f} *
         (std::exp(-std::fabs(dy) * 0.9f) * std::exp(-std::fabs(dx) / 70) * 0.35f);
    // The prismatic ring and its glow.
    float ring = std::fabs(r - 36);
    c += spectrum(hue) * (smoothstep(3.2f, 1.8f, ring) * 0.95f + std::exp(-ring * 0.35f) * 0.25f);
    // Nine beads of light round the ring.
    for (int k = 0; k < 9; ++k) {
        // y grows downwards, so starting a quarter turn back puts bead 0 at the top.
        float a = 6.2831853f * float(k) / 9 - 1.5708f;
        float bx = cx + 48 * std::cos(a), by = cy + 48 * std::sin(a);
        float d = std::hypot(x - bx, y - by);
        Rgb bead = spectrum(float(k) / 9);
        c += (bead * 0.8f + Rgb{0.3f, 0.3f, 0.3f}) * smoothstep(3.6f, 2.4f, d) +
             bead * (std::exp(-d * 0.45f) * 0.35f);
    }
    // The figure nine: a loop with a tail.
    float loop = std::fabs(std::hypot(dx, dy + 7) - 11);
    // The tail starts at the loop's rightmost point, 11 from its centre, so the two join. Taking
    // the smaller distance then draws them as one stroke, without doubling the glow where they
    // meet.
    float tail = segment_distance(x, y, cx + 11, cy - 7, cx + 3, cy + 21);
    float stroke = std::min(loop, tail);
    c = mix(c, Rgb{1.0f, 0.86f, 0.55f}, smoothstep(3.0f, 1.8f, stroke));
    c += Rgb{1.0f, 0.7f, 0.3f} * (std::exp(-stroke * 0.5f) * 0.25f);
    return c;
}

uint8_t to_byte(float v) {
    v = clamp01(v);
    return uint8_t(std::lround(std::pow(v, 1 / 2.2f) * 255));
}

}  // namespace

std::vector<uint32_t> paint_emblem() {
    std::vector<uint32_t> pixels(size_t(emblem_width) * size_t(emblem_height));
    for (int y = 0; y < emblem_height; ++y) {
        for (int x = 0; x < emblem_width; ++x) {
            // Four samples a pixel keep the curves smooth.
            Rgb sum{};
            for (int s = 0; s < 4; ++s) {
                // The low bit of s picks the column and the high bit the row, giving offsets of
                // 0.25 and 0.75 both ways.
                sum += shade(float(x) + 0.25f + 0.5f * float(s & 1),
                             float(y) + 0.25f + 0.5f * float(s >> 1));
            }
            sum *= 0.25f;
            pixels[size_t(y) * size_t(emblem_width) + size_t(x)] =
                uint32_t(to_byte(sum.r)) << 16 | uint32_t(to_byte(sum.g)) << 8 | to_byte(sum.b);
        }
    }
    return pixels;
}
