#pragma once
// The whole of cfxsound behind its main: the start-up every mode shares, then the mode the
// command line picks. A test build of the program calls it with observers of the generator and
// of the dialog.

#include "platform/window/window.h"
#include "sound/generator.h"

// What a test build may watch of the configuration dialog: called with the dialog after each
// message its loop handled.
using DialogObserver = void (*)(WindowHandle dialog);

int run_sound_player(int argc, char** argv, GeneratorObserver generator_observer = nullptr,
                     DialogObserver dialog_observer = nullptr);
