/*
 * Carries out the cfxpack commands, which make, extend, show and check a pack folder, and write
 * the emblem and the plain pictures. Commands on an existing pack first read and parse both text
 * files through load_pack_texts, then work on movie and bank files, which are stored scrambled. A
 * command that changes something prepares and checks its data in memory before it writes. Movie
 * files are scrambled with a seed taken from their file number, banks with one shared seed, so
 * reader and writer must use the same number. Helpers that print an error also return the exit
 * code.
 */
#include "tools/cfxpack/pack/commands.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "common/file_buffer.h"
#include "common/random_generator.h"
#include "common/record_file.h"
#include "common/scrambler_seeds.h"
#include "player/data/bmp_file.h"
#include "player/data/jpeg_decoder.h"
#include "sound/audio/memory_file.h"
#include "sound/audio/sample_source.h"
#include "tools/cfxpack/art/emblem.h"
#include "tools/cfxpack/art/jpeg_encode.h"
#include "tools/cfxpack/art/pictures.h"
#include "tools/cfxpack/pack/default_pack.h"
#include "tools/cfxpack/pack/help_text.h"
#include "tools/cfxpack/pack/pack_folder.h"
#include "tools/cfxpack/sound/audio_encode.h"
#include "tools/cfxpack/sound/loops.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The exit codes are promised in commands.h, so scripts may depend on them: 0 done, 1 refused or
// faulty, 2 a bad command line.
constexpr int exit_done = 0;
constexpr int exit_fault = 1;
constexpr int exit_usage = 2;
// Shared by run_new and run_art, so the plain files show the same JPEG compression that goes into
// a pack.
constexpr int picture_quality = 90;
// Upper limit for the --width option only. The message in run_add_movie spells out 8192, so change
// both together.
constexpr int32_t max_movie_width = 8192;

// Returns the exit code as well as printing, so that a command can end with "return refuse(...)".
int refuse(const std::string& what) {
    std::fprintf(stderr, "cfxpack: %s\n", what.c_str());
    return exit_fault;
}

// Like refuse, but adds the usage text and returns the code for a bad command line. It is meant
// for faults in the words themselves, found before any file is touched.
int bad_command_line(const std::string& what) {
    std::fprintf(stderr, "cfxpack: %s\n\n%s", what.c_str(), usage_text());
    return exit_usage;
}

// A pack or output named by an empty word would silently mean the current folder.
bool names_nothing(const Words& words) {
    return !words.empty() && words[0].empty();
}

// The whole file, or false when it is missing, empty or unreadable.
bool read_file(const std::string& path, Bytes* bytes) {
    FileBuffer file;
    if (!file.load_binary(path.c_str())) return false;
    bytes->assign(file.data, file.data + file.size);
    return true;
}

// Goes through read_file, so an empty text file counts as unreadable too.
bool read_text(const std::string& path, std::string* text) {
    Bytes bytes;
    if (!read_file(path, &bytes)) return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}

// write_record takes a signed 32-bit length. The size is compared first, because a larger one
// would change its value in the cast; such data is refused without a write.
bool write_file(const std::string& path, const void* data, size_t size) {
    return size <= size_t(INT32_MAX) && write_record(path.c_str(), data, int32_t(size));
}

bool write_text(const std::string& path, const std::string& text) {
    return write_file(path, text.data(), text.size());
}

// Scrambling is its own inverse, so this both hides and reveals.
Bytes scrambled(Bytes bytes, int32_t seed) {
    // The buffer is this function's own copy, so a caller that still needs its bytes passes them
    // plainly and one that is done with them moves them in.
    scramble_buffer(bytes.data(), int32_t(bytes.size()), seed, scramble_width);
    return bytes;
}

// Rounds to the nearest KB by adding half a unit before the division: 1535 bytes give 2047 / 1024
// = 1 KB, 1536 give 2048 / 1024 = 2 KB, and anything under 512 shows as 0 KB.
std::string kilobytes(size_t bytes) {
    return std::to_string((bytes + 512) / 1024) + " KB";
}

// Greyscale or colour JPEG that the player decodes, with its size; else the reason.
bool check_jpeg(const Bytes& bytes, int32_t* width, int32_t* height) {
    // The decoder takes a 32-bit length, so the size is checked before the cast below. The width
    // and height are written only when decoding succeeds; on false they keep the caller's values.
    if (bytes.size() > size_t(INT32_MAX)) return false;
    std::unique_ptr<Picture> picture;
    if (!decode_jpeg(bytes.data(), int32_t(bytes.size()), picture) || !picture) return false;
    *width = picture->width;
    *height = picture->height;
    return true;
}

