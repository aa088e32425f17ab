// Replacing the whole content of a file: the one way every writer of the
// program and its tools writes a file.
//
// The name is followed as an open for writing follows it: through every
// symbolic link to the final file (a dangling link makes the file it names).
// A regular file with one name, or a new file, in a directory that may be
// written is replaced whole or not at all: the bytes go to a new file of its
// own short name in the final file's directory, which is flushed to the disk,
// given the old file's permission bits (and owner and group where permitted;
// 0666 less the umask for a new file) and renamed over the final file only
// once complete. Until then, and after any failure, the old file stays as it
// was and the new one is removed.
//
// Where a rename would give something other than what a truncating open
// gives, the file itself is written instead: a file with a second hard link
// (both names keep showing one file), a file that may be written in a
// directory that may not, and what is not a regular file. The whole content
// is gathered first and written over the old from its start, and the file is
// then cut to its length; such a write is not whole or nothing (a failure
// half-way leaves part of the new content).
//
// A save fails only where the open for writing would: a name that cannot be
// resolved (a missing directory, a loop of links), a file that may not be
// written, a new file in a directory that may not be written. Directories are
// not created.
//
// Failures are std::system_error with the system's error code and a message
// naming the name as given: "cannot create <target>: <reason>" (the name does
// not resolve or the new file cannot be made), "cannot write <target>:
// <reason>" (the file cannot be opened for writing, or a write or the flush
// fails), "cannot rename to <target>: <reason>".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util::replacefile {

class Replacement {
public:
    explicit Replacement(std::string target);
    ~Replacement();  // removes the new file unless committed
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    const std::string& target() const { return target_; }
    // True when the file is written in place (see above).
    bool inPlace() const { return inPlace_; }

    void write(const void* data, std::size_t length);
    // The same, without throwing: 0, or the errno of the failed write.
    int tryWrite(const void* data, std::size_t length) noexcept;
    // Flushes and renames the new file over the final one, or writes the
    // gathered content in place.
    void commit();

private:
    [[noreturn]] void fail(int code, const char* operation) const;
    int writeOut(const void* data, std::size_t length) noexcept;
    void discard() noexcept;  // closes and removes the new file

    std::string target_;     // as given
    std::string final_;      // after the links
    std::string temporary_;  // the new file, while it exists
    std::string gathered_;   // in place: the content until commit
    int fd_ = -1;            // the new file, or the file itself in place
    bool inPlace_ = false;
};

// The whole file at target becomes the bytes.
void replaceFile(const std::string& target, std::string_view bytes);

// For a tool's main: from now on an interrupt, a termination request, a
// hang-up, a quit or a broken pipe removes the new file under construction
// before the process ends by that signal (a signal the caller ignores stays
// ignored), and a write beyond the file-size limit fails as below.
void removeTemporaryOnSignals();

// A write beyond the file-size limit (RLIMIT_FSIZE) fails with EFBIG instead
// of ending the process by SIGXFSZ half-way through a save: SIGXFSZ is
// ignored from now on.
void failWritesAtSizeLimit();

}  // namespace util::replacefile
