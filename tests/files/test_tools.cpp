// The pack writer, the digest tool and a start-up like the demo's, run as a
// user runs them: copies of the executables in a temporary directory, input
// files in another.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PackFixture.hpp"
#include "Process.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"

namespace fs = std::filesystem;
using testsupport::RunResult;

namespace {

// Runs program with the arguments from the working directory.
RunResult runTool(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& dir) {
    // argv[0] is the program path as given, and the caller's arguments follow in order. The second
    // argument to run is left empty.
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::run(argv, {}, dir);
}

// Splits on '\n' with getline. A trailing newline adds no empty element, so "ok.\n" counts as one
// line, and empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The unkeyed MD5 of the bytes, formatted by showMD5. The checker prints this form for each entry
// it reads back, so a match shows the entry came back unscrambled and whole. The int32 cast holds
// for these inputs, the largest of which is 5000 bytes.
std::string plainDigest(const std::vector<std::uint8_t>& bytes) {
    return files::md5::showMD5(
        files::md5::md5OfBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
}

// Each test gets two fresh temporary directories. bin holds copies of the three executables and is
// where the pack is written. work holds the input files and is every tool's working directory.
class Tools : public testing::Test {
protected:
    testsupport::TempDir bin;
    testsupport::TempDir work;
    fs::path writer, digest, checker;

    struct Input {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Input> inputs;

    void SetUp() override {
        writer = testsupport::installExecutable("packwriter", bin.path);
        digest = testsupport::installExecutable("packdigest", bin.path);
        checker = testsupport::installExecutable("packcheck", bin.path);
        // Filled with i*37 + i/256 truncated to a byte, so the bytes do not repeat with a short
        // period. For example, i = 300 gives 11100 + 1 = 11101, and 11101 mod 256 = 93.
        std::vector<std::uint8_t> large(5000);
        for (std::size_t i = 0; i < large.size(); ++i)
            large[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
        // The order matters: the writer keeps its argument order, and the tests index inputs[0] to
        // inputs[3] and step through the pack in this order. The inputs are a short text, bytes
        // with a zero, CR, LF and a byte above 127, a multi-block file, and a zero-length file.
        inputs = {
            {"Rec/params.txt", packtest::bytesOf("[]")},
            {"Shaders/odd.fsh", {'x', 0, 'y', 13, 10, 233}},
            {"Data/large.bin", large},
            {"Rec/empty.txt", {}},
        };
        for (const Input& in : inputs) testsupport::writeFile(work.path / in.name, in.bytes);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Input& in : inputs) out.push_back(in.name);
        return out;
    }

    // The pack sits in bin beside the executables, not in the working directory.
    fs::path pack() const { return bin.path / "stuff.dat"; }

    // Runs the writer with the relative input names, in order, from work.
    RunResult writeAll() { return runTool(writer, names(), work.path); }
};

}  // namespace

// The writer prints one "output =" line, four lines per input and a final "ok.". Four inputs
// therefore give 2 + 4*4 = 18 lines, and the digest line of input i is at index 4 + 4*i.
TEST_F(Tools, WriterOutputVerifiesAndReadsBack) {
    RunResult w = writeAll();
    ASSERT_EQ(w.status, 0) << w.out << w.err;
    std::vector<std::string> out = lines(w.out);
    ASSERT_EQ(out.size(), 2 + 4 * inputs.size()) << w.out;
    EXPECT_EQ(out.front(), "output = " + pack().string());
    EXPECT_EQ(out.back(), "ok.");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(out[1 + 4 * i], "processing " + inputs[i].name);
        EXPECT_EQ(out[2 + 4 * i], "size = " + std::to_string(inputs[i].bytes.size()));
        EXPECT_EQ(out[3 + 4 * i], "readed");
        EXPECT_EQ(out[4 + 4 * i].rfind(inputs[i].name + " -> ", 0), 0u) << out[4 + 4 * i];
    }
    // Index 16 is the digest line of the fourth, zero-length input. Its expected words are fixed
    // text, asserted to be the same whatever key the build uses.
    EXPECT_EQ(out[4 + 4 * 3], "Rec/empty.txt -> d98c1dd4:04b2008f:980980e9:7e42f8ec")
        << "the key plays no part for zero bytes";
    EXPECT_FALSE(fs::exists(work.path / "stuff.dat")) << "written beside the writer";

    // After the start-up check prints "oke", the checker reads each named entry and prints its
    // size and unkeyed MD5. The expected lines are built from the original input bytes.
    std::vector<std::string> args = names();
    RunResult c = runTool(checker, args, work.path);
    ASSERT_EQ(c.status, 0) << c.out << c.err;
    std::vector<std::string> got = lines(c.out);
    ASSERT_EQ(got.size(), 1 + inputs.size());
    EXPECT_EQ(got[0], "oke");
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(got[1 + i], inputs[i].name + ": " + std::to_string(inputs[i].bytes.size()) +
                                  " bytes " + plainDigest(inputs[i].bytes));
}

// Each pack entry is an 88-byte header followed by its data. The stored digest words are at offset
// 64 and the flag byte is at offset 80. The next entry starts at at + 88 + size; after the
// two-byte "[]" entry, for example, the second entry starts at 90.
TEST_F(Tools, DigestToolWriterLineAndStoredHashAgree) {
    RunResult w = writeAll();
    ASSERT_EQ(w.status, 0) << w.err;
    RunResult d = runTool(digest, names(), work.path);
    ASSERT_EQ(d.status, 0) << d.err;
    std::vector<std::string> digestLines = lines(d.out);
    ASSERT_EQ(digestLines.size(), inputs.size() + 1);
    EXPECT_EQ(digestLines.back(), "ok.");

    std::vector<std::string> writerLines = lines(w.out);
    std::vector<std::uint8_t> bytes = testsupport::readFile(pack());
    std::size_t at = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The digest tool's line, the writer's fourth line for the same input and the words stored
        // in the pack must all match.
        std::string stored = inputs[i].name + " -> " + packtest::wordsText(&bytes[at + 64]);
        EXPECT_EQ(digestLines[i], stored);
        EXPECT_EQ(writerLines[4 + 4 * i], stored);
        EXPECT_EQ(bytes[at + 80], 1) << "every entry scrambled";
        at += 88 + inputs[i].bytes.size();
    }
    // The entries fill the file exactly, with nothing before, between or after them.
    EXPECT_EQ(at, bytes.size());
}

