// Night and space: an emission nebula, an aurora over a mountain lake, a ringed planet, and
// out-of-focus city lights.

#include "tools/cfxpack/art/painters.h"

// Adds to what the canvas already holds. The seed fixes the pattern, and the random draws are
// taken in a set order, so one more or one fewer changes all the stars that follow.
void add_stars(Canvas& canvas, uint32_t seed, int count, float brightness) {
    ArtRandom random(seed);
    Gradient temperature{0xFFB56B, 0xFFE4C4, 0xFFFFFF, 0xCAD8FF, 0x9DB4FF};
    for (int i = 0; i < count; ++i) {
        float x = random.unit() * float(canvas.width), y = random.unit() * float(canvas.height);
        // The seventh power makes bright stars rare: a draw of 0.5 gives 0.008 and 0.9 gives 0.48.
        // The halo below needs a draw above about 0.84.
        float magnitude = std::pow(random.unit(), 7.0f);
        Rgb colour = temperature.at(random.unit()) * (brightness * (0.04f + 3.0f * magnitude));
        canvas.add_glow(x, y, 0.5f + 0.9f * std::sqrt(magnitude), colour);
        if (magnitude > 0.3f) canvas.add_glow(x, y, 7.0f * magnitude, colour * 0.04f);
    }
}

// Sums the light of two gases, a bright core and a faint tint, then dims the result by the dust in
// front. Stars are added last, so the dust doesn't dim them.
void paint_nebula(Canvas& canvas) {
    Noise gas(11), glow(12), dust(13), broad(15);
    Rgb hydrogen = {1.0f, 0.12f, 0.25f}, oxygen = {0.10f, 0.65f, 0.85f};
    Rgb dust_absorption = {1.0f, 1.35f, 1.9f};
    Vec2 core{0.74f, 0.48f};
    paint_each(canvas, [&](int, int, Vec2 p) {
        Vec2 q, r;
        // Broad soft clouds carry the light; the warped noise adds the filaments inside them.
        float cloud = smoothstep(-0.35f, 0.75f, broad.fbm(p * 1.1f + Vec2{2, 5}, 5));
        // Besides its value this fills q and r, which later shape the hydrogen, the tint and the
        // dust, so it has to run before them.
        float f = gas.warped(p * 1.3f, 6, 2.2f, &q, &r);
        float g = glow.warped(p * 1.8f + Vec2{3.0f, 1.0f}, 6, 1.8f);
        Vec2 d = p - core;
        float centre = std::exp(-dot(d, d) * 4.0f);
        float filaments = std::pow(smoothstep(-0.3f, 0.7f, f), 1.6f);
        float h_density = cloud * (0.25f + 0.9f * filaments) * (0.5f + 0.9f * length(r));
        float o_density =
            (0.35f * cloud + 0.65f * centre) * std::pow(smoothstep(-0.25f, 0.75f, g), 1.4f);
        Rgb c = Rgb{0.002f, 0.002f, 0.006f};
        // The squared term lifts dense gas above thin gas: a density of 1 gives 1.75, but 0.5
        // gives 0.5.
        c += hydrogen * (h_density * h_density * 1.5f + h_density * 0.25f);
        c += oxygen * (o_density * (0.3f + 0.75f * centre));
        c += Rgb{1.0f, 0.9f, 0.95f} * (std::pow(centre, 3.0f) * o_density * 0.7f);
        c += Rgb{0.010f, 0.012f, 0.035f} * (0.5f + 0.5f * q.x);
        float lanes = dust.ridged(p * 1.9f + r * 0.5f, 6);
        // Dust is the sum of narrow lanes, which the fifth power thins out and which need cloud
        // around them, and broad patches where q.y is strongly negative.
        float density =
            std::pow(lanes, 5.0f) * 3.5f * cloud + smoothstep(0.25f, 0.75f, -q.y) * 0.9f;
        return c * transmit(dust_absorption, density);
    });
    // The count follows the area, so star density stays the same at any size: 1920 by 1080 pixels
    // give 2962 stars.
    add_stars(canvas, 14, canvas.width * canvas.height / 700, 0.8f);
}

namespace {

struct AuroraScene {
    Noise curtain{21}, rays{22}, land{23}, sky{24};
    float lake_level = 0.18f;

