#pragma once
// Generator mode of cfxsound: a hidden window that cfxplayer's keep-alive and stop messages go
// to, all channels playing in a loop, and the fade envelope that follows the messages.

// Exit codes of cfxsound.
constexpr int exit_success = 0;          // configuration and quit modes; a second generator
constexpr int exit_no_window = 1;        // the generator window cannot be made
constexpr int exit_no_channels = 2;      // the first setup of the channels failed
constexpr int exit_generator_ended = 3;  // the generator's loop ended (WM_QUIT)

// What a test build of the program may watch: called after every update of the fade envelope,
// with the sound state as it then is. The shipped program watches nothing.
using GeneratorObserver = void (*)();

// Runs the generator until it is told to quit; returns the exit code. Everything it made
// (window, channels, banks, device) is released before it returns.
int run_generator(GeneratorObserver observer = nullptr);
