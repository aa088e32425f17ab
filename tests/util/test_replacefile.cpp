// Replacing a file: names followed as an open for writing follows them, whole
// replacement where a rename gives the open's result and writing in place
// where it cannot, failures, size limits and signals. Each case runs in a
// scratch working directory of its own.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Caught.hpp"
#include "Files.hpp"
#include "Process.hpp"
#include "util/ReplaceFile.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::readText;
using testsupport::writeText;
using util::replacefile::Replacement;
using util::replacefile::replaceFile;

// Gives the message of a std::system_error thrown by f; the cases expect "no failure" when f
// returns normally.
std::string errorOf(const std::function<void()>& f) { return testsupport::messageOf<std::system_error>(f); }

// Permission bits plus setuid, setgid and sticky, read with lstat; a missing name gives 0, which
// no expected mode equals.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Each test runs with its own TempDir as the current directory, so the cases' relative names land
// there and listing() sees all they make.
class ReplaceFile : public testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(work_.path);
    }
    void TearDown() override { fs::current_path(previous_); }

    // Every name below the working directory (links not followed), sorted.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        // std::function lets the lambda call itself.
        std::function<void(const fs::path&)> walk = [&](const fs::path& dir) {
            for (const auto& e : fs::directory_iterator(dir)) {
                names.push_back(e.path().lexically_relative(work_.path).string());
                // symlink_status keeps links to directories from being walked into, so a link
                // shows as one name.
                if (fs::is_directory(e.symlink_status())) walk(e.path());
            }
        };
        walk(work_.path);
        // directory_iterator order is unspecified, so sorting makes the result comparable with the
        // sorted expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir work_;
    fs::path previous_;
};

}  // namespace