// Returns null both when the memory file cannot be made and when no sample source opens on it;
// callers treat the two alike.
std::shared_ptr<const SampleSource> decode_audio(const Bytes& bytes) {
    auto file = create_memory_file(bytes.data(), int64_t(bytes.size()));
    return file ? open_sample_source(file) : nullptr;
}

// Uses only the channel count, rate and frame count, and decodes no samples. The cast to double
// keeps the fraction: 66150 frames at 44100 Hz show as 1.5 s.
std::string describe_sound(const SampleSource& source) {
    char text[96];
    std::snprintf(text, sizeof text, "%s, %i Hz, %.1f s", source.channels == 2 ? "stereo" : "mono",
                  source.rate, double(source.frames) / source.rate);
    return text;
}

// Accepts plain decimal digits within lo and hi, both included. A sign, a space or an empty word
// is refused, and value is left alone on failure. Leading zeros pass, so "007" is 7.
bool parse_number(const std::string& text, int32_t lo, int32_t hi, int32_t* value) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Ten digits at most reach this line, and the largest, 9999999999, fits in long long but not
    // in int32_t. The range test therefore runs on the wide value, before the cast.
    long long v = std::atoll(text.c_str());
    if (v < lo || v > hi) return false;
    *value = int32_t(v);
    return true;
}

// The pack's two text files, read and checked the way the player checks them.
struct PackTexts {
    // The text exactly as read, kept beside the parsed entries because run_add_movie appends to it
    // and writes it back if a later step fails.
    std::string playlist;
    std::vector<PlaylistEntryText> entries;
    SuperCfgText supercfg;
};

// Stops at the first problem and puts it in fault, led by the path of the file concerned. The
// callers add their own ending, such as "nothing changed". On false, texts may be partly filled
// and must not be used.
bool load_pack_texts(const PackFolder& pack, PackTexts* texts, std::string* fault) {
    std::string reason, supercfg;
    if (!read_text(pack.playlist(), &texts->playlist)) {
        *fault = pack.playlist() + ": missing or unreadable (make a pack with \"cfxpack new\")";
        return false;
    }
    if (!parse_playlist(texts->playlist.c_str(), &texts->entries, &reason)) {
        *fault = pack.playlist() + ": " + reason;
        return false;
    }
    if (!read_text(pack.supercfg(), &supercfg)) {
        *fault = pack.supercfg() + ": missing or unreadable";
        return false;
    }
    if (!parse_supercfg(supercfg.c_str(), &texts->supercfg, &reason)) {
        *fault = pack.supercfg() + ": " + reason;
        return false;
    }
    return true;
}

// The two prefixes are tested separately because "datas.0" does not begin with "data.": its fifth
// character is "s", not a dot. rfind with position 0 matches only at the start of the name.
bool is_pack_file(const std::string& name) {
    return name == "playlist.bin" || name == "supercfg.bin" || name.rfind("data.", 0) == 0 ||
           name.rfind("datas.", 0) == 0;
}

// Names an existing pack file in the folder, or "" when there is none.
std::string existing_pack_file(const PackFolder& pack) {
    std::error_code error;
    for (const std::string& folder : {pack.install, pack.data}) {
        // A folder that does not exist sets error, and the loop then ends before its first step. A
        // pack folder that has not been made yet is thus simply one without pack files.
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            if (is_pack_file(name)) return it->path().string();
        }
        // Clears what the first folder left behind; otherwise the test "!error" would skip the
        // second one.
        error.clear();
    }
    return "";
}

// Every file a new pack gets, made in memory first so that nothing is written unless all of it
// could be made.
struct PendingFile {
    std::string path;
    Bytes bytes;
};

// Shows the file name without its folder, to keep the columns short.
void progress(int done, int total, const std::string& path, const std::string& what) {
    std::printf("[%2d/%d] %-16s %s\n", done, total, fs::path(path).filename().string().c_str(),
                what.c_str());
    // Pushes the line out at once, so that it is seen while the next picture or loop is still
    // being made, even when stdout is a pipe.
    std::fflush(stdout);
}

}  // namespace

