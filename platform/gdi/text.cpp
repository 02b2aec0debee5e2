/*
 * Finds fonts through fontconfig, renders their characters with SDL_ttf and draws and measures
 * text on device contexts. A call takes the context's selected font or else the fixed stock font,
 * decodes the text into code points, then asks the font for glyphs, which are rendered once and
 * cached as coverage maps. Drawing blends that coverage into the target view pixel by pixel,
 * clipped to the view. Measuring adds up the same cached advances, so a measured width equals the
 * width of the box that drawing uses. Stock fonts are opened on demand and owned by static
 * variables.
 */
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <array>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"

namespace {

// Coverage of one character, 0 (background) to 255 (text colour), rows of the font's height.
struct Glyph {
    // The pen step to the next character, independent of width: a glyph with no image, such as one
    // that failed to render, can still move the pen.
    int advance = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

bool ttf_ready() {
    // The static makes this one attempt per program, so a failed start is remembered and not
    // retried.
    static const bool ready = TTF_WasInit() || TTF_Init() == 0;
    return ready;
}

// The file of the font fontconfig chooses for the name, and whether its family is that name.
bool match_font(const std::string& family, std::string* file, bool* exact) {
    static const bool fc_ready = FcInit();
    if (!fc_ready) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return false;
    // Fontconfig needs both substitutions before FcFontMatch: the first applies the configured
    // aliases, the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The matcher picks the nearest installed font even for an unknown name, so a match alone
    // doesn't show that the family exists.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = false;
    FcChar8* path = nullptr;
    // The path belongs to match, so it is copied into the string before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        *file = reinterpret_cast<const char*>(path);
        found = true;
        *exact = false;
        FcChar8* name = nullptr;
        // A font can carry several family names, for example in different languages; a hit on one
        // of them, ignoring case, is enough.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) *exact = true;
        }
    }
    FcPatternDestroy(match);
    return found;
}

// Next character of UTF-8 text; a byte that starts no valid sequence is taken as Latin-1.
uint32_t next_character(const unsigned char* text, int length, int* i) {
    uint32_t c = text[*i];
    int extra = c >= 0xC2 && c < 0xE0   ? 1
                : c >= 0xE0 && c < 0xF0 ? 2
                : c >= 0xF0 && c < 0xF5 ? 3
                                        : 0;
    // A sequence cut off by the end of the text is not read past it: with length 3, a two-byte
    // lead at index 2 gives 2 + 1 >= 3 and is taken as a single character.
    if (extra == 0 || *i + extra >= length) {
        ++*i;
        return c;
    }
    // The shift leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes. E2
    // 82 AC starts as 2, becomes 0x82, then 0x20AC.
    uint32_t value = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = text[*i + k];
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh as a possible start.
            ++*i;
            return c;
        }
        value = value << 6 | (b & 0x3F);
    }
    *i += extra + 1;
    return value;
}

// A negative length means the text ends at its null byte; otherwise exactly length bytes are
// decoded. Null text gives no characters.
std::vector<uint32_t> characters_of(const char* text, int length) {
    std::vector<uint32_t> out;
    if (!text) return out;
    if (length < 0) length = int(std::strlen(text));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < length;)
        out.push_back(next_character(bytes, length, &i));
    return out;
}

}  // namespace

// Owns its TTF_Font and closes it on destruction, hence no copying. Its cell can be taller than
// the TTF font, with top_offset_ rows above the glyphs, and a positive fixed_advance_ replaces the
// advance of each glyph.
class TextFont {
  public:
    TextFont(std::string family, TTF_Font* ttf, int cell_height, int top_offset, int fixed_advance)
        : family_(std::move(family)),
          ttf_(ttf),
          cell_height_(cell_height),
          top_offset_(top_offset),
          fixed_advance_(fixed_advance) {}
    ~TextFont() { TTF_CloseFont(ttf_); }
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    const std::string& family() const { return family_; }
    int cell_height() const { return cell_height_; }
    int top_offset() const { return top_offset_; }
    // Measured from the top of the cell, so the offset above the glyphs counts.
    int ascent() const { return TTF_FontAscent(ttf_) + top_offset_; }

    // Characters below 128 go through a direct table, the rest through the map. Returned
    // references stay valid for the font's life, because entries are never erased and
    // unordered_map doesn't move its elements when it rehashes.
    const Glyph& glyph(uint32_t c) const {
        if (c < ascii_.size() && ascii_[c]) return *ascii_[c];
        auto found = glyphs_.find(c);
        if (found == glyphs_.end()) found = glyphs_.emplace(c, render(c)).first;
        if (c < ascii_.size()) ascii_[c] = &found->second;
        return found->second;
    }

    int text_width(const std::vector<uint32_t>& text) const {
        int width = 0;
        for (uint32_t c : text)
            width += glyph(c).advance;
        return width;
    }

