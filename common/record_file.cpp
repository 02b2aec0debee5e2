/*
 * Turns each request into a descriptor that is opened, used and closed before the function
 * returns. Names from callers pass path_fits, opens and transfers are taken again after EINTR, and
 * read_fully and write_fully carry on after partial transfers. Replacing a file goes through a
 * temporary: stale ones are removed, then a new one is created, written, closed and renamed over
 * the path, in that order. The state kept between calls is a counter that keeps temporary names
 * apart.
 */
#include "common/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool path_fits(const char* path) {
    return path && *path && std::strlen(path) <= size_t(max_path_length);
}

// Opens any name, taking an interrupted open again.
int open_retrying(const char* name, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int open_path(const char* path, int flags, mode_t mode = 0) {
    return path_fits(path) ? open_retrying(path, flags, mode) : -1;
}

// Reads up to size bytes at offset; -1 on a read error.
int32_t read_fully(int fd, void* buffer, int32_t size, off_t offset) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (total < size) {
        // Each round works out its own place, as pread does not move the descriptor's position:
        // after 300 of 1000 bytes it asks for 700 at offset + 300. At the end of the file the loop
        // stops with a short count, which is not an error.
        ssize_t n = pread(fd, bytes + total, size_t(size - total), offset + total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        total += int32_t(n);
    }
    return total;
}

bool write_fully(int fd, const void* buffer, int32_t size, off_t offset, bool at_offset) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    int32_t total = 0;
    while (total < size) {
        // Plain write follows the descriptor's position, or the end of the file under O_APPEND, so
        // offset counts only for pwrite.
        ssize_t n = at_offset ? pwrite(fd, bytes + total, size_t(size - total), offset + total)
                              : write(fd, bytes + total, size_t(size - total));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as a failure, since trying again might loop without end.
        if (n <= 0) return false;
        total += int32_t(n);
    }
    return true;
}

// A folder opens for reading but is no record: its read fails.
bool is_not_folder(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
}

// The temporary of a replacement: "<path>.<process>.<count>.tmp".
std::string temporary_name(const char* path, long process, unsigned count) {
    return std::string(path) + "." + std::to_string(process) + "." + std::to_string(count) + ".tmp";
}

// The process that wrote the temporary, when the name is one of the file's own temporaries.
bool temporary_process(const std::string& name, const std::string& base, long* process) {
    // For the base "a.bin", the name "a.bin.412.3.tmp" gives process 412, while "a.bin.bak" is
    // refused.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
        return false;
    const char* at = name.c_str() + base.size() + 1;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(at, &end, 10);
    // strtol would also take leading spaces or a sign, so the first character must be a digit.
    // Overflow shows only in errno, which is why it is cleared before the call.
    if (end == at || *end != '.' || number <= 0 || errno != 0 || !std::isdigit(uint8_t(*at)))
        return false;
    at = end + 1;
    if (!std::isdigit(uint8_t(*at))) return false;
    std::strtoul(at, &end, 10);
    if (std::strcmp(end, ".tmp") != 0) return false;
    *process = number;
    return true;
}

// Removes the temporaries of the file that a writer left when it was killed mid-save. Only
// those of ended processes go: a live one may be writing its replacement right now.
void remove_stale_temporaries(const char* path) {
    std::string whole = path;
    size_t slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (base.empty()) return;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return;
    while (dirent* entry = readdir(listing)) {
        long process = 0;
        if (!temporary_process(entry->d_name, base, &process) || process == long(getpid()))
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Errors other than
        // ESRCH, such as EPERM for another user's process, leave the temporary in place.
        if (kill(pid_t(process), 0) == 0 || errno != ESRCH) continue;
        std::string stale =
            slash == std::string::npos ? std::string(entry->d_name) : folder + entry->d_name;
        unlink(stale.c_str());
    }
    closedir(listing);
}

}  // namespace

int32_t read_record(const char* path, void* buffer, int32_t size) {
    return read_record_at(path, buffer, size, 0);
}