// Printed by main as well as by bad_command_line. The ranges in it are plain text, so a change to
// the number of styles or banks has to be made here and in the error messages too.
const char* usage_text() {
    return "usage: cfxpack new <pack>\n"
           "       cfxpack add-movie <pack> <picture.jpg> [--style S] [--width DX] [--items LIST]\n"
           "       cfxpack add-sound <pack> <bank 0-9> <audio file>\n"
           "       cfxpack list <pack>\n"
           "       cfxpack verify <pack>\n"
           "       cfxpack emblem <out>\n"
           "       cfxpack art <folder>\n"
           "\n"
           "new        makes a pack with the built-in pictures, sample banks and settings\n"
           "add-movie  adds a JPEG picture as the next movie (style 1-20, width 0 = as it is,\n"
           "           items = Transform Library items such as 0,3,5)\n"
           "add-sound  replaces a sample bank with an audio file the sound player decodes\n"
           "list       shows the movies and the banks of a pack\n"
           "verify     checks that every file of a pack unscrambles and decodes\n"
           "emblem     makes the player's emblem resource (a scrambled BMP)\n"
           "art        writes the built-in pictures as plain JPEG files, to look at\n";
}

// Makes a whole pack in three stages: refuse a folder that is already in use, build every file in
// memory, then write them all. A failure in the first two stages leaves the disk as it was.
int run_new(const Words& words) {
    if (words.size() != 1 || names_nothing(words)) return bad_command_line("new takes one folder");
    PackFolder pack(words[0]);
    std::error_code error;
    // A path that does not exist yet is fine, since the folders are made further down. Only
    // something that exists and is not a folder is refused.
    if (fs::exists(pack.install, error) && !fs::is_directory(pack.install, error)) {
        return refuse(pack.install + ": exists and is not a folder");
    }
    // Looked up before the rendering, so that an occupied folder is refused straight away and no
    // existing movie or bank is overwritten.
    std::string existing = existing_pack_file(pack);
    if (!existing.empty())
        return refuse(existing + ": the folder already holds a pack; nothing changed");

    auto started = std::chrono::steady_clock::now();
    const auto& pictures = picture_recipes();
    const auto& loops = loop_recipes();
    // The 3 stands for the playlist, the settings file and the help text, which are reported after
    // the pictures and loops.
    int total = int(pictures.size() + loops.size()) + 3;
    int done = 0;
    std::vector<PendingFile> files;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const PictureRecipe& recipe = pictures[k];
        Bytes jpeg;
        Bytes rgb = render_picture(recipe);
        if (!encode_jpeg(rgb.data(), recipe.width, recipe.height, 3, picture_quality, &jpeg)) {
            return refuse(std::string("the picture \"") + recipe.name +
                          "\" could not be encoded; nothing written");
        }
        // Movie files count from 1 while the vector counts from 0, so pictures[0] becomes movie
        // file 1. The same k + 1 must go into movie_seed below, because list and verify derive the
        // seed from the file number.
        std::string path = pack.movie(int32_t(k + 1));
        progress(++done, total, path,
                 std::string(recipe.name) + ", " + std::to_string(recipe.width) + "x" +
                     std::to_string(recipe.height) + ", " + kilobytes(jpeg.size()));
        files.push_back({path, scrambled(std::move(jpeg), movie_seed(int32_t(k + 1)))});
    }
    // Banks count from 0, unlike movies, and bank_count limits how many are made. They all use
    // bank_seed, so the bank number plays no part in the scrambling.
    for (size_t n = 0; n < loops.size() && n < size_t(bank_count); ++n) {
        Bytes flac;
        if (!encode_flac(render_loop(loops[n]), &flac)) {
            return refuse(std::string("the loop \"") + loops[n].name +
                          "\" could not be encoded; nothing written");
        }
        std::string path = pack.bank(int32_t(n));
        progress(++done, total, path,
                 std::string(loops[n].name) + ", " + std::to_string(loops[n].seconds) + " s, " +
                     kilobytes(flac.size()));
        files.push_back({path, scrambled(std::move(flac), bank_seed)});
    }
    // The playlist comes from its own table and not from the pictures just rendered, so its entry
    // count is reported apart from the picture count.
    const std::vector<PlaylistEntryText> entries = default_playlist();
    std::string playlist = playlist_header();
    for (const PlaylistEntryText& entry : entries)
        playlist += playlist_entry_line(entry);
    std::string supercfg = supercfg_line(default_supercfg());
    std::string help = help_text();
    // The three text files are stored as they are; only movies and banks are scrambled.
    files.push_back({pack.playlist(), Bytes(playlist.begin(), playlist.end())});
    progress(++done, total, pack.playlist(), std::to_string(entries.size()) + " movies");
    files.push_back({pack.supercfg(), Bytes(supercfg.begin(), supercfg.end())});
    progress(++done, total, pack.supercfg(), supercfg);
    files.push_back({pack.help(), Bytes(help.begin(), help.end())});
    progress(++done, total, pack.help(), kilobytes(help.size()));

    // Nothing has touched the disk before this line.
    fs::create_directories(pack.data, error);
    if (error) return refuse(pack.data + ": cannot make the folder: " + error.message());
    // If file i cannot be written, files 0 to i - 1 are deleted again, so a failed run does not
    // leave the start of a pack that would block the next try. The folders made above stay.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!write_file(files[i].path, files[i].bytes.data(), files[i].bytes.size())) {
            for (size_t j = 0; j < i; ++j)
                fs::remove(files[j].path, error);
            return refuse(files[i].path + ": cannot write; the pack was not made");
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    size_t bytes = 0;
    for (const PendingFile& file : files)
        bytes += file.bytes.size();
    std::printf("made %s: %zu movies from %zu pictures, %zu sample banks, %s in %.1f s\n",
                pack.install.c_str(), entries.size(), pictures.size(), loops.size(),
                kilobytes(bytes).c_str(), seconds);
    return exit_done;
}

