#pragma once

#include <cstdint>
#include <memory>

#include "player/engine/colour_mixer.h"
#include "player/engine/picture.h"

// What a tile effect component does and where: kinds 1 and 2 work on the tile, 3 and 4 on the
// tile moved by its shift, 5 moves the tile's pixels onto the shifted place.
enum class ComponentKind : int32_t {
    BitOp = 1,
    ColourMap = 2,
    ShiftedBitOp = 3,
    ShiftedColourMap = 4,
    Move = 5,
};

// The common base. A layer owns its components and dispatches on kind; the concrete class
// follows from it (BitOp/ShiftedBitOp → BitOpComponent, ColourMap/ShiftedColourMap →
// ColourMapComponent, Move → MoveComponent).
class Component {
  public:
    ComponentKind kind;
    virtual ~Component() = default;

  protected:
    explicit Component(ComponentKind kind) : kind(kind) {}
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;
};

// A deep copy of any component, by its kind.
std::unique_ptr<Component> copy_component(const Component& component);

// A bitwise colour operation per pixel: 1 and, 2 or, 3 and-then-or, 4 xor, else fill.
class BitOpComponent : public Component {
  public:
    uint32_t colour1;
    uint32_t colour2;
    int32_t from_output;  // read the output picture instead of the bound source
    int32_t op;

    // Each channel is limited to 0…255 before packing; kind ShiftedBitOp when shifted != 0.
    BitOpComponent(int32_t from_output, int32_t op, int32_t r1, int32_t g1, int32_t b1, int32_t r2,
                   int32_t g2, int32_t b2, uint8_t shifted);
    BitOpComponent(const BitOpComponent&) = default;

    // Over a rectangle inside both pictures; reads source (or output) and writes output.
    void apply(Picture& output, const Picture& source, int32_t x0, int32_t y0, int32_t x1,
               int32_t y1) const;
};

// A straight line per channel, offset + slope · value limited to 0…255, as two table loads and
// an add per pixel.
class ColourMapComponent : public Component {
  public:
    static constexpr int red_count = 256;
    static constexpr int gb_count = 65536;
    uint32_t red_table[red_count];  // mapped red << 16
    uint16_t gb_table[gb_count];    // mapped green << 8 | mapped blue, by green << 8 | blue
    int32_t from_output;

    // Kind ShiftedColourMap when shifted != 0.
    ColourMapComponent(int32_t from_output, double offset_r, double offset_g, double offset_b,
                       double slope_r, double slope_g, double slope_b, uint8_t shifted);
    ColourMapComponent(const ColourMapComponent&) = default;

    void apply(Picture& output, const Picture& source, int32_t x0, int32_t y0, int32_t x1,
               int32_t y1) const;
};

// Moves the tile's pixels onto the shifted place (and with swap the old content of that place
// onto the tile), by copy (mode 0), average (mode 1) or weighted mix (any other mode).
class MoveComponent : public Component {
  public:
    int32_t from_output;  // take the tile's pixels from the output, through scratch_a
    int32_t swap;
    int32_t mode;
    WeightTables weights;

    // complementary != 0: the tile's pixels weigh w1…w3, the pixels underneath 1 − w.
    // Otherwise the pixels underneath weigh w4…w6 and the tile's pixels w1…w3.
    MoveComponent(int32_t from_output, int32_t swap, int32_t mode, uint8_t complementary, double w1,
                  double w2, double w3, double w4, double w5, double w6);
    MoveComponent(const MoveComponent&) = default;

    // Tile (tx0, ty0)…(tx1, ty1) and shifted (sx0, sy0)…(sx1, sy1) have the same size and lie
    // inside the pictures; scratch_a/b are pictures of the output's size. A scratch picture that
    // is needed but missing makes the move do nothing.
    void apply(Picture& output, const Picture& source, Picture* scratch_a, Picture* scratch_b,
               int32_t tx0, int32_t ty0, int32_t tx1, int32_t ty1, int32_t sx0, int32_t sy0,
               int32_t sx1, int32_t sy1) const;
};
