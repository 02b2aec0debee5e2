/*
 * Recolours a picture in place from one of three sources chosen by mode; any other mode leaves the
 * picture as it is. A transform that is made or mixed here stays in the show's state, so it can
 * still be read once the picture is done. new_random touches just the settings, so its effect
 * appears the next time the colour step runs.
 */
#include "player/show/colour_source.h"

#include "common/random_generator.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/settings.h"
#include "player/engine/colour_steps.h"
#include "player/show/show_state.h"

void apply_colour_source(Picture& picture, int32_t mode, int32_t* transform_index,
                         int32_t* colour_index, int32_t colour_index2, double mix, uint32_t seed,
                         int32_t power) {
    switch (mode) {
        case colour_source_random:
            make_random_colour(show::state().random_colour, seed, power);
            apply_colour_transform(picture, show::state().random_colour);
            break;
        case colour_source_library: {
            // When no item can be selected, the picture keeps its colours and mixed_colour keeps
            // the previous mix.
            if (!data::state().color_lib.select_item_wrapped(colour_index)) return;
            ColorRecord a = data::state().color_lib.current_item;
            // Item b is read only when it is there; an index from a longer library is used as it
            // stands and leaves b all zero, which a mix of 0 never looks at.
            ColorRecord b{};
            data::state().color_lib.read_item(colour_index2, &b);
            // The mix is written into a, which is a copy, so the library's current item stays as
            // it was read.
            mix_colour_transforms(a, b, mix);
            show::state().mixed_colour = a;
            apply_colour_transform(picture, a);
            break;
        }
        case colour_source_transform: {
            if (!select_transform_item(transform_index)) return;
            const TransformRecord& item = data::state().transform_lib.current_item;
            apply_colour_transform(picture, item.colours);
            apply_contrast(picture, item.contrast);
            apply_brightness(picture, item.brightness);
            break;
        }
        default:
            break;
    }
}

void new_random() {
    data::state().settings.color_source_mode = colour_source_random;
    data::state().settings.random_seed =
        int32_t(advance_value(uint32_t(data::state().settings.random_seed), 30));
}
