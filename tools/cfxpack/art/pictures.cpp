/*
 * Holds the fixed table of built-in pictures and turns one row of it into finished pixels. A
 * caller takes a recipe from the table and passes it to the renderer, which paints a canvas of the
 * recipe's size and then runs the finishing step with the recipe's own style.
 */
#include "tools/cfxpack/art/pictures.h"

#include "tools/cfxpack/art/painters.h"

namespace {

// Sets four fields by name and leaves the others of FinishStyle as its definition makes them, so a
// table row stays one line long.
FinishStyle look(float exposure, float vignette, float grain, uint32_t seed) {
    FinishStyle style;
    style.exposure = exposure;
    style.vignette = vignette;
    style.grain = grain;
    style.grain_seed = seed;
    return style;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Order matters: run_new numbers movie files by position, so "nebula" becomes picture
// 1 and "sea floor" picture 16.
const std::vector<PictureRecipe>& picture_recipes() {
    // Sizes spread over the player's three size classes: up to 440 × 330, about 800 × 600, and
    // above 880 × 660.
    static const std::vector<PictureRecipe> recipes = {
        {"nebula", 1024, 768, paint_nebula, look(1.6f, 0.30f, 0.010f, 1)},
        {"aurora", 800, 600, paint_aurora, look(1.5f, 0.25f, 0.012f, 2)},
        {"marble", 800, 600, paint_marble, look(1.1f, 0.20f, 0.008f, 3)},
        {"stained glass", 800, 600, paint_stained_glass, look(1.2f, 0.30f, 0.008f, 4)},
        {"ink in water", 800, 600, paint_ink, look(1.3f, 0.18f, 0.010f, 5)},
        {"coastline", 1024, 768, paint_coastline, look(1.3f, 0.20f, 0.008f, 6)},
        {"mountains at dusk", 1200, 900, paint_mountain_dusk, look(1.3f, 0.25f, 0.010f, 7)},
        {"julia", 400, 300, paint_julia, look(0.7f, 0.20f, 0.006f, 8)},
        {"silk", 800, 600, paint_silk, look(1.3f, 0.25f, 0.008f, 9)},
        {"lava", 800, 600, paint_lava, look(1.0f, 0.30f, 0.010f, 10)},
        {"bokeh", 440, 330, paint_bokeh, look(1.4f, 0.25f, 0.012f, 11)},
        {"ringed planet", 800, 600, paint_ringed_planet, look(1.5f, 0.20f, 0.008f, 12)},
        {"moonlit sea", 800, 600, paint_moonlit_sea, look(1.05f, 0.25f, 0.012f, 13)},
        {"soap film", 360, 270, paint_soap_film, look(1.3f, 0.30f, 0.008f, 14)},
        {"agate", 800, 600, paint_agate, look(1.2f, 0.25f, 0.008f, 15)},
        {"sea floor", 800, 600, paint_caustics, look(1.3f, 0.30f, 0.010f, 16)},
    };
    return recipes;
}

std::vector<uint8_t> render_picture(const PictureRecipe& recipe) {
    Canvas canvas(recipe.width, recipe.height);
    recipe.paint(canvas);
    return finish(canvas, recipe.finish);
}
