#pragma once
// The emblem that the player fades in over the show now and then: a small dark plate with a
// prismatic ring, nine beads of light and a figure nine, drawn here so the program ships a
// picture of its own.

#include <cstdint>
#include <vector>

constexpr int32_t emblem_width = 240;
constexpr int32_t emblem_height = 120;

// emblem_width × emblem_height pixels 0x00RRGGBB, row 0 at the top.
std::vector<uint32_t> paint_emblem();
