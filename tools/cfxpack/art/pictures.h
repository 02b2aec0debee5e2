#pragma once
// The built-in pictures of the default pack: what each is called, its size and its painter.

#include <cstdint>
#include <vector>

#include "tools/cfxpack/art/canvas.h"

struct PictureRecipe {
    const char* name;
    int width;
    int height;
    void (*paint)(Canvas& canvas);
    FinishStyle finish;
};

// All built-in pictures, in the order the default pack numbers them.
const std::vector<PictureRecipe>& picture_recipes();

// Paints the picture and finishes it: 8-bit RGB, three bytes a pixel, rows from the top.
std::vector<uint8_t> render_picture(const PictureRecipe& recipe);
