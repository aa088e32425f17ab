// A virtual X server of a test's own (Xvfb on a display number it picks
// itself), so that full-screen windows, synthetic input and focus changes
// meet no other test's windows; and X input sent to it from outside.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Process.hpp"

namespace testsupport {

class PrivateX {
public:
    // A screen of width x height x 24. With endWithLastClient the server
    // ends by itself once its last client has disconnected (for servers
    // kept until the process ends).
    explicit PrivateX(int width = 1280, int height = 800, bool endWithLastClient = false);
    ~PrivateX();  // ends the server
    PrivateX(const PrivateX&) = delete;
    PrivateX& operator=(const PrivateX&) = delete;

    // ":N"; empty when the server did not start within 30 s.
    const std::string& display() const { return display_; }
    bool ok() const { return !display_.empty(); }

    // Ends the server now, closing its clients' connections (as the
    // destructor does, which then has nothing left to do).
    void end();

private:
    std::unique_ptr<Child> server_;
    std::string display_;
};

// Runs xdotool with the arguments against the display; its exit status.
int xdotool(const std::string& display, const std::vector<std::string>& args);

}  // namespace testsupport
