// Landscapes: a coastline seen from high above, mountain ridges at dusk, the moon over the sea,
// and light playing on the sea floor.

#include <vector>

#include "tools/cfxpack/art/painters.h"

namespace {

// A height for every pixel, so that slopes come from neighbours instead of more noise.
struct HeightMap {
    int width, height;
    std::vector<float> values;
    // The pixel count is multiplied as size_t, so a large canvas can't overflow int; the vector
    // starts filled with zeros.
    HeightMap(int w, int h) : width(w), height(h), values(size_t(w) * size_t(h)) {}
    // Writable access without a bounds check: x and y must already lie inside the map.
    float& at(int x, int y) { return values[size_t(y) * size_t(width) + size_t(x)]; }
    // Clamps the position, so a pixel on the border can ask for its missing neighbour and gets the
    // border value itself. Needs a map of at least one pixel, as the upper bound must not fall
    // below zero.
    float get(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return values[size_t(y) * size_t(width) + size_t(x)];
    }
};

}  // namespace

// Works in two passes. The whole height map has to be filled first, because shading a land pixel
// reads the heights to its right and below it, which a single pass would not have computed yet.
void paint_coastline(Canvas& canvas) {
    Noise land(111), moisture(112), clouds(113), surf(114);
    int w = canvas.width, h = canvas.height;
    float unit = 1.0f / float(h);
    HeightMap map(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Both axes are divided by the height, so x runs up to the aspect ratio and noise
            // features are not stretched on wide canvases.
            Vec2 p{float(x) * unit, float(y) * unit};
            map.at(x, y) =
                land.fbm(p * 1.9f, 9, 0.52f) + 0.32f * land.fbm(p * 0.55f + Vec2{4, 9}, 3) - 0.04f;
        }
    }
    Gradient ground{0xD9C89C, 0x6E9443, 0x3D6B2E, 0x2C4F25, 0x7A6A4E, 0x8E8982, 0xF4F4F2};
    Rgb shallow = srgb(0x3CC3C6), deep = srgb(0x0A2C57), sand = srgb(0xE3D3A6),
        dry = srgb(0xA99B63);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Vec2 p{float(x) * unit, float(y) * unit};
            float e = map.get(x, y);
            float cover = smoothstep(0.12f, 0.62f, clouds.fbm(p * 2.2f + Vec2{1, 3}, 7));
            // Samples the cloud field again at a small offset and with fewer octaves, so the
            // shadow has the cloud's shape but sits beside it and has less fine detail.
            float shadow = smoothstep(0.12f, 0.62f, clouds.fbm(p * 2.2f + Vec2{1.025f, 3.03f}, 5));
            Rgb c;
            // The sign of the height separates sea from land, with the shoreline at zero.
            if (e < 0) {
                float depth = -e;
                c = mix(shallow, deep, smoothstep(0.0f, 0.22f, depth));
                // With its edges reversed, smoothstep falls as the value grows: 1 at depth 0 and 0
                // from depth 0.03. The same trick is used for other fades here.
                c = mix(c, sand, smoothstep(0.03f, 0.0f, depth) * 0.7f);
                float foam = smoothstep(0.010f, 0.0f, depth) *
                             (0.55f + 0.45f * surf.gradient(p.x * 300, p.y * 300));
                // A second, fainter line of surf off the shore: the two ramps overlap only between
                // depths 0.012 and 0.028 and peak at 0.018, where they add 0.25.
                foam +=
                    smoothstep(0.028f, 0.018f, depth) * smoothstep(0.012f, 0.018f, depth) * 0.25f;
                c = mix(c, Rgb{0.85f, 0.9f, 0.92f}, clamp01(foam));
                c = c * (0.9f + 0.1f * surf.fbm(p * 40, 3));
            } else {
                float height = e / 0.55f;
                c = ground.at(0.08f + height * 0.95f);
                float wet = moisture.fbm(p * 3.1f, 5);
                c = mix(c, dry,
                        smoothstep(0.0f, 0.5f, wet) * smoothstep(0.7f, 0.3f, height) * 0.6f);
                // Full sand at height 0, fading out by 0.02, so the beach continues the sandy
                // shallows on the sea side.
                c = mix(c, sand, smoothstep(0.02f, 0.0f, e));
                // Central difference over two pixels, scaled to height change per image height so
                // that relief does not depend on resolution. With h = 1000, a difference of 0.002
                // gives a slope of 1.
                float dx = (map.get(x + 1, y) - map.get(x - 1, y)) * float(h) * 0.5f;
                float dy = (map.get(x, y + 1) - map.get(x, y - 1)) * float(h) * 0.5f;
                float nx = -dx * 0.9f, ny = -dy * 0.9f;
                // Dot product of the unnormalised normal (nx, ny, 1) with a light direction of
                // nearly unit length, divided by the normal's length. Flat ground gives 0.55, so
                // its colour is scaled by 0.25 + 0.9 * 0.55 = 0.745.
                float lambert =
                    (nx * -0.6f + ny * -0.6f + 0.55f) / std::sqrt(nx * nx + ny * ny + 1);
                c = c * (0.25f + 0.9f * clamp01(lambert));
            }
            // The shadow darkens land and sea before the cloud is mixed in; the other way round,
            // clouds would be darkened by their own shadow field.
            c = c * (1 - 0.45f * shadow);
            c = mix(c, Rgb{0.9f, 0.92f, 0.95f}, cover * 0.92f);
            canvas.at(x, y) = c * 0.7f + Rgb{0.01f, 0.02f, 0.035f};
        }
    }
}

