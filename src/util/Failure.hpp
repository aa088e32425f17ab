// The program's two kinds of failure and the guards that keep exceptions out
// of the window toolkit's C code.
//
//  * ErrorReport: an error raised with a message by an explicit error call
//    ("no audio device found", a missing GL extension, ...). During start-up
//    the top of the program prints the message on standard output and ends
//    with exit status 1.
//  * FatalError, and every other exception: the program's name and the
//    message on standard error, exit status 1. These are never caught as
//    reports, not even during start-up.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace failure {

struct ErrorReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Raise an error report with the given message.
[[noreturn]] void errorReport(const std::string& message);

// Raise a fatal error (an input the function has no case for, and the like).
[[noreturn]] void fatalError(const std::string& message);

// The name the program reports its failures under (argv[0]'s last component).
void setProgramName(std::string_view argv0);
const std::string& programName();

// Writes one line on standard output and flushes it.
void printLine(std::string_view line);

// Ends the process: the program's name and the message on standard error,
// exit status 1.
[[noreturn]] void dieWith(std::string_view message);

// Runs a window-toolkit callback. Any exception ends the process through
// dieWith, so nothing unwinds through C frames.
void guardCallback(const std::function<void()>& callback) noexcept;

// The top of a program: sets line-buffered standard output, records the
// program's name, runs body and returns its exit status. An ErrorReport is
// printed on standard output (exit status 1); anything else goes through
// dieWith.
int guardMain(int argc, char** argv, const std::function<int()>& body) noexcept;

}  // namespace failure
