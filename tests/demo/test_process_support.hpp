// Running the built demo as a user runs it: a copy of its directory, its own
// virtual X server, its standard output and error on pipes, keys sent from
// outside with xdotool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PackFixture.hpp"

namespace demoprocess {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

// A child process with its standard output and standard error on pipes.
// Environment: the parent's, with the given variables set (an empty value
// removes the variable).
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const fs::path& workingDirectory);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads output until a whole line of standard output equals line; false
    // when the process ends or the time runs out first.
    bool waitForLine(const std::string& line, Seconds timeout);
    // Reads output for the given time, or until the process ends.
    void readFor(Seconds duration);
    // True while the process has not ended (reaps it when it has).
    bool running();
    // Waits for the end and reads all output; the exit status, 128 + signal
    // when killed by a signal, -1 when it was still running after timeout
    // (it is then killed).
    int finish(Seconds timeout);
    // Sends the signal to the process.
    void sendSignal(int signal);

    std::vector<std::string> outLines() const;

    std::string out;
    std::string err;

private:
    // One round of reading; false when both pipes are closed.
    bool pump(int timeoutMs);
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int status_ = -1;
    bool reaped_ = false;
};

// Xvfb at 1280x800x24 on a display number it picks itself.
class VirtualScreen {
public:
    VirtualScreen();
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A directory laid out like the build's bin: the demo, its pack, its audio
// library and its music, each a copy.
struct Installed {
    packtest::TempDir dir;
    Installed();
    fs::path file(const std::string& name) const { return dir.path / name; }
};

// Runs a helper command to its end; its exit status.
int runTool(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);

}  // namespace demoprocess
