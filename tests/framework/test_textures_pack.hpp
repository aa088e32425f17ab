// A small data pack for GL tests: the given entries written as files under a
// fresh temporary directory, packed there with the pack writer's own entry
// writer, and installed as the process's pack (base path and entry table).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/ExePath.hpp"
#include "files/PackWriter.hpp"
#include "files/Packed.hpp"

namespace testpack {

struct Entry {
    std::string name;   // stored name, e.g. "Shaders/copy.vsh"
    std::string bytes;  // contents, byte for byte
};

// Returns the pack's directory (with a trailing slash).
inline std::string installPack(const std::vector<Entry>& entries) {
    char pattern[] = "/tmp/toven-pack-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path dir(pattern);
    for (const auto& e : entries) {
        auto path = dir / e.name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(e.bytes.data(), static_cast<std::streamsize>(e.bytes.size()));
    }
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // the writer reads each entry by its stored name
    const std::string packPath = (dir / files::packed::packFileName).string();
    int fd = ::open(packPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + packPath);
    std::fflush(stdout);
    const int savedStdout = ::dup(1);  // the writer reports each entry; keep test output quiet
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    std::int64_t size = 0;
    for (const auto& e : entries) {
        files::packwriter::packOneFile(fd, e.name, size);
        size += static_cast<std::int64_t>(files::packed::entryHeaderSize + e.bytes.size());
    }
    std::fflush(stdout);
    ::dup2(savedStdout, 1);
    ::close(savedStdout);
    ::close(devNull);
    ::close(fd);
    std::filesystem::current_path(previous);
    const std::string base = dir.string() + "/";
    files::exepath::setBasePath(base);
    files::packed::loadPackTable(packPath);
    return base;
}

// Runs body in a forked child with standard output on a pipe; returns the
// child's exit status (-1 when it did not exit normally, 0 when body
// returned) and everything it printed.
inline std::pair<int, std::string> runInChild(const std::function<void()>& body) {
    std::fflush(stdout);
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        body();
        std::fflush(stdout);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace testpack
