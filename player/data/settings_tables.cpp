/*
 * Fixed tables that turn the index fields of the settings record into picture sizes, colour depths
 * and renewal times in seconds.
 */
#include "player/data/settings_tables.h"

const RenderSize render_sizes[render_size_count] = {
    {12, 9},  {16, 12}, {20, 15},   {24, 18},   {28, 21},   {32, 24},    {48, 36},
    {64, 48}, {96, 72}, {200, 150}, {400, 300}, {800, 600}, {1200, 900}, {1600, 1200},
};

const int32_t depth_bits[depth_bits_count] = {24, 21, 18, 15, 12};

const int32_t renew_times[renew_time_count] = {0, 240, 120, 60, 30, 20, 15, 10, 7, 5, 4, 3, 2, 1};
