#pragma once
// The commands of cfxpack. Each takes the words after its name, reports on stdout (progress,
// results) and stderr (refusals and faults, each naming its file) and returns the exit code:
// 0 done, 1 refused or a fault found, 2 a bad command line. A refused command leaves the pack
// as it was.

#include <string>
#include <vector>

using Words = std::vector<std::string>;

int run_new(const Words& words);
int run_add_movie(const Words& words);
int run_add_sound(const Words& words);
int run_list(const Words& words);
int run_verify(const Words& words);
int run_emblem(const Words& words);
int run_art(const Words& words);

// The usage text, for "cfxpack" alone, "cfxpack help" and bad command lines.
const char* usage_text();
