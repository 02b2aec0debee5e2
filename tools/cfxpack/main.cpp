// cfxpack: prepares the data of a pack (movies, playlist, movie settings, sample banks and the
// player's emblem) and checks it.

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/cfxpack/pack/commands.h"

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help") ||
        !std::strcmp(argv[1], "-h")) {
        std::fputs(usage_text(), argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    struct Command {
        const char* name;
        int (*run)(const Words& words);
    };
    const Command commands[] = {
        {"new", run_new},   {"add-movie", run_add_movie}, {"add-sound", run_add_sound},
        {"list", run_list}, {"verify", run_verify},       {"emblem", run_emblem},
        {"art", run_art}};
    Words words(argv + 2, argv + argc);
    for (const Command& command : commands) {
        if (!std::strcmp(argv[1], command.name)) return command.run(words);
    }
    std::fprintf(stderr, "cfxpack: unknown command \"%s\"\n\n%s", argv[1], usage_text());
    return 2;
}
