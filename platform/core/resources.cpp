/*
 * Links the registered tables into a list and searches it newest first, so a later table's entry
 * hides an earlier one of the same type and name.
 */
#include "platform/core/resources.h"

#include <strings.h>

namespace {
ResourceTable* first_table = nullptr;
}

ResourceTable::ResourceTable(const ResourceEntry* entries, size_t count)
    : entries_(entries), count_(count), next_(first_table) {
    first_table = this;
}

ResourceTable::~ResourceTable() {
    // Walking the links rather than the tables makes unlinking the first one no special case.
    for (ResourceTable** link = &first_table; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

const ResourceEntry* find_resource(const char* type, uint32_t name) {
    if (!type) return nullptr;
    for (const ResourceTable* table = first_table; table; table = table->next_) {
        for (size_t i = 0; i < table->count_; ++i) {
            const ResourceEntry& entry = table->entries_[i];
            if (entry.name == name && entry.type && strcasecmp(entry.type, type) == 0) {
                return &entry;
            }
        }
    }
    return nullptr;
}