// Adds a picture in three steps: read the options, check the pack and the picture, then write the
// movie file, the playlist and the settings in that order.
int run_add_movie(const Words& words) {
    if (words.size() < 2 || names_nothing(words)) {
        return bad_command_line("add-movie takes a pack and a picture");
    }
    PackFolder pack(words[0]);
    const std::string& picture_path = words[1];
    int32_t style = 0, width = 0;
    bool style_given = false;
    // Used when --items is not given: the single item 0.
    std::vector<int32_t> items{0};
    // Each option may be written "--style=5" or "--style 5". The second form takes the following
    // word as its value, whatever that word is, and advances i past it. An option that comes last
    // without a value is a bad command line.
    for (size_t i = 2; i < words.size(); ++i) {
        std::string option = words[i], value;
        size_t equals = option.find('=');
        if (equals != std::string::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            return bad_command_line(option + " needs a value");
        }
        if (option == "--style") {
            if (!parse_number(value, first_style, last_style, &style)) {
                return bad_command_line("--style takes a movie style from 1 to 20, not \"" + value +
                                        "\"");
            }
            // Remembered apart from the value, because the default style depends on the movie
            // number, which is not known until the pack has been read.
            style_given = true;
        } else if (option == "--width") {
            if (!parse_number(value, 0, max_movie_width, &width)) {
                return bad_command_line("--width takes a width in pixels from 0 to 8192, not \"" +
                                        value + "\"");
            }
        } else if (option == "--items") {
            if (!parse_item_list(value, &items)) {
                return bad_command_line(
                    "--items takes 1 to 1024 item numbers such as 0,3,5, not \"" + value + "\"");
            }
        } else {
            return bad_command_line("unknown option \"" + option + "\"");
        }
    }

    PackTexts texts;
    std::string fault;
    if (!load_pack_texts(pack, &texts, &fault)) return refuse(fault + "; nothing changed");
    Bytes jpeg;
    if (!read_file(picture_path, &jpeg))
        return refuse(picture_path + ": missing, empty or unreadable; nothing changed");
    // Used only for the closing report. The width stored in the entry is the one from --width,
    // where 0 means the picture's own.
    int32_t picture_width = 0, picture_height = 0;
    if (!check_jpeg(jpeg, &picture_width, &picture_height)) {
        return refuse(
            picture_path +
            ": not a JPEG picture the player can show (it takes colour and greyscale JPEG, "
            "not CMYK); nothing changed");
    }

    // The next movie number follows every entry there is, and the picture gets a file number no
    // file of the pack uses yet.
    int32_t number = texts.supercfg.lastrec;
    // Kept apart from the movie number, since several entries may share one picture file and the
    // two counts can drift apart.
    int32_t picture = 0;
    // Takes in the movie count as well as the entries, as either may be ahead. With a count of 16
    // and an entry numbered 18, the new movie becomes 19.
    for (const PlaylistEntryText& entry : texts.entries) {
        number = std::max(number, entry.number);
        picture = std::max(picture, entry.picture);
    }
    ++number;
    // Starts one above the highest picture in the playlist and steps over files that no entry
    // mentions. If the highest is 16 and movie file 17 already exists, the new picture gets 18.
    do
        ++picture;
    while (file_exists(pack.movie(picture).c_str()));
    // Without --style the styles are dealt out in turn by movie number. With 20 styles, movie 20
    // gets (19 % 20) + 1 = 20 and movie 21 gets (20 % 20) + 1 = 1.
    if (!style_given) style = (number - 1) % last_style + 1;

    PlaylistEntryText entry;
    entry.number = number;
    entry.style = style;
    entry.picture = picture;
    entry.width = width;
    entry.items = items;
    // The new line is added to a copy of the original text, so the header and the existing lines
    // stay as they were and texts.playlist remains available for the undo below.
    std::string playlist = texts.playlist;
    // Without this, a file whose last line has no line end would get the new entry glued onto that
    // line.
    if (!playlist.empty() && playlist.back() != '\n') playlist += '\n';
    playlist += playlist_entry_line(entry);
    SuperCfgText supercfg = texts.supercfg;
    supercfg.lastrec = number;

    // The movie file first, then the entry, and the movie count last: until that is raised the
    // player does not reach the new entry. A failed step undoes the ones before it.
    std::string movie_path = pack.movie(picture);
    // Stores the JPEG as it came, without encoding it again. The seed must belong to the file
    // number chosen above, not to the movie number.
    Bytes hidden = scrambled(jpeg, movie_seed(picture));
    if (!write_file(movie_path, hidden.data(), hidden.size()))
        return refuse(movie_path + ": cannot write; nothing changed");
    if (!write_text(pack.playlist(), playlist)) {
        std::remove(movie_path.c_str());
        return refuse(pack.playlist() + ": cannot write; nothing changed");
    }
    if (!write_text(pack.supercfg(), supercfg_line(supercfg))) {
        // Puts the old playlist back before deleting the movie file, so the entry that names the
        // file goes first.
        write_text(pack.playlist(), texts.playlist);
        std::remove(movie_path.c_str());
        return refuse(pack.supercfg() + ": cannot write; nothing changed");
    }
    std::printf("movie %i: %s, %ix%i, style %i, width %i, %zu item(s), as %s\n", number,
                picture_path.c_str(), picture_width, picture_height, style, width, items.size(),
                movie_path.c_str());
    return exit_done;
}

