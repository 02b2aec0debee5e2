/*
 * Turns the command line into the startup state that decides which face the program shows. The
 * text is split into tokens, the results of an earlier parse are cleared, and then one of three
 * paths sets the start mode: no tokens, a screen-saver host's options, or a switch letter. Numbers
 * after a switch go through a saturating reader that never fails, so a malformed one gives 0 or a
 * limit and no error.
 */
#include "player/shell/command_line.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "player/shell/host_options.h"
#include "player/shell/shell_state.h"
#include "player/startup/startup_state.h"

std::string host_problem;

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::vector<std::string> command_tokens(const char* text) {
    std::vector<std::string> tokens;
    if (!text) return tokens;
    const char* p = text;
    // Stops at 14 tokens, since one of the 15 slots belongs to the program; the rest of the text
    // is dropped.
    while (*p && int(tokens.size()) < max_command_tokens - 1) {
        while (*p && is_blank(*p))
            ++p;
        // Blanks at the end of the text would otherwise add an empty token.
        if (!*p) break;
        const char* start = p;
        while (*p && !is_blank(*p))
            ++p;
        tokens.emplace_back(start, p);
    }
    return tokens;
}

int32_t read_decimal(const std::string& token) {
    size_t i = 0;
    while (i < token.size() && is_blank(token[i]))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    int64_t value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        value = value * 10 + (token[i] - '0');
        // Clamped at each digit, so the next multiplication cannot overflow 64 bits. The limit is
        // 2147483648, one above INT32_MAX, so that "-2147483648" still reads exactly; without the
        // sign it is lowered to 2147483647 below.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

void parse_command_line(const char* text) {
    const std::vector<std::string> tokens = command_tokens(text);
    // The count includes a slot for the program itself.
    const int count = int(tokens.size()) + 1;
    // Cleared before any path is taken, because each path sets only what it needs.
    startup::state().test_show = false;
    startup::state().test_item = 0;
    startup::state().preview_parent = 0;
    shell::state().supercfg_owned = false;
    host_show = false;
    host_options = HostOptions();
    host_problem.clear();
    if (tokens.empty()) {
        startup::state().start_mode = StartMode::SuperCfgDialog;
        return;
    }
    // Tested before the switch letters, which would otherwise judge a host's option by its second
    // character alone.
    if (is_host_command_line(tokens)) {
        // A host's display mode is a show in a window of the host's, as a preview is.
        if (!parse_host_options(tokens, std::getenv("XSCREENSAVER_WINDOW"), &host_options,
                                &host_problem)) {
            startup::state().start_mode = StartMode::NoMode;
            return;
        }
        // A request for help or the version also leaves with the Preview mode, but with host_show
        // false, which tells it from a real show.
        host_show = !host_options.help && !host_options.version;
        startup::state().start_mode = StartMode::Preview;
        startup::state().preview_parent = WindowHandle(uint32_t(host_options.window));
        return;
    }
    // The first character (normally '/' or '-') is not looked at; a one-character token has no
    // letter.
    const std::string& first = tokens[0];
    // The cast is needed because tolower is undefined for negative char values. "/S" gives 's',
    // while "s" alone gives no letter and ends in NoMode.
    const char letter =
        first.size() < 2 ? '\0' : char(std::tolower(static_cast<unsigned char>(first[1])));
    switch (letter) {
        case 'c':
            startup::state().start_mode = StartMode::SuperCfgDialog;
            // Marks the dialog as asked for by switch; an empty command line opens the same dialog
            // with this false.
            shell::state().supercfg_owned = true;
            break;
        case 'v':
            startup::state().start_mode = StartMode::ConfigureDialog;
            break;
        case 'w':
            startup::state().start_mode = StartMode::WindowedShow;
            break;
        case 's':
            startup::state().start_mode = StartMode::SaverShow;
            break;
        case 't':
            startup::state().start_mode = StartMode::SaverShow;
            startup::state().test_show = true;
            // A count of 3 means the program's slot, the switch and one argument. The number must
            // be a token of its own: "/t5" leaves test_item at 0.
            if (count >= 3) startup::state().test_item = read_decimal(tokens[1]);
            break;
        case 'p':
            startup::state().start_mode = StartMode::Preview;
            // A negative number keeps its bit pattern as a handle: "-1" becomes 0xFFFFFFFF.
            if (count >= 3)
                startup::state().preview_parent = WindowHandle(uint32_t(read_decimal(tokens[1])));
            break;
        case 'a':
            startup::state().start_mode = StartMode::PasswordRequest;
            // The number is read and discarded; the mode depends on the letter alone.
            if (count >= 3) (void)read_decimal(tokens[1]);
            break;
        default:
            startup::state().start_mode = StartMode::NoMode;
            break;
    }
}