bool read_format_record(const char* path, void* scratch, int32_t size, int32_t format) {
    if (size < int32_t(sizeof format) || !scratch) return false;
    std::memcpy(scratch, &format, sizeof format);
    // A short read has already overwritten part of scratch, so callers must not pass the record
    // they are using.
    if (read_record(path, scratch, size) != size) return false;
    int32_t read_format = 0;
    std::memcpy(&read_format, scratch, sizeof read_format);
    return read_format == format;
}

int32_t read_record_at(const char* path, void* buffer, int32_t size, int32_t offset) {
    if (size < 1 || offset < 0 || !buffer) return 0;
    int fd = open_path(path, O_RDONLY);
    if (fd < 0) return 0;
    // A folder and a read error both become -1 here and leave as 0, so the caller cannot tell them
    // from an empty file.
    int32_t count = is_not_folder(fd) ? read_fully(fd, buffer, size, offset) : -1;
    close(fd);
    return count < 0 ? 0 : count;
}

// Changes the file in place, unlike write_record: a failure midway leaves the bytes written so
// far.
bool write_record_at(const char* path, const void* buffer, int32_t size, int32_t offset) {
    if (size < 1 || offset < 0 || !buffer) return false;
    int fd = open_path(path, O_RDWR);
    if (fd < 0) return false;
    bool ok = write_fully(fd, buffer, size, offset, true);
    close(fd);
    return ok;
}

bool append_record(const char* path, const void* buffer, int32_t size) {
    if (size < 1 || !buffer) return false;
    int fd = open_path(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) return false;
    bool ok = write_fully(fd, buffer, size, 0, false);
    close(fd);
    return ok;
}

bool write_record(const char* path, const void* buffer, int32_t size) {
    if (size < 1 || !buffer || !path_fits(path)) return false;
    // The temporary name is unique per process and call; it may be longer than the path limit,
    // since only the final name is the file's.
    static std::atomic<unsigned> counter{0};
    remove_stale_temporaries(path);
    const std::string name = temporary_name(path, long(getpid()), counter.fetch_add(1));
    const char* temporary = name.c_str();
    // O_EXCL makes the open fail when the name is already taken, so another writer's temporary is
    // not written into.
    int fd = open_retrying(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    // Keep the permissions of a file that is being replaced.
    struct stat old {};
    // fchmod is not subject to the umask that narrowed 0666 at creation: an old file of mode 0664
    // stays 0664 under a umask of 022.
    if (stat(path, &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    bool ok = write_fully(fd, buffer, size, 0, false);
    // close stands first so that it runs even after a failed write. It can itself report a write
    // error, and then the rename must not happen.
    ok = (close(fd) == 0) && ok;
    if (ok) ok = rename(temporary, path) == 0;
    if (!ok) unlink(temporary);
    return ok;
}

int32_t file_length(const char* path) {
    int fd = open_path(path, O_RDONLY);
    if (fd < 0) return 0;
    off_t end = lseek(fd, 0, SEEK_END);
    close(fd);
    // A length that int32_t cannot hold is given as 0: a file of 2147483648 bytes looks the same
    // as an empty one.
    if (end < 0 || end > INT32_MAX) return 0;
    return int32_t(end);
}

bool file_exists(const char* path) {
    // A folder passes too, since it opens for reading and is_not_folder is not asked here.
    int fd = open_path(path, O_RDONLY);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool set_aside_damaged_file(const char* path) {
    // open_path gives -1 for such a path without setting errno, so it has to be sorted out before
    // errno is tested.
    if (!path_fits(path)) return true;
    int fd = open_path(path, O_RDONLY);
    // Only ENOENT shows that there are no bytes to lose. Another failure, such as EACCES, may hide
    // a file with content, so it ends in false.
    if (fd < 0 && errno == ENOENT) return true;
    if (fd < 0 || !is_not_folder(fd)) {
        if (fd >= 0) close(fd);
        std::fprintf(stderr,
                     "%s cannot be read, so it is left as it is and the defaults are used for "
                     "this run\n",
                     path);
        return false;
    }
    close(fd);
    std::string damaged = std::string(path) + ".damaged";
    if (rename(path, damaged.c_str()) != 0)
        std::fprintf(stderr, "%s could not be kept as %s before its reset\n", path,
                     damaged.c_str());
    return true;
}
