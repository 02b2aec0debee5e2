#pragma once
// The player's start-up: reads the command line, finds the pack, starts the sound player, reads
// the settings, the playlist and the movie, and runs the face the command line chose. Every way
// out passes through exit_program; the result is the exit code.

// command_line: the text after the program's name. show_command: how the show window is shown.
int player_main(const char* command_line, int show_command);
