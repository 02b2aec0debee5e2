/*
 * Carries posted messages and window descriptions between processes of one user through a private
 * folder. A linked window has a datagram socket named after its handle and beside it a description
 * file, which other processes scan to find it by class and title. link_window binds the socket,
 * hands it to the reader thread and then writes the description; unlink_window takes all of that
 * back. A sender puts one fixed-size datagram into the socket, and the reader checks it and
 * appends it to the queue in WindowState, whose mutex guards the window table and the queue. Files
 * of ended processes are removed when a lookup or a failed post comes upon them.
 */
#include "platform/window/window_link.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/clock.h"

namespace {

// The description file: magic, flags, class length, class, title length, title.
constexpr uint32_t description_magic = 0x57584643;  // "CFXW"
// Bit 0 of the flags word; parse_description ignores the other bits.
constexpr uint32_t description_top_level = 1;
// Holds for writing and reading alike. The four 32-bit words take 16 bytes, so class and title may
// have 4080 bytes together.
constexpr size_t description_limit = 4096;

// Zero-padded to eight lowercase digits, so that parse_handle_name can rely on a fixed length.
// Process 1000 with serial 5 is 1000 * 512 + 5 = 512005, which gives "0007d005".
std::string handle_name(WindowHandle window) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", window);
    return name;
}

// Reads the first eight characters and ignores the rest, so a socket, its ".info" and its ".tmp"
// all lead to the same window. Uppercase digits are refused, as handle_name never writes them, and
// so is 0, which is no window.
bool parse_handle_name(const char* name, size_t length, WindowHandle* window) {
    if (length < 8) return false;
    uint32_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
        char c = name[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else
            return false;
        value = value << 4 | digit;
    }
    *window = value;
    return value != 0;
}

std::string socket_path(const std::string& folder, WindowHandle window) {
    return folder + handle_name(window);
}

std::string description_path(const std::string& folder, WindowHandle window) {
    return socket_path(folder, window) + ".info";
}

