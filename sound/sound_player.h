#pragma once
// The whole of cfxsound behind its main: the start-up every mode shares, then the mode the
// command line picks. A test build of the program calls it with an observer of the generator.

#include "sound/generator.h"

int run_sound_player(int argc, char** argv, GeneratorObserver observer = nullptr);
