#pragma once
// Every file the programs read or write goes through these functions. Each opens the file, does
// its one transfer of raw bytes and closes it again; no file stays open between calls. Failures
// are told by the result alone: callers check counts against the record size they expect.

#include <cstdint>

// Paths hold at most this many characters; a longer one fails its open.
constexpr int max_path_length = 259;

// Up to size bytes from the start of the file; 0 when size < 1 or the file cannot be read.
int32_t read_record(const char* path, void* buffer, int32_t size);

// The record convention of the settings files: a file holds one record of a fixed size whose
// first 32-bit field is its format number. Reads one record into the scratch copy, whose format
// field is first set to the expected number; true only when the whole record was read and its
// format number is the expected one. The caller takes the copy only then.
bool read_format_record(const char* path, void* scratch, int32_t size, int32_t format);

// Up to size bytes at offset; 0 when size < 1, offset < 0, or the file cannot be read there.
int32_t read_record_at(const char* path, void* buffer, int32_t size, int32_t offset);

// Writes size bytes at offset into an existing file (never creates one); true when all were
// written. A write past the end extends the file.
bool write_record_at(const char* path, const void* buffer, int32_t size, int32_t offset);

// Appends size bytes, creating the file when missing; true when all were written.
bool append_record(const char* path, const void* buffer, int32_t size);

// Replaces the whole file with size bytes. The new content is written to a temporary file in the
// same folder and renamed over the old one, so a failed write leaves the old content intact and
// a reader sees either the old or the new file, never half of one. Temporaries of the file left
// by a writer that was killed mid-save are removed first.
bool write_record(const char* path, const void* buffer, int32_t size);

// The file's length in bytes; 0 when it cannot be opened (and for an empty file).
int32_t file_length(const char* path);

// True when the file can be opened for reading.
bool file_exists(const char* path);

// Called before defaults replace a file whose content was refused. A file that can be read is
// kept as "<path>.damaged" (replacing an older one), so the user's bytes survive the reset; a
// missing file needs nothing. False for a file that exists but cannot be read: it must not be
// overwritten (the defaults stay in memory), and one line on standard error says so.
bool set_aside_damaged_file(const char* path);
