/*
 * Replaces a file's content in one of two ways: by a new file renamed over the target, or by
 * rewriting the target itself where a rename would change what its name shows. The constructor
 * resolves the links and probes the existing file, then keeps either that descriptor or a new
 * temporary one. Writes go straight to the new file or are gathered in memory, and commit flushes
 * and closes, then renames or writes out the gathered bytes. The temporary name is mirrored in a
 * fixed buffer for a signal handler, and it changes only while the handled signals are blocked.
 */
#include "util/ReplaceFile.hpp"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <vector>

namespace util::replacefile {

namespace {

// The kernel's own limit on the links followed in one name.
constexpr int maxLinks = 40;

// The signals whose arrival unlinks the pending new file, and which SignalsHeld blocks.
constexpr int cleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The new file under construction, for the signal handler, which may only use
// what is safe there: a fixed buffer and unlink. One at a time: the latest.
char pendingPath[PATH_MAX];
// Nonzero only while pendingPath holds a complete name.
volatile std::sig_atomic_t pending = 0;

// Removes the recorded file, then restores the default action and raises the signal again, so the
// process still ends by that same signal.
extern "C" void removePendingAndDie(int signal) {
    if (pending) ::unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Holds the cleaned signals back while the pending name and the file it
// names change together.
struct SignalsHeld {
    sigset_t previous{};
    // Blocks the cleaned signals in the calling thread and keeps the previous mask.
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : cleanedSignals) sigaddset(&held, s);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous);
    }
    // Restores the saved mask itself rather than unblocking, so signals the thread had already
    // blocked stay blocked.
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// pending is cleared before the copy and set after it, so the handler never sees a half-written
// name. A name that does not fit leaves pending 0, and that file is not removed on a signal.
void setPending(const std::string& path) {
    pending = 0;
    if (path.size() >= sizeof pendingPath) return;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    pending = 1;
}

// "/a/b" gives "/a/" and "b" gives "", so prepending the result to a short name yields a path in
// the same directory.
std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name at the end of target's links, or the errno why there is none; the
// name need not exist.
int followLinks(const std::string& target, std::string& name) {
    name = target;
    for (int links = 0;; ++links) {
        struct stat info {};
        // A missing name is a success, which lets a dangling link resolve to the file it would
        // create.
        if (::lstat(name.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        // links counts the links already followed, so the 41st link in a chain gives ELOOP.
        if (links == maxLinks) return ELOOP;
        char link[PATH_MAX];
        ssize_t n = ::readlink(name.c_str(), link, sizeof link);
        if (n < 0) return errno;
        // A result that fills the buffer may be cut short, so it is refused rather than followed.
        if (n == static_cast<ssize_t>(sizeof link)) return ENAMETOOLONG;
        std::string next(link, static_cast<std::size_t>(n));
        // A relative link target is resolved against the directory holding the link, not the
        // current directory.
        name = next.front() == '/' ? next : directoryOf(name) + next;
    }
}

mode_t newFileMode() {
    // The umask can only be read by setting it, so it is set to 0 and at once put back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

Replacement::Replacement(std::string target) : target_(std::move(target)) {
    // A name that cannot be resolved throws before any descriptor exists.
    if (int e = followLinks(target_, final_)) fail(e, "create");
    mode_t mode = newFileMode();
    struct stat old {};
    bool exists = false;
    // There is no O_TRUNC, so the old content survives until commit, and no O_CREAT, so a missing
    // file gives ENOENT. O_NONBLOCK keeps the open from waiting on a FIFO or device.
    int file = ::open(final_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file >= 0) {
        int flags = ::fcntl(file, F_GETFL);
        if (::fstat(file, &old) != 0 || flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            int e = errno;
            ::close(file);
            fail(e, "write");
        }
        exists = true;
        // The new file takes the old file's permission bits, including the setuid, setgid and
        // sticky bits.
        mode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail(errno, "write");
    }
    // A rename gives what the open would only for a regular file of one name.
    if (exists && (!S_ISREG(old.st_mode) || old.st_nlink > 1)) {
        fd_ = file;
        inPlace_ = true;
        return;
    }
    // The new file is made in the final file's directory, so the rename stays within one file
    // system.
    std::string pattern = directoryOf(final_) + ".new-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    {
        // Blocking signals here means a signal cannot arrive after the file exists but before its
        // name is recorded.
        SignalsHeld held;
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            temporary_ = name.data();
            setPending(temporary_);
        }
    }
    if (fd_ < 0) {
        int e = errno;
        // The file may be written where its directory may not.
        if (exists && (e == EACCES || e == EPERM)) {
            fd_ = file;
            inPlace_ = true;
            return;
        }
        if (file >= 0) ::close(file);
        fail(e, "create");
    }
    // From here on the new file is used, and the descriptor of the old one is no longer needed.
    if (file >= 0) ::close(file);
    // When the owner cannot be given, the group alone is tried. If that fails too, the file keeps
    // the creator's owner and group.
    if (exists && ::fchown(fd_, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] int ignored = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    // The mode is always set explicitly, because mkostemp creates the file with mode 0600.
    if (::fchmod(fd_, mode) != 0) {
        int e = errno;
        discard();  // a constructor that throws has no destructor run
        fail(e, "create");
    }
}

Replacement::~Replacement() { discard(); }

// Runs at most once in effect: fd_ becomes -1 and temporary_ is emptied. pending is cleared only
// while it still names this file.
void Replacement::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (temporary_.empty()) return;
    SignalsHeld held;
    ::unlink(temporary_.c_str());
    if (pending && temporary_ == pendingPath) pending = 0;
    temporary_.clear();
}

void Replacement::fail(int code, const char* operation) const {
    throw std::system_error(code, std::generic_category(), std::string("cannot ") + operation + " " + target_);
}

// Loops over partial writes and retries after EINTR. A write of zero bytes is reported as EIO, so
// the loop cannot spin.
int Replacement::writeOut(const void* data, std::size_t length) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd_, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// In place, nothing touches the file before commit; the bytes only grow gathered_, and a failed
// allocation is reported as ENOMEM.
int Replacement::tryWrite(const void* data, std::size_t length) noexcept {
    if (!inPlace_) return writeOut(data, length);
    try {
        gathered_.append(static_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return 0;
}

void Replacement::write(const void* data, std::size_t length) {
    if (int e = tryWrite(data, length)) fail(e, "write");
}

void Replacement::commit() {
    if (inPlace_) {
        // The descriptor has not been written before and is not in append mode, so the content
        // lands from offset 0.
        if (int e = writeOut(gathered_.data(), gathered_.size())) fail(e, "write");
        struct stat info {};
        if (::fstat(fd_, &info) != 0) fail(errno, "write");
        // Cuts off the rest of a longer old file, for example 100 bytes down to 60. Devices and
        // FIFOs are not truncated.
        if (S_ISREG(info.st_mode) && ::ftruncate(fd_, static_cast<off_t>(gathered_.size())) != 0)
            fail(errno, "write");
    }
    // EINVAL and EROFS only mean the descriptor cannot be synced, so they are not treated as a
    // failed save.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) fail(errno, "write");
    int f = fd_;
    // fd_ is cleared before the close, so that discard does not close it a second time when close
    // fails and the destructor runs.
    fd_ = -1;
    if (::close(f) != 0) fail(errno, "write");
    if (inPlace_) return;
    SignalsHeld held;
    // If the rename fails, temporary_ is kept, and the destructor removes the new file.
    if (::rename(temporary_.c_str(), final_.c_str()) != 0) fail(errno, "rename to");
    if (pending && temporary_ == pendingPath) pending = 0;
    temporary_.clear();
}

// Any throw leaves out to its destructor, which removes the new file.
void replaceFile(const std::string& target, std::string_view bytes) {
    Replacement out(target);
    out.write(bytes.data(), bytes.size());
    out.commit();
}

void removeTemporaryOnSignals() {
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : cleanedSignals) {
        struct sigaction previous {};
        // A signal the caller ignores (nohup, a shell's background job) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
    // Every tool that installs the handlers also has writes beyond the size limit fail with EFBIG.
    failWritesAtSizeLimit();
}

void failWritesAtSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace util::replacefile
