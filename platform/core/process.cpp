#include "platform/core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

// Children let go of while running when no thread could wait for them; reaped whenever a
// process call comes by.
std::mutex detached_lock;
std::vector<pid_t> detached;

void reap_detached() {
    std::lock_guard<std::mutex> guard(detached_lock);
    for (size_t i = 0; i < detached.size();) {
        int status = 0;
        pid_t r = waitpid(detached[i], &status, WNOHANG);
        if (r == detached[i] || (r < 0 && errno == ECHILD)) {
            detached[i] = detached.back();
            detached.pop_back();
        } else {
            ++i;
        }
    }
}

// Waits in a thread of its own for a child let go of, so that it is reaped the moment it ends
// however long the program runs on without starting another. False when no thread can be had.
bool reap_when_ended(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A wait for another process is a real wait: its limit is kept on the real clock even when
// the program runs on a virtual one, which would never move while we wait.
uint32_t real_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

bool start_process(const std::vector<std::string>& argv, Process* process, int* output_fd) {
    reap_detached();
    if (argv.empty() || argv[0].empty() || !process) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Both ends close on exec, so that no other child holds the pipe open; the child's copy on
    // its standard output is made by dup2 and stays.
    int pipe_ends[2] = {-1, -1};
    if (output_fd && pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output_fd) posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    pid_t pid = -1;
    int rc = argv[0].find('/') == std::string::npos
                 ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                 : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output_fd) {
        close(pipe_ends[1]);
        if (rc != 0) close(pipe_ends[0]);
    }
    if (rc != 0) return false;
    if (output_fd) *output_fd = pipe_ends[0];
    process->pid = pid;
    return true;
}

WaitResult wait_process(Process& process, uint32_t timeout_ms, int* exit_code) {
    if (process.pid <= 0) return WaitResult::failed;
    int status = 0;
    if (timeout_ms == wait_forever) {
        pid_t r;
        do {
            r = waitpid(process.pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r != process.pid) return WaitResult::failed;
        if (exit_code) *exit_code = exit_code_of(status);
        process.pid = -1;
        return WaitResult::ended;
    }
    // A pidfd lets us sleep in poll until the child ends; without one we look every 2 ms.
    int pidfd = open_pidfd(process.pid);
    uint32_t start = real_ms();
    for (;;) {
        pid_t r = waitpid(process.pid, &status, WNOHANG);
        if (r == process.pid) {
            if (pidfd >= 0) close(pidfd);
            if (exit_code) *exit_code = exit_code_of(status);
            process.pid = -1;
            return WaitResult::ended;
        }
        if (r < 0 && errno != EINTR) {
            if (pidfd >= 0) close(pidfd);
            return WaitResult::failed;
        }
        uint32_t waited = real_ms() - start;
        if (waited >= timeout_ms) break;
        if (pidfd >= 0) {
            pollfd fd{pidfd, POLLIN, 0};
            poll(&fd, 1, int(timeout_ms - waited));
        } else {
            timespec pause{0, 2000000L};
            nanosleep(&pause, nullptr);
        }
    }
    if (pidfd >= 0) close(pidfd);
    return WaitResult::timed_out;
}

void close_process(Process& process) {
    if (process.pid > 0 && !reap_when_ended(process.pid)) {
        std::lock_guard<std::mutex> guard(detached_lock);
        detached.push_back(process.pid);
    }
    process.pid = -1;
    reap_detached();
}

std::vector<std::string> split_command_line(const std::string& command_line) {
    std::vector<std::string> argv;
    std::string word;
    for (char c : command_line) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) argv.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) argv.push_back(std::move(word));
    return argv;
}
