#pragma once
// The painters of the built-in pictures, one function each, and the helper that walks a canvas.
// Every painter draws the whole canvas at whatever size it is given.

#include "tools/cfxpack/art/canvas.h"
#include "tools/cfxpack/art/noise.h"

// Calls shade(x, y, p) for every pixel and stores the colour it returns. p is the pixel centre in
// units of the picture height (0…width/height across, 0…1 down), so shapes keep their
// proportions at any size.
template <class Shade>
void paint_each(Canvas& canvas, Shade shade) {
    float unit = 1.0f / float(canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            Vec2 p{(float(x) + 0.5f) * unit, (float(y) + 0.5f) * unit};
            canvas.at(x, y) = shade(x, y, p);
        }
    }
}

// Scatters stars of many sizes and colour temperatures over the canvas.
void add_stars(Canvas& canvas, uint32_t seed, int count, float brightness);

void paint_nebula(Canvas& canvas);
void paint_aurora(Canvas& canvas);
void paint_ringed_planet(Canvas& canvas);
void paint_bokeh(Canvas& canvas);

void paint_marble(Canvas& canvas);
void paint_ink(Canvas& canvas);
void paint_silk(Canvas& canvas);
void paint_soap_film(Canvas& canvas);
void paint_agate(Canvas& canvas);
void paint_lava(Canvas& canvas);

void paint_coastline(Canvas& canvas);
void paint_mountain_dusk(Canvas& canvas);
void paint_moonlit_sea(Canvas& canvas);
void paint_caustics(Canvas& canvas);

void paint_stained_glass(Canvas& canvas);
void paint_julia(Canvas& canvas);
