#include "player/data/supercfg.h"

#include <cstdio>
#include <string>

#include "common/file_buffer.h"
#include "common/folders.h"
#include "common/record_file.h"
#include "player/data/text_keys.h"

SuperCfgRecord supercfg = {2, 1, 1, 30, 1, 0};

namespace {

constexpr int32_t supercfg_format = 2;

std::string supercfg_path() {
    return data_path("supercfg.bin");
}

}  // namespace

void reset_supercfg() {
    supercfg = {supercfg_format, 1, 1, 30, 1, 0};
}

bool save_supercfg() {
    char line[256];
    int length = std::snprintf(line, sizeof line, "%s %i; %s %i, %s %i, %s %i, %s %i, %s %i;",
                               "Format", supercfg_format, "Actrec", supercfg.Actrec, "Lastrec",
                               supercfg.Lastrec, "Seconds", supercfg.Seconds, "Once", supercfg.Once,
                               "Playmode", supercfg.Playmode);
    return write_record(supercfg_path().c_str(), line, length);
}

bool load_supercfg() {
    FileBuffer file;
    if (!file.load_text(supercfg_path().c_str())) {
        reset_supercfg();
        save_supercfg();
        return true;
    }
    const char* text = reinterpret_cast<const char*>(file.data);
    struct Key {
        const char* name;
        int32_t* field;
    };
    const Key keys[] = {
        {"Format", &supercfg.Format},   {"Actrec", &supercfg.Actrec},
        {"Lastrec", &supercfg.Lastrec}, {"Seconds", &supercfg.Seconds},
        {"Once", &supercfg.Once},       {"Playmode", &supercfg.Playmode},
    };
    for (const Key& key : keys) {
        if (!read_key_value(text, key.name, key.field)) {
            *key.field = -1;
            return false;
        }
    }
    const SuperCfgRecord& r = supercfg;
    return r.Format == supercfg_format && r.Lastrec >= 1 && r.Actrec >= 1 &&
           r.Actrec <= r.Lastrec && (r.Playmode == 0 || r.Playmode == 1) &&
           (r.Once == 0 || r.Once == 1);
}
