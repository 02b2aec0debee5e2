#pragma once
// The command line of a screen-saver host. The host starts a display mode with words of its own
// ("-root", "-window-id 0x1a00007", "-delay 20000"); the player understands them next to its
// switches. Started so, the show is drawn into a window the host owns, as a preview is, and the
// host ends it with SIGTERM.

#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
    bool help = false;         // -h, --help: the usage on standard output
    bool version = false;      // --version
    bool root = false;         // -root: $XSCREENSAVER_WINDOW, else the root window
    unsigned long window = 0;  // -window-id, or the window -root found; 0 for the root
    int32_t delay_us = -1;     // -delay: microseconds between frames; -1 when not given
    int32_t size_index = -1;   // -size: the picture size index 0 to 13; -1 when not given
    bool info = false;         // -info: the movie's info line
    bool no_sound = false;     // -no-sound: no sound player
};

// The show was started by a host (-root or -window-id); set by parse_command_line.
extern bool host_show;
extern HostOptions host_options;

// True when the first token is one of the host's words rather than a switch of the player:
// anything beginning with "--", or "-root", "-window-id", "-h", "-delay", "-size", "-info",
// "-no-sound". The player's own switches (/s, -S, /p 123, ...) are never host words.
bool is_host_command_line(const std::vector<std::string>& tokens);

// Reads the host's words (each of them also with two dashes). False, with what is wrong in
// problem, for a word it does not know or a missing or bad value. window_variable is the value
// of $XSCREENSAVER_WINDOW (null when unset), which -root draws into.
bool parse_host_options(const std::vector<std::string>& tokens, const char* window_variable,
                        HostOptions* options, std::string* problem);

// An X window id in decimal or 0x hexadecimal; false for anything else, 0 or beyond 32 bits.
bool parse_window_id(const std::string& text, unsigned long* id);

// The index into sleep_times nearest to a pause between frames of delay_us microseconds.
int32_t sleep_index_for_delay(int32_t delay_us);
