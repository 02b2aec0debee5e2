#pragma once
// A lock that one process of the user holds for as long as it runs: a file in the user's private
// link folder (message_folder), locked with flock. The system lets go of it when the process
// ends, however it ends, so a holder that crashed never keeps it.

#include <cstdint>

enum class UserLock {
    taken,           // this process holds it now, until it ends
    held_elsewhere,  // another process of the user held it for the whole wait
    unavailable,     // no private folder, or the file cannot be opened: nothing is known
};

// Takes the lock of that name (a plain file name), waiting up to wait_ms for a holder that is
// on its way out. Taking a lock the process holds already succeeds at once.
UserLock hold_user_lock(const char* name, uint32_t wait_ms);
