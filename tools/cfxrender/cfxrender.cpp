// cfxrender: renders movies headless with the player's own engine — frames of any movie in any
// style on a virtual clock, a contact sheet of all styles, and the engine's benchmark.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/file_buffer.h"
#include "common/random_generator.h"
#include "common/scrambler_seeds.h"
#include "platform/core/clock.h"
#include "player/data/bmp_file.h"
#include "player/data/data_state.h"
#include "player/data/jpeg_decoder.h"
#include "player/data/libraries.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/engine/movie_styles.h"
#include "player/resources/icon_art.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"
#include "tools/cfxrender/label_font.h"
#include "tools/cfxrender/png_file.h"

namespace {

// Goes to stdout with exit code 0 for --help, and to stderr with exit code 2 after a message about
// bad options. The defaults quoted here repeat the initialisers in Options, and the option names
// repeat those in parse_options and setting_field, so a change in one place needs the same change
// in the others.
const char usage[] =
    "usage: cfxrender [options] MOVIE          render frames of a movie\n"
    "       cfxrender --gallery FILE [MOVIE]   one contact sheet of all 21 styles\n"
    "       cfxrender --bench [--csv] [MOVIE]  milliseconds per frame of every style (of one\n"
    "                                          with --style)\n"
    "       cfxrender --icon SIZE --out FILE   the program's icon as a SIZE x SIZE PNG\n"
    "\n"
    "MOVIE is a JPEG or BMP file, or a pack's data.N (unscrambled with the seed of N).\n"
    "Without a MOVIE, --gallery and --bench use a picture of their own.\n"
    "\n"
    "  --style S           movie style 0-20 (default 1)\n"
    "  --frames N          frames to write (default 1); 0 writes the decoded picture itself\n"
    "  --skip N            frames to run before the first one written (default 0)\n"
    "  --interval MS       virtual milliseconds per frame (default 40)\n"
    "  --seconds S         animation time before the gallery is taken (default 3)\n"
    "  --size WxH          window size the frame is fitted into (default: native size)\n"
    "  --size-index I      picture size index 0-13 (default 13)\n"
    "  --out PATTERN       output file, .bmp or .png; %d or %0Nd is the frame number\n"
    "                      (default frame-%04d.bmp)\n"
    "  --movie-number N    movie number for the crop margins (default: N of data.N, else 0)\n"
    "  --bpp B             display colour depth in bits (default 32)\n"
    "  --config FILE       colour settings of a cfx9cfg.bin (libraries from its folder)\n"
    "  --colour-source M   0 original, 1 random, 2 Color Library, 3 Transform Library\n"
    "  --random-seed S, --random-power P, --mix TENTHS, --contrast PERCENT,\n"
    "  --brightness LEVEL, --depth-index I, --colour-library I, --colour-library2 I,\n"
    "  --transform-library I   as the settings of the same names\n"
    "  --help              this text\n";

// Filled once by parse_options and only read afterwards. The initial values are the defaults, so
// an option that isn't given needs no handling.
struct Options {
    std::string movie;
    int32_t style = 1;
    // Needed by the benchmark: style 1 is also the default, so the number alone can't tell
    // "--style 1" from no option, which means all styles.
    bool style_given = false;
    int32_t frames = 1;
    int32_t skip = 0;
    int32_t interval = 40;
    double seconds = 3.0;
    // Zero means no window was asked for. parse_size accepts only positive sizes, so testing the
    // width alone is enough later.
    int32_t window_width = 0, window_height = 0;
    int32_t size_index = 13;
    std::string out = "frame-%04d.bmp";
    // -1 means not given; main then takes the number from the file name, or 0.
    int32_t movie_number = -1;
    int32_t bpp = 32;
    std::string config;
    std::string gallery;
    bool bench = false;
    bool csv = false;
    int32_t icon = 0;  // the size of the icon to draw, 0 for none
    // Kept by name and applied later in apply_settings_options, because the settings are first
    // reset and perhaps loaded from a file, which would overwrite values stored during parsing.
    // The order given is kept, so the last of two equal options wins.
    std::vector<std::pair<std::string, int32_t>> overrides;  // settings fields by option name
};

// Returns the exit code 1, so that callers can write "return fail(...)".
int fail(const std::string& message) {
    std::fprintf(stderr, "cfxrender: %s\n", message.c_str());
    return 1;
}

// Accepts a whole decimal number and nothing after it: "40" gives 40, while "40ms", an empty text
// and a null pointer fail. The value is written only on success.
bool parse_int(const char* text, int32_t* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // strtol stops at the first character it can't use, so anything but the terminator there is
    // trailing text. The range test comes before the cast, which would otherwise silently cut a
    // 64-bit long down to its low 32 bits.
    if (*end || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

// Splits at the first x: "800x600" gives 800 and 600. "800x" fails on the empty second half, and
// "800x600x2" fails because parse_int rejects "600x2". The width may already be written when the
// height turns out bad, so the outputs count only when true is returned.
bool parse_size(const char* text, int32_t* w, int32_t* h) {
    if (!text) return false;
    std::string s = text;
    size_t x = s.find('x');
    return x != std::string::npos && parse_int(s.substr(0, x).c_str(), w) &&
           parse_int(s.substr(x + 1).c_str(), h) && *w > 0 && *h > 0;
}

// Maps an option name to the live settings field, or to null for a name that isn't a settings
// option. parse_options uses it only to recognise names; apply_settings_options calls it again to
// write through the pointer.
int32_t* setting_field(const std::string& option) {
    if (option == "--colour-source") return &data::state().settings.color_source_mode;
    if (option == "--random-seed") return &data::state().settings.random_seed;
    if (option == "--random-power") return &data::state().settings.random_power;
    if (option == "--mix") return &data::state().settings.color_correct_level;
    if (option == "--contrast") return &data::state().settings.sp_contrast_level;
    if (option == "--brightness") return &data::state().settings.sp_brightness_level;
    if (option == "--depth-index") return &data::state().settings.color_depth_index;
    if (option == "--colour-library") return &data::state().settings.color_library;
    if (option == "--colour-library2") return &data::state().settings.color_library2;
    if (option == "--transform-library") return &data::state().settings.transform_library;
    return nullptr;
}

// Returns an empty text when the options are good, else what is wrong.
std::string parse_options(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // Reads the next argument as a number within lo to hi, both included, and steps over it.
        // On failure the index stays put, which doesn't matter since the caller then returns an
        // error. The target may already hold the rejected value.
        auto number = [&](int32_t* v, int32_t lo, int32_t hi) {
            if (!parse_int(next, v) || *v < lo || *v > hi) return false;
            ++i;
            return true;
        };
        bool ok = true;
        if (a == "--style") {
            ok = number(&o->style, 0, 1000);
            o->style_given = true;
        } else if (a == "--frames") {
            ok = number(&o->frames, 0, 100000);
        } else if (a == "--skip") {
            ok = number(&o->skip, 0, 1000000);
        } else if (a == "--interval") {
            ok = number(&o->interval, 1, 60000);
        } else if (a == "--seconds") {
            int32_t s = 0;
            ok = number(&s, 0, 3600);
            o->seconds = s;
        } else if (a == "--size") {
            ok = parse_size(next, &o->window_width, &o->window_height);
            ++i;
        } else if (a == "--size-index") {
            ok = number(&o->size_index, 0, 13);
        } else if (a == "--movie-number") {
            ok = number(&o->movie_number, 0, 1000000);
        } else if (a == "--bpp") {
            ok = number(&o->bpp, 8, 32);
        } else if (a == "--out" || a == "--config" || a == "--gallery") {
            // A missing value and an empty one are both refused, so an empty config or gallery
            // string later reliably means that the option wasn't given.
            ok = next && *next;
            // The nested conditional selects one of three strings as an assignable reference, and
            // the argument is stored in that one.
            if (ok) (a == "--out" ? o->out : a == "--config" ? o->config : o->gallery) = next;
            ++i;
        } else if (a == "--icon") {
            ok = number(&o->icon, 1, 1024);
        } else if (a == "--bench") {
            o->bench = true;
        } else if (a == "--csv") {
            o->csv = true;
        } else if (setting_field(a)) {
            int32_t v = 0;
            ok = number(&v, INT32_MIN, INT32_MAX);
            if (ok) o->overrides.emplace_back(a, v);
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + a;
        } else if (o->movie.empty()) {
            o->movie = a;
        } else {
            return "more than one movie given";
        }
        if (!ok) return "bad or missing value for " + a;
    }
    // Rendering frames is the one mode that can't do without a movie. main relies on this check
    // when it dereferences the picture for render_frames.
    if (o->movie.empty() && o->gallery.empty() && !o->bench && !o->icon) return "no movie given";
    return {};
}

// The N of a file named data.N, else -1.
int32_t pack_movie_number(const std::string& path) {
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is taken as
    // the name.
    std::string name = path.substr(path.rfind('/') + 1);
    // rfind with position 0 can only match at the start, so this is a prefix test. "packs/data.12"
    // gives 12, while "data.bmp" passes here but gives -1 because "bmp" is no number.
    if (name.rfind("data.", 0) != 0) return -1;
    int32_t n = -1;
    return parse_int(name.c_str() + 5, &n) && n >= 0 ? n : -1;
}

// Returns an empty text on success, else the message to show. The file name decides about
// unscrambling, but the content decides about the decoder, so a JPEG with a .bmp extension still
// goes to the JPEG decoder.
std::string load_picture(const std::string& path, std::unique_ptr<Picture>& picture) {
    FileBuffer file;
    if (!file.load_binary(path.c_str())) return "cannot read " + path;
    int32_t n = pack_movie_number(path);
    // Changes the buffer in place and has to run before the signature test below, which looks at
    // the plain bytes.
    if (n >= 0) scramble_buffer(file.data, file.size, movie_seed(n), scramble_width);
    // FF D8 is the marker that starts every JPEG. The size test keeps the two reads inside the
    // buffer; whatever doesn't match is offered to the BMP decoder.
    bool jpeg = file.size >= 2 && file.data[0] == 0xFF && file.data[1] == 0xD8;
    bool decoded = jpeg ? decode_jpeg(file.data, file.size, picture)
                        : decode_bmp(file.data, file.size, picture);
    if (!decoded) return path + " is not a picture the player decodes";
    return {};
}

// A picture of our own for the gallery and the benchmark: smooth colour fields with detail.
std::unique_ptr<Picture> built_in_picture(int32_t width, int32_t height) {
    auto p = std::make_unique<Picture>(width, height, 0);
    // The noise starts from a constant and not from the time, so that runs can be compared with
    // each other.
    uint32_t noise = 12345;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = p->row(y);
        for (int32_t x = 0; x < width; ++x) {
            // Red rises from left to right and green from top to bottom. With a width of 800 the
            // last column gives 799 * 255 / 800 = 254.
            int32_t r = (x * 255) / width, g = (y * 255) / height;
            // A checkerboard of 40 pixel squares in the blue channel gives the picture hard edges
            // besides the smooth ramps.
            int32_t b = ((x / 40 + y / 40) % 2) ? 200 : 60;
            // The low five bits give 0 to 31, so the noise runs from -16 to 15, the same amount
            // for all three channels of a pixel.
            int32_t n = int32_t(quick_next8(noise) & 31) - 16;
            // Without the limits a sum outside 0 to 255 would spill into the neighbouring channels
            // once shifted: red 250 with noise 15 makes 265 and is held at 255, and a negative sum
            // would set all the upper bits.
            auto limit = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[x] = limit(r + n) << 16 | limit(g + n) << 8 | limit(b + n);
        }
    }
    return p;
}

// Replaces %d or %0Nd in the pattern by the number; no other directives are read.
std::string output_name(const std::string& pattern, int32_t number, bool numbered) {
    size_t percent = pattern.find('%');
    if (percent != std::string::npos) {
        size_t i = percent + 1, width = 0;
        // The zero is only noted here; the loop below reads it again as a leading digit, which
        // leaves the width unchanged. "%04d" therefore gives width 4 padded with zeros, and "%4d"
        // width 4 padded with spaces.
        bool zero = i < pattern.size() && pattern[i] == '0';
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
            width = width * 10 + size_t(pattern[i++] - '0');
        // A percent sign that isn't followed by a plain d directive, or one wider than 12, stays
        // in the name as ordinary text.
        if (i < pattern.size() && pattern[i] == 'd' && width <= 12) {
            std::string digits = std::to_string(number);
            if (digits.size() < width) digits.insert(0, width - digits.size(), zero ? '0' : ' ');
            return pattern.substr(0, percent) + digits + pattern.substr(i + 1);
        }
    }
    if (!numbered) return pattern;
    // The number goes before the extension: "out.png" with number 3 becomes "out-0003.png", so
    // save_picture still sees the extension that chooses the format.
    size_t dot = pattern.rfind('.');
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%04d", int(number));
    return dot == std::string::npos ? pattern + suffix
                                    : pattern.substr(0, dot) + suffix + pattern.substr(dot);
}

// Ignores case, so ".PNG" counts as ".png". The length test keeps the pointer from starting before
// the text.
bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// Any extension other than .png, or none at all, gives a BMP.
bool save_picture(const std::string& path, const Picture& picture) {
    if (ends_with(path, ".png")) return write_png(path.c_str(), picture);
    return write_bmp(path.c_str(), picture.pixels.get(), picture.width, picture.height, 0);
}

// Sets up the composer for a new run of one movie in one style.
void start_movie(const Picture& picture, int32_t style, int32_t number) {
    // Replacing the whole state drops whatever the previous style left behind, which matters when
    // the gallery and the benchmark run the styles one after another. Settings and screen size
    // index live in data::state() and survive.
    show::state() = show::ShowState{};
    // The data state owns its picture, so it gets a copy. The caller's picture stays intact and
    // can start the next style.
    data::state().movie_picture = std::make_unique<Picture>(picture);
    data::state().movie_style = style;
    data::state().movie_number = number;
}

// Layers the settings from weakest to strongest: defaults, then the config file, then single
// options. Has to run before the first frame is composed. Returns an empty text on success.
std::string apply_settings_options(const Options& o) {
    reset_settings(false);
    if (!o.config.empty()) {
        if (!read_settings_file(o.config.c_str(), &data::state().settings)) {
            return o.config + " is not a settings file of the player";
        }
        // Keeps the slash: "conf/cfx9cfg.bin" gives "conf/". A bare file name gives an empty
        // folder, so the libraries are looked up in the working directory.
        std::string folder = o.config.substr(0, o.config.rfind('/') + 1);
        data::state().color_lib.open_library((folder + "cfx9colorlib.bin").c_str());
        data::state().transform_lib.open_library((folder + "cfx9transformlib.bin").c_str());
    }
    for (const auto& [option, value] : o.overrides)
        *setting_field(option) = value;
    // Rendered as the screen saver shows it, on a display of the asked depth.
    startup::StartupState run;
    // The start state is filled in a fresh object and moved in as a whole, so fields not named
    // here have their defaults.
    run.start_mode = StartMode::SaverShow;
    run.display_bpp = o.bpp;
    startup::state() = std::move(run);
    data::state().live_screensize_index = o.size_index;
    return {};
}

int render_frames(const Options& o, const Picture& picture, int32_t number, VirtualClock& clock) {
    // Nothing is composed in this case: the picture is written as decoded, without style or window
    // fitting. The name gets no suffix, as there is just one file.
    if (o.frames == 0) {
        std::string path = output_name(o.out, 0, false);
        if (!save_picture(path, picture)) return fail("cannot write " + path);
        std::printf("%s\n", path.c_str());
        return 0;
    }
    start_movie(picture, o.style, number);
    bool fit = o.window_width > 0;
    // Comes after start_movie, which begins with a fresh show state, and before the first frame is
    // composed.
    if (fit) fit_frame_size(o.window_width, o.window_height);
    // Skipped frames are composed too, since each one moves the animation on. With --skip 10
    // --frames 3 the loop runs i from 0 to 12 and writes the last three as numbers 0, 1 and 2.
    for (int32_t i = 0; i < o.skip + o.frames; ++i) {
        Picture* frame = nullptr;
        compose_frame(&frame, fit, false, false);
        // A step without a frame writes nothing but still uses up its number.
        if (i >= o.skip && frame) {
            std::string path = output_name(o.out, i - o.skip, o.frames > 1);
            if (!save_picture(path, *frame)) return fail("cannot write " + path);
            std::printf("%s\n", path.c_str());
        }
        // Advancing after composing puts the first frame at the clock's starting time; with the
        // default interval the next one is 40 virtual milliseconds later.
        clock.advance_ms(uint32_t(o.interval));
    }
    return 0;
}

// Runs every style for the same virtual time and keeps just its last frame, shrunk into a tile
// with a label below. A style's animation starts wherever the previous one left the clock, as the
// clock isn't set back.
int render_gallery(const Options& o, const Picture& picture, int32_t number, VirtualClock& clock) {
    // The 7 x 3 grid has exactly the 21 places the styles need; more styles would need more rows.
    // The sheet becomes 8 + 7 * 264 = 1856 pixels wide and 8 + 3 * 220 = 668 high.
    constexpr int32_t columns = 7, rows = 3, tile_w = 256, tile_h = 192, label_h = 20, gap = 8;
    Picture sheet(gap + columns * (tile_w + gap), gap + rows * (tile_h + label_h + gap), 0x181818);
    // The defaults give 3000 / 40 = 75 steps. At least one is run, so --seconds 0 still has a
    // frame to show.
    int32_t steps = std::max(1, int32_t(o.seconds * 1000.0 / o.interval));
    for (int32_t style = 0; style < style_count; ++style) {
        start_movie(picture, style, number);
        Picture* frame = nullptr;
        for (int32_t i = 0; i < steps; ++i) {
            compose_frame(&frame, false, false, false);
            clock.advance_ms(uint32_t(o.interval));
        }
        // Styles fill the sheet row by row: style 9 lands in column 2 of row 1, at x = 8 + 2 * 264
        // = 536 and y = 8 + 220 = 228.
        int32_t x = gap + (style % columns) * (tile_w + gap);
        int32_t y = gap + (style / columns) * (tile_h + label_h + gap);
        if (frame && frame->pixel_count()) {
            // Both rectangles are given by their last pixel, hence the - 1. The whole frame fills
            // the tile, so a frame that isn't 4:3 changes its proportions.
            sheet.resample_rect(x, y, x + tile_w - 1, y + tile_h - 1, *frame, 0, 0,
                                frame->width - 1, frame->height - 1);
        }
        char label[32];
        std::snprintf(label, sizeof label, "STYLE %d", int(style));
        // At scale 2 the 7 pixel font is 14 high; with the offset of 4 it ends 18 below the tile,
        // inside the 20 kept for labels. The label is drawn even if the style gave no frame.
        draw_label(sheet, x + 2, y + tile_h + 4, label, 0xE0E0E0, 2);
    }
    if (!save_picture(o.gallery, sheet)) return fail("cannot write " + o.gallery);
    std::printf("%s\n", o.gallery.c_str());
    return 0;
}

struct Spread {
    double median, min, max;
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. An even
// count averages the two middle values: for 40 samples those at index 19 and 20.
Spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Times compose_frame in real time for each style at two picture sizes, one output row per pair.
// The virtual clock only drives the animation, so it can't be used to measure; ms_since reads the
// steady clock instead.
int run_bench(const Options& o, const Picture* given, VirtualClock& clock) {
    constexpr int warm_frames = 5, timed_frames = 40;
    // Frames that follow a pause (the movie's start) count as paced by a sleep for the work
    // pool's first 50 ms, which keeps them on one thread, and the scene and its layers then try
    // their ways of drawing in bands in turn: the warm frames run past both, so that the timed
    // ones are the movie's steady frames.
    constexpr auto warm_time = std::chrono::milliseconds(250);
    struct SizeClass {
        int32_t width, height;
    };
    // The native class of the styles, and a large picture (larger than 880 × 660).
    const SizeClass classes[] = {{800, 600}, {1600, 1200}};
    if (o.csv) {
        std::printf("style,size_class,width,height,ms_median,ms_min,ms_max,memcpy_ms\n");
    } else {
        std::printf("%5s %5s %11s %10s %8s %8s %10s %8s\n", "style", "class", "frame", "median ms",
                    "min", "max", "memcpy ms", "ratio");
    }
    // Each copy feeds one value into this volatile, so the compiler can't drop the memcpy as
    // having no effect.
    volatile uint32_t sink = 0;
    for (const SizeClass& c : classes) {
        std::unique_ptr<Picture> picture;
        if (given) {
            // Scales each axis by itself to reach the class size exactly: a 400 x 300 movie is
            // doubled both ways for 800 x 600, and other proportions are stretched.
            picture = std::make_unique<Picture>(*given, double(c.width) / given->width,
                                                double(c.height) / given->height);
        } else {
            picture = built_in_picture(c.width, c.height);
        }
        for (int32_t style = 0; style < style_count; ++style) {
            if (o.style_given && style != o.style) continue;
            start_movie(*picture, style, 0);
            Picture* frame = nullptr;
            const auto warm_start = std::chrono::steady_clock::now();
            // Goes on until both conditions are met, at least 5 frames and at least 250 real
            // milliseconds, so that slow and fast styles both get past the start.
            for (int i = 0;
                 i < warm_frames || std::chrono::steady_clock::now() - warm_start < warm_time;
                 ++i) {
                compose_frame(&frame, false, false, false);
                clock.advance_ms(uint32_t(o.interval));
            }
            std::vector<double> times;
            for (int i = 0; i < timed_frames; ++i) {
                auto start = std::chrono::steady_clock::now();
                compose_frame(&frame, false, false, false);
                // The sample is taken before the clock is advanced, so only the composing is
                // counted.
                times.push_back(ms_since(start));
                clock.advance_ms(uint32_t(o.interval));
            }
            Spread s = spread_of(times);
            // One frame's pixels copied, in the same run, as the yardstick.
            size_t bytes = frame ? frame->pixel_count() * 4 : 0;
            // The extra element keeps the buffer from being empty when there is no frame, so
            // data() and the modulo below always have something to work on.
            std::vector<uint32_t> copy(bytes / 4 + 1);
            std::vector<double> copies;
            for (int i = 0; i < timed_frames && frame; ++i) {
                auto start = std::chrono::steady_clock::now();
                std::memcpy(copy.data(), frame->pixels.get(), bytes);
                sink = sink + copy[size_t(i) % copy.size()];
                copies.push_back(ms_since(start));
            }
            // Without a frame there are no samples, and spread_of can't take an empty list. The 0
            // also makes the table print a ratio of 0.0 instead of dividing by it.
            double memcpy_ms = copies.empty() ? 0.0 : spread_of(copies).median;
            int32_t w = frame ? frame->width : 0, h = frame ? frame->height : 0;
            if (o.csv) {
                std::printf("%d,%d,%d,%d,%.4f,%.4f,%.4f,%.4f\n", int(style),
                            int(show::state().size_class), int(w), int(h), s.median, s.min, s.max,
                            memcpy_ms);
            } else {
                std::printf("%5d %5d %5dx%-5d %10.3f %8.3f %8.3f %10.4f %8.1f\n", int(style),
                            int(show::state().size_class), int(w), int(h), s.median, s.min, s.max,
                            memcpy_ms, memcpy_ms > 0 ? s.median / memcpy_ms : 0.0);
            }
            // Shows each row as soon as its style is finished, even when the output goes into a
            // pipe or a file.
            std::fflush(stdout);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for before anything is parsed, so it works next to bad or incomplete options
    // as well.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    Options o;
    if (std::string problem = parse_options(argc, argv, &o); !problem.empty()) {
        std::fprintf(stderr, "cfxrender: %s\n\n%s", problem.c_str(), usage);
        return 2;
    }
    // The icon needs neither movie, settings nor clock, so it is done before all of them and takes
    // precedence over the other modes. The output is a PNG whatever the extension.
    if (o.icon) {
        Picture icon(o.icon, o.icon, 0);
        for (int32_t y = 0; y < o.icon; ++y)
            for (int32_t x = 0; x < o.icon; ++x)
                icon.row(y)[x] = icon_pixel(x, y, o.icon) & 0xFFFFFF;
        return write_png(o.out.c_str(), icon) ? 0 : fail("cannot write " + o.out);
    }
    std::unique_ptr<Picture> picture;
    if (!o.movie.empty()) {
        if (std::string problem = load_picture(o.movie, picture); !problem.empty()) {
            return fail(problem);
        }
    }
    if (std::string problem = apply_settings_options(o); !problem.empty()) return fail(problem);
    // An explicit number wins, then the N of data.N; max turns the -1 of any other name, or of no
    // movie, into 0.
    int32_t number = o.movie_number >= 0 ? o.movie_number : std::max(0, pack_movie_number(o.movie));

    // The same frames every time: the engine runs on a clock that only moves when told.
    VirtualClock clock(uint64_t{1000} * 1000 * 1000);
    // Has to happen before the first frame is composed, so that the whole run sees virtual time.
    clock.install();
    int result = 0;
    // The benchmark wins over the gallery if both are asked for.
    if (o.bench) {
        result = run_bench(o, picture.get(), clock);
    } else if (!o.gallery.empty()) {
        // Lives until the gallery is finished, since render_gallery only gets a reference.
        std::unique_ptr<Picture> own = picture ? nullptr : built_in_picture(800, 600);
        result = render_gallery(o, picture ? *picture : *own, number, clock);
    } else {
        result = render_frames(o, *picture, number, clock);
    }
    // Drops the show state while the clock is still in scope, and not at program exit, when the
    // clock is gone.
    show::state() = show::ShowState{};
    return result;
}
