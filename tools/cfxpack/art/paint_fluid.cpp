// Fluids and minerals: marbled paper, ink clouds in water, shot silk, a soap film, a banded agate
// slice and a lava field.

#include <vector>

#include "tools/cfxpack/art/painters.h"

// One warped sample drives the whole picture: its value sets the base tone and brightness, and its
// two warp vectors place the cream, the ochre and the veins. Later mixes cover earlier ones, so
// the order of the layers matters.
void paint_marble(Canvas& canvas) {
    Noise n(51);
    Rgb navy = srgb(0x0E1C3A), teal = srgb(0x24747A), cream = srgb(0xF0E4CA),
        ochre = srgb(0xC27A2C), gold = srgb(0xF4CE78);
    paint_each(canvas, [&](int, int, Vec2 p) {
        Vec2 q, r;
        float f = n.warped(p * 2.1f, 6, 4.2f, &q, &r);
        float f01 = clamp01(0.5f + 0.75f * f);
        // Squaring holds the navy longer; pure teal is reached from f01 of about 0.67.
        Rgb c = mix(navy, teal, clamp01(f01 * f01 * 2.2f));
        c = mix(c, cream, clamp01(length(q) * 1.15f));
        float rust = clamp01(std::fabs(r.x) * 1.6f);
        c = mix(c, ochre, rust * rust);
        // The sine crosses zero along thin contours of the noise. The reversed smoothstep edges
        // give 1 on the crossing and 0 from 0.10 upwards, which leaves a narrow gold line.
        float vein = std::fabs(std::sin(f * 26 + q.x * 7));
        c = mix(c, gold, smoothstep(0.10f, 0.0f, vein) * 0.7f);
        c = mix(c, navy * 0.4f,
                smoothstep(0.05f, 0.0f, std::fabs(std::sin(r.y * 19 + f * 5))) * 0.5f);
        return c * (0.55f + 0.6f * f01);
    });
}

// Works by subtraction: pale paper is multiplied by what three inks let through, so overlapping
// clouds deepen instead of brightening. Each ink's density is its plume shape times a texture from
// the shared warp.
void paint_ink(Canvas& canvas) {
    Noise flow(61), curls(62), plumes(63);
    Rgb paper_top = srgb(0xF6F3EC), paper_bottom = srgb(0xDCE3EA);
    // These are absorptions, not colours. At density 1 indigo passes about 0.22 of the red and
    // 0.80 of the blue, so it looks blue.
    Rgb indigo = {1.5f, 1.05f, 0.22f}, magenta = {0.22f, 1.35f, 0.55f}, amber = {0.12f, 0.5f, 1.5f};
    float aspect = float(canvas.width) / float(canvas.height);
    // Ink drops falling from the top and opening into clouds as they sink.
    auto plume = [&](Vec2 p, float x0, float seed) {
        // The seed serves as the second noise coordinate, so each plume sways along its own path.
        float sway = 0.12f * plumes.fbm({p.y * 1.5f, seed}, 3);
        // Widens from 0.05 at the top to 0.37 at p.y = 1; it is a divisor below and must stay
        // above zero.
        float width = 0.05f + 0.32f * p.y;
        float dx = (p.x - x0 - sway) / width;
        return std::exp(-dx * dx) * smoothstep(0.0f, 0.18f, p.y) * (1.15f - 0.6f * p.y);
    };
    paint_each(canvas, [&](int, int, Vec2 p) {
        Vec2 q, r;
        float t = flow.warped({p.x * 2.6f, p.y * 2.0f}, 6, 3.8f, &q, &r);
        float detail = clamp01(0.5f + 0.8f * t);
        // Cubing thins the ridges to fine strands, and r bends them along with the larger flow.
        float strands = std::pow(curls.ridged(p * 4.5f + r * 1.7f, 5), 3.0f);
        float a = plume(p, aspect * 0.36f, 1) * (std::pow(detail, 2.2f) * 5.5f + strands * 2.8f);
        float b = plume(p, aspect * 0.68f, 2) *
                  (std::pow(clamp01(0.5f + 0.8f * q.y), 2.5f) * 3.4f + strands * 1.6f);
        float c = plume(p, aspect * 0.52f, 3) * smoothstep(0.45f, 1.0f, p.y) *
                  std::pow(clamp01(0.5f + r.x), 3.0f) * 1.6f;
        Rgb paper = mix(paper_top, paper_bottom, p.y);
        return paper * transmit(indigo, a) * transmit(magenta, b) * transmit(amber, c) * 0.85f;
    });
}