  private:
    // A failed step leaves its part at zero, and the result is cached all the same, so a character
    // that can't be rendered is not tried again.
    Glyph render(uint32_t c) const {
        Glyph g;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(ttf_, c, &minx, &maxx, &miny, &maxy, &advance) == 0)
            g.advance = advance;
        if (fixed_advance_ > 0) g.advance = fixed_advance_;
        SDL_Surface* image = TTF_RenderGlyph32_Shaded(ttf_, c, SDL_Color{255, 255, 255, 255},
                                                      SDL_Color{0, 0, 0, 255});
        if (image) {
            // Shaded rendering gives 8-bit pixels whose index is the coverage.
            if (image->format->BytesPerPixel == 1 && SDL_LockSurface(image) == 0) {
                g.width = image->w;
                g.height = image->h;
                g.coverage.resize(size_t(g.width) * size_t(g.height));
                const auto* pixels = static_cast<const uint8_t*>(image->pixels);
                for (int y = 0; y < g.height; ++y) {
                    // Copied row by row because the surface's pitch may include padding, while
                    // coverage is packed at exactly width bytes a row.
                    std::memcpy(&g.coverage[size_t(y) * size_t(g.width)], pixels + y * image->pitch,
                                size_t(g.width));
                }
                SDL_UnlockSurface(image);
            }
            SDL_FreeSurface(image);
        }
        return g;
    }

    std::string family_;
    TTF_Font* ttf_;
    int cell_height_;
    int top_offset_;
    int fixed_advance_;
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
    // Points into glyphs_; null until the character is first asked for.
    mutable std::array<const Glyph*, 128> ascii_{};
};

namespace {

// The font file at the size, as a font of its own height without kerning.
FontPtr open_font_file(const std::string& family, const std::string& file, int pixel_size) {
    TTF_Font* ttf = TTF_OpenFont(file.c_str(), pixel_size);
    if (!ttf) return nullptr;
    TTF_SetFontKerning(ttf, 0);
    return FontPtr(new TextFont(family, ttf, TTF_FontHeight(ttf), 0, 0));
}

}  // namespace

// Null unless the family itself is installed: a substitute chosen by fontconfig is refused, which
// lets callers try their own next choice.
FontPtr create_font(const std::string& family, int pixel_size) {
    if (pixel_size <= 0 || !ttf_ready()) return nullptr;
    std::string file;
    bool exact = false;
    if (!match_font(family, &file, &exact) || !exact) return nullptr;
    return open_font_file(family, file, pixel_size);
}