// The path must fit into sun_path together with its terminating zero, which the length counts too.
// On Linux sun_path has 108 bytes, so 107 characters are the longest path.
bool socket_address(const std::string& path, sockaddr_un* address, socklen_t* length) {
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// Whether a socket is bound and read at the path: connecting a datagram socket to a path whose
// owner has closed it is refused at once.
bool socket_alive(const std::string& path) {
    sockaddr_un address;
    socklen_t length;
    if (!socket_address(path, &address, &length)) return false;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // On a datagram socket connect only sets the peer, so the owner receives nothing from this
    // test.
    bool alive = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    close(fd);
    return alive;
}

// Signal 0 is not delivered; kill only checks the target. EPERM means that the process exists
// under another user, so ESRCH alone counts as gone. Id 0 is left out because kill would take it
// for the caller's own process group.
bool process_gone(uint32_t process) {
    return process && kill(pid_t(process), 0) < 0 && errno == ESRCH;
}

// Removes what a window of an ended process left behind. A process that still runs tidies its
// own files, so nothing of a live process is ever touched.
void tidy_if_gone(const std::string& folder, WindowHandle window) {
    // An id that a new process has taken over counts as running, so such leftovers stay until
    // bind_window_socket meets the same handle again.
    if (!process_gone(window_process(window))) return;
    unlink(description_path(folder, window).c_str());
    unlink(socket_path(folder, window).c_str());
}

// The bytes go out in the machine's own order, and get_u32 reads them back the same way.
void put_u32(std::string& out, uint32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// *at must not lie past the end of the input, or the unsigned subtraction would wrap. It moves
// only on success, which keeps that true for the next read.
bool get_u32(const std::string& in, size_t* at, uint32_t* value) {
    if (in.size() - *at < sizeof *value) return false;
    std::memcpy(value, in.data() + *at, sizeof *value);
    *at += sizeof *value;
    return true;
}

bool get_text(const std::string& in, size_t* at, std::string* text) {
    uint32_t length;
    // The length is compared with what is left instead of being added to *at, so a huge value
    // cannot overflow. With 10 bytes left, a length of 10 passes and 11 fails.
    if (!get_u32(in, at, &length) || in.size() - *at < length) return false;
    text->assign(in, *at, length);
    *at += length;
    return true;
}

bool write_description(const std::string& folder, WindowHandle window,
                       const std::string& class_name, const std::string& title, bool top_level) {
    std::string bytes = encode_description(class_name, title, top_level);
    if (bytes.size() > description_limit) return false;
    std::string temporary = folder + handle_name(window) + ".tmp";
    // O_TRUNC empties a file left by an interrupted write, and O_NOFOLLOW refuses a symbolic link
    // at this name.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    // Readers see the old description or the new one, never half of one.
    if (!written || rename(temporary.c_str(), description_path(folder, window).c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool read_description(const std::string& folder, WindowHandle window, Description* out) {
    int fd = open(description_path(folder, window).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // One byte more than the limit, so that a longer file is recognised and refused instead of
    // being cut to a valid length.
    std::string bytes(description_limit + 1, '\0');
    ssize_t n = read(fd, bytes.data(), bytes.size());
    close(fd);
    if (n < 0 || size_t(n) > description_limit) return false;
    bytes.resize(size_t(n));
    return parse_description(bytes, out);
}

// Messages whose parameters are plain numbers, which alone may cross processes.
bool message_crosses_processes(uint32_t message) {
    // A pointer would mean nothing in the receiver's address space. The sender asks this before
    // posting, and parse_link_datagram asks again on arrival, since the receiver cannot rely on
    // the sender's check.
    return message == WM_NULL || message == WM_CLOSE || message == WM_COMMAND ||
           (message >= WM_USER && message <= 0xFFFF);
}

// Moves whatever waits on the window's socket into the queue. While the queue is full the
// datagrams stay in the socket, whose senders then fail: nothing is ever dropped unseen.
void drain_socket(WindowState& state, WindowHandle window) {
    // True while messages have been queued that wake_queue has not announced yet. The wake-up is
    // called with the mutex released.
    bool delivered = false;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        for (;;) {
            // Looked up again on each round, because the mutex is let go during the waits below
            // and the window may be gone by then.
            auto it = state.windows.find(window);
            if (it == state.windows.end() || it->second.socket_fd < 0) break;
            if (state.queue.size() >= size_t(message_queue_limit)) {
                if (delivered) {
                    // The program may empty the queue while the lock is let go for the wake-up,
                    // so its room is looked at again before any wait.
                    lock.unlock();
                    wake_queue(state);
                    lock.lock();
                    delivered = false;
                    continue;
                }
                // Whoever takes messages out of the queue has to signal queue_space. Until then
                // the reader thread stands here, so the sockets of the other windows wait as well.
                state.queue_space.wait(lock);
                continue;
            }
            // One byte more than a message, so that a longer datagram shows as one.
            uint8_t payload[sizeof(WireMessage) + 1];
            iovec part{payload, sizeof payload};
            // Room for one set of credentials, aligned because the kernel writes a cmsghdr at its
            // start.
            alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(ucred))];
            msghdr header{};
            header.msg_iov = &part;
            header.msg_iovlen = 1;
            header.msg_control = control;
            header.msg_controllen = sizeof control;
            // Must not block, as the mutex is held. An empty socket fails with EAGAIN, which ends
            // the loop.
            ssize_t size = recvmsg(it->second.socket_fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
            if (size < 0) {
                if (errno == EINTR) continue;
                break;
            }
            LinkPost post;
            // A refused datagram has already left the socket, so the loop simply goes on to the
            // next one.
            if (!parse_link_datagram(payload, size_t(size), control, header.msg_controllen,
                                     header.msg_flags, window, geteuid(), &post))
                continue;
            // The time is that of arrival in this queue, not of sending.
            state.queue.push_back(
                Message{window, post.message, post.wparam, post.lparam, time_get_time()});
            delivered = true;
        }
    }
    if (delivered) wake_queue(state);
}

// Runs on a detached thread, so state has to outlive it. The sockets are registered
// level-triggered: one that still holds datagrams is reported again by the next epoll_wait.
void read_sockets(WindowState* state, int epoll_fd) {
    epoll_event events[16];
    for (;;) {
        int count = epoll_wait(epoll_fd, events, 16, -1);
        if (count < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The event carries the handle, not the descriptor, whose number could have been closed
        // and reused since the event was reported. drain_socket finds the current descriptor under
        // the lock.
        for (int i = 0; i < count; ++i)
            drain_socket(*state, events[i].data.u32);
    }
}

// A socket bound at the window's path; a leftover of an ended process with the same number is
// replaced.
int bind_window_socket(const std::string& path) {
    sockaddr_un address;
    socklen_t length;
    if (!socket_address(path, &address, &length)) return -1;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int on = 1;
    // Makes the kernel attach the sender's credentials to each datagram. It is set before bind, so
    // that no datagram can arrive without them and be refused by parse_link_datagram.
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        close(fd);
        return -1;
    }
    // bind fails with EADDRINUSE on an existing file even when no process has it open. The first
    // round may remove such a leftover and the second binds in its place; a path with a live
    // socket is left alone and the call fails.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            chmod(path.c_str(), 0600);
            return fd;
        }
        if (errno != EADDRINUSE || socket_alive(path)) break;
        unlink(path.c_str());
    }
    close(fd);
    return -1;
}

}  // namespace

// Class "Main" and title "A" give 4 + 4 + 4 + 4 + 4 + 1 = 21 bytes. The lengths stand before the
// texts, so neither needs a terminator.
std::string encode_description(const std::string& class_name, const std::string& title,
                               bool top_level) {
    std::string bytes;
    put_u32(bytes, description_magic);
    put_u32(bytes, top_level ? description_top_level : 0);
    put_u32(bytes, uint32_t(class_name.size()));
    bytes += class_name;
    put_u32(bytes, uint32_t(title.size()));
    bytes += title;
    return bytes;
}

// On failure *out may be partly filled, so it is to be used only after true.
bool parse_description(const std::string& bytes, Description* out) {
    if (bytes.size() > description_limit) return false;
    size_t at = 0;
    uint32_t magic, flags;
    if (!get_u32(bytes, &at, &magic) || magic != description_magic) return false;
    if (!get_u32(bytes, &at, &flags)) return false;
    if (!get_text(bytes, &at, &out->class_name) || !get_text(bytes, &at, &out->title)) return false;
    out->top_level = (flags & description_top_level) != 0;
    // Bytes left over after the title make the whole description invalid.
    return at == bytes.size();
}

// Accepts a datagram only when its size, magic, window and message fit and its credentials name
// the given user. *post is written on success only.
bool parse_link_datagram(const uint8_t* payload, size_t payload_size, const uint8_t* control,
                         size_t control_size, int flags, WindowHandle window, uint32_t user,
                         LinkPost* post) {
    WireMessage wire;
    // MSG_TRUNC reports a payload that was longer than the buffer, MSG_CTRUNC control data that
    // did not fit.
    if (payload_size != sizeof wire || (flags & (MSG_TRUNC | MSG_CTRUNC))) return false;
    std::memcpy(&wire, payload, sizeof wire);
    if (wire.magic != wire_magic || wire.window != window) return false;
    if (!message_crosses_processes(wire.message)) return false;

    // The headers are read from an aligned copy; the reader's buffer holds one set of
    // credentials, so anything much longer was never written by the system.
    alignas(cmsghdr) uint8_t headers[4 * CMSG_SPACE(sizeof(ucred))];
    if (control_size > sizeof headers) return false;
    if (control_size) std::memcpy(headers, control, control_size);
    msghdr walk{};
    walk.msg_control = headers;
    walk.msg_controllen = control_size;
    for (cmsghdr* c = CMSG_FIRSTHDR(&walk); c; c = CMSG_NXTHDR(&walk, c)) {
        size_t offset = size_t(reinterpret_cast<uint8_t*>(c) - headers);
        // Checked before the data is touched: an entry must hold its own header and end within the
        // control data. With 32 bytes of control data and an entry at offset 0, a cmsg_len of 28
        // passes and 33 fails.
        if (c->cmsg_len < sizeof(cmsghdr) || c->cmsg_len > control_size - offset) return false;
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
        if (c->cmsg_len < CMSG_LEN(sizeof(ucred))) return false;
        ucred credentials;
        std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
        // The kernel fills in or checks this id, so it can be relied on where the payload cannot.
        if (credentials.uid != user) return false;
        *post = LinkPost{wire.message, WParam(wire.wparam), LParam(wire.lparam)};
        return true;
    }
    return false;  // no credentials, no message
}

namespace {

// A real folder of this user that nobody else may enter.
bool private_folder(const std::string& folder) {
    // lstat does not follow a symbolic link, so a link to a folder is refused. Mode 0700 passes;
    // 0750 fails, since 0750 & 077 is 050.
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// Made when missing; "" when what is there is not private to this user.
std::string private_or_made(const std::string& folder) {
    // The umask can take bits away from mkdir's mode, so chmod sets them again. This is done only
    // for a folder made just now; an existing one is judged as it stands.
    if (mkdir(folder.c_str(), 0700) == 0) chmod(folder.c_str(), 0700);
    return private_folder(folder) ? folder : std::string();
}

// Where the user's processes note the folder they share when the usual one in /tmp was taken:
// a file in the user's own cache folder, which another user cannot plant.
std::string fallback_record() {
    // "" when HOME is missing or not absolute. The result of mkdir is not looked at: the folder
    // usually exists, and any other failure shows when the record is opened.
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::string();
    std::string cache = std::string(home) + "/.cache";
    mkdir(cache.c_str(), 0700);
    return cache + "/cfx9pack-link-folder";
}

std::string recorded_folder(const std::string& record) {
    int fd = open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::string();
    char text[256];
    ssize_t n = read(fd, text, sizeof text);
    close(fd);
    // A text that fills the buffer may have been cut, so 255 characters is the longest name
    // accepted.
    if (n <= 0 || size_t(n) >= sizeof text) return std::string();
    std::string folder(text, size_t(n));
    // The folder may have been removed or changed since it was recorded, so it is checked again.
    return folder[0] == '/' && private_folder(folder) ? folder : std::string();
}

// Without a runtime folder: /tmp/cfx9pack-<uid> (in $TMPDIR when set) when it is this user's own;
// when another user made it first, a fresh private folder whose name is recorded for the user's
// other processes.
std::string temporary_base() {
    const char* base = std::getenv("TMPDIR");
    return base && base[0] == '/' ? std::string(base) : std::string("/tmp");
}

// For user 1000 the usual folder is /tmp/cfx9pack-1000. If that is not private, a valid recorded
// folder comes next, and only then is a new one made and recorded.
std::string shared_tmp_folder() {
    const std::string name = temporary_base() + "/cfx9pack-" + std::to_string(geteuid());
    std::string usual = private_or_made(name);
    if (!usual.empty()) return usual;
    std::string record = fallback_record();
    if (record.empty()) return std::string();
    std::string folder = recorded_folder(record);
    if (!folder.empty()) return folder;
    std::string pattern = name + "-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern is the name of the new folder from here on.
    // It is created with mode 0700.
    if (!mkdtemp(pattern.data())) return std::string();
    // Written aside and renamed, so that a reader never sees half a name. Two processes that
    // got here at once each record theirs; both then take whichever was recorded last.
    std::string temporary = record + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::string();
    bool written = write(fd, pattern.data(), pattern.size()) == ssize_t(pattern.size());
    close(fd);
    if (!written || rename(temporary.c_str(), record.c_str()) != 0) {
        unlink(temporary.c_str());
        rmdir(pattern.c_str());
        return std::string();
    }
    // Read back instead of returning pattern, as another process may have replaced the record
    // meanwhile. The folder made here is then removed, which works because it is still empty.
    folder = recorded_folder(record);
    if (folder != pattern) rmdir(pattern.c_str());
    return folder;
}

}  // namespace

// Ends with a slash, so that names can be appended directly; "" means that no linking is possible.
// Two processes meet only when their environment leads both to the same folder. With an absolute
// XDG_RUNTIME_DIR the temporary folder is not tried, even when the runtime one fails.
std::string message_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && runtime[0] == '/'
                             ? private_or_made(std::string(runtime) + "/cfx9pack")
                             : shared_tmp_folder();
    return folder.empty() ? folder : folder + "/";
}

std::string window_socket_path(WindowHandle window) {
    std::string folder = message_folder();
    return folder.empty() ? folder : socket_path(folder, window);
}

// The window must already be in the table. The mutex is taken here, so the caller must not hold
// it.
bool link_window(WindowState& state, WindowHandle window) {
    std::string folder = message_folder();
    if (folder.empty()) return false;
    std::string path = socket_path(folder, window);
    int fd = bind_window_socket(path);
    if (fd < 0) return false;

    std::string class_name, title;
    bool top_level = false, linked = false;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        auto it = state.windows.find(window);
        // Made for the first linked window, and again after forget_links_after_fork has reset it
        // to -1.
        if (state.epoll_fd < 0) state.epoll_fd = epoll_create1(EPOLL_CLOEXEC);
        if (it != state.windows.end() && state.epoll_fd >= 0) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u32 = window;
            if (epoll_ctl(state.epoll_fd, EPOLL_CTL_ADD, fd, &event) == 0) {
                // Stored under the same lock as the registration. The reader needs that lock to
                // look the window up, so an event that comes at once still finds its descriptor.
                it->second.socket_fd = fd;
                class_name = it->second.class_name;
                title = it->second.title;
                top_level = it->second.top_level;
                linked = true;
                // Checked and set under the mutex, so two windows linked at the same time cannot
                // start two readers.
                if (!state.reader_running) {
                    std::thread(read_sockets, &state, state.epoll_fd).detach();
                    state.reader_running = true;
                }
            }
        }
    }
    if (!linked) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    // The socket is bound before the description appears, so that a finder never takes a
    // described window without a socket for a leftover.
    write_description(folder, window, class_name, title, top_level);
    // A description that could not be written does not undo the link: posts to the handle still
    // arrive, only the search by class and title misses the window.
    return true;
}

