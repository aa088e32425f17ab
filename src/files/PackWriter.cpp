/*
 * Builds the pack by streaming entries into a replacement file. writePackFile sets the base path,
 * opens the output, then for each argument opens the input and calls packOneFile with the running
 * byte total, which packOneFile checks before anything is written. Each entry's digest is taken
 * over the plain bytes with the digest key; the data is then scrambled in place with the scramble
 * key, and header and data are written back to back. commit runs only after the loop.
 */
#include "files/PackWriter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "files/ExePath.hpp"
#include "util/Failure.hpp"
#include "util/RegularFile.hpp"
#include "util/ReplaceFile.hpp"

namespace files::packwriter {

namespace {

// Reads errno when called, so it must follow the failing call directly or errno must be set first,
// as openInput does.
[[noreturn]] void ioError(const std::string& what, const std::string& path) {
    failure::fatalError("cannot " + what + " " + path + ": " + std::strerror(errno));
}

// An input file, closed on every path out.
struct Input {
    int fd = -1;
    ~Input() {
        if (fd >= 0) ::close(fd);
    }
};

// The input of the argument name, opened without waiting (a FIFO would
// block until a writer came).
int openInput(const std::string& name) {
    util::regularfile::OpenedFile opened = util::regularfile::openRegularFile(name);
    if (opened.notRegular) failure::fatalError("not a file: " + name);
    if (opened.fd >= 0) return opened.fd;
    // A missing file and a missing directory on the path both read as "no such file"; other errors
    // keep their errno text.
    if (opened.error == ENOENT || opened.error == ENOTDIR) failure::fatalError("no such file: " + name);
    errno = opened.error;
    ioError("open", name);
}

}  // namespace

packed::File packOneFile(util::replacefile::Replacement& output, const std::string& name, int inputFd,
                         std::int64_t packSize) {
    // Owns the descriptor from here, so it is closed when packOneFile returns or unwinds.
    Input input{inputFd};
    failure::printLine("processing " + name);
    if (name.size() > packed::maxNameLength)
        failure::fatalError("entry name longer than 60 bytes: " + name);
    struct stat info {};
    if (::fstat(input.fd, &info) != 0) ioError("read", name);
    // The fstat size is only an early refusal; the limit passed to readToEnd is what bounds the
    // buffer.
    if (info.st_size > INT32_MAX) failure::fatalError("input of 2^31 bytes or more: " + name);
    // Read to the end: what fstat reports is not the content for every file
    // (those under /proc report 0).
    std::vector<std::uint8_t> buffer;
    if (!packed::readToEnd(input.fd, buffer, INT32_MAX)) {
        // False with more than INT32_MAX bytes means the limit was passed; otherwise the read
        // itself failed and errno says why.
        if (buffer.size() > INT32_MAX) failure::fatalError("input of 2^31 bytes or more: " + name);
        ioError("read", name);
    }
    // A 64-bit sum: packSize 2147483000 plus the 88-byte header plus 600 bytes is 2147483688,
    // above INT32_MAX, so this file is refused.
    if (packSize + static_cast<std::int64_t>(packed::entryHeaderSize) + static_cast<std::int64_t>(buffer.size()) >
        INT32_MAX)
        failure::fatalError("the pack would reach 2^31 bytes at " + name);
    auto n = static_cast<std::int32_t>(buffer.size());
    failure::printLine("size = " + std::to_string(n));
    failure::printLine("readed");

    packed::File entry;
    entry.f_name = name;
    // Taken over the plain bytes, before the scramble below changes the buffer.
    entry.f_hash = md5::keyedDigest(buffer.data(), packed::digestKey(), n, packed::keyLength);
    entry.f_format = packed::Format{true, false};
    entry.f_len = n;
    // The offset is not stored in the header; the reader's scan fills it in.
    entry.f_offset = 0;
    failure::printLine(name + " -> " + md5::showMD5(entry.f_hash));

    md5::xorWithKey(buffer.data(), packed::scrambleKey(), n, packed::keyLength);
    std::uint8_t header[packed::entryHeaderSize];
    packed::writeEntryHeader(header, entry);
    output.write(header, sizeof header);
    output.write(buffer.data(), static_cast<std::size_t>(n));
    return entry;
}

int writePackFile(const std::vector<std::string>& arguments) {
    exepath::initBasePath();
    std::string outputPath = exepath::joinPath(exepath::getBasePath(), packed::packFileName);
    failure::printLine("output = " + outputPath);
    util::replacefile::Replacement output(outputPath);
    std::int64_t packSize = 0;
    for (const std::string& name : arguments) {
        packed::File entry = packOneFile(output, name, openInput(name), packSize);
        // Advances by header plus data, the same step the reader's scan takes from entry to entry.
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
