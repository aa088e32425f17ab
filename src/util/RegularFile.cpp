/*
 * Opens a path read-only with O_NONBLOCK so that open cannot wait on a FIFO, then clears that flag
 * and keeps the descriptor only for a regular file. On every failure the descriptor is closed, fd
 * stays -1 and error holds an errno.
 */
#include "util/RegularFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace util::regularfile {

OpenedFile openRegularFile(const std::string& path) {
    OpenedFile out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    struct stat info {};
    int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        out.error = errno;
        ::close(fd);
        return out;
    }
    if (!S_ISREG(info.st_mode)) {
        out.notRegular = true;
        // A directory reports EISDIR and every other kind reports EINVAL, so a caller can tell
        // them apart.
        out.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return out;
    }
    out.fd = fd;
    return out;
}

}  // namespace util::regularfile
