/*
 * Keeps the movie choice as one line of text. Loading reads the keys straight into the shared
 * record in data::state() and then checks their ranges; saving formats that same record back into
 * a line. A file that cannot be loaded is replaced by the defaults.
 */
#include "player/data/supercfg.h"

#include <cstdio>
#include <string>

#include "common/file_buffer.h"
#include "common/folders.h"
#include "common/record_file.h"
#include "player/data/data_state.h"
#include "player/data/text_keys.h"

namespace {

std::string supercfg_path() {
    return data_path("supercfg.bin");
}

}  // namespace

std::string supercfg_line(const SuperCfgRecord& r) {
    char line[256];
    // Format is taken from the defaults and not from r, so a record whose Format was read as -1
    // still goes out as 2.
    std::snprintf(line, sizeof line, "%s %i; %s %i, %s %i, %s %i, %s %i, %s %i;", "Format",
                  default_supercfg_record.Format, "Actrec", r.Actrec, "Lastrec", r.Lastrec,
                  "Seconds", r.Seconds, "Once", r.Once, "Playmode", r.Playmode);
    return line;
}

bool read_supercfg_keys(const char* text, SuperCfgRecord* r, const char** missing) {
    struct Key {
        const char* name;
        int32_t* field;
    };
    const Key keys[] = {
        {"Format", &r->Format},   {"Actrec", &r->Actrec}, {"Lastrec", &r->Lastrec},
        {"Seconds", &r->Seconds}, {"Once", &r->Once},     {"Playmode", &r->Playmode},
    };
    for (const Key& key : keys) {
        if (!read_key_value(text, key.name, key.field)) {
            *key.field = -1;
            if (missing) *missing = key.name;
            return false;
        }
    }
    return true;
}

const char* supercfg_fault(const SuperCfgRecord& r) {
    if (r.Format != default_supercfg_record.Format) return "\"Format\" is not 2";
    // Lastrec is checked first because it is the upper bound for Actrec: 3 of 2 is refused, 2 of 2
    // passes.
    if (r.Lastrec < 1) return "\"Lastrec\" is below 1";
    if (r.Actrec < 1 || r.Actrec > r.Lastrec) return "\"Actrec\" is not between 1 and \"Lastrec\"";
    if (r.Once != 0 && r.Once != 1) return "\"Once\" is neither 0 nor 1";
    if (r.Playmode != 0 && r.Playmode != 1) return "\"Playmode\" is neither 0 nor 1";
    return nullptr;
}

void reset_supercfg() {
    data::state().supercfg = default_supercfg_record;
}

bool save_supercfg() {
    std::string line = supercfg_line(data::state().supercfg);
    return write_record(supercfg_path().c_str(), line.data(), int32_t(line.size()));
}

bool load_supercfg() {
    FileBuffer file;
    if (!file.load_text(supercfg_path().c_str())) {
        reset_supercfg();
        save_supercfg();
        return true;
    }
    // The ranges are checked only once all six keys were found; on a failure the shared record
    // keeps the values read so far.
    return read_supercfg_keys(reinterpret_cast<const char*>(file.data), &data::state().supercfg) &&
           supercfg_fault(data::state().supercfg) == nullptr;
}
