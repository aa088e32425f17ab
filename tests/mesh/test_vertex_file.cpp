/*
 * Tests the binary vertex-array file format in both directions. Input files are built by hand with
 * record and file. They are read from a memory stream, through a pipe, and by name from Data/ with
 * loadVertexArrays. Each read is reduced to an Outcome so that objects and failure messages
 * compare the same way. The writer tests check the exact bytes, that a refused object stops every
 * byte from being written, and that writeVertexArraysFile replaces its target whole, keeps the
 * target's mode and leaves no temporary file beside it.
 */
#include "mesh/VertexArrayFile.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>
#include <variant>

#include "Caught.hpp"
#include "Files.hpp"
#include "MeshFixture.hpp"
#include "Process.hpp"
#include "util/Failure.hpp"
#include "util/ReplaceFile.hpp"

using namespace mesh;
using testsupport::messageOf;
using namespace meshtest;

namespace {

// One object as the reader should give it back.
struct Object {
    // True whenever vaTexCoords is present, even when that array is empty, as in the n = 0 case
    // with flag 1.
    bool withTexCoords;
    std::int32_t count;
    std::vector<float> positions, normals, texCoords;
};

// An object record in the file form: flag, n, then the given floats.
Bytes record(std::int32_t flag, std::int32_t n, const std::vector<float>& floats = {}) {
    // The floats follow the two int32 values with no padding, so a record is 8 + 4 * floats.size()
    // bytes; record(0, 2, 12 floats) is 56 bytes.
    Bytes b;
    putI32(b, flag);
    putI32(b, n);
    for (float f : floats) putF32(b, f);
    return b;
}

// The count is written as given and need not match records.size(), which lets cases claim more or
// fewer objects than follow; trailing bytes are 0xAB so a reader that stops early leaves visible
// data unread. file(1, {record(0, 0)}) is 12 bytes.
Bytes file(std::int32_t count, const std::vector<Bytes>& records, std::size_t trailing = 0) {
    Bytes b;
    putI32(b, count);
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    b.insert(b.end(), trailing, 0xAB);
    return b;
}

// Consecutive small whole numbers from from, e.g. iota(1, 6) is 1 to 6, so every value is exact
// and float comparisons are exact too.
std::vector<float> iota(float from, int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(from + static_cast<float>(i));
    return v;
}

std::vector<float> concat(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Besides converting, it checks on every successful read that positions and normals each hold
// exactly three floats, 12 bytes, per vertex: a count of 2 means 24 bytes each.
std::vector<Object> objectsOf(const std::vector<VertexArrays>& read) {
    std::vector<Object> out;
    for (const VertexArrays& va : read) {
        Object o{va.vaTexCoords.has_value(), va.vaCount, floatsOf(va.vaPositions), floatsOf(va.vaNormals), {}};
        if (va.vaTexCoords) o.texCoords = floatsOf(*va.vaTexCoords);
        EXPECT_EQ(va.vaPositions.byteSize(), 12u * static_cast<std::size_t>(va.vaCount));
        EXPECT_EQ(va.vaNormals.byteSize(), 12u * static_cast<std::size_t>(va.vaCount));
        out.push_back(std::move(o));
    }
    return out;
}

// EXPECT_EQ on Outcome needs this, since std::variant compares the held vectors element by element
// with it.
bool operator==(const Object& a, const Object& b) {
    return a.withTexCoords == b.withTexCoords && a.count == b.count && a.positions == b.positions &&
           a.normals == b.normals && a.texCoords == b.texCoords;
}

// The result of a read: the objects, or the failure's kind and message.
using Outcome = std::variant<std::vector<Object>, std::string>;

// Only IoError and FatalError become messages, each prefixed with its kind; any other exception
// escapes and fails the test.
Outcome outcomeOf(const std::function<std::vector<VertexArrays>()>& read) {
    try {
        return objectsOf(read());
    } catch (const IoError& e) {
        return std::string("IoError: ") + e.what();
    } catch (const failure::FatalError& e) {
        return std::string("FatalError: ") + e.what();
    }
}

// Reads the bytes through a pipe, which has no length to check counts against.
Outcome throughPipe(const Bytes& bytes, const std::string& name) {
    std::signal(SIGPIPE, SIG_IGN);  // the reader may stop before the writer is done
    int fds[2];
    if (::pipe(fds) != 0) return std::string("no pipe");
    // The writer has its own thread because a pipe holds a bounded amount, so writing everything
    // before reading could block. It loops because write may accept only part of the buffer, stops
    // on any error, and closes the write end so the reader sees end of file.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::FILE* in = ::fdopen(fds[0], "rb");
    Outcome out = outcomeOf([&] { return readVertexArrays(in, name); });
    // The read end is closed before the join so that a writer still blocked on a full pipe, after
    // the reader stopped early, gets an error and finishes; joining first could wait forever.
    std::fclose(in);
    writer.join();
    return out;
}

// Each case runs three ways: from memory, through a pipe and from Data/case. Record sizes behind
// the messages: after the 8-byte flag and count, a plain object holds 24 bytes per vertex and a
// textured one 32. So truncated positions with n = 2 want 48 bytes at offset 12, and one textured
// vertex wants 32 but finds 28. Flag 2 with n = 1 has its 24 bytes read before the FatalError,
// while with only 12 bytes the end of file comes first.
TEST(VertexArrayFile, ReaderCases) {
    const std::vector<float> p2 = iota(1, 6), n2 = iota(10, 6), t2 = iota(20, 4);
    // The vertex limit 178956970 is the largest n with 12 * n below 2^31, since 178956971 * 12 =
    // 2147483652; 178956970 plain vertices need 24 * n = 4294967280 bytes. Cases marked false
    // depend on the stream length, which a pipe lacks, so for them only the start of the
    // end-of-file message is compared; for example, 1000 records of at least 8 bytes need 8000
    // bytes but only 8 follow the count.
    struct Case {
        const char* what;
        Bytes bytes;
        Outcome expected;
        bool pipeSaysTheSame = true;  // messages that do not depend on knowing the length
    } cases[] = {
        {"count 0, bytes after it unread", file(0, {record(2, -7)}), std::vector<Object>{}},
        {"negative count", file(-5, {}, 40), std::vector<Object>{}},
        {"n = 0 with texture coordinates", file(1, {record(1, 0)}), std::vector<Object>{{true, 0, {}, {}, {}}}},
        {"n = 0 without", file(1, {record(0, 0)}), std::vector<Object>{{false, 0, {}, {}, {}}}},
        {"two objects in file order", file(2, {record(1, 2, concat({p2, n2, t2})), record(0, 1, {7, 8, 9, 4, 5, 6})}),
         std::vector<Object>{{true, 2, p2, n2, t2}, {false, 1, {7, 8, 9}, {4, 5, 6}, {}}}},
        {"trailing bytes ignored", file(1, {record(0, 2, concat({p2, n2}))}, 13),
         std::vector<Object>{{false, 2, p2, n2, {}}}},
        {"flag 2 after its arrays", file(1, {record(2, 1, {1, 2, 3, 4, 5, 6})}),
         std::string("FatalError: Mesh:(294,18)-(299,22): Non-exhaustive patterns in case\n")},
        {"flag 2 whose arrays are missing", file(1, {record(2, 1, {1, 2, 3})}),
         std::string("IoError: F: unexpected end of file at offset 12 (the arrays of object 1: 24 bytes, 12 remain)"),
         false},
        {"empty file", Bytes{}, std::string("IoError: F: unexpected end of file at offset 0 (the object count: 4 bytes, 0 remain)")},
        {"short count", Bytes{1, 0}, std::string("IoError: F: unexpected end of file at offset 0 (the object count: 4 bytes, 2 remain)")},
        {"more objects than bytes", file(1000, {record(0, 0)}),
         std::string("IoError: F: unexpected end of file at offset 4 (1000 object records of 8 bytes or more: 8000 bytes, 8 remain)"),
         false},
        {"truncated positions", file(1, {record(0, 2, {1, 2, 3})}),
         std::string("IoError: F: unexpected end of file at offset 12 (the arrays of object 1: 48 bytes, 12 remain)"), false},
        {"truncated texture coordinates", file(1, {record(1, 1, {1, 2, 3, 4, 5, 6, 7})}),
         std::string("IoError: F: unexpected end of file at offset 12 (the arrays of object 1: 32 bytes, 28 remain)"), false},
        {"second object cut after its flag", file(2, {record(0, 1, {1, 2, 3, 4, 5, 6})}, 4),
         std::string("IoError: F: unexpected end of file at offset 40 (the vertex count of object 2: 4 bytes, 0 remain)")},
        {"n = -1", file(1, {record(0, -1)}, 64),
         std::string("IoError: F: offset 4: object 1 has a negative vertex count -1")},
        {"n = 2^30", file(1, {record(0, 1 << 30)}, 64),
         std::string("IoError: F: offset 4: object 1 has 1073741824 vertices, more than 178956970 (arrays of 2^31 bytes or more)")},
        {"n = 178956971", file(1, {record(1, 178956971)}),
         std::string("IoError: F: offset 4: object 1 has 178956971 vertices, more than 178956970 (arrays of 2^31 bytes or more)")},
        {"n = 178956970 in a short file", file(1, {record(0, 178956970)}),
         std::string("IoError: F: unexpected end of file at offset 12 (the arrays of object 1: 4294967280 bytes, 0 remain)"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream stream(c.bytes);
        // The name "F" appears in every message, so the same expected strings serve the load below
        // after a rename.
        EXPECT_EQ(outcomeOf([&] { return readVertexArrays(stream.get(), "F"); }), c.expected);

        // The second object cut after its flag still matches through the pipe: 4 + 8 + 24 = 36
        // bytes, plus the 4 trailing bytes read as a flag, puts the missing vertex count at offset
        // 40 either way.
        Outcome piped = throughPipe(c.bytes, "F");
        if (c.pipeSaysTheSame) {
            EXPECT_EQ(piped, c.expected);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(piped));
            // rfind from position 0 checks for a prefix: it returns 0 only when the message starts
            // with that text.
            EXPECT_EQ(std::get<std::string>(piped).rfind("IoError: F: unexpected end of file at offset ", 0), 0u)
                << std::get<std::string>(piped);
        }

        // A new scratch directory for each case, so Data/case never keeps bytes from the previous
        // case.
        ScratchDir dir;
        dir.write("Data/case", c.bytes);
        // loadVertexArrays takes a name relative to Data/ and reports the path Data/case where the
        // stream reads report F.
        Outcome loaded = outcomeOf([] { return loadVertexArrays("case"); });
        if (auto* message = std::get_if<std::string>(&c.expected)) {
            std::string named = *message;
            // Only the first ": F: " is replaced, five characters, turning "IoError: F: offset 4"
            // into "IoError: Data/case: offset 4".
            if (auto at = named.find(": F: "); at != std::string::npos) named.replace(at, 5, ": Data/case: ");
            EXPECT_EQ(loaded, Outcome(named));
        } else {
            EXPECT_EQ(loaded, c.expected);
        }
    }
}

TEST(VertexArrayFile, ReadStartsAtTheStreamPositionAndLeavesItAfterTheLastRecord) {
    // Three bytes come before the file and five after it. After the seek to 3, the read must take
    // exactly the count, one flag and vertex count, and 24 array bytes, ending at 3 + 4 + 8 + 24 =
    // 39 with the trailing bytes unread.
    Bytes bytes = {9, 9, 9};
    Bytes body = file(1, {record(0, 1, {1, 2, 3, 4, 5, 6})}, 5);
    bytes.insert(bytes.end(), body.begin(), body.end());
    MemoryStream stream(bytes);
    std::fseek(stream.get(), 3, SEEK_SET);
    EXPECT_EQ(objectsOf(readVertexArrays(stream.get())).size(), 1u);
    EXPECT_EQ(std::ftell(stream.get()), 3 + 4 + 8 + 24);
}

TEST(VertexArrayFile, LargeArraysThroughAPipeGrowWithTheData) {
    const int n = 100000;  // 2.4 MB of arrays, past the first chunk of the growing read
    std::vector<float> p = iota(0, 3 * n), q = iota(0.5f, 3 * n);
    // One plain object: 4 + 8 + 2 * 1200000 bytes.
    Bytes bytes = file(1, {record(0, n, concat({p, q}))});
    EXPECT_EQ(throughPipe(bytes, "P"), Outcome(std::vector<Object>{{false, n, p, q, {}}}));
    // Dropping the last byte leaves the normals, which start at 12 + 1200000 = 1200012, one byte
    // short; through the pipe the message names the normals, where the memory reads above name the
    // arrays.
    bytes.pop_back();
    EXPECT_EQ(throughPipe(bytes, "P"),
              Outcome(std::string("IoError: P: unexpected end of file at offset 1200012 (the normals of object 1: "
                                  "1200000 bytes, 1199999 remain)")));
}

// A missing path, a directory and a FIFO are all refused, each with the openBinaryFile prefix and
// the path under Data/.
TEST(VertexArrayFile, LoadRefusesWhatIsNotARegularFile) {
    ScratchDir dir;
    EXPECT_EQ(messageOf<IoError>([] { loadVertexArrays("missing"); }),
              "Data/missing: openBinaryFile: No such file or directory");
    std::filesystem::create_directory("Data/folder");
    EXPECT_EQ(messageOf<IoError>([] { loadVertexArrays("folder"); }), "Data/folder: openBinaryFile: not a regular file");
    // mkfifo returns 0 on success; the FIFO is then reported as not a regular file.
    ASSERT_EQ(::mkfifo("Data/fifo", 0600), 0);
    EXPECT_EQ(messageOf<IoError>([] { loadVertexArrays("fifo"); }), "Data/fifo: openBinaryFile: not a regular file");
    // The name is used unchanged under Data/, relative to the working directory.
    std::filesystem::create_directory("Data/sub");
    dir.write("Data/sub/x.va", file(0, {}));
    EXPECT_TRUE(loadVertexArrays("sub/x.va").empty());
}

// ---- writer -----------------------------------------------------------------

TEST(VertexArrayFile, WriterBytes) {
    // Whole numbers and binary fractions, so every float is exact and the bytes can be compared
    // directly.
    const std::vector<float> p = {1, 2, 3, 4, 5, 6}, n = {0, 0, 1, 0, 1, 0}, t = {0.25f, 0.5f, 0.75f, 1};
    // No objects: only the count 0, four zero bytes.
    EXPECT_EQ(written([](std::FILE* f) { writeVertexArrays(f, {}); }), (Bytes{0, 0, 0, 0}));

    std::vector<VertexArrays> plain;
    plain.push_back(makeArrays(p, n));
    // One plain object of two vertices: count 4, flag and vertex count 8, positions 24 and normals
    // 24, 60 bytes.
    Bytes sixty = written([&](std::FILE* f) { writeVertexArrays(f, plain); });
    EXPECT_EQ(sixty, file(1, {record(0, 2, concat({p, n}))}));
    EXPECT_EQ(sixty.size(), 60u);

    std::vector<VertexArrays> textured;
    textured.push_back(makeArrays(p, n, t));
    // With texture coordinates the flag is 1 and 2 * 2 more floats follow, 16 bytes: 76.
    Bytes seventySix = written([&](std::FILE* f) { writeVertexArrays(f, textured); });
    EXPECT_EQ(seventySix, file(1, {record(1, 2, concat({p, n, t}))}));
    EXPECT_EQ(seventySix.size(), 76u);

    std::vector<VertexArrays> empty;
    empty.push_back(makeArrays({}, {}, std::vector<float>{}));
    // An empty but present texture array still gives flag 1 with vertex count 0.
    EXPECT_EQ(written([&](std::FILE* f) { writeVertexArrays(f, empty); }), file(1, {record(1, 0)}));

    // Integers are little-endian two's complement: 1 is 01 00 00 00 and -1 is four 0xFF.
    EXPECT_EQ(written([](std::FILE* f) { hPutInt32(f, 1); }), (Bytes{0x01, 0, 0, 0}));
    EXPECT_EQ(written([](std::FILE* f) { hPutInt32(f, -1); }), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // 1.0f is the IEEE 754 pattern 0x3F800000, written low byte first.
    EXPECT_EQ(written([](std::FILE* f) { hPutValue(f, 1.0f); }), (Bytes{0, 0, 0x80, 0x3F}));
}

TEST(VertexArrayFile, WriteThenReadRoundTripsByteForByte) {
    std::vector<VertexArrays> objects;
    // -0.0f and the subnormal 3e-40f are compared as bytes, since float equality would treat -0.0f
    // as equal to 0.0f.
    objects.push_back(makeArrays({1.5f, -0.0f, 3e-40f}, {0, 0, 1}, std::vector<float>{0.5f, 0.25f}));
    // An object with no vertices and no texture array.
    objects.push_back(makeArrays({}, {}));
    objects.push_back(makeArrays(iota(-3, 9), iota(7, 9)));
    Bytes bytes = written([&](std::FILE* f) { writeVertexArrays(f, objects); });

    MemoryStream stream(bytes);
    std::vector<VertexArrays> back = readVertexArrays(stream.get());
    ASSERT_EQ(back.size(), objects.size());
    for (std::size_t k = 0; k < back.size(); ++k) {
        EXPECT_EQ(back[k].vaCount, objects[k].vaCount);
        EXPECT_EQ(bytesOf(back[k].vaPositions), bytesOf(objects[k].vaPositions));
        EXPECT_EQ(bytesOf(back[k].vaNormals), bytesOf(objects[k].vaNormals));
        ASSERT_EQ(back[k].vaTexCoords.has_value(), objects[k].vaTexCoords.has_value());
        if (back[k].vaTexCoords) {
            EXPECT_EQ(bytesOf(*back[k].vaTexCoords), bytesOf(*objects[k].vaTexCoords));
        }
    }
    // Writing what was read must give the same bytes again.
    EXPECT_EQ(written([&](std::FILE* f) { writeVertexArrays(f, back); }), bytes);
}

TEST(VertexArrayFile, WriterChecksEveryObjectBeforeTheFirstByte) {
    std::vector<VertexArrays> objects;
    objects.push_back(makeArrays({1, 2, 3}, {0, 0, 1}));
    objects.push_back(makeArrays({1, 2, 3}, {0, 0, 1}));
    // Object 1 is valid and object 2 is not, to show the refusal comes before object 1 is written.
    objects[1].vaCount = -2;
    Bytes out;
    // -24 is 12 * -2, the position buffer size that count would mean.
    EXPECT_EQ(messageOf<IoError>([&] { out = written([&](std::FILE* f) { writeVertexArrays(f, objects, "S"); }); }),
              "S: hPutBuf: illegal buffer size (-24) of object 2 (vertex count -2); nothing written");
    objects[1].vaCount = 2;  // more than its buffers hold
    EXPECT_EQ(messageOf<failure::ErrorReport>([&] { written([&](std::FILE* f) { writeVertexArrays(f, objects); }); }),
              "writeVertexArrays: object 2: position buffer of 12 bytes holds fewer than 2 vertices");
    char* data = nullptr;
    std::size_t size = 0;
    // open_memstream shows what reached the stream: size stays 0 after the flush when the refusal
    // came before any byte.
    std::FILE* f = ::open_memstream(&data, &size);
    EXPECT_THROW(writeVertexArrays(f, objects), failure::ErrorReport);
    std::fflush(f);
    EXPECT_EQ(size, 0u);
    std::fclose(f);
    std::free(data);

    objects[1].vaCount = 1;
    // One vertex needs 2 floats, 8 bytes, of texture coordinates; the buffer holds only 4.
    objects[1].vaTexCoords = VertexBuffer::allocate(4);
    EXPECT_EQ(messageOf<failure::ErrorReport>([&] { written([&](std::FILE* f2) { writeVertexArrays(f2, objects); }); }),
              "writeVertexArrays: object 2: texture-coordinate buffer of 4 bytes holds fewer than 1 vertices");
}

TEST(VertexArrayFile, RefusedWritesAndShortValues) {
    ScratchDir dir;
    dir.write("readonly", {});
    // Opened only for reading, so every write fails with EBADF; the message carries the given
    // name, or none for hPutInt32.
    std::FILE* f = std::fopen("readonly", "rb");
    std::vector<VertexArrays> none;
    EXPECT_EQ(messageOf<IoError>([&] { writeVertexArrays(f, none, "readonly"); }),
              "readonly: hPutBuf: Bad file descriptor");
    EXPECT_EQ(messageOf<IoError>([&] { hPutInt32(f, 7); }), "hPutBuf: Bad file descriptor");
    std::fclose(f);

    // Three bytes are one short of a float.
    MemoryStream three(Bytes{1, 2, 3});
    EXPECT_EQ(messageOf<IoError>([&] { hGetValue<float>(three.get()); }), "hGetValue: unexpected end of file");
    // file(0, {}, 0) is four zero bytes: the first int32 reads 0 and the second finds end of file.
    MemoryStream vec(file(0, {}, 0));
    EXPECT_EQ(hGetInt32(vec.get()), 0);
    EXPECT_EQ(messageOf<IoError>([&] { hGetInt32(vec.get()); }), "hGetInt32: unexpected end of file");

    Bytes v;
    putF32(v, 1.0f);
    putF32(v, -2.0f);
    putF32(v, 0.5f);
    MemoryStream vs(v);
    // A Vec3 reads as three consecutive floats.
    EXPECT_EQ(hGetValue<vectors::Vec3>(vs.get()), vectors::Vec3(1.0f, -2.0f, 0.5f));
}

TEST(VertexArrayFile, FileWriterReplacesThePathWholeOrNotAtAll) {
    ScratchDir dir;
    std::vector<VertexArrays> objects;
    objects.push_back(makeArrays({1, 2, 3, 4, 5, 6}, {0, 0, 1, 0, 1, 0}));
    writeVertexArraysFile("Data/out", objects);
    Bytes expected = written([&](std::FILE* f) { writeVertexArrays(f, objects); });
    // The file written by path loads back by its name under Data/.
    EXPECT_EQ(objectsOf(loadVertexArrays("out")).size(), 1u);
    EXPECT_EQ(std::filesystem::file_size("Data/out"), expected.size());
    // A refused object leaves the old file as it was and no temporary behind.
    objects.push_back(makeArrays({}, {}));
    objects.back().vaCount = -1;
    // vaCount -1 is refused before Data/out is touched.
    EXPECT_THROW(writeVertexArraysFile("Data/out", objects), IoError);
    EXPECT_EQ(std::filesystem::file_size("Data/out"), expected.size());
    // Only out remains in Data, so no temporary is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data"), {}), 1);
    // The new file gets the permissions of a newly created file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The mask was read by setting it to 0 and restoring it; with a mask of 022, 0666 & ~022 gives
    // 0644.
    EXPECT_EQ(std::filesystem::status("Data/out").permissions(),
              static_cast<std::filesystem::perms>(0666 & ~mask));
    // A missing directory fails at open, with the path as given.
    EXPECT_EQ(messageOf<IoError>([&] { writeVertexArraysFile("nowhere/out", {}); }),
              "nowhere/out: openBinaryFile: No such file or directory");
}

// The file writer writes where an open for writing would, keeps the old
// file's mode, and reports each failure in its own form.
TEST(VertexArrayFile, FileWriterFollowsLinksKeepsTheModeAndReportsFailures) {
    ScratchDir dir;
    std::vector<VertexArrays> objects;
    objects.push_back(makeArrays({1, 2, 3, 4, 5, 6}, {0, 0, 1, 0, 1, 0}));
    const Bytes expected = written([&](std::FILE* f) { writeVertexArrays(f, objects); });
    const Bytes old{'o', 'l', 'd'};
    dir.write("Data/out", old);
    // Mode 0600 differs from what a new file would get, so keeping it shows in the check below.
    ASSERT_EQ(::chmod("Data/out", 0600), 0);
    std::filesystem::create_symlink("out", "Data/link");
    // loop1 and loop2 point at each other, so opening either one exceeds the symbolic-link limit.
    std::filesystem::create_symlink("loop2", "Data/loop1");
    std::filesystem::create_symlink("loop1", "Data/loop2");

    // Beyond the size limit (SIGXFSZ ignored, in a child): the old file stays.
    const int rc = testsupport::inChild([&] {
        // In the child, the 16-byte file size limit is below the 60 bytes to write, so the write
        // fails with EFBIG. Return code 3 marks a failed setrlimit and 4 a wrong message.
        util::replacefile::failWritesAtSizeLimit();
        const rlimit limit{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        const std::string got = messageOf<IoError>([&] { writeVertexArraysFile("Data/link", objects); });
        // The child prints what it got so a mismatch shows in the test output.
        std::fprintf(stderr, "child: %s\n", got.c_str());
        return got == "Data/link: hPutBuf: File too large" ? 0 : 4;
    });
    EXPECT_EQ(rc, 0);
    // The three old bytes survive the failed write.
    EXPECT_EQ(testsupport::readFile("Data/out"), old);

    // Writing through the link replaces its target, out, not the link itself, and keeps the 0600
    // mode.
    writeVertexArraysFile("Data/link", objects);
    EXPECT_TRUE(std::filesystem::is_symlink("Data/link"));
    EXPECT_EQ(testsupport::readFile("Data/out"), expected);
    EXPECT_EQ(std::filesystem::status("Data/out").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(messageOf<IoError>([&] { writeVertexArraysFile("Data/loop1", objects); }),
              "Data/loop1: openBinaryFile: Too many levels of symbolic links");
    // out, link, loop1 and loop2 make four entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Data"), {}), 4) << "no temporary left";
}

}  // namespace
