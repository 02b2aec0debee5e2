#include "tools/cfxpack/pack/supercfg_text.h"

#include <cstdio>

#include "player/data/text_keys.h"

std::string supercfg_line(const SuperCfgText& r) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %i; %s %i, %s %i, %s %i, %s %i, %s %i;", "Format", 2,
                  "Actrec", r.actrec, "Lastrec", r.lastrec, "Seconds", r.seconds, "Once", r.once,
                  "Playmode", r.playmode);
    return line;
}

bool parse_supercfg(const char* text, SuperCfgText* r, std::string* reason) {
    int32_t format = 0;
    struct Key {
        const char* name;
        int32_t* field;
    };
    const Key keys[] = {{"Format", &format},      {"Actrec", &r->actrec},
                        {"Lastrec", &r->lastrec}, {"Seconds", &r->seconds},
                        {"Once", &r->once},       {"Playmode", &r->playmode}};
    for (const Key& key : keys) {
        if (!read_key_value(text, key.name, key.field)) {
            *reason = std::string("has no \"") + key.name + "\"";
            return false;
        }
    }
    if (format != 2)
        *reason = "\"Format\" is not 2";
    else if (r->lastrec < 1)
        *reason = "\"Lastrec\" is below 1";
    else if (r->actrec < 1 || r->actrec > r->lastrec)
        *reason = "\"Actrec\" is not between 1 and \"Lastrec\"";
    else if (r->once != 0 && r->once != 1)
        *reason = "\"Once\" is neither 0 nor 1";
    else if (r->playmode != 0 && r->playmode != 1)
        *reason = "\"Playmode\" is neither 0 nor 1";
    else
        return true;
    return false;
}
