#pragma once
// Starting other programs. A program is started from an argument vector, never through a shell,
// so no text of a command line can change what runs.

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <vector>

struct Process {
    pid_t pid = -1;
};

constexpr uint32_t wait_forever = 0xFFFFFFFFu;

enum class WaitResult { ended, timed_out, failed };

// Starts argv[0] (a path; a bare name is looked up in PATH) with the given arguments, the
// caller's environment and current folder. False when the program cannot be started. With
// output_fd, the program's standard output is a pipe whose reading end *output_fd receives (the
// caller closes it).
bool start_process(const std::vector<std::string>& argv, Process* process,
                   int* output_fd = nullptr);

// Waits up to timeout_ms (or wait_forever) for the process to end. When it ended, exit_code
// (if given) receives its exit status, or 128 + the signal that killed it.
WaitResult wait_process(Process& process, uint32_t timeout_ms, int* exit_code = nullptr);

// Lets go of a process: one still running goes on, and is reaped as soon as it ends, without
// anybody waiting for it.
void close_process(Process& process);

// Splits a command line at white space into an argument vector (no quoting, no shell).
std::vector<std::string> split_command_line(const std::string& command_line);