// Replaces one bank with the given audio file, stored in its own format and only scrambled. The
// file is decoded first purely as a test, so a bad one never takes the place of the old bank.
int run_add_sound(const Words& words) {
    if (words.size() != 3 || names_nothing(words))
        return bad_command_line("add-sound takes a pack, a bank number and an audio file");
    PackFolder pack(words[0]);
    int32_t bank = 0;
    if (!parse_number(words[1], 0, bank_count - 1, &bank)) {
        return bad_command_line("the bank is a number from 0 to 9, not \"" + words[1] + "\"");
    }
    PackTexts texts;
    std::string fault;
    // The texts are not used further here; loading them makes sure that the folder really holds a
    // readable pack.
    if (!load_pack_texts(pack, &texts, &fault)) return refuse(fault + "; nothing changed");
    Bytes audio;
    if (!read_file(words[2], &audio))
        return refuse(words[2] + ": missing, empty or unreadable; nothing changed");
    // Has to come before the scrambling below, which moves the bytes out of audio.
    auto source = decode_audio(audio);
    if (!source)
        return refuse(words[2] +
                      ": the sound player cannot decode this audio file; nothing changed");
    std::string path = pack.bank(bank);
    Bytes hidden = scrambled(std::move(audio), bank_seed);
    if (!write_file(path, hidden.data(), hidden.size()))
        return refuse(path + ": cannot write; nothing changed");
    std::printf("bank %i: %s, %s, as %s\n", bank, words[2].c_str(), describe_sound(*source).c_str(),
                path.c_str());
    return exit_done;
}