// Heights run upwards here (py is 1 at the top). Layer 0 is the farthest ridge and layer 5 the
// nearest; a pixel starts as sky with clouds and is then replaced by the nearest ridge that covers
// it.
void paint_mountain_dusk(Canvas& canvas) {
    Noise ridges(121), mist(122), clouds(123);
    int w = canvas.width, h = canvas.height;
    float aspect = float(w) / float(h), unit = 1.0f / float(h);
    const int layer_count = 6;
    // Each ridge line depends on x alone; work them out once per column.
    std::vector<float> ridge(size_t(layer_count) * size_t(w));
    for (int i = 0; i < layer_count; ++i) {
        // Runs from 0 for the farthest layer to 1 for the nearest, and drives scale, height, fog
        // and colour. The division needs at least two layers.
        float fi = float(i) / float(layer_count - 1);
        for (int x = 0; x < w; ++x) {
            float px = float(x) * unit;
            // The offset and the second coordinate both depend on the layer, so ridges don't
            // repeat one another's outline.
            float shape =
                ridges.ridged({px * (1.2f + 1.8f * fi) + float(i) * 13.7f, float(i)}, 7, 0.5f);
            // Near ridges sit lower but vary more. A shape of 0.5 puts the farthest crest at 0.47
            // + 0.05 = 0.52 and the nearest at 0.07 + 0.12 = 0.19.
            ridge[size_t(i) * size_t(w) + size_t(x)] =
                0.47f - 0.40f * fi + (0.10f + 0.14f * fi) * shape;
        }
    }
    Vec2 sun{aspect * 0.64f, 0.43f};
    Gradient sky{0xFFB36B, 0xF2845E, 0xB45C78, 0x544A86, 0x1A2350, 0x0B1030};
    // Also supplies the haze colour for the mountains; with_sun is false there, so the sun's disc
    // can't show through the rock.
    auto sky_colour = [&](float x, float y, bool with_sun) {
        float d = std::hypot(x - sun.x, y - sun.y);
        Rgb c = sky.at(clamp01((y - 0.28f) * 1.4f + d * 0.25f));
        c += Rgb{1.0f, 0.55f, 0.25f} * (std::exp(-d * 7) * 0.9f);
        if (with_sun) c += Rgb{1.0f, 0.85f, 0.6f} * smoothstep(0.030f, 0.026f, d) * 1.6f;
        return c;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float px = float(x) * unit, py = 1 - float(y) * unit;
            Rgb c = sky_colour(px, py, true);
            // Streaks of cloud, lit from below by the low sun.
            float band = smoothstep(0.40f, 0.55f, py) * smoothstep(0.95f, 0.7f, py);
            float cl = clouds.fbm({px * 1.3f, py * 7.0f}, 6);
            float cloud = smoothstep(0.0f, 0.45f, cl) * band;
            float lit =
                clamp01(0.5f + 2.5f * (cl - clouds.fbm({px * 1.3f, (py + 0.01f) * 7.0f}, 4)));
            Rgb cloud_colour = mix(srgb(0x5B3F6E), srgb(0xFFA27E), lit) *
                               (0.6f + 0.8f * std::exp(-std::fabs(px - sun.x) * 2));
            c = mix(c, cloud_colour, cloud * 0.85f);
            // Goes from the nearest layer to the farthest and stops at the first crest above the
            // pixel, since that ridge hides those behind it. If none is above, the sky colour
            // stays.
            for (int i = layer_count - 1; i >= 0; --i) {
                float top = ridge[size_t(i) * size_t(w) + size_t(x)];
                if (py >= top) continue;
                float fi = float(i) / float(layer_count - 1);
                // Haze hides 82% of the rock on the farthest layer and 8% on the nearest.
                float fog = mix(0.82f, 0.08f, std::pow(fi, 0.8f));
                // Taken at a height derived from the crest, not from the pixel, so the haze colour
                // stays the same all the way down a ridge in one column.
                Rgb haze = sky_colour(px, top * 0.6f + 0.12f, false);
                Rgb rock = mix(srgb(0x2A1F3D), srgb(0x0C0A14), fi);
                float texture = 0.85f + 0.3f * mist.fbm({px * 12, py * 12}, 4);
                c = mix(rock * texture, haze, fog);
                // Repeats the base term of the ridge heights above; change both together, or the
                // mist drifts away from the foot of its ridge.
                float base = 0.47f - 0.40f * fi;
                c = mix(c, haze * 1.1f,
                        smoothstep(base + 0.10f, base - 0.04f, py) * 0.55f * (1.1f - fi));
                // Warm light along the crest, down to about 37% at 0.004 below it. It weakens away
                // from the sun and under heavier fog.
                c += Rgb{1.0f, 0.45f, 0.2f} * (std::exp(-(top - py) * 250) * 0.25f * (1 - fog) *
                                               std::exp(-std::fabs(px - sun.x) * 1.5f));
                break;
            }
            canvas.at(x, y) = c * 0.75f;
        }
    }
}

