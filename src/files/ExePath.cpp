/*
 * Holds the base path in a named process-wide cell that starts as "./" and derives it from the
 * /proc/self/exe link. executablePath reads the link into a growing buffer, splitFileName cuts it
 * at the last '/', and initBasePath checks that the rejoined path exists and is not a directory
 * before storing only the directory part. getBasePath and setBasePath read and replace that same
 * cell.
 */
#include "files/ExePath.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/Cell.hpp"
#include "util/Failure.hpp"

namespace files::exepath {

namespace {
util::cell::ValueCell<std::string>& basePathCell() {
    static util::cell::NeverDestroyed<util::cell::ValueCell<std::string>> cell("basePath", "./");
    return *cell;
}
}  // namespace

std::string getBasePath() { return basePathCell().read(); }

void setBasePath(const std::string& path) { basePathCell().replace(path); }

std::string executablePath() {
    // readlink does not say whether it cut the path: a result that fills the
    // buffer may have been cut, so grow and ask again.
    std::vector<char> buffer(512);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            failure::fatalError(std::string("cannot read /proc/self/exe: ") + std::strerror(errno));
        // A count below the buffer size proves the whole link fit; a link that fills all 512 bytes
        // grows the buffer to 1024 and the read repeats.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

SplitPath splitFileName(std::string_view path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {std::string(), std::string(path)};
    return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

std::string joinPath(std::string_view a, std::string_view b) {
    if (!b.empty() && b.front() == '/') return std::string(b);
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

void initBasePath() {
    SplitPath split = splitFileName(executablePath());
    std::string full = split.directory + split.fileName;
    struct stat info {};
    // _Exit ends the process at once, without exit handlers or flushing stdio streams.
    if (::stat(full.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        failure::printLine("fatal error: demo executable not found");
        std::_Exit(1);
    }
    setBasePath(split.directory);
}

}  // namespace files::exepath
