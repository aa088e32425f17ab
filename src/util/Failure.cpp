/*
 * Turns failures into exceptions and exceptions into exit status 1. guardMain runs the program
 * body, prints an ErrorReport on standard output and sends anything else through dieWith, which
 * writes the program's name and the message on standard error. guardCallback does the same for
 * toolkit callbacks. The name lives in a cell that setProgramName replaces and programName reads;
 * it keeps its default until set.
 */
#include "util/Failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "util/Cell.hpp"

namespace failure {

namespace {
util::cell::ValueCell<std::string>& nameCell() {
    static util::cell::NeverDestroyed<util::cell::ValueCell<std::string>> cell("programName", "tovenquist");
    return *cell;
}
}  // namespace

void errorReport(const std::string& message) { throw ErrorReport(message); }

void fatalError(const std::string& message) { throw FatalError(message); }

void setProgramName(std::string_view argv0) {
    auto slash = argv0.find_last_of('/');
    // "/usr/bin/tool" gives "tool", a name without a slash stays whole, and a trailing slash gives
    // an empty name.
    nameCell().replace(std::string(slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1)));
}

const std::string& programName() { return nameCell().read(); }

void printLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void dieWith(std::string_view message) {
    // Flushing standard output first puts earlier output ahead of the error line.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %.*s\n", programName().c_str(), static_cast<int>(message.size()),
                 message.data());
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers, so both streams are flushed above.
    std::_Exit(1);
}

void guardCallback(const std::function<void()>& callback) noexcept {
    try {
        callback();
    } catch (const std::exception& e) {
        dieWith(e.what());
    } catch (...) {
        dieWith("unknown failure");
    }
}

int guardMain(int argc, char** argv, const std::function<int()>& body) noexcept {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::cout.setf(std::ios::unitbuf);
    // With argc of 0 or a null argv[0], the default name stays.
    if (argc > 0 && argv && argv[0]) setProgramName(argv[0]);
    try {
        return body();
    } catch (const ErrorReport& e) {
        printLine(e.what());
        std::fflush(stdout);
        std::_Exit(1);
    } catch (const std::exception& e) {
        dieWith(e.what());
    } catch (...) {
        dieWith("unknown failure");
    }
}

}  // namespace failure
