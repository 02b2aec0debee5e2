/*
 * Adapts SuperCfgText to the player's own record type, so that the player's code does the
 * formatting, the key reading and the value checks.
 */
#include "tools/cfxpack/pack/supercfg_text.h"

#include "player/data/supercfg.h"

namespace {

SuperCfgRecord as_record(const SuperCfgText& r) {
    return {default_supercfg_record.Format, r.actrec, r.lastrec, r.seconds, r.once, r.playmode};
}

}  // namespace

std::string supercfg_line(const SuperCfgText& r) {
    // Calls the overload for SuperCfgRecord, not itself, because as_record() changes the type.
    return supercfg_line(as_record(r));
}

bool parse_supercfg(const char* text, SuperCfgText* r, std::string* reason) {
    SuperCfgRecord record = as_record(*r);
    const char* missing = nullptr;
    bool keys = read_supercfg_keys(text, &record, &missing);
    *r = {record.Actrec, record.Lastrec, record.Seconds, record.Once, record.Playmode};
    // By now *r has been overwritten, so after a false result it holds the values as read,
    // unchecked.
    if (!keys) {
        *reason = std::string("has no \"") + missing + "\"";
        return false;
    }
    if (const char* fault = supercfg_fault(record)) {
        *reason = fault;
        return false;
    }
    return true;
}
