#pragma once
// Program resources: byte blocks compiled into the program, found by type and numeric name.
// A program's resource file defines a table and registers it with a static ResourceTable.

#include <cstddef>
#include <cstdint>

struct ResourceEntry {
    const char* type;  // "DATA", "ICON", …
    uint32_t name;     // numeric name
    const uint8_t* data;
    size_t size;
};

// Registers a table for the life of the program; later tables are searched first.
class ResourceTable {
  public:
    ResourceTable(const ResourceEntry* entries, size_t count);
    ~ResourceTable();
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

  private:
    friend const ResourceEntry* find_resource(const char* type, uint32_t name);
    const ResourceEntry* entries_;
    size_t count_;
    ResourceTable* next_;
};

// The resource of that type (compared without regard to case) and name, or nullptr.
const ResourceEntry* find_resource(const char* type, uint32_t name);
