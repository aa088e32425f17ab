#include "files/PackWriter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/ExePath.hpp"
#include "files/ReplaceFile.hpp"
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

// Opens a regular file for reading and takes its size.
struct Input {
    int fd = -1;
    std::int64_t size = 0;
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
    input.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) ioError("open", name);
    struct stat info {};
    if (::fstat(input.fd, &info) != 0) ioError("read", name);
    if (!S_ISREG(info.st_mode)) failure::fatalError("not a file: " + name);
    input.size = info.st_size;
    if (input.size > INT32_MAX)
        failure::fatalError("input of 2^31 bytes or more: " + name);
    if (packSize + static_cast<std::int64_t>(packed::entryHeaderSize) + input.size > INT32_MAX)
        failure::fatalError("the pack would reach 2^31 bytes at " + name);
    auto n = static_cast<std::int32_t>(input.size);
    failure::printLine("size = " + std::to_string(n));

    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[n == 0 ? 1 : static_cast<std::size_t>(n)]);
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(n)) {
        ssize_t got = ::read(input.fd, buffer.get() + done, static_cast<std::size_t>(n) - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ioError("read", name);
        if (got == 0) failure::fatalError("cannot read " + name + ": the file became shorter");
        done += static_cast<std::size_t>(got);
    }
    failure::printLine("readed");

    packed::File entry;
    entry.f_name = name;
    entry.f_hash = md5::keyedDigest(buffer.get(), packed::digestKey(), n, packed::keyLength);
    entry.f_format = packed::Format{true, false};
    entry.f_len = n;
    entry.f_offset = 0;
    failure::printLine(name + " -> " + md5::showMD5(entry.f_hash));

    md5::xorWithKey(buffer.get(), packed::scrambleKey(), n, packed::keyLength);
    std::uint8_t header[packed::entryHeaderSize];
    packed::writeEntryHeader(header, entry);
    writeAll(output, header, sizeof header, "the pack");
    writeAll(output, buffer.get(), static_cast<std::size_t>(n), "the pack");
    return entry;
}

int writePackFile(const std::vector<std::string>& arguments) {
    exepath::initBasePath();
    std::string outputPath = exepath::joinPath(exepath::getBasePath(), packed::packFileName);
    failure::printLine("output = " + outputPath);
    replacefile::Replacement output(outputPath);
    std::int64_t packSize = 0;
    for (const std::string& name : arguments) {
        struct stat info {};
        if (::stat(name.c_str(), &info) != 0) failure::fatalError("no such file: " + name);
        if (!S_ISREG(info.st_mode)) failure::fatalError("not a file: " + name);
        packed::File entry = packOneFile(output.fd(), name, packSize);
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
