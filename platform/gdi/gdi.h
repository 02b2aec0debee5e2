#pragma once
// Device contexts, DIB sections and the GDI drawing calls the display code uses.
//
// A device context draws into a view of pixel memory: the DIB section selected into a memory
// context, the memory of a DirectDraw surface, or the framebuffer of a window or control (whoever
// owns the memory makes the context with create_view_dc and tells the screen about
// touched_rect when the context is released). Colours are COLORREF words, red in the low byte.

#include <cstdint>
#include <memory>

#include "platform/gdi/pixels.h"
#include "platform/gdi/rect.h"

using COLORREF = uint32_t;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return COLORREF(red) | COLORREF(green) << 8 | COLORREF(blue) << 16;
}
constexpr uint8_t get_r_value(COLORREF c) {
    return uint8_t(c);
}
constexpr uint8_t get_g_value(COLORREF c) {
    return uint8_t(c >> 8);
}
constexpr uint8_t get_b_value(COLORREF c) {
    return uint8_t(c >> 16);
}

// Between COLORREF and the 0x00RRGGBB words of pixel memory.
constexpr uint32_t colorref_to_rgb(COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
constexpr COLORREF rgb_to_colorref(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// Raster operation: the only one the programs use.
constexpr uint32_t SRCCOPY = 0x00CC0020;

// get_device_caps indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;

// Background modes of text.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// What get_device_caps reports for a context.
struct DeviceCaps {
    int horz_res = 640;
    int vert_res = 480;
    int bits_pixel = 32;
    int planes = 1;
};

// The screen's capabilities, which memory contexts report; the screen backend keeps them current.
void set_screen_device_caps(const DeviceCaps& caps);
DeviceCaps screen_device_caps();

class DeviceContext;
class TextFont;
struct TextMetrics;

// A device-independent bitmap of 32-bit pixels 0x00RRGGBB whose memory the program writes directly.
class DibSection {
  public:
    ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool bottom_up() const { return bottom_up_; }
    // The first stored row: the bottom row of the picture when bottom_up.
    uint32_t* bits() const { return bits_.get(); }
    // Row 0 is the top row of the picture, whichever way the rows are stored.
    PixelView view() const;

  private:
    friend std::unique_ptr<DibSection> create_dib_section(int, int, int, uint32_t**);
    friend DibSection* select_object(DeviceContext*, DibSection*);
    friend class DeviceContext;
    DibSection(int width, int height, bool bottom_up, std::unique_ptr<uint32_t[]> bits);

    int width_;
    int height_;
    bool bottom_up_;
    std::unique_ptr<uint32_t[]> bits_;
    DeviceContext* selected_in_ = nullptr;
};

// A DIB section of width × |height| pixels: a positive height stores the rows bottom-up, a
// negative one top-down. Only 32 bits per pixel. The pixels start black. nullptr for a size of 0,
// one above 32768 on a side or 256 megapixels in all, or another bit count. *bits (when given)
// receives the memory, or nullptr on failure.
std::unique_ptr<DibSection> create_dib_section(int width, int height, int bit_count,
                                               uint32_t** bits);

class DeviceContext {
  public:
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The memory drawn into, or nullptr (a memory context without a DIB section).
    const PixelView* target() const { return has_target_ ? &target_ : nullptr; }
    const DeviceCaps& caps() const { return caps_; }
    // The part of the target drawn on since the context was made (or since the last reset).
    Rect touched_rect() const { return touched_; }
    void reset_touched_rect() { touched_ = Rect{}; }

  private:
    friend std::unique_ptr<DeviceContext> create_compatible_dc(const DeviceContext*);
    friend std::unique_ptr<DeviceContext> create_view_dc(const PixelView&, const DeviceCaps&);
    friend DibSection* select_object(DeviceContext*, DibSection*);
    friend const TextFont* select_font(DeviceContext*, const TextFont*);
    friend COLORREF set_bk_color(DeviceContext*, COLORREF);
    friend COLORREF set_text_color(DeviceContext*, COLORREF);
    friend int set_bk_mode(DeviceContext*, int);
    friend COLORREF set_pixel(DeviceContext*, int, int, COLORREF);
    friend bool bit_blt(DeviceContext*, int, int, int, int, const DeviceContext*, int, int,
                        uint32_t);
    friend bool stretch_blt(DeviceContext*, int, int, int, int, const DeviceContext*, int, int, int,
                            int, uint32_t);
    friend bool text_out(DeviceContext*, int, int, const char*, int);
    friend bool get_text_extent_point(const DeviceContext*, const char*, int, int*, int*);
    friend bool get_text_metrics(const DeviceContext*, TextMetrics*);
    friend class DibSection;
    DeviceContext() = default;
    void touch(const Rect& r) { touched_ = union_rect(touched_, r); }

    PixelView target_;
    bool has_target_ = false;
    DeviceCaps caps_;
    DibSection* bitmap_ = nullptr;
    const TextFont* font_ = nullptr;
    COLORREF bk_color_ = rgb(255, 255, 255);
    COLORREF text_color_ = rgb(0, 0, 0);
    int bk_mode_ = OPAQUE;
    Rect touched_;
};

// A memory context with the capabilities of dc (the screen's for nullptr) and nothing to draw on
// until a DIB section is selected into it.
std::unique_ptr<DeviceContext> create_compatible_dc(const DeviceContext* dc);
// A context drawing straight into the given memory (a surface, a window's framebuffer, a
// control's part of it).
std::unique_ptr<DeviceContext> create_view_dc(const PixelView& view, const DeviceCaps& caps);

// Selects a DIB section into a memory context (nullptr deselects); returns the previous one. A
// DIB section is in at most one context; destroying either undoes the selection.
DibSection* select_object(DeviceContext* dc, DibSection* bitmap);
// Selects a font; nullptr means the context's default font (8 × 16 pixel cells). Returns the
// previous selection.
const TextFont* select_font(DeviceContext* dc, const TextFont* font);

COLORREF set_bk_color(DeviceContext* dc, COLORREF colour);    // returns the previous colour
COLORREF set_text_color(DeviceContext* dc, COLORREF colour);  // returns the previous colour
int set_bk_mode(DeviceContext* dc, int mode);                 // returns the previous mode

// Sets a pixel and returns the colour it got (the nearest the memory can hold), or CLR_INVALID
// outside the target.
COLORREF set_pixel(DeviceContext* dc, int x, int y, COLORREF colour);
// The colour of a pixel, or CLR_INVALID outside the target.
COLORREF get_pixel(const DeviceContext* dc, int x, int y);

// Copies a w × h block (SRCCOPY only), converting between the two memories' layouts. Parts that
// fall outside either target are left out. False without targets or for another operation.
bool bit_blt(DeviceContext* dst, int x, int y, int w, int h, const DeviceContext* src, int sx,
             int sy, uint32_t rop);
// Stretches the source block onto the destination block by nearest neighbour (SRCCOPY only).
// The destination is clipped to its target; the source block must lie inside its target. Sizes
// must be positive.
bool stretch_blt(DeviceContext* dst, int x, int y, int w, int h, const DeviceContext* src, int sx,
                 int sy, int sw, int sh, uint32_t rop);

// Writes text (UTF-8; other bytes count as Latin-1) with its top-left corner at (x, y) in the
// text colour, over the background colour in OPAQUE mode. False when no font could be opened.
bool text_out(DeviceContext* dc, int x, int y, const char* text, int length);
// Width and height in pixels that text_out would cover.
bool get_text_extent_point(const DeviceContext* dc, const char* text, int length, int* width,
                           int* height);

struct TextMetrics {
    int height = 0;  // cell height: ascent + descent
    int ascent = 0;
    int descent = 0;
    int ave_char_width = 0;  // width of "x"
    int max_char_width = 0;
};
bool get_text_metrics(const DeviceContext* dc, TextMetrics* metrics);

// HORZRES, VERTRES, BITSPIXEL or PLANES of the context; 0 for other indexes.
int get_device_caps(const DeviceContext* dc, int index);
