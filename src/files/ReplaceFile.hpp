// Writing a file so that it is replaced whole or not at all. The bytes go to
// a new file beside the target (the target's name + ".XXXXXX", so in the same
// directory and on the same file system), which is flushed to the disk and
// renamed over the target only once it is complete. Until then, and after
// any failure, the old file stays as it was and the new one is removed.
//
// The new file gets the old file's permission bits, or 0666 less the umask
// when there is no old file. Directories are not created.
//
// Failures are std::system_error with the system's error code and a message
// naming the target: "cannot create <target>: <reason>", "cannot write
// <target>: <reason>", "cannot rename to <target>: <reason>".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files::replacefile {

class Replacement {
public:
    explicit Replacement(std::string target);
    ~Replacement();  // removes the new file unless committed
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The new file's descriptor, for writers of their own.
    int fd() const { return fd_; }
    const std::string& target() const { return target_; }

    void write(const void* data, std::size_t length);
    // Flushes, closes and renames the new file over the target.
    void commit();

    // Raises the failure for the operation ("create", "write", ...) from errno.
    [[noreturn]] void fail(const char* operation) const;

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

// The whole file at target becomes the bytes.
void replaceFile(const std::string& target, std::string_view bytes);

}  // namespace files::replacefile
