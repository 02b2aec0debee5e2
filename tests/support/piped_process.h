#pragma once
// A program of the test's running with its standard output on a pipe of ours, killed when the
// test is done with it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

class PipedProcess {
  public:
    PipedProcess(const std::string& program, const std::vector<std::string>& arguments) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& word : argv)
            args.push_back(word.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[1]);
        output_ = fdopen(pipe_ends[0], "r");
    }
    ~PipedProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            finish();
        }
        if (output_) fclose(output_);
    }
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    bool started() const { return pid_ > 0 && output_; }
    pid_t pid() const { return pid_; }
    // The next line the program prints ("" once it closed its output).
    std::string line() {
        char text[256];
        if (!output_ || !fgets(text, sizeof text, output_)) return std::string();
        std::string result = text;
        if (!result.empty() && result.back() == '\n') result.pop_back();
        return result;
    }
    // Waits for the program to end; its exit code, or -1 if a signal ended it.
    int finish() {
        int status = 0;
        pid_t pid = pid_;
        pid_ = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};