namespace {

constexpr int cell_width = 8;
constexpr int cell_height = 16;

// Any monospace font at the size whose advance is 8 pixels and whose height fits 16, centred
// in the 16-pixel cell.
FontPtr fixed_fallback() {
    std::string file;
    bool exact = false;
    if (!ttf_ready() || !match_font("monospace", &file, &exact)) return nullptr;
    // Sizes run downwards, so the first that fits is the largest. An advance under 8 is accepted
    // too, since cell_width is then forced as the fixed advance. A height of 14 gives a top offset
    // of (16 - 14) / 2 = 1.
    for (int size = 20; size >= 6; --size) {
        TTF_Font* ttf = TTF_OpenFont(file.c_str(), size);
        if (!ttf) return nullptr;
        int minx, maxx, miny, maxy, advance = 0;
        TTF_GlyphMetrics32(ttf, 'M', &minx, &maxx, &miny, &maxy, &advance);
        int height = TTF_FontHeight(ttf);
        if (advance <= cell_width && height <= cell_height) {
            TTF_SetFontKerning(ttf, 0);
            return FontPtr(new TextFont("monospace", ttf, cell_height, (cell_height - height) / 2,
                                        cell_width));
        }
        // No TextFont has taken this size over, so it must be closed here.
        TTF_CloseFont(ttf);
    }
    return nullptr;
}

FontPtr open_fixed() {
    if (auto unifont = create_font("Unifont", 16)) {
        // Unifont is used only if it comes out at exactly 8 by 16; otherwise it is released and
        // the fallback, which forces that cell, takes over.
        if (unifont->cell_height() == cell_height && unifont->glyph('M').advance == cell_width) {
            return unifont;
        }
    }
    return fixed_fallback();
}

FontPtr open_dialog(int pixel_size) {
    for (const char* family : {"Liberation Sans", "DejaVu Sans"}) {
        if (auto font = create_font(family, pixel_size)) return font;
    }
    std::string file;
    bool exact = false;
    // Unlike create_font, this takes whatever font stands in for the generic name, so exact is
    // ignored.
    if (!ttf_ready() || !match_font("sans-serif", &file, &exact)) return nullptr;
    return open_font_file("sans-serif", file, pixel_size);
}

// Still null when no fixed font could be opened, so callers check the result.
const TextFont* font_or_default(const TextFont* selected) {
    return selected ? selected : stock_font(StockFont::fixed);
}

// One channel mix of base and top by a coverage of 0…255.
uint32_t blend(uint32_t base, uint32_t top, uint32_t a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t b = base >> shift & 0xFF, t = top >> shift & 0xFF;
        // Adding 127 rounds to nearest instead of down: base 200, top 100 and coverage 64 give
        // (38200 + 6400 + 127) / 255 = 175, where plain division gives 174.
        out |= ((b * (255 - a) + t * a + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// Each stock font is opened on its first use, so a program that draws only in one of them never
// looks for the other.
const TextFont* stock_font(StockFont which) {
    if (which == StockFont::fixed) {
        static const FontPtr fixed = open_fixed();
        return fixed.get();
    }
    return dialog_font_at(dialog_font_pixels);
}

const TextFont* dialog_font_at(int pixel_size) {
    // Opened fonts stay for the life of the program: controls keep pointers to them.
    static std::map<int, FontPtr> opened;
    auto it = opened.find(pixel_size);
    // A failed open is stored as null as well, so fonts are searched for once per size.
    if (it == opened.end()) it = opened.emplace(pixel_size, open_dialog(pixel_size)).first;
    return it->second.get();
}

void FontDeleter::operator()(TextFont* font) const {
    // Deletion sits where TextFont is fully defined, so that its destructor runs and closes the
    // TTF font.
    delete font;
}

std::string font_family(const TextFont* font) {
    return font ? font->family() : std::string();
}

// False only without a context or a font; having no target, or nothing visible, counts as success
// with nothing drawn.
bool text_out(DeviceContext* dc, int x, int y, const char* text, int length) {
    if (!dc) return false;
    const TextFont* font = font_or_default(dc->font_);
    if (!font) return false;
    const PixelView* view = dc->target();
    if (!view) return true;
    std::vector<uint32_t> characters = characters_of(text, length);
    Rect box{x, y, x + font->text_width(characters), y + font->cell_height()};
    Rect visible = intersect_rect(box, view->bounds());
    if (visible.empty()) return true;

    const PixelLayout& layout = view->layout;
    const uint32_t back_rgb = colorref_to_rgb(dc->bk_color_);
    const uint32_t text_rgb = colorref_to_rgb(dc->text_color_);
    const uint32_t text_pixel = encode_rgb(layout, text_rgb);
    const bool opaque = dc->bk_mode_ == OPAQUE;
    // The whole visible box is filled before any glyph, so gaps between characters and the rows
    // above and below them get the background too.
    if (opaque) fill_pixels(*view, visible, encode_rgb(layout, back_rgb));

    int pen = x;
    for (uint32_t c : characters) {
        const Glyph& g = font->glyph(c);
        for (int row = 0; row < g.height; ++row) {
            int ty = y + font->top_offset() + row;
            if (ty < visible.top || ty >= visible.bottom) continue;
            const uint8_t* coverage = &g.coverage[size_t(row) * size_t(g.width)];
            for (int col = 0; col < g.width; ++col) {
                int tx = pen + col;
                uint32_t a = coverage[col];
                // Zero coverage leaves the pixel as it is. The bounds are those of the visible
                // box, so a glyph reaching past the summed advances is cut off there.
                if (a == 0 || tx < visible.left || tx >= visible.right) continue;
                if (a == 255) {
                    write_pixel(*view, tx, ty, text_pixel);
                    continue;
                }
                // An opaque background is already known in full 8-bit channels, which saves a read
                // and the precision lost in a layout with fewer bits. Transparent text has to read
                // what lies beneath.
                uint32_t base = opaque ? back_rgb : decode_rgb(layout, read_pixel(*view, tx, ty));
                write_pixel(*view, tx, ty, encode_rgb(layout, blend(base, text_rgb, a)));
            }
        }
        // Characters outside the visible box advance the pen too, which keeps later ones in place.
        pen += g.advance;
    }
    dc->touch(visible);
    return true;
}

// Either output may be null. Empty text has width 0 but still the full cell height.
bool get_text_extent_point(const DeviceContext* dc, const char* text, int length, int* width,
                           int* height) {
    if (!dc) return false;
    const TextFont* font = font_or_default(dc->font_);
    if (!font) return false;
    if (width) *width = font->text_width(characters_of(text, length));
    if (height) *height = font->cell_height();
    return true;
}

bool get_text_metrics(const DeviceContext* dc, TextMetrics* metrics) {
    if (!dc || !metrics) return false;
    const TextFont* font = font_or_default(dc->font_);
    if (!font) return false;
    metrics->height = font->cell_height();
    metrics->ascent = font->ascent();
    // Derived, so that ascent and descent always add up to the height: a cell of 16 with an ascent
    // of 12 gives 4.
    metrics->descent = metrics->height - metrics->ascent;
    // The advances of x and W stand in for the average and the maximum; the font's other glyphs
    // are not measured.
    metrics->ave_char_width = font->glyph('x').advance;
    metrics->max_char_width = font->glyph('W').advance;
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig loses a few bytes while it parses its configuration, and SDL's X11 start-up keeps
// a D-Bus buffer for good; neither is ours to free, so sanitizer builds do not count them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
