// cfxplayer: the animated-picture player, its screen saver and its preview.
#include <string>

#include "platform/sdl/screen_windows.h"
#include "player/main/player_main.h"
#include "player/shell/quit_signals.h"

int main(int argc, char** argv) {
    // Before any library can install handlers of its own for the quit signals.
    install_quit_signals();
    // The command line as one text after the program's name, as the system hands it over.
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    return player_main(command_line.c_str(), SW_SHOWNORMAL);
}