// Runs in two passes, because the threads and slopes of a pixel read its neighbours: height, angle
// and fibres must be filled for the whole canvas before any pixel is shaded.
void paint_silk(Canvas& canvas) {
    int w = canvas.width, h = canvas.height;
    Noise drape(71), field(72);
    std::vector<float> height(size_t(w) * size_t(h)), fibres(size_t(w) * size_t(h));
    std::vector<float> angle(size_t(w) * size_t(h));
    float unit = 1.0f / float(h);
    // Long soft folds, like cloth lying in waves, bent by a slow field.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Vec2 p{float(x) * unit, float(y) * unit};
            size_t i = size_t(y) * size_t(w) + size_t(x);
            float bend = 0.9f * field.fbm(p * 0.9f, 4);
            // Position measured across the folds. At 21 radians per unit, about 3.3 folds fit in
            // one picture height before the noise bends them.
            float across = p.x * std::cos(0.55f + bend) + p.y * std::sin(0.55f + bend);
            float wave = std::sin(across * 21 + 2.6f * drape.fbm(p * 1.6f, 4));
            // A fractional power of a negative number is NaN, so the power is taken of the size
            // and the sign put back.
            float fold = std::copysign(std::pow(std::fabs(wave), 0.85f), wave);
            height[i] = fold * (0.55f + 0.45f * drape.fbm(p * 1.2f + Vec2{7, 3}, 3)) * 0.045f +
                        0.06f * drape.fbm(p * 0.8f, 3);
            // A quarter turn from the direction of across, so the threads run along the folds.
            angle[i] = 0.55f + bend + 1.5708f;
            fibres[i] = hash_unit(uint32_t(x), uint32_t(y), 73);
        }
    }
    Rgb deep = srgb(0x031A26), crimson = srgb(0x0E6670), shot = srgb(0x6E58B0),
        sheen = srgb(0xE0F4FF);
    const int reach = 14;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            // Fine threads: the fibre noise smeared along the folds (line integral convolution).
            float sum = 0;
            int count = 0;
            // Walks up to 14 one-pixel steps each way, re-reading the angle at each step so that
            // the path curves with the cloth. A walk that leaves the canvas stops early, hence the
            // division by the actual count; subtracting 0.5 then centres the average on zero.
            for (int dir = -1; dir <= 1; dir += 2) {
                float px = float(x), py = float(y);
                for (int s = 0; s < reach; ++s) {
                    int ix = int(px), iy = int(py);
                    if (ix < 0 || iy < 0 || ix >= w || iy >= h) break;
                    size_t j = size_t(iy) * size_t(w) + size_t(ix);
                    sum += fibres[j];
                    ++count;
                    px += float(dir) * std::cos(angle[j]);
                    py += float(dir) * std::sin(angle[j]);
                }
            }
            float thread = sum / float(std::max(count, 1)) - 0.5f;
            int xl = std::max(x - 1, 0), xr = std::min(x + 1, w - 1);
            int yu = std::max(y - 1, 0), yd = std::min(y + 1, h - 1);
            // Heights are fractions of the picture height and the neighbours lie two pixels apart,
            // so h / 2 turns the difference into a slope that does not depend on the resolution.
            float gx = (height[size_t(y) * size_t(w) + size_t(xr)] -
                        height[size_t(y) * size_t(w) + size_t(xl)]) *
                       float(h) * 0.5f;
            float gy = (height[size_t(yd) * size_t(w) + size_t(x)] -
                        height[size_t(yu) * size_t(w) + size_t(x)]) *
                       float(h) * 0.5f;
            float norm = 1 / std::sqrt(gx * gx + gy * gy + 1);
            // The surface normal (-gx, -gy, 1) against a light direction of nearly unit length,
            // (-0.5, -0.6, 0.62). Flat cloth gets 0.62.
            float diffuse = clamp01((-gx * -0.5f - gy * -0.6f + 0.62f) * norm);
            float facing = norm;  // 1 where the cloth faces the viewer, less on the slopes
            // Flat cloth at 0.62 yields only about 0.001 here, so the sheen appears just where a
            // slope turns towards the light.
            float gloss = std::pow(diffuse, 14.0f);
            Rgb base = mix(deep, crimson, diffuse);
            base = mix(base, shot, (1 - facing) * 1.5f * diffuse);
            Rgb c = base * (0.25f + 0.9f * diffuse) + sheen * (gloss * 0.9f);
            canvas.pixels[i] = c * (1 + 0.6f * thread);
        }
    }
}

