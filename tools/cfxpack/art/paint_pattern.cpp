// Patterns: a rose window of stained glass in a stone wall, and a Julia set.

#include "tools/cfxpack/art/painters.h"

// Builds the window from irregular cells coloured by ring and sector, then lays the lead over
// them. In lead, 1 means clear glass and 0 means metal; taking the minimum lets the darkest of the
// cell borders, rings and spokes win.
void paint_stained_glass(Canvas& canvas) {
    Noise cells(151), mottle(152), stone(153);
    Rgb glass[] = {srgb(0xB0102A), srgb(0x1E3CB4), srgb(0xE29A1C), srgb(0x11804A),
                   srgb(0x5C1E8E), srgb(0x4FB2E6), srgb(0xD9402A), srgb(0xEADFB8)};
    float aspect = float(canvas.width) / float(canvas.height);
    Vec2 centre{aspect * 0.5f, 0.5f}, sun{aspect * 0.32f, 0.18f};
    const float rings[] = {0.085f, 0.235f, 0.385f, 0.47f};
    paint_each(canvas, [&](int, int, Vec2 p) {
        Vec2 d = p - centre;
        float radius = length(d);
        // The margin of 0.012 leaves room for the outermost lead ring, which reaches 0.009 past
        // its radius, before the wall begins.
        if (radius > rings[3] + 0.012f) {
            // Ashlar blocks of the wall around the window.
            float row = std::floor(p.y * 9);
            // Odd rows move by half a block, so vertical joints don't line up from row to row.
            float shift = std::fmod(row, 2.0f) * 0.5f;
            float cx = p.x * 6 + shift - std::floor(p.x * 6 + shift), cy = p.y * 9 - row;
            // Blocks are 1/6 wide and 1/9 high; the factor 0.66 brings the vertical fraction to
            // the horizontal scale, so joints are about equally thick both ways.
            float joint = smoothstep(0.0f, 0.04f,
                                     std::min(std::min(cx, 1 - cx), std::min(cy, 1 - cy) * 0.66f));
            float grit = 0.6f + 0.4f * stone.fbm(p * 22, 5);
            Rgb wall = srgb(0x6E6253) * (grit * (0.35f + 0.65f * joint) * 0.35f);
            float glow = std::exp(-(radius - rings[3]) * 9);
            return wall * (0.6f + 0.8f * glow);
        }
        float angle = std::atan2(d.y, d.x);
        CellHit hit = cells.cells(p * 17.0f + Vec2{0.3f * mottle.fbm(p * 3, 3), 0}, 0.85f);
        // The ring and the sector of the cell's centre choose its colour, so the window reads as
        // a rose around its middle.
        Vec2 cd = hit.centre * (1 / 17.0f) - centre;
        float cr = length(cd), ca = std::atan2(cd.y, cd.x);
        int ring = cr < rings[0] ? 0 : cr < rings[1] ? 1 : cr < rings[2] ? 2 : 3;
        int sectors = ring == 0 ? 1 : ring * 8;
        int sector = int(std::floor((ca + 3.14159265f) / 6.2831853f * float(sectors)));
        // Ring 2, sector 5 and an id divisible by 3 give 6 + 3 + 1 = 10, which wraps to colour 2.
        // The modulo must match the number of glass colours.
        int pick = (ring * 3 + (sector % 2) * (ring + 1) + int(hit.cell_id % 3 == 0)) % 8;
        Rgb colour = glass[pick] * (0.65f + 0.5f * float((hit.cell_id >> 8) & 255) / 255.0f);
        float lead = smoothstep(0.035f, 0.06f, hit.edge_distance);
        for (float r : rings)
            lead = std::min(lead, smoothstep(0.004f, 0.009f, std::fabs(radius - r)));
        if (ring > 0) {
            float spokes = float(ring * 8);
            float frac = (angle + 3.14159265f) / 6.2831853f * spokes;
            // Turns the angle to the nearest spoke into an arc length, so the bars keep their
            // width at any radius. In ring 1 at radius 0.16, a fraction of 0.1 gives 0.1 / 8 *
            // 6.28 * 0.16 = 0.0126, which is clear glass.
            float distance = std::fabs(frac - std::round(frac)) / spokes * 6.2831853f * radius;
            // The ring comes from the cell's centre but the radius from the pixel, so a ring 1
            // cell can reach into the middle disc; this test keeps spokes out of it.
            if (radius > rings[0]) lead = std::min(lead, smoothstep(0.004f, 0.009f, distance));
        }
        float texture =
            0.72f + 0.4f * mottle.fbm(p * 30, 4) + 0.1f * mottle.gradient(p.x * 4, p.y * 90);
        Vec2 s = p - sun;
        float backlight = 0.45f + 1.9f * std::exp(-dot(s, s) * 3.5f);
        Rgb light = colour * (texture * backlight);
        Rgb leading =
            Rgb{0.012f, 0.011f, 0.010f} * (1 + 2 * smoothstep(0.0f, 0.05f, hit.edge_distance));
        return mix(leading, light, lead);
    });
}

