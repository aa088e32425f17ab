/*
 * Tests scanPackEntries on packs built in memory, where each entry is an 88-byte header followed
 * by its data. The scan returns one File per header in file order, with data offset, length,
 * format and digest. As the damage cases show, a header holds the name length at byte 0, a digest
 * byte at 64, the flags word at 80 and the data length at 84. Any digest mismatch or malformed
 * header ends the process with one line and status 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PackFixture.hpp"
#include "files/Packed.hpp"

using namespace files::packed;
using packtest::buildPack;
using packtest::bytesOf;
using packtest::Entry;

namespace {

std::vector<File> scan(std::vector<std::uint8_t>& pack) {
    // Scans the whole buffer, whose size is passed as a 32-bit count.
    return scanPackEntries(static_cast<std::int32_t>(pack.size()), pack.data(), 0);
}

void putWord(std::vector<std::uint8_t>& pack, std::size_t at, std::uint32_t v) {
    // Stores v little-endian at byte at, overwriting one header word.
    for (int i = 0; i < 4; ++i) pack[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(Scan, EntriesInFileOrderWithTheirDataOffsets) {
    std::vector<std::uint8_t> pack = buildPack({
        {"Shaders/a.vsh", bytesOf("void main() {}\n"), 1},
        {"Rec/params.txt", bytesOf("[]"), 0},  // stored plain
        {"Data/empty", {}, 1},
        {"Shaders/a.vsh", bytesOf("second of the name"), 1},
    });
    const std::vector<std::uint8_t> before = pack;
    std::vector<File> table = scan(pack);
    ASSERT_EQ(table.size(), 4u);
    const char* names[] = {"Shaders/a.vsh", "Rec/params.txt", "Data/empty", "Shaders/a.vsh"};
    // Each data offset is the previous data end plus 88, so the second is 88 + 15 + 88 = 191. The
    // empty third entry's data offset equals the fourth header's position.
    const std::int32_t offsets[] = {88, 88 + 15 + 88, 88 + 15 + 88 + 2 + 88,
                                    88 + 15 + 88 + 2 + 88 + 0 + 88};
    const std::int32_t lengths[] = {15, 2, 0, 18};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].f_name, names[i]);
        EXPECT_EQ(table[i].f_offset, offsets[i]);
        EXPECT_EQ(table[i].f_len, lengths[i]);
    }
    EXPECT_EQ(table[1].f_format, (Format{false, false}));
    EXPECT_EQ(pack, before) << "the scan leaves the buffer as it found it";
}

TEST(Scan, SameContentScrambledOrPlainHasOneDigest) {
    std::vector<std::uint8_t> pack =
        buildPack({{"x", bytesOf("same bytes"), 1}, {"y", bytesOf("same bytes"), 0}});
    std::vector<File> table = scan(pack);
    ASSERT_EQ(table.size(), 2u);
    // The digest covers the plain content, so storing an entry scrambled does not change it.
    EXPECT_EQ(table[0].f_hash, table[1].f_hash);
}

TEST(Scan, OneEmptyEntryIsAWholePack) {
    std::vector<std::uint8_t> pack = buildPack({{"e", {}, 1}});
    // An empty entry is a lone 88-byte header, and its data offset points at the end of the pack.
    ASSERT_EQ(pack.size(), 88u);
    std::vector<File> table = scan(pack);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].f_offset, 88);
}

TEST(Scan, CompressedFlagPlaysNoPartInVerification) {
    std::vector<std::uint8_t> pack = buildPack({{"c", bytesOf("zz"), 3}});
    EXPECT_EQ(scan(pack).size(), 1u);
}

// Every damaged or malformed pack ends the process with one line on standard
// output and exit status 1, without reading outside the buffer (the sanitizer
// build checks the latter).
TEST(ScanDeath, DamageAndMalformedHeaders) {
    const std::vector<std::uint8_t> good = buildPack({
        {"first", bytesOf("alpha alpha"), 1},
        {"second", bytesOf("beta"), 1},
        {"third", bytesOf("gamma"), 0},
    });
    // The 11 bytes of "alpha alpha" put the second header at 99 and the third at 99 + 88 + 4 =
    // 191. The pack ends at 191 + 88 + 5 = 284; these are the offsets the messages report.
    const std::size_t second = 88 + 11;  // header position of the second entry
    const std::size_t third = second + 88 + 4;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> pack;
        std::string message;
    };
    std::vector<Case> cases;
    auto changed = [&](std::size_t at, std::uint8_t x) {
        auto p = good;
        p[at] ^= x;
        return p;
    };
    // Flipping one bit of entry data, scrambled or plain, is caught by the digest and reported
    // with the entry's name.
    cases.push_back({"data byte of a scrambled entry", changed(second + 88 + 2, 0x01),
                     "^data corrupted: second\n$"});
    cases.push_back({"data byte of a plain entry", changed(third + 88 + 4, 0x80),
                     "^data corrupted: third\n$"});
    cases.push_back({"digest byte", changed(64, 0x10), "^data corrupted: first\n$"});
    // A changed flags word also fails the digest check for its entry.
    cases.push_back({"flags word", changed(second + 80, 0x01), "^data corrupted: second\n$"});
    {
        auto p = good;
        // 61 is one over the 60-byte name limit.
        putWord(p, second, 61);
        cases.push_back({"name count 61", p,
                         "^fatal error: pack entry at offset 99 has a name length of 61 \\(0 to "
                         "60 allowed\\)\n$"});
    }
    {
        auto p = good;
        putWord(p, third, 0xffffffffu);
        cases.push_back({"negative name count", p,
                         "^fatal error: pack entry at offset 191 has a name length of -1"});
    }
    {
        auto p = good;
        // 0xfffffff0 read as a signed length is -16.
        putWord(p, second + 84, 0xfffffff0u);
        cases.push_back({"negative length", p,
                         "^fatal error: pack entry at offset 99 has a negative length -16\n$"});
    }
    {
        auto p = good;
        // The third entry holds 5 bytes, so claiming 6 reaches one byte past the end of the pack.
        putWord(p, third + 84, 6);
        cases.push_back({"data past the end", p,
                         "^fatal error: pack entry at offset 191 \\(third\\): data of 6 bytes "
                         "runs past the end of the file\n$"});
    }
    {
        auto p = good;
        // A length just under 2^31 would exceed 32 bits when added to the data offset; the scan
        // still reports it against the first entry.
        putWord(p, 84, 0x7fffffffu);
        cases.push_back({"length near 2\\^31", p, "^fatal error: pack entry at offset 0 \\(first\\)"});
    }
    {
        auto p = good;
        // 40 zero bytes after the last entry: too few for a header at 284 in a 324-byte file.
        p.resize(p.size() + 40, 0);
        cases.push_back({"partial header after the last entry", p,
                         "^fatal error: pack entry header at offset 284 runs past the end of the "
                         "file \\(324 bytes\\)\n$"});
    }
    cases.push_back({"shorter than one header", std::vector<std::uint8_t>(good.begin(), good.begin() + 87),
                     "^fatal error: pack entry header at offset 0 runs past the end"});
    cases.push_back({"empty file", {}, "^fatal error: pack entry header at offset 0 runs past"});

    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An exact-size heap copy, so that the sanitizer sees any overrun.
        std::vector<std::uint8_t> exact = c.pack;
        EXPECT_EXIT(
            {
                packtest::stdoutToStderr();
                scanPackEntries(static_cast<std::int32_t>(exact.size()), exact.data(), 0);
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), c.message);
    }
}
