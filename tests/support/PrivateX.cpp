/*
 * Starts an Xvfb server as a child process whose output is discarded, learns its display number
 * through a pipe that Xvfb writes to because of -displayfd, and stops it with SIGTERM followed by
 * a wait of up to ten seconds. The constructor waits up to 30 seconds for a newline-terminated
 * number; without one, display_ stays empty and ok() is false. xdotool runs as a separate
 * short-lived child with DISPLAY set to the given display.
 */
#include "PrivateX.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

PrivateX::PrivateX(int width, int height, bool endWithLastClient) {
    // Xvfb writes its display number to the write end, which it inherits.
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp", endWithLastClient ? "-terminate" : "-noreset"};
    try {
        server_ = std::make_unique<Child>(argv, Env{}, fs::path{}, Child::Output::Discard);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&p, 1, 200) <= 0) continue;
        char c[16];
        ssize_t got = ::read(fds[0], c, sizeof c);
        if (got <= 0) break;
        number.append(c, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    const auto end = number.find('\n');
    // For example, "5\n" gives ":5"; an empty first line leaves display_ empty.
    if (end != std::string::npos && end > 0) display_ = ":" + number.substr(0, end);
}

PrivateX::~PrivateX() { end(); }

void PrivateX::end() {
    // Once the child is reaped, sendSignal does nothing and finish only returns the stored status,
    // so the destructor's call after an explicit end is harmless.
    server_->sendSignal(SIGTERM);
    server_->finish(Seconds(10));
}

int xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, {{"DISPLAY", display}}, {}, Seconds(60)).status;
}

}  // namespace testsupport
