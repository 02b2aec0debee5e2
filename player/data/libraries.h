#pragma once
// The Color Library ("cfx9colorlib.bin") and the Transform Library ("cfx9transformlib.bin"):
// user-built collections of colour mappings that only grow from within the program.

#include <cstdint>

#include "player/data/record_library.h"
#include "player/picture/color_records.h"

constexpr int32_t color_library_format = 1;
constexpr int32_t transform_library_format = 2;

// The items a new library file starts with.
ColorRecord identity_colour_item();
ColorRecord grey_colour_item();
TransformRecord builtin_transform_item();

// Opens the Color Library, making it anew with its two built-in items when it is missing or
// damaged, brings color_library and color_library2 into its range and selects color_library.
bool load_color_library();
// Opens the Transform Library, making it anew when it is missing or damaged, gives an empty one
// its built-in item and selects transform_library.
bool load_transform_library();
// Selects item *index of the Transform Library. Unless show_disabled_items is set, disabled items
// are passed over in the direction the index moved in since the last call; with every item
// disabled the selection stays on the requested one. *index gets the item settled on.
bool select_transform_item(int32_t* index);
// Marks the current Transform Library item and writes it back.
bool set_item_disabled(bool disabled);

// Adds the random colours as a Color Library item, unless they are all zero or a copy of the
// current or last item.
bool add_colour_item(const ColorRecord& random_colour);
// Adds the mixed colours with the present contrast and brightness settings as a Transform
// Library item, under the same conditions.
bool add_transform_item(const ColorRecord& mixed_colour);