// Derives colour from film thickness alone: the film thickens down the picture, swirls vary it,
// and each channel interferes at its own wavelength.
void paint_soap_film(Canvas& canvas) {
    Noise swirl(81), drain(82);
    paint_each(canvas, [&](int, int, Vec2 p) {
        Vec2 q;
        float t = swirl.warped(p * 1.4f, 4, 2.4f, &q);
        float thickness = (0.25f + 0.95f * p.y) * (0.55f + 0.45f * t) + 0.08f * drain.fbm(p * 9, 3);
        // The noise can push the thickness below zero; it is held at zero, where all three bands
        // are dark.
        float nanometres = std::max(0.0f, thickness) * 620.0f;
        // Light reflected from the two faces of the film interferes: each colour peaks at its own
        // thickness, which paints the bands.
        auto band = [&](float wavelength) {
            // The first peak comes where the thickness is a quarter of wavelength / 1.33: about
            // 122 nm for the red band but 86 nm for the blue, so the channels drift apart into
            // fringes.
            float s = std::sin(2 * 3.14159265f * 1.33f * nanometres / wavelength);
            return s * s;
        };
        Rgb film = {band(650), band(535), band(455)};
        film =
            mix(film, Rgb{1, 1, 1} * luminance(film), 0.3f);  // the film also reflects white light
        float glare = 0.45f + 0.55f * smoothstep(-0.4f, 0.6f, q.x);
        return film * (0.42f * glare) + Rgb{0.004f, 0.004f, 0.008f};
    });
}