TEST_F(Tools, IndependentReaderAgreesWithTheWriter) {
    ASSERT_EQ(writeAll().status, 0);
    std::ostringstream seeds;
    // The seed macros are streamed and read back as text so they can be passed as plain arguments
    // to the reference script, whatever their type.
    seeds << TOVEN_SCRAMBLE_KEY_SEED << ' ' << TOVEN_DIGEST_KEY_SEED;
    std::string s, dseed;
    std::istringstream(seeds.str()) >> s >> dseed;
    RunResult r = runTool("python3", {TOVEN_PACK_REFERENCE, "read", s, dseed, pack().string()},
                                work.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), inputs.size());
    // The reference reader prints one line per entry. The third is the 5000-byte entry, and it
    // must report flags=1.
    EXPECT_EQ(got[2].rfind("Data/large.bin 5000 ", 0), 0u) << got[2];
    EXPECT_NE(got[2].find(" flags=1"), std::string::npos);

    // And a pack written by that reference (plain and scrambled entries)
    // passes the start-up check and reads back.
    fs::remove(pack());
    // The reference writer takes name=path pairs after the seeds and the pack path.
    std::vector<std::string> args = {TOVEN_PACK_REFERENCE, "write", s, dseed, pack().string()};
    for (const auto& in : inputs) args.push_back(in.name + "=" + (work.path / in.name).string());
    ASSERT_EQ(runTool("python3", args, work.path).status, 0);
    // Asks for the large entry with a backslash. The checker echoes the name as given but finds
    // the entry stored as "Data/large.bin".
    RunResult c = runTool(checker, {"Shaders/odd.fsh", "Data\\large.bin"}, work.path);
    ASSERT_EQ(c.status, 0) << c.out << c.err;
    EXPECT_EQ(lines(c.out), (std::vector<std::string>{
                                "oke", "Shaders/odd.fsh: 6 bytes " + plainDigest(inputs[1].bytes),
                                "Data\\large.bin: 5000 bytes " + plainDigest(inputs[2].bytes)}));
}

// Flips bit 0x04 in the last data byte of each non-empty entry, one entry at a time, always
// starting from the good pack. The checker, run without arguments, must stop with status 1 and
// name the damaged entry. For "[]" the flipped byte is at 0 + 88 + 2 - 1 = 89. The empty entry has
// no byte to change, but the offset still advances past its header.
TEST_F(Tools, OneChangedByteInAnyEntryStopsTheStart) {
    ASSERT_EQ(writeAll().status, 0);
    const std::vector<std::uint8_t> good = testsupport::readFile(pack());
    std::size_t at = 0;
    for (const Input& in : inputs) {
        if (!in.bytes.empty()) {
            std::vector<std::uint8_t> bad = good;
            bad[at + 88 + in.bytes.size() - 1] ^= 0x04;
            testsupport::writeFile(pack(), bad);
            RunResult c = runTool(checker, {}, work.path);
            EXPECT_EQ(c.status, 1) << in.name;
            EXPECT_EQ(c.out, "data corrupted: " + in.name + "\n");
        }
        at += 88 + in.bytes.size();
    }
}

