#pragma once
// A library file: a 4-byte format number followed by records of one fixed size. Items are read
// and written one at a time, and every access re-derives the item count from the file's length,
// so that items another process appended become visible and an index beyond the present end is
// refused instead of read past it.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "common/record_file.h"

// Brings an index into 0 to n - 1 (n >= 1): a negative i becomes n - (-i mod n), then a value
// >= n becomes value mod n.
inline int32_t wrap_index(int32_t index, int32_t n) {
    int64_t i = index;
    if (i < 0) i = n - (-i % n);
    if (i >= n) i %= n;
    return int32_t(i);
}

template <typename Record>
class RecordLibrary {
    static_assert(std::is_trivially_copyable_v<Record>);

  public:
    static constexpr int32_t record_size = int32_t(sizeof(Record));
    static constexpr int32_t header_size = 4;

    explicit RecordLibrary(int32_t format) : format_number(format) {}

    std::string path;  // kept from the last open_library, also after a failed one
    const int32_t format_number;
    int32_t count = 0;          // items as last learned from the file
    int32_t current_index = 0;  // index of current_item
    int32_t header = 0;         // the file's format number as read
    Record current_item{};
    Record last_item{};  // the item at count - 1

    // The item count of a well-formed file length, else -1 (also for a missing file).
    static int32_t record_count(const char* file) {
        int32_t length = file_length(file);
        if (length < header_size || (length - header_size) % record_size != 0) return -1;
        return (length - header_size) / record_size;
    }

    bool open_library(const char* file) {
        path = file;
        count = 0;
        current_index = 0;
        // Stale copies would make add_item_if_new refuse items that are no longer in the file.
        current_item = Record{};
        last_item = Record{};
        int32_t items = record_count(file);
        if (items < 0) return false;
        int32_t read_header = 0;
        if (read_record(file, &read_header, header_size) != header_size) return false;
        header = read_header;
        if (read_header != format_number) return false;
        count = items;
        if (count == 0) return true;
        return read_item(0, &current_item) && read_item(count - 1, &last_item);
    }

    // Makes the file a library without items; the old content is lost.
    bool reset_library_file() {
        if (path.empty() || !set_aside_damaged_file(path.c_str())) return false;
        return write_record(path.c_str(), &format_number, header_size);
    }

    // The whole record or false; the buffer is untouched on failure.
    bool read_item(int32_t index, Record* record) const {
        int32_t items = record_count(path.c_str());
        if (index < 0 || index >= items) return false;
        Record scratch;
        if (read_record_at(path.c_str(), &scratch, record_size, offset_of(index)) != record_size) {
            return false;
        }
        *record = scratch;
        return true;
    }

    bool write_item(int32_t index, const Record& record) const {
        int32_t items = record_count(path.c_str());
        if (index < 0 || index >= items) return false;
        return write_record_at(path.c_str(), &record, record_size, offset_of(index));
    }

    bool select_item(int32_t index) {
        if (path.empty() || index < 0 || index > count - 1) return false;
        current_index = index;
        return read_item(index, &current_item);
    }

    // Brings index into 0 to count - 1 by wrapping, hands it back, and selects it.
    bool select_item_wrapped(int32_t* index) {
        if (count < 1) return false;
        *index = wrap_index(*index, count);
        return select_item(*index);
    }

    bool append_item(const Record& record) {
        if (path.empty() || !append_record(path.c_str(), &record, record_size)) return false;
        int32_t items = record_count(path.c_str());
        if (items <= count) return false;
        count = items;
        return read_item(count - 1, &last_item);
    }

    // Refuses an all-zero record and copies of the current or the last item.
    bool add_item_if_new(const Record& record) {
        if (path.empty()) return false;
        if (std::memcmp(&record, &last_item, record_size) == 0) return false;
        if (std::memcmp(&record, &current_item, record_size) == 0) return false;
        static const Record zero{};
        if (std::memcmp(&record, &zero, record_size) == 0) return false;
        return append_item(record);
    }

  private:
    static int32_t offset_of(int32_t index) { return header_size + index * record_size; }
};
