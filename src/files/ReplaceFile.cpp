/*
 * Writes new contents into a uniquely named file beside the target, then renames that file over
 * the target once every byte is written and synced. Replacement owns the descriptor and the
 * temporary name, and its destructor removes the temporary file unless commit has cleared that
 * name. replaceFile does one construct, write and commit.
 */
#include "files/ReplaceFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace files::replacefile {

namespace {

[[noreturn]] void failWith(int code, const char* operation, const std::string& target) {
    throw std::system_error(code, std::generic_category(), std::string("cannot ") + operation + " " + target);
}

}  // namespace

Replacement::Replacement(std::string target) : target_(std::move(target)) {
    // mkostemp rewrites the six X's in place, so the pattern is copied into a writable,
    // NUL-terminated buffer.
    std::string pattern = target_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) fail("create");
    // Set only once the file exists, so the destructor never unlinks a name this object did not
    // create.
    temporary_ = name.data();
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        // umask cannot be read without being set, so it is set to 0 to read the current mask and
        // then restored at once.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // mkostemp creates the file with mode 0600, so the chosen mode has to be applied explicitly.
    if (::fchmod(fd_, mode) != 0) fail("create");
}

Replacement::~Replacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void Replacement::fail(const char* operation) const { failWith(errno, operation, target_); }

void Replacement::write(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd_, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("write");
        // A write that returns zero would make this loop spin forever, so it is raised as an I/O
        // error.
        if (n == 0) failWith(EIO, "write", target_);
        done += static_cast<std::size_t>(n);
    }
}

void Replacement::commit() {
    // EINVAL and EROFS mean the file cannot be synced on this file system, so they do not count as
    // failures.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) fail("write");
    int f = fd_;
    // Cleared before close, so the destructor never closes the descriptor a second time, even when
    // close fails.
    fd_ = -1;
    if (::close(f) != 0) fail("write");
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("rename to");
    // Cleared so that the destructor leaves the renamed file in place.
    temporary_.clear();
}

void replaceFile(const std::string& target, std::string_view bytes) {
    Replacement out(target);
    out.write(bytes.data(), bytes.size());
    out.commit();
}

}  // namespace files::replacefile
