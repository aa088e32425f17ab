/*
 * Starts child processes with fork and execve, with their argument and environment arrays built in
 * the parent beforehand, and reads their standard output and error from pipes. pump does one round
 * of reading; waitForLine, readFor and finish call it in loops together with running, which reaps
 * the child with waitpid and records its status in status_. run wraps a Child for a single call to
 * its end. inChild instead forks this process itself to run a function. becomeUnprivileged and
 * installExecutable are small helpers for tests that use these.
 */
#include "Process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Files.hpp"

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Runs only in the forked child. It writes straight to descriptor 2 and leaves with _exit(127), so
// no stdio buffers or exit handlers copied from the parent run twice, and a failed exec shows up
// as status 127 in finish.
[[noreturn]] void childFailed(const char* what) {
    const char* text = std::strerror(errno);
    (void)!::write(2, what, std::strlen(what));
    (void)!::write(2, ": ", 2);
    (void)!::write(2, text, std::strlen(text));
    (void)!::write(2, "\n", 1);
    ::_exit(127);
}

// A program name without a slash, found in PATH as a shell would.
std::string resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH element stands for the current directory, as shells treat it.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // When nothing matches, the bare name is returned unchanged; execve then fails and the child
    // exits with 127.
    return program;  // execve reports it
}

// Everything the child needs is prepared before fork: between fork and exec
// only async-signal-safe calls are made.
struct Launch {
    std::vector<std::string> args;
    std::vector<std::string> envText;
    std::vector<char*> argv;
    std::vector<char*> envp;

