// Running programs as a user runs them: a child process with its standard
// input from /dev/null and its standard output and error on pipes, read
// while it runs, and its exit status. The one way the tests start programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

// Variables set over the parent's environment; an empty value removes one.
// ASAN_OPTIONS is "detect_leaks=0" unless the parent or the map sets it.
using Env = std::map<std::string, std::string>;

class Child {
public:
    // Capture: standard output and error on pipes, read into out and err.
    // Discard: both to /dev/null (for servers whose talk nobody reads).
    enum class Output { Capture, Discard };

    // argv[0] is a path, or a name looked up in PATH. An empty working
    // directory keeps the parent's.
    explicit Child(const std::vector<std::string>& argv, const Env& env = {},
                   const fs::path& workingDirectory = {}, Output output = Output::Capture);
    ~Child();  // kills the process if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads output until a whole line of standard output equals line; false
    // when the process ends or the time runs out first.
    bool waitForLine(const std::string& line, Seconds timeout = Seconds(30));
    // Reads output for the given time, or until the process ends.
    void readFor(Seconds duration);
    // True while the process has not ended (reaps it when it has).
    bool running();
    // Waits for the end and reads all output; the exit status, 128 + signal
    // when a signal ended it, -1 when it still ran after the timeout (it is
    // then killed).
    int finish(Seconds timeout = Seconds(60));
    void sendSignal(int signal);
    // CPU seconds, user and system, that the running process (all its
    // threads) has used so far.
    double cpuSeconds() const;

    std::vector<std::string> outLines() const;

    std::string out;
    std::string err;

private:
    // One round of reading; false once both pipes are closed.
    bool pump(int timeoutMs);
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int status_ = -1;
    bool reaped_ = false;
};

struct RunResult {
    int status = -1;  // as Child::finish
    std::string out;
    std::string err;
};

// Runs a program to its end.
RunResult run(const std::vector<std::string>& argv, const Env& env = {}, const fs::path& workingDirectory = {},
              Seconds timeout = Seconds(300));

// Runs f in a forked copy of this process: f's result as the exit status (2
// when it throws, the message on standard error), 128 + the signal when one
// ends it.
int inChild(const std::function<int()>& f);

// In a child of inChild: gives up root for the unprivileged user 65534 (its
// group too); a no-op for a process that is not root. False on failure.
bool becomeUnprivileged();

// Copies a built executable (or other file of the build's bin directory)
// into dir, so that its base path is dir.
fs::path installExecutable(const std::string& name, const fs::path& dir);

}  // namespace testsupport