    // The added term can't be negative, so the land stays at 0.19 or higher, above the lake level
    // of 0.18, and the shore has no gap.
    float ridge(float x) const {
        float shape = land.ridged({x * 1.3f, 0.5f}, 8, 0.55f);
        return 0.19f + 0.30f * shape * shape * (0.55f + 0.45f * std::sin(x * 2.1f + 1.0f));
    }

    // Light of the curtains at height y above the ground (0 bottom, 1 top).
    Rgb aurora(float x, float y, float* glow) const {
        Rgb green = {0.06f, 1.0f, 0.32f}, violet = {0.55f, 0.06f, 0.55f};
        Rgb total{};
        *glow = 0;
        for (int k = 0; k < 3; ++k) {
            float fk = float(k);
            // Bends the horizontal position with noise; the base, brightness and rays all use the
            // bent value, so they fold together as one curtain.
            float fold = x + 0.35f * curtain.fbm({x * 1.1f + fk * 7.1f, y * 0.5f}, 4);
            float base = 0.36f + 0.12f * fk + 0.22f * curtain.fbm({fold * 0.8f + fk * 3.3f, fk}, 4);
            float h = y - base;
            float along = smoothstep(-0.3f, 0.35f, curtain.fbm({fold * 1.1f + 40 + fk * 5, 2}, 3));
            float strand = 0.5f + 0.5f * rays.gradient(fold * 55.0f + fk * 31, y * 1.2f + fk * 9);
            float shafts = 0.25f + 0.75f * strand * strand;
            float height = 0.22f + 0.1f * fk;
            // A sharp lower edge and a long fade upwards: for the first curtain the light falls to
            // 37% at 0.22 above its base. The max stops the exponential from growing below the
            // base.
            float profile = smoothstep(-0.03f, 0.01f, h) * std::exp(-std::max(h, 0.0f) / height);
            float amount = (0.9f - 0.25f * fk) * along * profile;
            *glow += (0.9f - 0.25f * fk) * along * std::exp(-std::fabs(h) * 5);
            total += mix(green, violet, smoothstep(0.05f, 0.42f, h)) * (amount * shafts);
        }
        return total;
    }

    Rgb above_water(float x, float y) const {
        float glow;
        Rgb light = aurora(x, y, &glow);
        // The slopes hide curtains and stars, so this returns early and keeps only the wide glow,
        // which aurora has already worked out.
        if (y < ridge(x)) {
            // Dark slopes with a faint green sheen from the sky above.
            float rock = 0.6f + 0.4f * land.fbm({x * 18, y * 18}, 4);
            return Rgb{0.004f, 0.007f, 0.010f} * rock + Rgb{0.0f, 0.02f, 0.01f} * glow;
        }
        Rgb c = mix(Rgb{0.010f, 0.030f, 0.045f}, Rgb{0.001f, 0.002f, 0.008f},
                    smoothstep(0.1f, 0.9f, y));
        c += Rgb{0.003f, 0.016f, 0.010f} * glow;
        c += light * 0.55f;
        // Stars, dimmed where the curtains are bright.
        CellHit star = sky.cells({x * 110, y * 110}, 0.8f);
        // Separate bits of the cell id decide whether there is a star, its size and its
        // brightness, so these don't depend on one another. About 22% of the cells get one if ids
        // are evenly spread.
        float chance = float(star.cell_id & 1023) / 1023.0f;
        if (chance < 0.22f) {
            float size = 0.05f + 0.06f * float((star.cell_id >> 10) & 255) / 255.0f;
            float b = std::pow(float((star.cell_id >> 18) & 255) / 255.0f, 3.0f) * 1.5f + 0.05f;
            c += Rgb{0.9f, 0.92f, 1.0f} *
                 (b * std::exp(-star.centre_distance * star.centre_distance / (size * size)));
        }
        return c;
    }
};

}  // namespace

void paint_aurora(Canvas& canvas) {
    AuroraScene scene;
    paint_each(canvas, [&](int, int, Vec2 p) {
        float x = p.x, y = 1 - p.y;
        if (y >= scene.lake_level) return scene.above_water(x, y);
        // The lake mirrors the scene, broken by slow ripples and darker towards the shore.
        float depth = scene.lake_level - y;
        // The fraction changes fast near the far shore and slowly towards the viewer, which packs
        // distant ripples closer together.
        float ripple = 0.006f * scene.sky.fbm({x * 4, depth * 90 / (depth * 8 + 0.2f)}, 3);
        Rgb c = scene.above_water(x + ripple * 0.3f, scene.lake_level + depth + ripple) * 0.5f;
        return c + Rgb{0.001f, 0.002f, 0.004f};
    });
}

