#include "player/data/libraries.h"

#include <algorithm>

#include "common/folders.h"
#include "player/data/settings.h"

RecordLibrary<ColorRecord> color_lib(color_library_format);
RecordLibrary<TransformRecord> transform_lib(transform_library_format);

ColorRecord identity_colour_item() {
    ColorRecord r{};
    for (int c = 0; c < 3; ++c) {
        r.output[c].input[c].hi = 255;
        r.output[c].weight[c] = 1.0;
    }
    return r;
}

ColorRecord grey_colour_item() {
    ColorRecord r{};
    for (ChannelMap& map : r.output) {
        for (int c = 0; c < 3; ++c) {
            map.input[c].hi = 255;
            map.weight[c] = 1.0 / 3.0;
        }
    }
    return r;
}

TransformRecord builtin_transform_item() {
    TransformRecord r{};
    r.colours = identity_colour_item();
    r.contrast = 0.0;
    r.brightness = 1.0;
    r.disabled = 0;
    return r;
}

namespace {

int32_t clamp_item(int32_t index, int32_t count) {
    return std::max(std::min(index, count - 1), 0);
}

}  // namespace

bool load_color_library() {
    if (!color_lib.open_library(data_path("cfx9colorlib.bin"))) {
        if (!color_lib.reset_library_file()) return false;
        if (!color_lib.append_item(identity_colour_item())) return false;
        if (!color_lib.append_item(grey_colour_item())) return false;
    }
    settings.color_library = clamp_item(settings.color_library, color_lib.count);
    settings.color_library2 = clamp_item(settings.color_library2, color_lib.count);
    return color_lib.select_item_wrapped(&settings.color_library);
}

bool load_transform_library() {
    if (!transform_lib.open_library(data_path("cfx9transformlib.bin"))) {
        if (!transform_lib.reset_library_file()) return false;
    }
    if (transform_lib.count == 0 && !transform_lib.add_item_if_new(builtin_transform_item())) {
        return false;
    }
    return select_transform_item(&settings.transform_library);
}

bool select_transform_item(int32_t* index) {
    static int32_t settled = -2;
    static int32_t direction = 0;
    if (*index != settled) {
        direction = settled <= *index ? 1 : -1;
    } else if (direction == 0) {
        direction = 1;
    }
    if (!transform_lib.select_item_wrapped(index)) return false;
    if (!settings.show_disabled_items) {
        const int32_t start = *index;
        while (transform_lib.current_item.disabled != 0) {
            *index += direction;
            if (!transform_lib.select_item_wrapped(index)) return false;
            if (*index == start) break;
        }
    }
    settled = *index;
    return true;
}

bool set_item_disabled(bool disabled) {
    transform_lib.current_item.disabled = disabled ? 1 : 0;
    return transform_lib.write_item(transform_lib.current_index, transform_lib.current_item);
}

bool add_colour_item(const ColorRecord& random_colour) {
    return color_lib.add_item_if_new(random_colour);
}

bool add_transform_item(const ColorRecord& mixed_colour) {
    TransformRecord r{};
    r.colours = mixed_colour;
    r.contrast = settings.sp_contrast_level * 0.01;
    r.brightness = settings.sp_brightness_level * 0.004;
    r.disabled = 0;
    return transform_lib.add_item_if_new(r);
}
