#pragma once
// Fonts for text_out, opened by family name through fontconfig and drawn with SDL2_ttf.
//
// Two fonts matter to the programs: the default font of a device context, whose characters fill
// 8 × 16 pixel cells exactly (text art and the info line rely on that grid), and the dialog font.

#include <memory>
#include <string>

class TextFont;

struct FontDeleter {
    void operator()(TextFont* font) const;
};
using FontPtr = std::unique_ptr<TextFont, FontDeleter>;

enum class StockFont {
    fixed,   // the default font of a device context: 8 × 16 cells (GNU Unifont at 16 px, else
             // a monospace font sized to an 8-pixel advance in a 16-pixel cell)
    dialog,  // the dialog font (Liberation Sans, else DejaVu Sans, at 11 px)
};

// The stock font, opened on first use; nullptr when no usable font is installed.
const TextFont* stock_font(StockFont which);

// The dialog font's family at another pixel size (dialogs on a scaled desktop), opened on first
// use and kept; dialog_font_pixels gives the stock dialog font.
constexpr int dialog_font_pixels = 11;
const TextFont* dialog_font_at(int pixel_size);

// The font of exactly that family (case ignored) at the pixel size, or nullptr when fontconfig
// knows no such family.
FontPtr create_font(const std::string& family, int pixel_size);

// The family a font was opened as.
std::string font_family(const TextFont* font);
