#pragma once
// A program of the test's running with its standard output on a pipe of ours, killed when the
// test is done with it.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/process.h"

class PipedProcess {
  public:
    PipedProcess(const std::string& program, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        int fd = -1;
        if (!start_process(argv, &process_, &fd)) return;
        output_ = fdopen(fd, "r");
        if (!output_) close(fd);
    }
    ~PipedProcess() {
        if (process_.pid > 0) {
            kill(process_.pid, SIGKILL);
            finish();
        }
        if (output_) fclose(output_);
    }
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    bool started() const { return process_.pid > 0 && output_; }
    pid_t pid() const { return process_.pid; }
    // The next line the program prints ("" once it closed its output).
    std::string line() {
        char text[256];
        if (!output_ || !fgets(text, sizeof text, output_)) return std::string();
        std::string result = text;
        if (!result.empty() && result.back() == '\n') result.pop_back();
        return result;
    }
    // Waits for the program to end: its exit code, 128 + the signal that ended it, or -1.
    int finish() {
        int code = -1;
        if (wait_process(process_, wait_forever, &code) != WaitResult::ended) return -1;
        return code;
    }

  private:
    Process process_;
    FILE* output_ = nullptr;
};