TEST_F(ReplaceFile, NamesAreFollowedAsAnOpenForWritingFollowsThem) {
    // 255 bytes is the longest name these cases expect to work; one byte more expects "File name
    // too long".
    const std::string longest(255, 'n');
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string target;
        std::string error;                                     // empty: saved
        std::vector<std::pair<std::string, std::string>> texts;  // afterwards
        std::vector<std::pair<std::string, std::string>> links;  // still links, to these
        std::vector<std::string> names;                          // everything afterwards
    };
    const Case cases[] = {
        {"a link to a file in another directory",
         [] {
             writeText("shared.txt", "old");
             fs::create_directory("Rec");
             // A relative link inside Rec resolving outside it: the text goes to shared.txt and
             // the link keeps its own text.
             fs::create_symlink("../shared.txt", "Rec/params.txt");
         },
         "Rec/params.txt", "", {{"shared.txt", "new"}}, {{"Rec/params.txt", "../shared.txt"}},
         {"Rec", "Rec/params.txt", "shared.txt"}},
        {"a chain of links, one of them absolute",
         [this] {
             writeText("c", "old");
             // b holds an absolute path, a a relative one; both stay links and only c, the chain's
             // end, changes.
             fs::create_symlink(work_.path / "c", "b");
             fs::create_symlink("b", "a");
         },
         "a", "", {{"c", "new"}}, {{"a", "b"}, {"b", (work_.path / "c").string()}}, {"a", "b", "c"}},
        {"a dangling link makes the file it names",
         [] { fs::create_symlink("made.txt", "link"); }, "link", "", {{"made.txt", "new"}},
         {{"link", "made.txt"}}, {"link", "made.txt"}},
        {"a dangling link into a missing directory",
         [] { fs::create_symlink("nowhere/made.txt", "link"); }, "link",
         "cannot create link: No such file or directory", {}, {{"link", "nowhere/made.txt"}}, {"link"}},
        {"a file with a second hard link",
         [] {
             // The old text is longer than "new", so the shared file must also be shortened; g
             // reading "new" shows both names still share it.
             writeText("f", "old old old");
             fs::create_hard_link("f", "g");
         },
         "f", "", {{"f", "new"}, {"g", "new"}}, {}, {"f", "g"}},
        {"a loop of links",
         [] {
             // a and b name each other, so resolving never ends; the open's error is expected and
             // both links stay.
             fs::create_symlink("b", "a");
             fs::create_symlink("a", "b");
         },
         "a", "cannot create a: Too many levels of symbolic links", {}, {{"a", "b"}, {"b", "a"}}, {"a", "b"}},
        {"a link to itself", [] { fs::create_symlink("self", "self"); }, "self",
         "cannot create self: Too many levels of symbolic links", {}, {{"self", "self"}}, {"self"}},
        {"a name of 255 bytes", [&] { writeText(longest, "old"); }, longest, "", {{longest, "new"}}, {},
         {longest}},
        {"a name of 256 bytes", [] {}, longest + "n", "cannot create " + longest + "n: File name too long", {},
         {}, {}},
        {"a directory", [] { fs::create_directory("dir"); }, "dir", "cannot write dir: Is a directory", {}, {},
         {"dir"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one directory, so it is emptied first; remove_all on a link removes only
        // the link.
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        c.setUp();
        EXPECT_EQ(errorOf([&] { replaceFile(c.target, "new"); }), c.error.empty() ? "no failure" : c.error);
        for (const auto& [path, text] : c.texts) EXPECT_EQ(readText(path), text) << path;
        for (const auto& [path, to] : c.links) {
            // ASSERT ends the whole test at the first link turned into something else, before
            // reading its target.
            ASSERT_TRUE(fs::is_symlink(path)) << path;
            EXPECT_EQ(fs::read_symlink(path).string(), to);
        }
        // The exact listing also catches a temporary file left behind.
        EXPECT_EQ(listing(), c.names) << "nothing else made, nothing left behind";
    }
}

// The replaced file keeps the old one's permission bits; a new one gets
// 0666 less the umask. A second hard link is written in place, keeping them
// by itself.
TEST_F(ReplaceFile, ModeKeptOrTakenFromTheUmask) {
    struct Case {
        mode_t old;  // 0: no old file
        bool hardLinked;
        mode_t expected;
    };
    // 02750 checks that bits beyond 0777 are kept; the last case has no old file, so its mode is
    // 0666 & ~027 = 0640 under the umask set below.
    const Case cases[] = {{0600, false, 0600}, {0640, false, 0640}, {0704, false, 0704},
                          {02750, false, 02750}, {0600, true, 0600}, {0, false, 0640}};
    const mode_t mask = ::umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.old) + (c.hardLinked ? " linked" : ""));
        fs::remove_all("f");
        fs::remove_all("g");
        if (c.old) {
            writeText("f", "old");
            ASSERT_EQ(::chmod("f", c.old), 0);
        }
        if (c.hardLinked) fs::create_hard_link("f", "g");
        Replacement out("f");
        EXPECT_EQ(out.inPlace(), c.hardLinked);
        out.write("new", 3);
        out.commit();
        EXPECT_EQ(readText("f"), "new");
        EXPECT_EQ(modeOf("f"), c.expected);
    }
    ::umask(mask);
}