void paint_moonlit_sea(Canvas& canvas) {
    Noise waves(131), clouds(132), moon_face(133), sparkle(134);
    float aspect = float(canvas.width) / float(canvas.height);
    const float horizon = 0.40f;
    Vec2 moon{aspect * 0.63f, 0.74f};
    const float moon_radius = 0.05f;
    // Used twice: directly for pixels above the horizon and as the mirrored image in the water, so
    // changes to the sky carry over to the sea.
    auto sky = [&](float x, float y) {
        float d = std::hypot(x - moon.x, y - moon.y);
        Rgb c = mix(srgb(0x34467A), srgb(0x070C22), smoothstep(horizon, 1.0f, y));
        c += Rgb{0.35f, 0.40f, 0.55f} * (std::exp(-d * 9) * 0.5f + std::exp(-d * 30) * 0.5f);
        // Thin layers of cloud, silver where the moon lights them.
        float band = smoothstep(horizon + 0.05f, horizon + 0.2f, y) * smoothstep(1.0f, 0.75f, y);
        float cl = clouds.fbm({x * 1.6f, y * 7.5f}, 6);
        float cloud = smoothstep(0.05f, 0.5f, cl) * band;
        Rgb cloud_colour = mix(srgb(0x1E2440), srgb(0xB8C4E0), std::exp(-d * 5) * 0.9f + 0.1f);
        c = mix(c, cloud_colour * 0.6f, cloud * 0.8f);
        if (d < moon_radius) {
            float face = 0.75f + 0.25f * moon_face.fbm({x * 60, y * 60}, 5);
            // Softens the last 0.003 of the radius, so the moon has no jagged outline.
            float edge = smoothstep(moon_radius, moon_radius - 0.003f, d);
            c = mix(c, Rgb{1.0f, 0.96f, 0.86f} * (face * 1.1f), edge * (1 - cloud * 0.6f));
        }
        return c;
    };
    paint_each(canvas, [&](int, int, Vec2 p) {
        float x = p.x, y = 1 - p.y;
        if (y >= horizon) return sky(x, y);
        // The sea in perspective: rows near the horizon are far away and squeezed.
        float below = horizon - y;
        // Distance grows as the inverse of the drop below the horizon: about 0.2 at the bottom
        // edge and 20 at the horizon, where the 0.004 prevents a division by zero.
        float distance = 0.08f / (below + 0.004f);
        Vec2 w{(x - aspect / 2) * distance * 3, distance * 9};
        float e = 0.002f;
        // Three samples of the wave height, 0.12 apart in noise space, give the slopes in x and y
        // by forward differences.
        float h0 = waves.fbm({w.x * 0.6f, w.y}, 6), hx = waves.fbm({w.x * 0.6f + e * 60, w.y}, 6);
        float hy = waves.fbm({w.x * 0.6f, w.y + e * 60}, 6);
        float tilt_x = (hx - h0) * 6, tilt_y = (hy - h0) * 6;
        // Each wave facet mirrors the sky from a slightly different height.
        float mirror = std::clamp(horizon + below * 0.4f + tilt_y * 0.25f, horizon, 1.0f);
        Rgb c = sky(x + tilt_x * 0.05f, mirror) * 0.45f;
        // The moon's path widens towards the viewer: its half width is 0.015 at the horizon and
        // 0.235 at the bottom edge.
        float across = (x - moon.x) / (0.015f + below * 0.55f);
        float path = std::exp(-across * across);
        // The sixth power leaves only the strongest glints: 0.9 becomes 0.53, but 0.5 only 0.016.
        float glint = std::pow(
            clamp01(0.5f + 0.5f * sparkle.gradient(w.x * 2.2f, w.y * 1.3f) + tilt_y), 6.0f);
        c += Rgb{1.0f, 0.95f, 0.82f} *
             (path * (0.1f + 2.8f * glint) * (0.4f + 0.6f * smoothstep(0.0f, 0.08f, below)));
        return c + Rgb{0.004f, 0.007f, 0.016f} * (1 + h0);
    });
}