void paint_ringed_planet(Canvas& canvas) {
    Noise bands(31), storms(32), rings(33), haze(34);
    Gradient palette{0xF3E6CF, 0xD9B98C, 0xB8794B, 0xE8D3B0, 0x9A5A38, 0xD6C3A4, 0x7A6A5C};
    float aspect = float(canvas.width) / float(canvas.height);
    Vec2 centre{aspect * 0.42f, 0.55f};
    float radius = 0.30f, tilt = -0.38f, incline = 0.24f;
    float ct = std::cos(tilt), st = std::sin(tilt);
    float lx = -0.62f, ly = -0.34f, lz = 0.71f;  // towards the sun, screen axes, z to the viewer
    // The stars go in first, so that the globe and the rings can cover them.
    add_stars(canvas, 35, canvas.width * canvas.height / 900, 0.7f);
    paint_each(canvas, [&](int x, int y, Vec2 p) {
        // Measures in planet radii, so the globe is the unit disc and d2 < 1 means a pixel on it.
        Vec2 d = (p - centre) * (1 / radius);
        Vec2 t{ct * d.x + st * d.y, -st * d.x + ct * d.y};  // planet axes
        // Dividing by incline undoes the foreshortening of the tilted rings, giving the true ring
        // radius: t.y = 0.36 alone gives 0.36 / 0.24 = 1.5.
        float rr = std::sqrt(t.x * t.x + (t.y / incline) * (t.y / incline));
        float d2 = dot(d, d);
        Rgb background = Rgb{0.002f, 0.002f, 0.005f} +
                         Rgb{0.02f, 0.01f, 0.03f} * smoothstep(-0.2f, 0.8f, haze.fbm(p * 2.5f, 4));
        // Reads the stars drawn earlier at this pixel, so add_stars has to run before this pass.
        Rgb c = background + canvas.at(x, y);
        bool near_ring = t.y > 0;
        float ring_alpha = 0;
        Rgb ring_colour{};
        if (rr > 1.25f && rr < 2.25f) {
            float band = 0.55f + 0.45f * rings.gradient(rr * 38, 0.5f) +
                         0.2f * rings.gradient(rr * 140, 3.5f);
            float gaps = smoothstep(0.02f, 0.05f, std::fabs(rr - 1.86f)) *
                         smoothstep(0.0f, 0.015f, std::fabs(rr - 2.1f));
            float edge = smoothstep(1.25f, 1.35f, rr) * smoothstep(2.25f, 2.15f, rr);
            ring_alpha = clamp01(band * gaps * edge * 0.9f);
            // The planet's shadow on the rings: does a ray to the sun meet the globe?
            float pz = (t.y / incline) * std::sqrt(1 - incline * incline);
            float px = d.x, py = d.y;
            // Solves for the ray's distance to the unit sphere, with roots -b ± sqrt(disc). Real
            // roots with a positive larger one put the globe between this point and the sun. The
            // light direction must stay close to unit length.
            float b = px * lx + py * ly + pz * lz;
            float cc = px * px + py * py + pz * pz - 1;
            float disc = b * b - cc;
            float lit = (disc > 0 && -b + std::sqrt(disc) > 0) ? 0.08f : 1.0f;
            ring_colour = mix(Rgb{0.55f, 0.47f, 0.36f}, Rgb{0.85f, 0.78f, 0.66f}, band * 0.7f) *
                          (lit * 0.75f);
        }
        if (d2 < 1) {
            // Height of the visible half of the unit sphere; with d it forms the surface normal
            // used for the lighting.
            float z = std::sqrt(1 - d2);
            float latitude = std::asin(std::clamp(t.y, -1.0f, 1.0f));
            float longitude = std::atan2(t.x, z);
            float swirl = bands.fbm({longitude * 1.4f, latitude * 9}, 5);
            float stripe = latitude * 2.2f + 0.05f * swirl +
                           0.012f * bands.fbm({longitude * 6, latitude * 60}, 4);
            Rgb surface = palette.at(0.5f + 0.5f * std::sin(stripe * 9 + 2 * std::sin(stripe * 3)));
            surface =
                mix(surface, palette.at(0.5f + 0.5f * bands.gradient(stripe * 30, 0.3f)), 0.3f);
            // A great storm, an oval that drags the bands around it.
            float sx = (longitude + 0.35f) / 0.28f, sy = (latitude - 0.42f) / 0.11f;
            // An ellipse centred at longitude -0.35 and latitude 0.42; one unit out from the
            // centre its strength is down to 22%.
            float storm = std::exp(-(sx * sx + sy * sy) * 1.5f);
            surface = mix(surface, Rgb{0.75f, 0.30f, 0.14f},
                          storm * (0.7f + 0.3f * storms.fbm({sx, sy}, 3)));
            float light = d.x * lx + d.y * ly + z * lz;
            float shade = smoothstep(-0.08f, 0.45f, light) * (0.35f + 0.65f * clamp01(light));
            float limb = std::pow(z, 0.35f);
            c = surface * (shade * limb * 0.9f) + Rgb{0.003f, 0.003f, 0.005f};
            if (!near_ring) ring_alpha = 0;  // the far side of the rings hides behind the globe
        } else {
            // A thin bright atmosphere on the lit limb.
            float rim = std::exp(-(std::sqrt(d2) - 1) * 40);
            float light = clamp01((d.x * lx + d.y * ly) / std::sqrt(d2) * 1.5f);
            c += Rgb{0.5f, 0.6f, 0.8f} * (rim * light * 0.35f);
        }
        // The rings are mixed last, so their near half covers the globe. Outside the rings the
        // alpha is zero and c is unchanged.
        return mix(c, ring_colour, ring_alpha);
    });
}

