/*
 * Decodes packed sRGB into linear light, samples colour ramps, sums glows into a canvas and
 * finally turns that canvas into bytes. Gradient decodes its stops once, so its blends happen in
 * the same linear space as the canvas pixels. Glows only add to what is there, so their order does
 * not matter; finish reads the canvas without changing it and is where values are encoded back to
 * sRGB.
 */
#include "tools/cfxpack/art/canvas.h"

#include "tools/cfxpack/art/noise.h"

namespace {

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
    c = clamp01(c);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// A filmic shoulder: highlights roll off instead of clipping, so glows keep their colour.
float filmic(float x) {
    x = std::max(0.0f, x);
    return (x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f);
}

}  // namespace

Rgb srgb(uint32_t hex) {
    return {srgb_to_linear(float((hex >> 16) & 255) / 255),
            srgb_to_linear(float((hex >> 8) & 255) / 255), srgb_to_linear(float(hex & 255) / 255)};
}

Gradient::Gradient(std::initializer_list<uint32_t> stops) {
    for (uint32_t hex : stops)
        stops_.push_back(srgb(hex));
}

Rgb Gradient::at(float t) const {
    if (stops_.size() == 1) return stops_[0];
    float position = clamp01(t) * float(stops_.size() - 1);
    // At t = 1 the position is the last stop itself, so the cap keeps i + 1 in range: four stops
    // give position 3, i = 2 and a blend of 1. The ramp needs at least one stop.
    size_t i = std::min(size_t(position), stops_.size() - 2);
    return mix(stops_[i], stops_[i + 1], smoothstep(0, 1, position - float(i)));
}

void Canvas::add_glow(float cx, float cy, float radius, Rgb colour) {
    // At 3.5 sigma the gaussian has fallen to about 0.002, so the edge of the square is not seen.
    // A centre off the canvas still lights the part of the box that overlaps it.
    int reach = int(std::ceil(radius * 3.5f));
    int x0 = std::max(0, int(cx) - reach), x1 = std::min(width - 1, int(cx) + reach);
    int y0 = std::max(0, int(cy) - reach), y1 = std::min(height - 1, int(cy) + reach);
    float k = -0.5f / (radius * radius);
    for (int y = y0; y <= y1; ++y) {
        float dy = float(y) + 0.5f - cy;
        for (int x = x0; x <= x1; ++x) {
            float dx = float(x) + 0.5f - cx;
            at(x, y) += colour * std::exp((dx * dx + dy * dy) * k);
        }
    }
}

std::vector<uint8_t> finish(const Canvas& canvas, const FinishStyle& style) {
    std::vector<uint8_t> out(size_t(canvas.width) * size_t(canvas.height) * 3);
    float half_diagonal =
        std::sqrt(float(canvas.width * canvas.width + canvas.height * canvas.height)) / 2;
    size_t i = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            Rgb c = canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] * style.exposure;
            float dx = float(x) - float(canvas.width) / 2, dy = float(y) - float(canvas.height) / 2;
            float r = std::sqrt(dx * dx + dy * dy) / half_diagonal;
            // r is 0 in the middle and about 1 at the corners, where a vignette of 0.25 leaves
            // roughly 0.75 of the light.
            c *= 1 - style.vignette * smoothstep(0.35f, 1.05f, r);
            // Two uniform values minus 1 give a triangular spread centred on zero. One value
            // serves all three channels, so the grain shifts brightness rather than tint.
            float grain = (hash_unit(uint32_t(x), uint32_t(y), style.grain_seed) +
                           hash_unit(uint32_t(x), uint32_t(y), style.grain_seed + 7) - 1) *
                          style.grain;
            float channels[3] = {c.r, c.g, c.b};
            for (float channel : channels) {
                float v = linear_to_srgb(filmic(channel)) + grain;
                out[i++] = uint8_t(std::lround(clamp01(v) * 255));
            }
        }
    }
    return out;
}
