#include "player/shell/usage.h"

#include "player/shell/command_line.h"

const char* const player_usage =
    "Usage: cfxplayer [SWITCH [NUMBER]]\n"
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
    "  --help      this text\n"
    "\n"
    "A switch may begin with - as well as /, in either case. The settings and the movies live\n"
    "in the data folder beside the program (cfx9cfg.bin, supercfg.bin, playlist.bin,\n"
    "data.1 ...); the keys of the show are listed in cfx9help.txt there.\n"
    "\n"
    "Exit codes: 0 normal end; 10 the playlist cannot be started; 11 the movie cannot be\n"
    "loaded (the screen saver and the preview first try every other movie); 12 an unknown\n"
    "switch; 13, 14, 25 no window; 15, 27 a frame failed; 21 a password request; 22, 23, 26\n"
    "no display; 24 a preview without its window. Every code but 0 also writes one line on\n"
    "standard error that says what failed.\n";

bool asks_for_usage(const char* command_line) {
    const std::vector<std::string> tokens = command_tokens(command_line);
    return !tokens.empty() && tokens.front() == "--help";
}

void print_usage(std::FILE* out) {
    std::fputs(player_usage, out);
}