namespace {

// Shifts the noise by the disc number, so overlapping lights don't share the same grain.
float soft_noise(const Noise& noise, int x, int y, int disc) {
    return noise.gradient(float(x) * 0.3f + float(disc) * 7, float(y) * 0.3f);
}

}  // namespace

void paint_bokeh(Canvas& canvas) {
    Noise soft(41), soft_texture(43);
    float w = float(canvas.width), h = float(canvas.height);
    paint_each(canvas, [&](int, int, Vec2 p) {
        float t = clamp01(p.x / (w / h) * 0.6f + p.y * 0.4f);
        Rgb c = mix(srgb(0x0B2633), srgb(0x1E0B2B), t) * 0.6f;
        return c * (0.8f + 0.4f * soft.fbm(p * 1.5f, 3));
    });
    Gradient lights{0xFFB347, 0xFF7B54, 0xFF5E8A, 0xFFD28A, 0x7FD6FF, 0xFFE9B0};
    ArtRandom random(42);
    for (int i = 0; i < 80; ++i) {
        float cx = random.unit() * w, cy = h * (0.2f + 0.8f * random.unit());
        // Squaring favours small discs; the radius lies between 3% and 13% of the height.
        float radius = h * (0.03f + 0.10f * std::pow(random.unit(), 2.0f));
        float bright = std::pow(random.unit(), 3.0f);
        Rgb colour = lights.at(random.unit()) * (0.04f + 0.45f * bright);
        float soft = 1.5f + radius * 0.06f;
        // Out-of-focus lights: discs with a soft edge, a slightly brighter rim and a faint halo.
        int x0 = std::max(0, int(cx - radius - 2)),
            x1 = std::min(canvas.width - 1, int(cx + radius + 2));
        int y0 = std::max(0, int(cy - radius - 2)),
            y1 = std::min(canvas.height - 1, int(cy + radius + 2));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                float disc = smoothstep(radius, radius - soft, d);
                float rim = 0.75f + 0.4f * smoothstep(radius * 0.6f, radius - soft, d);
                float speck = 0.94f + 0.06f * soft_noise(soft_texture, x, y, i);
                // Light is added and not mixed, so overlapping discs grow brighter and the
                // background still shows through.
                canvas.at(x, y) += colour * (disc * rim * speck);
            }
        }
        // Only the brighter lights get a halo, those whose draw was above about 0.74 before
        // cubing.
        if (bright > 0.4f) canvas.add_glow(cx, cy, radius * 0.8f, colour * 0.12f);
    }
}