    // The environment is the parent's, then the ASAN default, then the caller's map on top. A
    // std::map keeps each key once, in sorted order.
    Launch(const std::vector<std::string>& arguments, const Env& env) : args(arguments) {
        if (args.empty()) throw std::invalid_argument("no program to run");
        args[0] = resolve(args[0]);
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            auto eq = entry.find('=');
            if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // The default is added before the caller's entries, so an empty value in env can still
        // remove it.
        if (!all.count("ASAN_OPTIONS")) all["ASAN_OPTIONS"] = "detect_leaks=0";
        for (const auto& [key, value] : env) {
            if (value.empty()) all.erase(key);
            else all[key] = value;
        }
        for (const auto& [key, value] : all) envText.push_back(key + "=" + value);
        // argv and envp point into the strings of args and envText, so neither vector may change
        // after this point.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const Env& env, const fs::path& workingDirectory,
             Output output) {
    Launch launch(argv, env);
    const std::string cwd = workingDirectory.string();
    // Standard output and error of the child: pipe write ends, or /dev/null.
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (output == Output::Capture) {
        if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(errPipe, O_CLOEXEC) != 0) {
            ::close(outPipe[0]);
            ::close(outPipe[1]);
            throw std::runtime_error("pipe failed");
        }
    } else {
        outPipe[1] = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // In Discard mode both streams share one /dev/null file; dup2 in the child gives the
        // copies on 1 and 2 without the close-on-exec flag.
        errPipe[1] = ::fcntl(outPipe[1], F_DUPFD_CLOEXEC, 0);
        if (outPipe[1] < 0 || errPipe[1] < 0) throw std::runtime_error("cannot open /dev/null");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        if (::dup2(outPipe[1], 1) < 0 || ::dup2(errPipe[1], 2) < 0) childFailed("dup2");
        // Standard input becomes /dev/null only if it opens; otherwise the child keeps the
        // parent's.
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) childFailed("chdir");
        ::execve(launch.argv[0], launch.argv.data(), launch.envp.data());
        childFailed(launch.argv[0]);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // In Discard mode these are -1, so pump finds nothing to read and returns false at once.
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

Child::~Child() {
    // An unreaped child is killed and waited for, so it does not outlive the object or remain as a
    // zombie.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

// Polls whichever pipes are still open for up to timeoutMs and reads at most 64 KiB from each
// ready one. A pipe is closed at end of file or on a read error other than EINTR. A timeout or
// poll error returns true while any pipe remains open.
bool Child::pump(int timeoutMs) {
    pollfd fds[2];
    int n = 0;
    if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
    if (n == 0) return false;
    int ready = ::poll(fds, static_cast<nfds_t>(n), timeoutMs);
    if (ready <= 0) return true;
    for (int i = 0; i < n; ++i) {
        // POLLHUP is included so that a pipe whose writer has gone is read to end of file and
        // closed, rather than polled again forever.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        std::string& into = fds[i].fd == outFd_ ? out : err;
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            int& fd = fds[i].fd == outFd_ ? outFd_ : errFd_;
            ::close(fd);
            fd = -1;
        }
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

bool Child::waitForLine(const std::string& line, Seconds timeout) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        // The whole of out is scanned again on each round. in.good() counts a line only if a
        // newline follows it: "ready\n" matches "ready", but a trailing "ready" without a newline
        // does not yet.
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            if (l == line && in.good()) return true;
        if (secondsSince(start) > timeout.count()) return false;
        // Gives up early only when both pipes are closed and the process has also ended.
        if (!pump(100) && !running()) return false;
    }
}

void Child::readFor(Seconds duration) {
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < duration.count()) {
        if (!pump(50)) {
            if (!running()) return;
            // Sleeps only when pump returned at once because both pipes are closed; otherwise
            // pump's poll paces the loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

double Child::cpuSeconds() const {
    // Works only while /proc still has the process, that is, until it is reaped.
    const std::string text = readText("/proc/" + std::to_string(pid_) + "/stat");
    // The command name (field 2) is in parentheses and may hold spaces; user
    // and system time are fields 14 and 15, in clock ticks.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) throw std::runtime_error("no /proc stat for process " + std::to_string(pid_));
    std::istringstream fields(text.substr(close + 1));
    std::string skipped;
    // Skips fields 3 to 13, eleven in all, so the next two read are user and system time.
    for (int field = 3; field <= 13; ++field) fields >> skipped;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system)) throw std::runtime_error("unreadable /proc stat for process " + std::to_string(pid_));
    // For example, 250 ticks at 100 ticks per second give 2.5 seconds.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool Child::running() {
    if (reaped_) return false;
    int raw = 0;
    // With WNOHANG the result is 0 while the child runs; an error (-1) is also reported as still
    // running.
    pid_t got = ::waitpid(pid_, &raw, WNOHANG);
    if (got != pid_) return true;
    reaped_ = true;
    // For example, a child ended by SIGKILL (9) gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
}

int Child::finish(Seconds timeout) {
    const Clock::time_point start = Clock::now();
    while (running()) {
        if (secondsSince(start) > timeout.count()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            reaped_ = true;
            status_ = -1;
            break;
        }
        if (!pump(50)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What it wrote before it ended; a process it left behind may hold the
    // pipes open, so this ends after a few seconds at the latest.
    const Clock::time_point ended = Clock::now();
    // Drains output the child wrote just before ending; the 5-second cap stops this when a
    // descendant still holds the pipes open.
    while (pump(200) && secondsSince(ended) < 5.0) {
    }
    return status_;
}

void Child::sendSignal(int signal) {
    if (!reaped_) ::kill(pid_, signal);
}

std::vector<std::string> Child::outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

RunResult run(const std::vector<std::string>& argv, const Env& env, const fs::path& workingDirectory,
              Seconds timeout) {
    Child child(argv, env, workingDirectory);
    RunResult r;
    r.status = child.finish(timeout);
    r.out = std::move(child.out);
    r.err = std::move(child.err);
    return r;
}

fs::path installExecutable(const std::string& name, const fs::path& dir) {
    fs::path target = dir / name;
    // Overwriting lets the same executable be installed into the same directory again.
    fs::copy_file(fs::path(TOVEN_BIN_DIR) / name, target, fs::copy_options::overwrite_existing);
    return target;
}

int inChild(const std::function<int()>& f) {
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 2;
        try {
            rc = f();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
        }
        std::fflush(nullptr);
        // _Exit skips atexit handlers and static destructors copied from the parent, such as the
        // test framework's.
        std::_Exit(rc);
    }
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool becomeUnprivileged() {
    if (::geteuid() != 0) return true;
    const gid_t nobody = 65534;
    // setgroups and setgid come before setuid, because once root is given up the process can no
    // longer change its groups.
    return ::setgroups(1, &nobody) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

}  // namespace testsupport
