#include "files/PackWriter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/ExePath.hpp"
#include "util/Failure.hpp"

namespace files::packwriter {

namespace {

[[noreturn]] void ioError(const std::string& what, const std::string& path) {
    failure::fatalError("cannot " + what + " " + path + ": " + std::strerror(errno));
}

void writeAll(int fd, const std::uint8_t* data, std::size_t length, const std::string& path) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ioError("write", path);
        done += static_cast<std::size_t>(n);
    }
}

// The temporary file's name for the signal handler, which may only use what
// is safe in a handler: a fixed buffer and unlink.
char pendingPath[4096];
volatile std::sig_atomic_t pending = 0;

extern "C" void removePendingAndDie(int signal) {
    if (pending) ::unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While the output is under construction, an interrupt or a termination
// request removes it before the writer ends.
void watchSignals(const std::string& path) {
    if (path.size() >= sizeof pendingPath) return;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    pending = 1;
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous {};
        // A signal the caller ignores (nohup, a shell's background job) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void forgetSignals() { pending = 0; }

// The output under construction: removed unless committed.
struct TemporaryOutput {
    std::string finalPath;
    std::string path;
    int fd = -1;

    explicit TemporaryOutput(const std::string& target) : finalPath(target) {
        std::string pattern = target + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = ::mkstemp(name.data());
        if (fd < 0) ioError("create", target);
        path = name.data();
        watchSignals(path);
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0) ioError("create", target);
    }
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    ~TemporaryOutput() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
        forgetSignals();
    }
    void commit() {
        int f = fd;
        fd = -1;
        if (::close(f) != 0) ioError("write", finalPath);
        if (::rename(path.c_str(), finalPath.c_str()) != 0) ioError("rename to", finalPath);
        forgetSignals();
        path.clear();
    }
};

// An input file, closed on every path out.
struct Input {
    int fd = -1;
    ~Input() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

packed::File packOneFile(int output, const std::string& name, std::int64_t packSize) {
    failure::printLine("processing " + name);
    if (name.size() > packed::maxNameLength)
        failure::fatalError("entry name longer than 60 bytes: " + name);
    Input input;
    packed::OpenedFile opened = packed::openRegularFile(name);
    if (opened.notRegular) failure::fatalError("not a file: " + name);
    if (opened.fd < 0) {
        errno = opened.error;
        ioError("open", name);
    }
    input.fd = opened.fd;
    struct stat info {};
    if (::fstat(input.fd, &info) != 0) ioError("read", name);
    if (info.st_size > INT32_MAX) failure::fatalError("input of 2^31 bytes or more: " + name);
    // Read to the end: what fstat reports is not the content for every file
    // (those under /proc report 0).
    std::vector<std::uint8_t> buffer;
    if (!packed::readToEnd(input.fd, buffer, INT32_MAX)) {
        if (buffer.size() > INT32_MAX) failure::fatalError("input of 2^31 bytes or more: " + name);
        ioError("read", name);
    }
    if (packSize + static_cast<std::int64_t>(packed::entryHeaderSize) + static_cast<std::int64_t>(buffer.size()) >
        INT32_MAX)
        failure::fatalError("the pack would reach 2^31 bytes at " + name);
    auto n = static_cast<std::int32_t>(buffer.size());
    failure::printLine("size = " + std::to_string(n));
    failure::printLine("readed");

    packed::File entry;
    entry.f_name = name;
    entry.f_hash = md5::keyedDigest(buffer.data(), packed::digestKey(), n, packed::keyLength);
    entry.f_format = packed::Format{true, false};
    entry.f_len = n;
    entry.f_offset = 0;
    failure::printLine(name + " -> " + md5::showMD5(entry.f_hash));

    md5::xorWithKey(buffer.data(), packed::scrambleKey(), n, packed::keyLength);
    std::uint8_t header[packed::entryHeaderSize];
    packed::writeEntryHeader(header, entry);
    writeAll(output, header, sizeof header, "the pack");
    writeAll(output, buffer.data(), static_cast<std::size_t>(n), "the pack");
    return entry;
}

int writePackFile(const std::vector<std::string>& arguments) {
    exepath::initBasePath();
    std::string outputPath = exepath::joinPath(exepath::getBasePath(), packed::packFileName);
    failure::printLine("output = " + outputPath);
    TemporaryOutput output(outputPath);
    std::int64_t packSize = 0;
    for (const std::string& name : arguments) {
        struct stat info {};
        if (::stat(name.c_str(), &info) != 0) failure::fatalError("no such file: " + name);
        if (!S_ISREG(info.st_mode)) failure::fatalError("not a file: " + name);
        packed::File entry = packOneFile(output.fd, name, packSize);
        packSize += static_cast<std::int64_t>(packed::entryHeaderSize) + entry.f_len;
    }
    output.commit();
    failure::printLine("ok.");
    return 0;
}

int printFileDigests(const std::vector<std::string>& arguments) {
    for (const std::string& name : arguments)
        failure::printLine(name + " -> " + md5::showMD5(packed::keyedDigestOfFile(name)));
    failure::printLine("ok.");
    return 0;
}

}  // namespace files::packwriter
