/*
 * Opens the two libraries kept in data::state() and adds to, marks and selects their items. Both
 * loaders make a fresh file when open_library fails, then bring the indices stored in the settings
 * to an item that exists. Transform items are selected through select_transform_item, which keeps
 * the last index and direction in the shared state between calls. The loaders come first, since
 * adding and marking work on the path and items that opening leaves in the library.
 */
#include "player/data/libraries.h"

#include <algorithm>

#include "common/folders.h"
#include "player/data/data_state.h"
#include "player/data/settings.h"

ColorRecord identity_colour_item() {
    ColorRecord r{};
    for (int c = 0; c < 3; ++c) {
        r.output[c].input[c].hi = 255;
        r.output[c].weight[c] = 1.0;
    }
    return r;
}

// All three outputs get the same weights, so they come out equal, and the thirds add up to 1.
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

// The lower bound is applied last, so a count of 0 gives 0 and not -1; index 7 of 3 items gives 2.
int32_t clamp_item(int32_t index, int32_t count) {
    return std::max(std::min(index, count - 1), 0);
}

}  // namespace

bool load_color_library() {
    if (!data::state().color_lib.open_library(data_path("cfx9colorlib.bin"))) {
        if (!data::state().color_lib.reset_library_file()) return false;
        // The order matters: identity becomes item 0 and grey item 1, the indices reset_settings
        // puts into color_library and color_library2.
        if (!data::state().color_lib.append_item(identity_colour_item())) return false;
        if (!data::state().color_lib.append_item(grey_colour_item())) return false;
    }
    data::state().settings.color_library =
        clamp_item(data::state().settings.color_library, data::state().color_lib.count);
    data::state().settings.color_library2 =
        clamp_item(data::state().settings.color_library2, data::state().color_lib.count);
    return data::state().color_lib.select_item_wrapped(&data::state().settings.color_library);
}

bool load_transform_library() {
    if (!data::state().transform_lib.open_library(data_path("cfx9transformlib.bin"))) {
        if (!data::state().transform_lib.reset_library_file()) return false;
    }
    // A well-formed file may hold nothing but its header, so an empty library is dealt with here
    // and not only after a reset.
    if (data::state().transform_lib.count == 0 &&
        !data::state().transform_lib.add_item_if_new(builtin_transform_item())) {
        return false;
    }
    return select_transform_item(&data::state().settings.transform_library);
}

bool select_transform_item(int32_t* index) {
    int32_t& settled = data::state().transform_settled;
    int32_t& direction = data::state().transform_direction;
    if (*index != settled) {
        // The index is compared before it wraps: with 10 items, going from 9 to 10 counts as
        // forwards although it lands on 0, and from 0 to -1 as backwards although it lands on 9.
        direction = settled <= *index ? 1 : -1;
    } else if (direction == 0) {
        // A step of 0 would never leave a disabled item.
        direction = 1;
    }
    if (!data::state().transform_lib.select_item_wrapped(index)) return false;
    if (!data::state().settings.show_disabled_items) {
        // Taken after wrapping, so the comparison in the loop ends the search after one full
        // round, with the starting item selected again.
        const int32_t start = *index;
        while (data::state().transform_lib.current_item.disabled != 0) {
            *index += direction;
            if (!data::state().transform_lib.select_item_wrapped(index)) return false;
            if (*index == start) break;
        }
    }
    settled = *index;
    return true;
}

bool set_item_disabled(bool disabled) {
    // The selection does not move: a newly disabled item stays current until the next
    // select_transform_item.
    data::state().transform_lib.current_item.disabled = disabled ? 1 : 0;
    return data::state().transform_lib.write_item(data::state().transform_lib.current_index,
                                                  data::state().transform_lib.current_item);
}

bool add_colour_item(const ColorRecord& random_colour) {
    return data::state().color_lib.add_item_if_new(random_colour);
}

bool add_transform_item(const ColorRecord& mixed_colour) {
    TransformRecord r{};
    r.colours = mixed_colour;
    // Level 50 gives a contrast of 0.5; brightness level 250, the default, gives 1.0 as in the
    // built-in item.
    r.contrast = data::state().settings.sp_contrast_level * 0.01;
    r.brightness = data::state().settings.sp_brightness_level * 0.004;
    r.disabled = 0;
    return data::state().transform_lib.add_item_if_new(r);
}
