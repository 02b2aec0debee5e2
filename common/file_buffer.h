#pragma once
// A whole file in one heap block.

#include <cstdint>

class FileBuffer {
  public:
    uint8_t* data = nullptr;  // the block, or null when empty
    int32_t size = 0;         // includes the added zero byte when is_text is set
    uint8_t is_text = 0;      // 1: one zero byte follows the file's bytes

    FileBuffer() = default;
    ~FileBuffer() { release(); }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Whole file as bytes. False for a missing or empty file (buffer empty), a failed allocation
    // (buffer empty) or a short read (the block stays, size keeps the file's length).
    bool load_binary(const char* path);
    // The same with one added zero byte, so the block can be searched as a zero-ended text.
    bool load_text(const char* path);
    // Writes the file's bytes back (without the added zero of a text).
    bool save(const char* path) const;
    // Frees the block and empties the buffer.
    void release();

  private:
    bool load(const char* path, bool text);
};
