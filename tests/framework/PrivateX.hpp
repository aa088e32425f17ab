// A virtual X server of a test's own (Xvfb), so that full-screen windows,
// synthetic input and focus changes meet no other test's windows.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class PrivateX {
public:
    // With endWithLastClient the server ends by itself once its last client
    // has disconnected (for servers kept until the process ends).
    PrivateX(int width, int height, bool endWithLastClient = false) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         std::to_string(width) + "x" + std::to_string(height) + "x24",
                                         "-nolisten", "tcp"};
        if (endWithLastClient) argv.push_back("-terminate");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        if (posix_spawn(&pid_, a[0], &actions, nullptr, a.data(), environ) != 0) throw std::runtime_error("Xvfb");
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        display_ = ":" + number;
    }
    ~PrivateX() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }
    bool ok() const { return display_.size() > 1; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testsupport
