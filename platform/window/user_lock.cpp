/*
 * Opens a file named after the lock and tries flock without blocking until it succeeds or the wait
 * is used up. The descriptor then stays in a process-wide map, because closing it would give up
 * the lock.
 */
#include "platform/window/user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <map>
#include <string>

#include "platform/core/clock.h"
#include "platform/window/window_link.h"

namespace {

constexpr uint32_t poll_ms = 20;

// The locks this process holds, by name; their files stay open until the process ends.
std::map<std::string, int>& held() {
    static std::map<std::string, int> locks;
    return locks;
}

}  // namespace

UserLock hold_user_lock(const char* name, uint32_t wait_ms) {
    if (held().count(name)) return UserLock::taken;
    const std::string folder = message_folder();
    if (folder.empty()) return UserLock::unavailable;
    const std::string path = folder + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return UserLock::unavailable;
    for (uint32_t waited = 0;; waited += poll_ms) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held()[name] = fd;
            return UserLock::taken;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        // Tested after a try, so a wait of 0 still tries once; 50 tries at about 0, 20, 40 and 60
        // ms.
        if (waited >= wait_ms) {
            close(fd);
            return UserLock::held_elsewhere;
        }
        sleep_ms(poll_ms);
    }
    close(fd);
    return UserLock::unavailable;
}
