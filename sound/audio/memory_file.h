#pragma once
// An in-memory file: a copy of some bytes, from which sample sources decode. Shared between the
// bank that made it and every source opened over it.

#include <cstdint>
#include <memory>
#include <vector>

struct SampleSource;

class MemoryFile {
  public:
    explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
    const uint8_t* data() const { return bytes_.data(); }

    // The file's sound once decoded: the eight channels of a bank open it eight times, and it
    // is decoded only the first time.
    std::shared_ptr<const SampleSource> decoded;

  private:
    std::vector<uint8_t> bytes_;
};

// Null when the bytes cannot be copied (no memory) or there are none to copy from.
std::shared_ptr<MemoryFile> create_memory_file(const void* data, int64_t size);
// The same over bytes the caller hands over, without a copy; null when no memory is left.
std::shared_ptr<MemoryFile> create_memory_file(std::vector<uint8_t>&& bytes);
