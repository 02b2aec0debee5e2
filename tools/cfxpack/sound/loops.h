#pragma once
// The ambient loops of the default pack's ten sample banks. They share one key (D minor), so
// that all ten sound well together, as the sound player plays them at once.

#include <vector>

#include "tools/cfxpack/sound/synth.h"

struct LoopRecipe {
    const char* name;
    const char* description;
    int seconds;
    void (*render)(StereoLoop& loop);
};

// The ten loops, bank 0 first.
const std::vector<LoopRecipe>& loop_recipes();

// The finished loop: stereo at loop_rate, normalised.
StereoLoop render_loop(const LoopRecipe& recipe);
