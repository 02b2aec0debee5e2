// cfxsound: the background sound player. The number of words on the command line picks the mode:
// none, the sound configuration; one ("gen"), the generator; two or more, quit a generator.

#include "sound/sound_player.h"

int main(int argc, char** argv) {
    return run_sound_player(argc, argv);
}