// A single distorted distance from the centre, field, sorts each point into rock, hollow core or
// banded ring. The early returns leave the ring code with x between 0 and 1.
void paint_agate(Canvas& canvas) {
    Noise shape(91), bands(92), crystal(93), rock(94);
    Gradient layers{0x16305E, 0x7FA3C8, 0xF1F4F7, 0xB8733A, 0xC9D9EA, 0x0F2244, 0xE8C9A0, 0x8A5B3A};
    float aspect = float(canvas.width) / float(canvas.height);
    Vec2 centre{aspect * 0.5f, 0.5f};
    paint_each(canvas, [&](int, int, Vec2 p) {
        Vec2 d = p - centre;
        // Weighting x by 0.72 stretches the nodule to about 1.18 times its height; the two noises
        // roughen the outline, and the bands follow the same shape.
        float field = std::sqrt(d.x * d.x * 0.72f + d.y * d.y) + 0.11f * shape.fbm(p * 2.2f, 5) +
                      0.025f * shape.fbm(p * 9, 4);
        float outer = 0.47f, inner = 0.12f;
        if (field > outer) {
            // The rough rind and the rock around the nodule.
            float grit = 0.5f + 0.5f * rock.fbm(p * 30, 4);
            Rgb stone = mix(srgb(0x2A2522), srgb(0x5B4A3C), grit) * 0.5f;
            // The rind colour holds at the boundary and gives way to stone over the next 0.03.
            return mix(srgb(0x8C6A4A) * 0.6f, stone, smoothstep(outer, outer + 0.03f, field));
        }
        if (field < inner) {
            // Quartz crystals in the hollow core.
            CellHit cell = crystal.cells(p * 38, 0.95f);
            float facet = 0.35f + 0.65f * float(cell.cell_id & 255) / 255.0f;
            // The twelfth power leaves most crystals dull and lets a few flash: a byte of 255
            // gives 2.5, one of 128 almost nothing. It uses other bits of the id than facet, so
            // the two vary separately.
            float sparkle = std::pow(float((cell.cell_id >> 8) & 255) / 255.0f, 12.0f) * 2.5f;
            Rgb quartz = Rgb{0.55f, 0.62f, 0.72f} * facet + Rgb{1, 1, 1} * sparkle;
            quartz = quartz * (0.7f + 0.3f * smoothstep(0.0f, 0.06f, cell.edge_distance));
            return mix(quartz, srgb(0xF1F4F7), smoothstep(inner - 0.015f, inner, field));
        }
        float x = (field - inner) / (outer - inner);
        // The sine varies the band rate between about 10 and 58 per unit of x, so wide and narrow
        // bands alternate without the sine itself reversing them.
        float wave = x * 34 + 2.2f * std::sin(x * 11) + 0.5f * bands.fbm({x * 60, p.x * 2}, 3);
        // One ring spans each whole step of wave, while the tone holds for four steps and then
        // hops by 0.29 modulo 1: 0, 0.29, 0.58, 0.87, 0.16.
        float ring = wave - std::floor(wave);
        // Each band fades into the next; every few bands the tone changes.
        Rgb c = layers.at(std::fmod(std::floor(wave * 0.25f) * 0.29f, 1.0f));
        // The cosine is 1 at both ends of a ring, so the pale line joins up across the jump from 1
        // back to 0.
        float stripe = 0.5f + 0.5f * std::cos(ring * 6.2831853f);
        c = mix(c, srgb(0xF1F4F7), stripe * stripe * 0.55f);
        float translucent = 0.75f + 0.35f * bands.fbm(p * 3.5f, 4);
        return c * translucent * (0.9f - 0.3f * x);
    });
}

// Cell borders become glowing cracks in a dark crust. A slow heat field, molten, widens the
// cracks, adds heat between them and darkens the remaining basalt.
void paint_lava(Canvas& canvas) {
    Noise crust(101), heat(102), flow(103);
    Gradient blackbody{0x200000, 0x9A1400, 0xFF4A00, 0xFFA22A, 0xFFF0C0};
    paint_each(canvas, [&](int, int, Vec2 p) {
        Vec2 q;
        // Only the warp vector is wanted here; it shifts the cell lookup so the plates look
        // dragged by the flow.
        flow.warped(p * 1.4f, 4, 1.0f, &q);
        Vec2 w = p * 5.5f + q * 1.2f;
        CellHit cell = crust.cells(w, 0.85f);
        float molten = smoothstep(-0.05f, 0.4f, heat.fbm(p * 1.3f + Vec2{2, 7}, 5));
        // At 0.1 from a border, cold crust keeps about 0.07 of the heat and fully molten ground
        // 0.45.
        float crack = std::exp(-cell.edge_distance * (26 - 18 * molten));
        float temperature =
            clamp01(crack * (0.65f + 0.35f * molten) + molten * 0.35f * crust.ridged(w * 0.8f, 4));
        // The squared factor keeps cool rock dark and drives hot cracks beyond 1: temperature 0.1
        // scales by 0.04, 0.5 by 1 and 1 by 4.
        Rgb glow = blackbody.at(temperature) * (4.0f * temperature * temperature);
        float bump = 0.5f + 0.5f * crust.fbm(w * 3, 4);
        Rgb basalt = Rgb{0.020f, 0.016f, 0.014f} * (0.4f + bump) * (1 - molten * 0.6f);
        // Falls off more slowly than the crack, so red light spreads onto the rock beside it.
        float halo = std::exp(-cell.edge_distance * 6) * (0.2f + molten);
        return basalt + glow + Rgb{0.35f, 0.05f, 0.0f} * (halo * 0.25f);
    });
}
