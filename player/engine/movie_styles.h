#pragma once

#include <cstdint>

#include "player/engine/scene.h"

// The 21 built-in movie styles: each fills an empty template scene with a camera layer and the
// effect layers that animate it. Style 0 leaves the scene empty.
constexpr int style_count = 21;

using StyleRecipe = void (*)(Scene& scene);
extern const StyleRecipe style_table[style_count];

// Runs the recipe of the given style (the current movie's style) on a fresh, empty template.
// A number outside 0…20 leaves the scene empty, as style 0 does.
void build_style_scene(Scene& scene, int32_t style);
