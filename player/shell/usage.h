#pragma once
// The player's own help on its command line: what `cfxplayer --help` and `--version` print.

#include <cstdio>

// The usage text, ending with a line feed.
extern const char* const player_usage;

// The command line (the text after the program's name) asks for the usage: its first word is
// --help.
bool asks_for_usage(const char* command_line);

// Writes the usage text to the stream.
void print_usage(std::FILE* out);

// "cfxplayer " and the version of the pack, with a line feed.
const char* version_text();
