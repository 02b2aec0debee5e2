/*
 * Turns a screen-saver host's words into a HostOptions in one pass over the tokens. host_word
 * strips the dashes, and an option with a value hands the next token to a parser that checks it.
 * The first unknown word or bad value ends the pass with a sentence in problem. Separately,
 * sleep_index_for_delay maps a delay in microseconds onto the sleep table.
 */
#include "player/shell/host_options.h"

#include <cstdlib>

#include "player/shell/frame_loop.h"

bool host_show = false;
HostOptions host_options;

namespace {

// The word without its dashes when it is a host word ("-root" and "--root" alike), else "".
std::string host_word(const std::string& token) {
    // Any word after two dashes passes, known or not, so parse_host_options can report "--foo" as
    // unknown.
    if (token.rfind("--", 0) == 0) return token.substr(2);
    // Only these words also work with one dash; "-help" and "-version" give "".
    static const char* const single[] = {"root", "window-id", "h",       "delay",
                                         "size", "info",      "no-sound"};
    if (token.size() < 2 || token[0] != '-') return {};
    for (const char* word : single)
        if (token.compare(1, std::string::npos, word) == 0) return word;
    return {};
}

// The value is written only on success. Trailing characters, as in "20ms", fail at *end, and a
// number too large for long is held at the limit of long by strtol, which the range check then
// refuses.
bool parse_number(const std::string& text, int32_t low, int32_t high, int32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    if (*end || number < low || number > high) return false;
    *value = int32_t(number);
    return true;
}

}  // namespace

bool is_host_command_line(const std::vector<std::string>& tokens) {
    return !tokens.empty() && !host_word(tokens[0]).empty();
}

bool parse_window_id(const std::string& text, unsigned long* id) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit conversion below.
    if (digits.empty() || digits.size() > 10) return false;
    // Each character is checked because strtoull by itself would accept spaces and a sign.
    for (char c : digits) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex_digit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hex_digit)) return false;
    }
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (value == 0 || value > 0xFFFFFFFFull) return false;
    *id = (unsigned long)value;
    return true;
}

bool parse_host_options(const std::vector<std::string>& tokens, const char* window_variable,
                        HostOptions* options, std::string* problem) {
    *options = HostOptions();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string word = host_word(tokens[i]);
        const bool has_value = i + 1 < tokens.size();
        // A missing value becomes an empty string, which the parsers refuse. Both errors thus end
        // in bad_value, which says "needs" for a missing value and "takes ..., not" for a wrong
        // one.
        const std::string value = has_value ? tokens[i + 1] : std::string();
        auto bad_value = [&](const char* wanted) {
            *problem = tokens[i] + (has_value ? " takes " : " needs ") + wanted +
                       (has_value ? ", not \"" + value + "\"" : "");
            return false;
        };
        if (word == "h" || word == "help") {
            options->help = true;
        } else if (word == "version") {
            options->version = true;
        } else if (word == "root") {
            options->root = true;
        } else if (word == "window-id") {
            if (!parse_window_id(value, &options->window))
                return bad_value("an X window id (decimal or 0x hexadecimal)");
            // The value has been used, so the loop must step over it or it would be read as an
            // option.
            ++i;
        } else if (word == "delay") {
            if (!parse_number(value, 0, 10000000, &options->delay_us))
                return bad_value("microseconds from 0 to 10000000");
            ++i;
        } else if (word == "size") {
            if (!parse_number(value, 0, 13, &options->size_index))
                return bad_value("a picture size index from 0 to 13");
            ++i;
        } else if (word == "info") {
            options->info = true;
        } else if (word == "no-sound") {
            options->no_sound = true;
        } else {
            *problem = "unknown option \"" + tokens[i] + "\"";
            return false;
        }
    }
    // -window-id names the window itself; -root takes the host's, and the root window without.
    if (options->root && !options->window && window_variable)
        parse_window_id(window_variable, &options->window);
    // -root with window still 0 is valid and means the root window. Help and version need no place
    // to draw.
    if (!options->help && !options->version && !options->root && !options->window) {
        *problem = "-root or -window-id ID says where to draw";
        return false;
    }
    return true;
}

int32_t sleep_index_for_delay(int32_t delay_us) {
    int32_t best = 0;
    for (int32_t i = 1; i < sleep_time_count; ++i) {
        const int64_t wanted = int64_t(delay_us);
        const int64_t here = int64_t(sleep_times[i]) * 1000 - wanted;
        const int64_t there = int64_t(sleep_times[best]) * 1000 - wanted;
        // The strict comparison keeps the earlier entry on a tie: with entries of 10 and 20 ms, a
        // delay of 15000 is 5000 from both and stays at the first.
        if (std::llabs(here) < std::llabs(there)) best = i;
    }
    return best;
}
