// Opening a file for reading only when it is a regular file, without waiting:
// a FIFO would block in open until a writer came, and a device may read for
// ever.
#pragma once

#include <string>

namespace util::regularfile {

// The descriptor is blocking again when returned, and the caller closes it.
struct OpenedFile {
    int fd = -1;              // >= 0: opened
    int error = 0;            // errno of a failed open, fstat or fcntl
    bool notRegular = false;  // it opened, but is a FIFO, device, directory or socket
};
OpenedFile openRegularFile(const std::string& path);

}  // namespace util::regularfile