TEST_F(Tools, StartUpFindsThePackBesideTheExecutableOnly) {
    // A valid pack placed only in the working directory must not be found. The error names
    // bin/stuff.dat.
    testsupport::writeFile(work.path / "stuff.dat", packtest::buildPack({{"a", {1, 2}, 1}}));
    RunResult c = runTool(checker, {}, work.path);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out, "fatal error: file not found: " + bin.str() + "/stuff.dat\n")
        << "the working directory plays no part";

    testsupport::writeFile(pack(), packtest::buildPack({{"a", {1, 2}, 1}}));
    testsupport::TempDir elsewhere;
    // Run through a symbolic link in another directory, the checker still finds the pack in bin.
    // With --base it prints the base path before the start-up ("./") and after it (bin).
    fs::create_symlink(checker, elsewhere.path / "linked");
    RunResult b = runTool(elsewhere.path / "linked", {"--base"}, work.path);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, "base before: ./\noke\nbase after: " + bin.str() + "/\n")
        << "a symbolic link resolves to the real executable";
}

TEST_F(Tools, ReadersFailAfterStartUpWithTheirMessages) {
    ASSERT_EQ(writeAll().status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Both failures come after the start-up check has passed, so "oke" and any earlier entry lines
    // appear before the message. Reading a missing entry and seeking inside a scrambled entry each
    // end with status 1.
    const Case cases[] = {
        {{"Rec/params.txt", "Rec/missing.txt"}, "oke\nRec/params.txt: 2 bytes " +
                                                    plainDigest(inputs[0].bytes) +
                                                    "\nfatal error: file not found: Rec/missing.txt\n"},
        {{"--seek=Rec/params.txt"}, "oke\nseeking at encrypted data\n"},
    };
    for (const Case& c : cases) {
        RunResult r = runTool(checker, c.args, work.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
    }
}

// With no inputs, the writer still creates a zero-byte pack. The checker then fails reading the
// first entry header at offset 0.
TEST_F(Tools, WriterWithNothingToPackWritesAnEmptyFile) {
    RunResult w = runTool(writer, {}, work.path);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.out, "output = " + pack().string() + "\nok.\n");
    ASSERT_TRUE(fs::exists(pack()));
    EXPECT_EQ(fs::file_size(pack()), 0u);
    RunResult c = runTool(checker, {}, work.path);
    EXPECT_EQ(c.status, 1) << "an empty pack holds no entry";
    EXPECT_EQ(c.out.rfind("fatal error: pack entry header at offset 0 runs past the end", 0), 0u)
        << c.out;
}

TEST_F(Tools, WriterRefusesBadInputAndLeavesTheOldPack) {
    // The names are 61 and 60 bytes long, one over and exactly at the 60-byte limit.
    const std::string longName = "Rec/" + std::string(57, 'n');  // 61 bytes
    const std::string edgeName = "Rec/" + std::string(56, 'e');  // 60 bytes
    testsupport::writeFile(work.path / longName, {1});
    testsupport::writeFile(work.path / edgeName, {2});
    fs::create_directories(work.path / "Shaders/dir");
    {
        // 2^31 bytes, sparse: refused from its size, before reading.
        std::FILE* f = std::fopen((work.path / "huge").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
        // The file is extended to 2^31 bytes without writing data, so it costs no disk space. The
        // writer must refuse it from its size alone.
        fs::resize_file(work.path / "huge", 2147483648ull);
    }
    ASSERT_EQ(writeAll().status, 0);
    const std::vector<std::uint8_t> before = testsupport::readFile(pack());

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each bad input is paired with a good one where that matters. The check is that one bad
    // argument fails the whole run: status 1, a message on stderr, no "ok." and the earlier pack
    // byte for byte.
    const Case cases[] = {
        {{"Rec/params.txt", longName}, "entry name longer than 60 bytes: " + longName},
        {{"Rec/params.txt", "Rec/none.txt"}, "no such file: Rec/none.txt"},
        {{"Shaders/dir"}, "not a file: Shaders/dir"},
        {{"huge"}, "input of 2^31 bytes or more: huge"},
    };
    for (const Case& c : cases) {
        RunResult w = runTool(writer, c.args, work.path);
        EXPECT_EQ(w.status, 1) << c.message;
        EXPECT_EQ(w.err, "packwriter: " + c.message + "\n");
        EXPECT_EQ(w.out.find("ok."), std::string::npos) << w.out;
        EXPECT_EQ(testsupport::readFile(pack()), before) << "the old pack stays whole";
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(bin.path)) ++files;
        // bin holds the three executables and stuff.dat, so four entries means no leftover
        // temporary file.
        EXPECT_EQ(files, 4u) << "no temporary file left behind";
    }

    RunResult edge = runTool(writer, {edgeName}, work.path);
    ASSERT_EQ(edge.status, 0) << edge.err;
    std::vector<std::uint8_t> bytes = testsupport::readFile(pack());
    // The name length is stored at offset 0, and the name fills offsets 4 to 63 exactly.
    EXPECT_EQ(bytes[0], 60);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 64), edgeName) << "no zero byte after it";
}

