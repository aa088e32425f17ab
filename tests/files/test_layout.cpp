#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PackFixture.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"

using namespace files;
using namespace files::packed;

using packtest::hexOf;

TEST(EntryHeader, ByteLayout) {
    File f;
    f.f_name = "Rec/params.txt";
    f.f_hash = md5::MD5{{0x04030201u, 0x08070605u, 0x0c0b0a09u, 0x100f0e0du}};
    f.f_format = Format{true, true};
    f.f_len = 0x01020304;
    f.f_offset = 999;
    std::uint8_t header[entryHeaderSize + 8];
    std::memset(header, 0xee, sizeof header);
    writeEntryHeader(header + 4, f);

    // Built by hand from the format: count 14 LE, name, zero fill to 64,
    // the digest words LE, flags 3, length LE; the bytes around are untouched.
    std::vector<std::uint8_t> expect = {0xee, 0xee, 0xee, 0xee, 14, 0, 0, 0};
    for (char c : std::string("Rec/params.txt")) expect.push_back(static_cast<std::uint8_t>(c));
    expect.resize(4 + 64, 0);
    for (int b = 1; b <= 16; ++b) expect.push_back(static_cast<std::uint8_t>(b));
    for (std::uint8_t b : {3, 0, 0, 0, 4, 3, 2, 1}) expect.push_back(b);
    for (int i = 0; i < 4; ++i) expect.push_back(0xee);
    EXPECT_EQ(hexOf(header, sizeof header), hexOf(expect.data(), expect.size()));

    File back = readEntryHeader(header + 4);
    EXPECT_EQ(back.f_name, f.f_name);
    EXPECT_EQ(back.f_hash, f.f_hash);
    EXPECT_EQ(back.f_format, f.f_format);
    EXPECT_EQ(back.f_len, f.f_len);
    EXPECT_EQ(back.f_offset, 0) << "the offset is not stored";
}

TEST(EntryHeader, NamesAtTheEdgesOfTheField) {
    struct Case {
        std::string name;
        std::string expectRead;
    };
    const Case cases[] = {
        {"", ""},
        {std::string(60, 'x'), std::string(60, 'x')},
        {std::string("a\0b\xe9", 4), std::string("a\0b\xe9", 4)},
    };
    for (const Case& c : cases) {
        std::uint8_t field[fixedNameSize + 4];
        std::memset(field, 0xcc, sizeof field);
        writeFixedName(field, c.name);
        EXPECT_EQ(field[0], c.name.size());
        for (std::size_t i = 4 + c.name.size(); i < fixedNameSize; ++i)
            ASSERT_EQ(field[i], 0) << "zero fill at " << i;
        for (std::size_t i = fixedNameSize; i < sizeof field; ++i)
            ASSERT_EQ(field[i], 0xcc) << "written past the field at " << i;
        EXPECT_EQ(readFixedName(field), c.expectRead);
    }
}

TEST(EntryHeader, StoredCountsOutsideTheFieldReadSafely) {
    std::uint8_t field[fixedNameSize];
    std::memset(field, 'n', sizeof field);
    for (std::int32_t count : {0, -1, -2147483647 - 1}) {
        std::memcpy(field, &count, 4);
        EXPECT_EQ(readFixedName(field), "") << count;
    }
    std::int32_t big = 61;
    std::memcpy(field, &big, 4);
    EXPECT_EQ(readFixedName(field).size(), maxNameLength) << "never reads past the field";
}

TEST(EntryHeaderDeath, NameLongerThanTheFieldWritesNothing) {
    std::uint8_t header[entryHeaderSize] = {};
    File f;
    f.f_name = std::string(61, 'y');
    EXPECT_EXIT(
        {
            try {
                writeEntryHeader(header, f);
            } catch (const std::exception&) {
                for (std::uint8_t b : header)
                    if (b) std::_Exit(2);
                std::_Exit(3);
            }
            std::_Exit(4);
        },
        testing::ExitedWithCode(3), "");
}

TEST(Format, FlagsWord) {
    EXPECT_EQ(formatFromWord(0x105u), (Format{true, false})) << "bits 0, 2 and 8";
    EXPECT_EQ(formatFromWord(2u), (Format{false, true}));
    EXPECT_EQ(formatFromWord(0xfffffffcu), (Format{false, false}));
    EXPECT_EQ(formatWord(Format{true, true}), 3u);
    EXPECT_EQ(formatWord(Format{false, true}), 2u);
}

TEST(KeyTables, DefaultTablesAreFrozen) {
    // Changing the generator or a seed invalidates every pack already written;
    // these digests were computed in python from the generator's definition.
    if (TOVEN_SCRAMBLE_KEY_SEED != 0x746f76656e5f7831ull ||
        TOVEN_DIGEST_KEY_SEED != 0x746f76656e5f6d35ull)
        GTEST_SKIP() << "this build chose its own key seeds";
    std::uint8_t out[16];
    md5::md5Buffer(scrambleKey(), out, keyLength);
    EXPECT_EQ(hexOf(out, 16), "50ddc19d4a83f348cf172a872854067b");
    md5::md5Buffer(digestKey(), out, keyLength);
    EXPECT_EQ(hexOf(out, 16), "02c8a9f8ecd9174cf3e07d4f32e2fe5b");
    EXPECT_EQ(hexOf(scrambleKey(), 8), "bf1ddde9bccf73c9");
    EXPECT_EQ(hexOf(digestKey(), 8), "b3cb7e20a1e4753d");
}

TEST(KeyTables, GeneratorIsSplitMix64TopBytes) {
    // First outputs of SplitMix64: seed 0 -> 0xe220a8397b1dcdaf, ...;
    // seed 1 -> 0x910a2dec89025cc1, ...
    EXPECT_EQ(keyTableFromSeed(0, 1)[0], 0xe2);
    EXPECT_EQ(keyTableFromSeed(1, 1)[0], 0x91);
    EXPECT_NE(std::memcmp(scrambleKey(), digestKey(), keyLength), 0);
    EXPECT_EQ(scrambleKey(), scrambleKey()) << "built once";
}
