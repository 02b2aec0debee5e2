/*
 * Builds and copies the components, and carries out the one that moves a tile. The constructors do
 * the costly work once: colours are packed, maps become lookup tables and weights become weight
 * tables. The kind stored in the base tells which class an object has, and copying relies on it. A
 * move draws a tile at a second place and can bring that place's pixels back in exchange.
 */
#include "player/engine/components.h"

#include <cassert>

namespace {

uint32_t limit(int64_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<uint32_t>(v));
}

uint32_t pack(int32_t r, int32_t g, int32_t b) {
    return limit(r) << 16 | limit(g) << 8 | limit(b);
}

// offset + slope · i, rounded by +0.5 and truncation, limited to 0…255.
uint32_t map_channel(int i, double offset, double slope) {
    // 99.6 + 0.5 truncates to 99 + 1 = 100. Truncation goes towards zero and would misround
    // negative sums, but those end at 0 anyway.
    return limit(trunc_int(i * slope + offset + 0.5));
}

}  // namespace

// The casts are unchecked, so kind must match the real class. Shifted and plain variants share a
// class, and the copied kind keeps them apart. A new kind needs a case here, or its copy is null.
std::unique_ptr<Component> copy_component(const Component& component) {
    switch (component.kind) {
        case ComponentKind::BitOp:
        case ComponentKind::ShiftedBitOp:
            return std::make_unique<BitOpComponent>(static_cast<const BitOpComponent&>(component));
        case ComponentKind::ColourMap:
        case ComponentKind::ShiftedColourMap:
            return std::make_unique<ColourMapComponent>(
                static_cast<const ColourMapComponent&>(component));
        case ComponentKind::Move:
            return std::make_unique<MoveComponent>(static_cast<const MoveComponent&>(component));
    }
    return nullptr;
}

BitOpComponent::BitOpComponent(int32_t from_output, int32_t op, int32_t r1, int32_t g1, int32_t b1,
                               int32_t r2, int32_t g2, int32_t b2, uint8_t shifted)
    : Component(shifted ? ComponentKind::ShiftedBitOp : ComponentKind::BitOp),
      colour1(pack(r1, g1, b1)),
      colour2(pack(r2, g2, b2)),
      from_output(from_output),
      op(op) {}

ColourMapComponent::ColourMapComponent(int32_t from_output, double offset_r, double offset_g,
                                       double offset_b, double slope_r, double slope_g,
                                       double slope_b, uint8_t shifted)
    : Component(shifted ? ComponentKind::ShiftedColourMap : ComponentKind::ColourMap),
      from_output(from_output) {
    uint32_t green[red_count], blue[red_count];
    for (int i = 0; i < red_count; ++i) {
        red_table[i] = map_channel(i, offset_r, slope_r) << 16;
        green[i] = map_channel(i, offset_g, slope_g);
        blue[i] = map_channel(i, offset_b, slope_b);
    }
    // The index holds green in its high byte and blue in its low byte, the layout of a pixel's low
    // 16 bits: 0x1020 joins green[16] and blue[32].
    for (int v = 0; v < gb_count; ++v)
        gb_table[v] = static_cast<uint16_t>(green[v >> 8] << 8 | blue[v & 255]);
}

MoveComponent::MoveComponent(int32_t from_output, int32_t swap, int32_t mode, uint8_t complementary,
                             double w1, double w2, double w3, double w4, double w5, double w6)
    : Component(ComponentKind::Move), from_output(from_output), swap(swap), mode(mode) {
    weights.set_crossfade(0, 0, 0);
    // w1…w3 weigh the incoming pixels in both cases. The output gets 1 − w when complementary, and
    // w4…w6 otherwise.
    if (complementary)
        weights.set_crossfade(w1, w2, w3);
    else
        weights.set_weights(w4, w5, w6, w1, w2, w3);
}

void MoveComponent::apply(Picture& output, const Picture& source, Picture* scratch_a,
                          Picture* scratch_b, int32_t tx0, int32_t ty0, int32_t tx1, int32_t ty1,
                          int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) const {
    // Without a scratch picture it needs, the move draws nothing at all, not just a part.
    if ((from_output && !scratch_a) || (swap && !scratch_b)) return;
    auto put = [this, &output](int32_t dx, int32_t dy, const Picture& from, int32_t x0, int32_t y0,
                               int32_t x1, int32_t y1) {
        if (mode == 0)
            output.copy_rect(dx, dy, from, x0, y0, x1, y1);
        else if (mode == 1)
            output.average_rect(dx, dy, from, x0, y0, x1, y1);
        else
            weights.mix_rect(output, dx, dy, from, x0, y0, x1, y1);
    };
    // Reading the output goes through a snapshot, because the shifted place may overlap the
    // tile and is written before the tile's pixels have all been read.
    const Picture* tile_from = &source;
    if (from_output) {
        scratch_a->copy_rect(tx0, ty0, output, tx0, ty0, tx1, ty1);
        tile_from = scratch_a;
    }
    if (swap) {
        // Saved before the next line overwrites this place; otherwise the tile would get back its
        // own pixels. The snapshot keeps the output's coordinates, so the scratch picture must
        // cover them.
        scratch_b->copy_rect(sx0, sy0, output, sx0, sy0, sx1, sy1);
        put(sx0, sy0, *tile_from, tx0, ty0, tx1, ty1);
        // Where the two places overlap, modes other than 0 blend with what the first put has just
        // written.
        put(tx0, ty0, *scratch_b, sx0, sy0, sx1, sy1);
    } else {
        put(sx0, sy0, *tile_from, tx0, ty0, tx1, ty1);
    }
}