// The digest tool prints the first file's line, stops at the missing one and never reaches the
// third file. It prints no "ok.".
TEST_F(Tools, DigestToolStopsAtAFileItCannotRead) {
    RunResult d = runTool(digest, {"Rec/params.txt", "Rec/none.txt", "Rec/empty.txt"}, work.path);
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(lines(d.out).size(), 1u) << d.out;
    EXPECT_EQ(d.err.rfind("packdigest: cannot open Rec/none.txt", 0), 0u) << d.err;
}

// Files under /proc report a size of 0 (or a guess): both tools read every
// file to its end.
TEST_F(Tools, ToolsReadFilesToTheirEnd) {
    // The copy in work has a real size. The digest of the /proc file must equal the copy's digest,
    // and substr(11) drops the 11-character "version -> " prefix.
    const std::vector<std::uint8_t> content = testsupport::readFile("/proc/version");
    ASSERT_FALSE(content.empty());
    testsupport::writeFile(work.path / "version", content);
    RunResult d = runTool(digest, {"/proc/version", "version"}, work.path);
    ASSERT_EQ(d.status, 0) << d.err;
    std::vector<std::string> got = lines(d.out);
    ASSERT_EQ(got.size(), 3u) << d.out;
    ASSERT_EQ(got[1].rfind("version -> ", 0), 0u);
    EXPECT_EQ(got[0], "/proc/version -> " + got[1].substr(11));

    RunResult w = runTool(writer, {"/proc/version"}, work.path);
    ASSERT_EQ(w.status, 0) << w.err;
    std::vector<std::string> out = lines(w.out);
    // One input gives 2 + 4 = 6 writer lines. The "size =" line must show the bytes actually read.
    ASSERT_EQ(out.size(), 6u) << w.out;
    EXPECT_EQ(out[2], "size = " + std::to_string(content.size()));
    RunResult c = runTool(checker, {"/proc/version"}, work.path);
    ASSERT_EQ(c.status, 0) << c.out << c.err;
    EXPECT_EQ(lines(c.out).back(),
              "/proc/version: " + std::to_string(content.size()) + " bytes " + plainDigest(content));
}

// A FIFO would block open() until a writer came, and a device can read for
// ever: the tools and the start-up refuse what is not a regular file at once.
TEST_F(Tools, SpecialFilesAreRefusedWithoutWaiting) {
    ASSERT_EQ(writeAll().status, 0);
    const fs::path fifo = work.path / "fifo";
    // Each run is wrapped in timeout 20, which would end it with status 124, so a tool blocked on
    // open or read shows up as a wrong status instead of a hung test.
    ASSERT_EQ(runTool("/usr/bin/mkfifo", {fifo.string()}, work.path).status, 0);
    struct Case {
        fs::path program;
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    // Expected stdout is a prefix, checked with rfind at 0. The digest tool prints earlier files'
    // lines and the writer its "output =" line before refusing.
    const Case cases[] = {
        {digest, {"Rec/params.txt", "fifo"}, "Rec/params.txt -> ", "packdigest: cannot read fifo: not a file\n"},
        {digest, {"/dev/zero"}, "", "packdigest: cannot read /dev/zero: not a file\n"},
        {writer, {"Rec/params.txt", "fifo"}, "output = ", "packwriter: not a file: fifo\n"},
        {checker, {}, "fatal error: file not found: " + pack().string() + "\n", ""},
    };
    const std::vector<std::uint8_t> before = testsupport::readFile(pack());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.filename().string() + " " + (c.args.empty() ? "" : c.args.back()));
        // Only the checker case, which is last, replaces the pack with a FIFO. The earlier cases
        // still see the real pack.
        if (c.program == checker) {
            fs::remove(pack());
            ASSERT_EQ(runTool("/usr/bin/mkfifo", {pack().string()}, work.path).status, 0);
        }
        std::vector<std::string> args{"20", c.program.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runTool("/usr/bin/timeout", args, work.path);
        EXPECT_EQ(r.status, 1) << "124: still waiting after 20 s";
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("ok."), std::string::npos) << r.out;
        EXPECT_EQ(r.err, c.err);
        if (c.program == writer) {
            EXPECT_EQ(testsupport::readFile(pack()), before) << "the old pack stays whole";
        }
    }
}