void paint_caustics(Canvas& canvas) {
    Noise sand(141), warp(142), web(143), stones(144);
    float aspect = float(canvas.width) / float(canvas.height);
    Rgb water_far = srgb(0x0A3F5C), water_near = srgb(0x1B7F86), floor = srgb(0xD8C9A0);
    paint_each(canvas, [&](int, int, Vec2 p) {
        // The floor seen at a slant: farther rows are squeezed and fade into the blue.
        float depth = 0.35f + 1.6f * p.y;
        Vec2 f{(p.x - aspect / 2) / depth * 1.6f, 1.2f / depth};
        Vec2 q;
        // Called for the displacement it writes to q; its return value isn't needed.
        warp.warped(f * 1.2f, 3, 1.0f, &q);
        float light = 0;
        // The light gathers along cell borders. Three slightly shifted copies soften the lines;
        // their weights of 0.25, 0.5 and 0.25 add up to 1.
        for (int k = 0; k < 3; ++k) {
            Vec2 shift{0.015f * float(k - 1), 0.01f * float(k - 1)};
            CellHit cell = web.cells((f + q * 0.35f + shift) * 5.5f, 0.95f);
            light += std::exp(-cell.edge_distance * 18) * (k == 1 ? 0.5f : 0.25f);
        }
        float ripple = 0.5f + 0.5f * std::sin(f.x * 60 + 8 * sand.fbm(f * 3, 3));
        Rgb ground = floor * (0.65f + 0.25f * sand.fbm(f * 14, 4) + 0.1f * ripple);
        CellHit pebble = stones.cells(f * 7, 0.8f);
        // Only cells whose five lowest id bits are zero hold a pebble; higher bits then vary its
        // size and colour.
        if ((pebble.cell_id & 31) == 0) {
            float r = pebble.centre_distance;
            float size = 0.22f + 0.12f * float((pebble.cell_id >> 4) & 15) / 15.0f;
            float body = smoothstep(size, size - 0.04f, r);
            Rgb stone =
                mix(srgb(0x4A4038), srgb(0x8A7C6A), float((pebble.cell_id >> 8) & 255) / 255.0f);
            ground = mix(ground, stone * (0.5f + 0.7f * smoothstep(size, 0.0f, r)), body);
        }
        // Squaring sharpens the web: a light of 1 gives 2.4, but 0.5 gives only 0.6.
        float caustic = light * light * 2.4f;
        Rgb c = ground * (0.35f + caustic) * Rgb{0.55f, 0.85f, 0.9f};
        Rgb water = mix(water_far, water_near, p.y);
        float fog = smoothstep(1.6f, 0.45f, depth);
        return mix(c, water, fog * 0.85f) * 0.75f;
    });
}