bool window_linked(WindowHandle window) {
    WindowState& state = window_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto it = state.windows.find(window);
    return it != state.windows.end() && it->second.socket_fd >= 0;
}

// The title shares its file with the class and the flag, so all of them are written anew.
void relink_window_text(WindowHandle window, const std::string& class_name,
                        const std::string& title, bool top_level) {
    std::string folder = message_folder();
    if (!folder.empty()) write_description(folder, window, class_name, title, top_level);
}

// A negative descriptor stands for a window that was never linked, which has no files to remove.
void unlink_window(WindowHandle window, int socket_fd) {
    if (socket_fd < 0) return;
    WindowState& state = window_state();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.epoll_fd >= 0) epoll_ctl(state.epoll_fd, EPOLL_CTL_DEL, socket_fd, nullptr);
    }
    std::string folder = message_folder();
    if (!folder.empty()) {
        // The description goes before the socket, the reverse of link_window, so that no finder
        // meets a described window whose socket is already gone.
        unlink(description_path(folder, window).c_str());
        unlink(socket_path(folder, window).c_str());
    }
    close(socket_fd);
}

// True means that the datagram lies in the other window's socket, not that the window has handled
// it.
bool post_to_other_process(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    if (!message_crosses_processes(message)) return false;
    std::string folder = message_folder();
    sockaddr_un address;
    socklen_t length;
    if (folder.empty() || !socket_address(socket_path(folder, window), &address, &length))
        return false;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Parameters travel as 64 bits whatever the width of the process. An lparam of -1 is
    // sign-extended to 64 one bits and becomes -1 again on arrival.
    WireMessage wire{wire_magic, window, message, 0, uint64_t(wparam), uint64_t(lparam)};
    ssize_t sent;
    do {
        // A full socket makes the post fail at once instead of holding up the sender.
        sent = sendto(fd, &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL,
                      reinterpret_cast<sockaddr*>(&address), length);
    } while (sent < 0 && errno == EINTR);
    // Kept before close, which may change errno.
    int error = errno;
    close(fd);
    if (sent == ssize_t(sizeof wire)) return true;
    // Either the path is missing or nobody has its socket open. Other errors, such as a full
    // socket, say nothing about the owner having ended, so nothing is tidied for them.
    if (error == ECONNREFUSED || error == ENOENT) tidy_if_gone(folder, window);
    return false;
}

