#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/picture/quick_random.h"

// Number conventions of the picture engine. A double becomes an integer by truncation toward zero
// unless nearest is asked for; nearest adds ±0.5 first, so halves go away from zero. Values
// outside the 32-bit range saturate and NaN becomes 0, so no conversion is ever undefined.
inline int32_t trunc_int(double v) {
    if (v != v) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

inline int32_t nearest_int(double v) {
    return trunc_int(v >= 0 ? v + 0.5 : v - 0.5);
}

// nearest(value × s) for a size or range end that must not collapse: 0 stays 0, anything else
// keeps its sign and a magnitude of at least 1.
inline int32_t scale_keeping_sign(int32_t value, double s) {
    if (value == 0) return 0;
    int32_t n = nearest_int(value * s);
    if (n < 0) n = n == INT32_MIN ? INT32_MAX : -n;
    if (n < 1) n = 1;
    return value > 0 ? n : -n;
}

// An owned array of width × height pixels 0x00RRGGBB (top byte always 0), row 0 at the top;
// pixel (x, y) is element y·width + x. Rectangles are given by inclusive corners.
class Picture {
  public:
    // Gives back what a picture's allocation took.
    struct FreePixels {
        void operator()(uint32_t* p) const noexcept;
    };

    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint32_t[], FreePixels> pixels;

    Picture() = default;
    Picture(int32_t width, int32_t height, uint32_t colour);
    Picture(const Picture& other);  // an exact, deep copy
    // Resampled copy: nearest(width × scale_x) by nearest(height × scale_y), each at least 1.
    Picture(const Picture& other, double scale_x, double scale_y);
    // Moving leaves the other picture empty (0 × 0), never with a size but no array.
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture& operator=(const Picture&) = delete;  // use assign, which resamples across sizes
    ~Picture() = default;

    // A width or height below 1 gives the empty picture (0 × 0, no array).
    void allocate(int32_t width, int32_t height, uint32_t colour);
    void fill(uint32_t colour);
    // Exact copy when the sizes agree, else a nearest-neighbour resample of the whole picture.
    void assign(const Picture& other);
    // Takes width × height words unchanged; the producer delivers pixels with a zero top byte.
    void load_pixels(const uint32_t* raw);
    // Writes the rows bottom-up into a caller's array of width × height words.
    void copy_flipped_to(uint32_t* buffer) const;

    size_t pixel_count() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    uint32_t* row(int32_t y) { return pixels.get() + static_cast<ptrdiff_t>(y) * width; }
    const uint32_t* row(int32_t y) const {
        return pixels.get() + static_cast<ptrdiff_t>(y) * width;
    }
    uint32_t pixel(int32_t x, int32_t y) const { return row(y)[x]; }

    // The source rectangle (sx0, sy0)…(sx1, sy1) of src is laid with its corner on (dx, dy).
    // Unclipped forms: the caller guarantees that both rectangles lie inside their pictures.
    void copy_rect(int32_t dx, int32_t dy, const Picture& src, int32_t sx0, int32_t sy0,
                   int32_t sx1, int32_t sy1);
    // 50 % blend, per channel ⌊s/2⌋ + ⌈d/2⌉.
    void average_rect(int32_t dx, int32_t dy, const Picture& src, int32_t sx0, int32_t sy0,
                      int32_t sx1, int32_t sy1);
    // Clipped forms: clip_blit first, nothing happens when nothing is left.
    void copy_rect_clipped(int32_t dx, int32_t dy, const Picture& src, int32_t sx0, int32_t sy0,
                           int32_t sx1, int32_t sy1);
    void average_rect_clipped(int32_t dx, int32_t dy, const Picture& src, int32_t sx0, int32_t sy0,
                              int32_t sx1, int32_t sy1);

    // Fills this whole picture from the endless plane of src and its mirror images, read from
    // the plane point (x0, y0). The plane repeats every 2·width by 2·height.
    void mirror_tile_from(const Picture& src, int32_t x0, int32_t y0);
    // The same for rows first…last of this picture alone (limited to the picture).
    void mirror_tile_rows_from(const Picture& src, int32_t x0, int32_t y0, int32_t first,
                               int32_t last);

    // Nearest-neighbour map of src's rectangle onto this picture's rectangle; does nothing when
    // either rectangle is empty or leaves its picture.
    void resample_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Picture& src,
                       int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1);
};

// Clips a source rectangle laid on (dx, dy) against both pictures; the six positions are updated.
// Returns true when something is left.
bool clip_blit(int32_t dst_width, int32_t dst_height, int32_t& dx, int32_t& dy, int32_t src_width,
               int32_t src_height, int32_t& sx0, int32_t& sy0, int32_t& sx1, int32_t& sy1);

// Sets the source rectangle to the whole source, centred on the destination, then clip_blit.
bool centre_blit(int32_t dst_width, int32_t dst_height, int32_t& dx, int32_t& dy, int32_t src_width,
                 int32_t src_height, int32_t& sx0, int32_t& sy0, int32_t& sx1, int32_t& sy1);