// As root every file may be written: the cases run as an ordinary user, in
// directories that user may enter.
TEST_F(ReplaceFile, OnlyWhatMayNotBeOpenedForWritingIsRefused) {
    // 0711 lets the unprivileged child pass through the working directory without writing it.
    fs::permissions(work_.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory("ro");
    fs::create_directory("rw");
    writeText("ro/open.txt", "old old old");
    writeText("rw/closed.txt", "old");
    // 0666: anyone may open this file for writing, though its directory is read-only.
    fs::permissions("ro/open.txt", fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                      fs::perms::others_exec));
    // 0444 in a writable directory: a rename could replace it, yet it is refused because it cannot
    // be opened for writing.
    fs::permissions("rw/closed.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // ro becomes 0555, so no new name can be made in it and ro/new.txt fails at creation.
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions("rw", fs::perms::all);
    struct Case {
        const char* target;
        const char* error;  // empty: saved
        const char* text;   // the file afterwards
    };
    const Case cases[] = {
        {"ro/open.txt", "", "new"},
        {"ro/new.txt", "cannot create ro/new.txt: Permission denied", nullptr},
        {"rw/closed.txt", "cannot write rw/closed.txt: Permission denied", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string expected = *c.error ? c.error : "no failure";
        // The child drops privileges so permission checks apply; it returns 3 if it cannot, 4 on a
        // wrong message (printed to stderr), 0 otherwise.
        const int rc = testsupport::inChild([&] {
            if (!testsupport::becomeUnprivileged()) return 3;
            const std::string got = errorOf([&] { replaceFile(c.target, "new"); });
            if (got != expected) std::fprintf(stderr, "child: %s\n", got.c_str());
            return got == expected ? 0 : 4;
        });
        EXPECT_EQ(rc, 0);
        if (c.text) {
            EXPECT_EQ(readText(c.target), c.text);
        }
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"ro", "ro/open.txt", "rw", "rw/closed.txt"}));
}

// With SIGXFSZ ignored a write beyond the size limit fails with EFBIG: the
// save reports it, the old file stays where it was being replaced whole, and
// the new one is gone.
TEST_F(ReplaceFile, SizeLimitIsAWriteError) {
    for (bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "written in place" : "replaced whole");
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        writeText("f", "old");
        if (hardLinked) fs::create_hard_link("f", "g");
        // The size limit is set in a child so the test process keeps its own limits.
        const int rc = testsupport::inChild([] {
            util::replacefile::failWritesAtSizeLimit();
            // 16 bytes fits the 3-byte old file but not the 40 bytes written.
            const rlimit limit{16, 16};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
            const std::string got = errorOf([] { replaceFile("f", std::string(40, 'x')); });
            std::fprintf(stderr, "child: %s\n", got.c_str());
            return got == "cannot write f: File too large" ? 0 : 4;
        });
        EXPECT_EQ(rc, 0);
        // Only g may stand beside f, so no temporary remains; in the in-place case f's text is not
        // checked.
        const std::vector<std::string> names = hardLinked ? std::vector<std::string>{"f", "g"}
                                                          : std::vector<std::string>{"f"};
        EXPECT_EQ(listing(), names);
        if (!hardLinked) {
            EXPECT_EQ(readText("f"), "old");
        }
    }
}

// After removeTemporaryOnSignals, each of the signals removes the new file
// and ends the process by that signal; one the caller ignores stays ignored.
TEST_F(ReplaceFile, SignalsRemoveTheNewFile) {
    struct Case {
        int signal;
        bool ignored;
    };
    const Case cases[] = {{SIGINT, false},  {SIGTERM, false}, {SIGHUP, false},
                          {SIGQUIT, false}, {SIGPIPE, false}, {SIGHUP, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? " ignored" : ""));
        writeText("f", "old");
        const int rc = testsupport::inChild([&] {
            // SIGQUIT's default action dumps core; a zero core limit keeps a core file out of the
            // working directory and its listing.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // Set before removeTemporaryOnSignals, so the ignored SIGHUP case checks that an
            // ignored signal stays ignored.
            std::signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
            util::replacefile::removeTemporaryOnSignals();
            Replacement out("f");
            out.write("new", 3);
            // Raised after writing, before commit: a handled signal ends the child here and commit
            // never runs.
            std::raise(c.signal);
            out.commit();
            return 0;
        });
        // Death by a signal is expected as 128 plus its number, e.g. 130 for SIGINT; an ignored
        // signal lets raise return and the child commit.
        EXPECT_EQ(rc, c.ignored ? 0 : 128 + c.signal);
        EXPECT_EQ(readText("f"), c.ignored ? "new" : "old");
        EXPECT_EQ(listing(), std::vector<std::string>{"f"});
    }
}