// Shows what a pack holds without judging it: broken or missing movies and banks appear as words
// in their row, and the exit code is still 0. Only unreadable text files make it refuse.
// run_verify is the strict counterpart.
int run_list(const Words& words) {
    if (words.size() != 1 || names_nothing(words)) return bad_command_line("list takes one pack");
    PackFolder pack(words[0]);
    PackTexts texts;
    std::string fault;
    if (!load_pack_texts(pack, &texts, &fault)) return refuse(fault);
    std::printf("%s: %i movies, current %i, change every %i s%s, %s order\n", pack.install.c_str(),
                texts.supercfg.lastrec, texts.supercfg.actrec, texts.supercfg.seconds,
                texts.supercfg.once ? " and at each start" : "",
                texts.supercfg.playmode ? "random" : "number");
    std::printf("movie style picture   size        width  items\n");
    // Walks the movie numbers up to the count in the settings, not the entries themselves, so a
    // gap in the numbering shows up as a row of its own and entries above the count are not
    // listed.
    for (int32_t n = 1; n <= texts.supercfg.lastrec; ++n) {
        const PlaylistEntryText* entry = find_entry(texts.entries, n);
        if (!entry) {
            std::printf("%5i  (no playlist entry)\n", n);
            continue;
        }
        Bytes bytes;
        int32_t w = 0, h = 0;
        // Stays in place whether the file is missing or its contents do not decode.
        std::string size = "unreadable";
        if (read_file(pack.movie(entry->picture), &bytes) &&
            check_jpeg(scrambled(std::move(bytes), movie_seed(entry->picture)), &w, &h)) {
            size = std::to_string(w) + "x" + std::to_string(h);
        }
        std::string items = item_list_text(entry->items);
        std::printf("%5i %5i  data.%-4i %-11s %5i  %s%s\n", n, entry->style, entry->picture,
                    size.c_str(), entry->width, items.c_str(),
                    entry->enabled ? "" : "  (disabled)");
    }
    for (int32_t b = 0; b < bank_count; ++b) {
        Bytes bytes;
        std::string what = "missing (silent)";
        if (read_file(pack.bank(b), &bytes)) {
            auto source = decode_audio(scrambled(std::move(bytes), bank_seed));
            what = source ? describe_sound(*source) : "does not decode";
        }
        std::printf("bank %i  datas.%i  %s\n", b, b, what.c_str());
    }
    return exit_done;
}

// Checks everything it can reach and reports each fault on stderr, instead of stopping at the
// first. Only faulty text files end it early, since the later checks depend on them.
int run_verify(const Words& words) {
    if (words.size() != 1 || names_nothing(words)) return bad_command_line("verify takes one pack");
    PackFolder pack(words[0]);
    PackTexts texts;
    std::string fault;
    if (!load_pack_texts(pack, &texts, &fault)) {
        std::fprintf(stderr, "cfxpack: fault: %s\n", fault.c_str());
        return exit_fault;
    }
    int faults = 0;
    // Holds faults by reference, so every call raises the count that decides the exit code at the
    // end.
    auto report = [&faults](const std::string& what) {
        std::fprintf(stderr, "cfxpack: fault: %s\n", what.c_str());
        ++faults;
    };
    // A set, so a picture shared by several movies is decoded and reported once, in order of file
    // number.
    std::set<int32_t> pictures;
    for (int32_t n = 1; n <= texts.supercfg.lastrec; ++n) {
        const PlaylistEntryText* entry = find_entry(texts.entries, n);
        std::string where = pack.playlist() + ": movie " + std::to_string(n);
        if (!entry) {
            report(where + " has no entry");
            continue;
        }
        if (entry->enabled != 0 && entry->enabled != 1)
            report(where + ": \"en\" is neither 0 nor 1");
        if (entry->style < first_style || entry->style > last_style)
            report(where + ": \"as\" is not a style from 1 to 20");
        if (entry->picture < 1) report(where + ": \"mp\" is below 1");
        if (entry->width < 0) report(where + ": \"dx\" is negative");
        // A number below 1 was reported just above and is not looked up as a file. Disabled
        // entries are not left out, so their pictures are checked as well.
        if (entry->picture >= 1) pictures.insert(entry->picture);
    }
    for (int32_t picture : pictures) {
        std::string path = pack.movie(picture);
        Bytes bytes;
        int32_t w = 0, h = 0;
        if (!read_file(path, &bytes))
            report(path + ": missing, empty or unreadable");
        else if (!check_jpeg(scrambled(std::move(bytes), movie_seed(picture)), &w, &h))
            report(path + ": does not unscramble to a JPEG picture the player decodes");
        else
            std::printf("ok  %-14s %ix%i\n", fs::path(path).filename().string().c_str(), w, h);
    }
    int banks = 0;
    for (int32_t b = 0; b < bank_count; ++b) {
        std::string path = pack.bank(b);
        Bytes bytes;
        // Tested before reading, because a missing bank is allowed and only noted, while a bank
        // file that exists but is empty or unreadable is a fault.
        if (!file_exists(path.c_str())) {
            std::printf("--  datas.%i        missing: bank %i stays silent\n", b, b);
            continue;
        }
        std::shared_ptr<const SampleSource> source;
        if (!read_file(path, &bytes))
            report(path + ": empty or unreadable");
        else if (!(source = decode_audio(scrambled(std::move(bytes), bank_seed))))
            report(path + ": does not unscramble to audio the sound player decodes");
        else {
            ++banks;
            std::printf("ok  datas.%i        %s\n", b, describe_sound(*source).c_str());
        }
    }
    // Only a note, like a missing bank: it does not raise the fault count or change the exit code.
    if (!file_exists(pack.help().c_str()))
        std::printf("--  cfx9help.txt   missing: the help button opens nothing\n");
    if (faults) {
        std::fprintf(stderr, "cfxpack: %s: %i fault(s)\n", pack.install.c_str(), faults);
        return exit_fault;
    }
    std::printf("%s is sound: %i movies over %zu pictures, %i sample banks\n", pack.install.c_str(),
                texts.supercfg.lastrec, pictures.size(), banks);
    return exit_done;
}