void paint_julia(Canvas& canvas) {
    float aspect = float(canvas.width) / float(canvas.height);
    const float cr = -0.8f, ci = 0.156f;
    const int limit = 400;
    // Iterates z = z * z + c from the given point. Escaping points are coloured by how soon they
    // leave, the rest by how near their orbit came to the trap.
    auto shade = [&](float zx, float zy) {
        float trap = 1e9f;
        for (int n = 0; n < limit; ++n) {
            float x2 = zx * zx, y2 = zy * zy;
            if (x2 + y2 > 256) {
                // Fractional escape count, which removes the steps between whole iterations. Just
                // past the bound, log2(256) / 2 = 4 and log2(4) = 2, so mu is close to n - 1.
                float mu = float(n) + 1 - std::log2(std::log2(x2 + y2) * 0.5f);
                float t = 0.42f * std::log2(mu + 1) + 0.55f;
                // A cosine palette through indigo, teal, gold and rose.
                Rgb c = {0.5f + 0.5f * std::cos(6.2831853f * (t + 0.00f)),
                         0.5f + 0.5f * std::cos(6.2831853f * (t + 0.15f)),
                         0.5f + 0.5f * std::cos(6.2831853f * (t + 0.30f))};
                float near = std::exp(-trap * 9);
                float depth = std::pow(std::min(1.0f, mu / 40), 1.3f);
                c = c * c * (0.02f + 1.1f * depth) + Rgb{1.0f, 0.8f, 0.6f} * (near * 0.4f * depth);
                return c;
            }
            // zy has to be updated first, because it needs the old zx; x2 and y2 hold the old
            // squares for the next line.
            zy = 2 * zx * zy + ci;
            zx = x2 - y2 + cr;
            // Remembers how close the orbit came to the circle of radius 0.5, whose squared radius
            // is 0.25.
            trap = std::min(trap, std::fabs(zx * zx + zy * zy - 0.25f));
        }
        return Rgb{0.01f, 0.008f, 0.03f} + Rgb{0.3f, 0.25f, 0.6f} * std::exp(-trap * 20);
    };
    paint_each(canvas, [&](int x, int y, Vec2) {
        Rgb sum{};
        // Averages four samples at the quarter points of the pixel: bit 0 of s picks the column
        // and bit 1 the row. A pixel inside the set costs 4 * 400 iterations.
        for (int s = 0; s < 4; ++s) {
            float fx = (float(x) + 0.25f + 0.5f * float(s & 1)) / float(canvas.height);
            float fy = (float(y) + 0.25f + 0.5f * float(s >> 1)) / float(canvas.height);
            sum += shade((fx - aspect / 2) * 2.9f, (fy - 0.5f) * 2.9f);
        }
        return sum * 0.25f;
    });
}