bool other_process_window_alive(WindowHandle window) {
    std::string folder = message_folder();
    if (folder.empty()) return false;
    if (socket_alive(socket_path(folder, window))) return true;
    tidy_if_gone(folder, window);
    return false;
}

// nullptr matches any class or title. With several matches the first in directory order wins.
WindowHandle find_other_process_window(const char* class_name, const char* title) {
    std::string folder = message_folder();
    if (folder.empty()) return 0;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return 0;
    uint32_t own = uint32_t(getpid());
    WindowHandle found = 0;
    while (dirent* entry = readdir(listing)) {
        size_t length = std::strlen(entry->d_name);
        WindowHandle window;
        if (!parse_handle_name(entry->d_name, length, &window)) continue;
        if (window_process(window) == own) continue;
        // Applies to every file that begins with a handle, so an ended process's sockets,
        // descriptions and temporary files all go.
        if (process_gone(window_process(window))) {
            unlink((folder + entry->d_name).c_str());
            continue;
        }
        // 13 is eight digits plus the five characters of ".info". After a match the loop runs on
        // only to remove leftovers.
        if (found || length != 13 || std::strcmp(entry->d_name + 8, ".info") != 0) continue;
        Description description;
        if (!read_description(folder, window, &description) || !description.top_level) continue;
        if ((class_name && description.class_name != class_name) ||
            (title && description.title != title))
            continue;
        // Asked last, as it needs a socket of its own. A description without a live socket is no
        // match.
        if (socket_alive(socket_path(folder, window))) found = window;
    }
    closedir(listing);
    return found;
}

// A description can outlast its window when a process ends abruptly, so the title counts only
// while the socket is alive. *title stays untouched on failure.
bool other_process_window_text(WindowHandle window, std::string* title) {
    std::string folder = message_folder();
    Description description;
    if (folder.empty() || !read_description(folder, window, &description) ||
        !socket_alive(socket_path(folder, window)))
        return false;
    *title = description.title;
    return true;
}

// Meant for the child of a fork, which has copies of the descriptors but not the reader thread. It
// only closes them: removing the files or the epoll entries would cut off the parent, which shares
// both. The next link_window makes a new epoll instance and reader.
void forget_links_after_fork(WindowState& state) {
    for (auto& [handle, record] : state.windows)
        if (record.socket_fd >= 0) close(record.socket_fd);
    if (state.epoll_fd >= 0) close(state.epoll_fd);
    state.epoll_fd = -1;
    state.reader_running = false;
}