// Needs no pack; its single word is the output file. The emblem is painted, encoded, read back,
// scrambled and written, and a failure at any stage before the last leaves the output untouched.
int run_emblem(const Words& words) {
    if (words.size() != 1 || names_nothing(words))
        return bad_command_line("emblem takes one output file");
    const std::string& out = words[0];
    std::vector<uint32_t> pixels = paint_emblem();
    // The BMP is made by the player's own writer and read back by the player's own reader before
    // it is hidden.
    Bytes bmp = encode_bmp(pixels.data(), emblem_width, emblem_height, 0);
    if (bmp.empty()) return refuse("the emblem could not be made as a BMP");
    std::unique_ptr<Picture> check;
    // The size is compared as well, so a BMP that decodes to other dimensions is also refused. The
    // check runs on the plain bytes, because the next step moves and scrambles them.
    if (!decode_bmp(bmp.data(), int32_t(bmp.size()), check) || check->width != emblem_width ||
        check->height != emblem_height) {
        return refuse("the emblem does not read back as the BMP it was written as");
    }
    Bytes hidden = scrambled(std::move(bmp), emblem_seed);
    if (!write_file(out, hidden.data(), hidden.size())) return refuse(out + ": cannot write");
    std::printf("emblem %ix%i, %s, as %s\n", emblem_width, emblem_height,
                kilobytes(hidden.size()).c_str(), out.c_str());
    return exit_done;
}

// Writes the pictures unscrambled, so ordinary viewers can open them. Each is written as soon as
// it is made, so unlike run_new a failure part way leaves the earlier files in the folder.
int run_art(const Words& words) {
    if (words.size() != 1 || names_nothing(words)) return bad_command_line("art takes one folder");
    std::string folder = words[0];
    // back() needs a non-empty string, which names_nothing has ensured above. The slash is added
    // once, so "out" and "out/" give the same paths.
    if (folder.back() != '/') folder += '/';
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return refuse(folder + ": cannot make the folder: " + error.message());
    const auto& pictures = picture_recipes();
    for (size_t k = 0; k < pictures.size(); ++k) {
        Bytes jpeg;
        Bytes rgb = render_picture(pictures[k]);
        if (!encode_jpeg(rgb.data(), pictures[k].width, pictures[k].height, 3, picture_quality,
                         &jpeg)) {
            return refuse(std::string("the picture \"") + pictures[k].name +
                          "\" could not be encoded");
        }
        char number[32];
        // The number leads with two digits so that the files sort in pack order. Together with the
        // loop below, the fourth picture, "stained glass", becomes "04-stained-glass.jpg".
        std::snprintf(number, sizeof number, "%02zu-", k + 1);
        std::string name = number + std::string(pictures[k].name) + ".jpg";
        for (char& c : name) {
            if (c == ' ') c = '-';
        }
        std::string path = folder + name;
        if (!write_file(path, jpeg.data(), jpeg.size())) return refuse(path + ": cannot write");
        progress(int(k + 1), int(pictures.size()), path, kilobytes(jpeg.size()));
    }
    return exit_done;
}
