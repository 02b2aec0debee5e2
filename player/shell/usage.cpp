/*
 * Supplies the fixed texts for the command line: the usage, the test that asks for it and the
 * version line. asks_for_usage only answers the question; the caller then prints through
 * print_usage, which takes the stream so that the same text can go to standard output or standard
 * error.
 */
#include "player/shell/usage.h"

#include "player/shell/command_line.h"

// One string, joined from adjacent literals, so each line needs its own line feed. The switches,
// size range and exit codes are written out by hand and must be changed together with the code
// that defines them; the numbers 10 to 27, for instance, repeat the constants in shell_exit.h.
const char* const player_usage =
    "Usage: cfxplayer [SWITCH [NUMBER]]\n"
    "       cfxplayer -root | -window-id ID [-delay USEC] [-size INDEX] [-info] [-no-sound]\n"
    "The animated-picture player of the pack: its screen saver, its preview and a windowed "
    "show.\n"
    "\n"
    "  /w          the show in a window with a menu (Esc or Alt+X ends it)\n"
    "  /s          the screen saver, full screen (a key, a click or a mouse jump ends it)\n"
    "  /t [N]      a test show of Transform Library item N (0 when not given)\n"
    "  /p ID       the preview, drawn inside the X window ID\n"
    "  (none), /c  the SuperCfg dialog: which movies play and when they change\n"
    "  /v          the Configure dialog: every visual setting, with a live preview\n"
    "  /a          a password request: nothing to do, ends with code 21\n"
    "  --help, -h  this text\n"
    "  --version   the version of the pack\n"
    "\n"
    "A switch may begin with - as well as /, in either case.\n"
    "\n"
    "As a display mode of a screen-saver host, which ends the show with SIGTERM (each word may\n"
    "also begin with two dashes):\n"
    "  -root           draw into the window $XSCREENSAVER_WINDOW names, else the root window\n"
    "  -window-id ID   draw into the X window ID (decimal or 0x hexadecimal)\n"
    "  -delay USEC     the pause between two frames in microseconds\n"
    "  -size INDEX     the picture size, 0 (smallest) to 13 (the whole window)\n"
    "  -info           show the movie's info line\n"
    "  -no-sound       do not start the sound player\n"
    "\n"
    "A pack in a folder of its own keeps the settings and the movies in its data folder beside\n"
    "the program (cfx9cfg.bin, supercfg.bin, playlist.bin, data.1 ...). Installed for the\n"
    "system, each user's settings and own movies live in $XDG_DATA_HOME/cfx9pack/ and the\n"
    "shipped movies in <prefix>/share/cfx9pack/. The keys of the show are listed in\n"
    "cfx9help.txt.\n"
    "\n"
    "Exit codes: 0 normal end; 10 the playlist cannot be started; 11 the movie cannot be\n"
    "loaded (the screen saver and the preview first try every other movie); 12 an unknown\n"
    "switch; 13, 14, 25 no window; 15, 27 a frame failed; 21 a password request; 22, 23, 26\n"
    "no display; 24 a preview without its window. Every code but 0 also writes one line on\n"
    "standard error that says what failed.\n";

// Only the first word counts and must match exactly: "--help /s" asks for the usage, "/s --help"
// does not. An empty command line gives false, and the emptiness test must come first because
// front() needs an element.
bool asks_for_usage(const char* command_line) {
    const std::vector<std::string> tokens = command_tokens(command_line);
    return !tokens.empty() && tokens.front() == "--help";
}

void print_usage(std::FILE* out) {
    // fputs adds no line feed; the text brings its own.
    std::fputs(player_usage, out);
}

const char* version_text() {
    // CFX_VERSION has to be a string literal, since it is joined with its neighbours at compile
    // time. The caller must not free the result.
    return "cfxplayer " CFX_VERSION "\n";
}