// The writer stopped while it writes: its temporary file goes with it and
// the old pack stays as it was. SIGXFSZ is ignored, so a size limit fails the
// write (and the writer) with a message, and a stray SIGXFSZ changes nothing.
TEST_F(Tools, WriterStoppedBySignalLeavesNoTemporaryFile) {
    ASSERT_EQ(writeAll().status, 0);
    const std::vector<std::uint8_t> before = testsupport::readFile(pack());
    // A sparse 128 MiB input gives the writer enough work that a signal arrives while it is still
    // busy.
    fs::resize_file([&] {
        testsupport::writeFile(work.path / "big", {});
        return work.path / "big";
    }(), std::uintmax_t{128} << 20);
    // Started with every signal at its default: a shell's background job
    // starts with interrupts and quits ignored, and Python ignores broken
    // pipes, and the writer keeps what it is given ignored.
    const std::string start =
        "ulimit -c 0; python3 -c 'import os, signal, sys\n"
        "for s in (signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE, signal.SIGXFSZ): signal.signal(s, signal.SIG_DFL)\n"
        "os.execv(sys.argv[1], sys.argv[1:])' '" +
        writer.string() + "' Rec/params.txt big";
    // Signalled as soon as it starts on the big input, which takes it a while
    // to read, digest and write.
    auto killed = [&](const std::string& signal) {
        // Starts the writer in the background with its output in a file and polls until it prints
        // "processing big". It then sends the signal, waits, and prints the writer's exit status.
        // A status over 128 means death by signal 128 less than that: INT 2 gives 130, TERM 15
        // gives 143, HUP 1 gives 129, QUIT 3 gives 131 and PIPE 13 gives 141.
        return start + " > out 2>&1 & pid=$!; until grep -q '^processing big' out; do sleep 0.01; done; kill -" +
               signal + " $pid; wait $pid; echo $?";
    };
    struct Case {
        std::string what;
        std::string script;
        std::string status;  // the writer's exit status
        std::string message;  // the last line of its output
    };
    const std::string tooLarge = "packwriter: cannot write " + pack().string() + ": File too large";
    const Case cases[] = {
        {"SIGINT", killed("INT"), "130", ""},
        {"SIGTERM", killed("TERM"), "143", ""},
        {"SIGHUP", killed("HUP"), "129", ""},
        {"SIGQUIT", killed("QUIT"), "131", ""},
        {"SIGPIPE", killed("PIPE"), "141", ""},
        {"a reader that stops at the first byte", "(" + start + "; echo $? > status) | head -c 1 > /dev/null; cat status",
         "141", ""},
        {"a size limit of 1 MiB", "(ulimit -f 2048; " + start + " > out 2>&1; echo $?); tail -n 1 out", "1", tooLarge},
        {"a stray SIGXFSZ", killed("XFSZ"), "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Status 0 only means the script ran within 60 seconds. The writer's own status is the
        // first line of the output.
        RunResult r = runTool("/usr/bin/timeout", {"60", "/bin/sh", "-c", c.script}, work.path);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.status + "\n" + (c.message.empty() ? "" : c.message + "\n"));
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(bin.path)) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"packcheck", "packdigest", "packwriter", "stuff.dat"}));
        // Only the stray SIGXFSZ lets the writer finish. Its new pack is replaced with the old one
        // so the next case compares against the same bytes.
        if (c.status == "0") {
            EXPECT_NE(testsupport::readFile(pack()), before) << "written to its end";
            testsupport::writeFile(pack(), before);
        } else {
            EXPECT_EQ(testsupport::readFile(pack()), before);
        }
    }
}

// The pack replaced keeps the old one's permission bits.
TEST_F(Tools, WriterKeepsThePacksMode) {
    ASSERT_EQ(writeAll().status, 0);
    // The pack is set to mode 0600 between two writes, and the second write must keep it.
    fs::permissions(pack(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(writeAll().status, 0);
    EXPECT_EQ(fs::status(pack()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
