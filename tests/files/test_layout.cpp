/*
 * Checks the stored byte layout of pack entry headers: a 64-byte name field whose first 4 bytes
 * hold the length, a 16-byte digest, a 4-byte flags word and a 4-byte length, compared as hex
 * against bytes built by hand. Reading back must return every field except the offset, which the
 * header does not hold. The tuple-storage layouts are also driven through index and byte-offset
 * access at an unaligned position, to show they write exactly their own bytes. The key tables are
 * pinned to known digests for the default seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "PackFixture.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"

using namespace files;
using namespace files::packed;

using packtest::hexOf;

// An entry whose digest is the bytes 1 to 16 in stored order.
static File sampleFile(const std::string& name, Format format, std::int32_t len, std::int32_t offset) {
    File f;
    f.f_name = name;
    // Each word is stored little-endian, so 0x04030201 becomes 01 02 03 04.
    f.f_hash = md5::MD5{{0x04030201u, 0x08070605u, 0x0c0b0a09u, 0x100f0e0du}};
    f.f_format = format;
    f.f_len = len;
    f.f_offset = offset;
    return f;
}

TEST(EntryHeader, ByteLayout) {
    File f = sampleFile("Rec/params.txt", Format{true, true}, 0x01020304, 999);
    std::uint8_t header[entryHeaderSize + 8];
    // The header goes 4 bytes into a buffer filled with 0xee, so any write outside its 88 bytes
    // shows up in the comparison.
    std::memset(header, 0xee, sizeof header);
    writeEntryHeader(header + 4, f);

    // Built by hand from the format: count 14 LE, name, zero fill to 64,
    // the digest words LE, flags 3, length LE; the bytes around are untouched.
    std::vector<std::uint8_t> expect = {0xee, 0xee, 0xee, 0xee, 14, 0, 0, 0};
    for (char c : std::string("Rec/params.txt")) expect.push_back(static_cast<std::uint8_t>(c));
    expect.resize(4 + 64, 0);
    for (int b = 1; b <= 16; ++b) expect.push_back(static_cast<std::uint8_t>(b));
    // Flags 3 means both format bits are set; the length 0x01020304 is stored as 04 03 02 01.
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
    // The cases are empty, exactly 60 characters (64 less the 4-byte count), and bytes including
    // NUL and 0xe9, which survive because the name is length-counted.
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
        // Zero fill runs from just after the name up to byte 64; the 4 bytes past the field must
        // keep 0xcc.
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
    // Zero, -1 and INT_MIN all read as an empty name; a count of 61, one more than fits, is cut to
    // maxNameLength.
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
    // Runs in a child process: exit 3 means it threw with the header untouched, 2 means it threw
    // after writing, and 4 means it did not throw.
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
    // Only bits 0 and 1 count, so 0x105 sets just the first flag and 0xfffffffc sets neither.
    EXPECT_EQ(formatFromWord(0x105u), (Format{true, false})) << "bits 0, 2 and 8";
    EXPECT_EQ(formatFromWord(2u), (Format{false, true}));
    EXPECT_EQ(formatFromWord(0xfffffffcu), (Format{false, false}));
    EXPECT_EQ(formatWord(Format{true, true}), 3u);
    EXPECT_EQ(formatWord(Format{false, true}), 2u);
}

namespace files::packed {
// Field by field, the offset included.
bool operator==(const File& a, const File& b) {
    // Defined in files::packed so that EXPECT_EQ finds it by argument lookup; because it compares
    // the offset, the tests zero f_offset on the value expected back.
    return a.f_name == b.f_name && a.f_hash == b.f_hash && a.f_format == b.f_format && a.f_len == b.f_len &&
           a.f_offset == b.f_offset;
}
std::ostream& operator<<(std::ostream& out, const File& f) {
    // gtest uses this printer to show a File when a comparison fails.
    return out << "File{" << f.f_name << ", len " << f.f_len << ", offset " << f.f_offset << "}";
}
}  // namespace files::packed

namespace {

namespace ts = util::tuplestorage;

// Element 2 of an array that starts one byte off alignment, written and read
// by index and by byte offset: exactly the expected bytes at 1 + 2 * size,
// nothing around them touched, and the value read back.
template <class L>
void checkGenericOperations(const typename L::value_type& value, const std::vector<std::uint8_t>& stored,
                            const typename L::value_type& readBack) {
    const auto size = static_cast<std::size_t>(ts::sizeOf<L>());
    ASSERT_EQ(stored.size(), size);
    // For FormatLayout (size 4) the buffer is 14 bytes, and element 2 occupies bytes 9 to 12 with
    // 0xee on both sides.
    std::vector<std::uint8_t> expect(3 * size + 2, 0xee);
    std::copy(stored.begin(), stored.end(), expect.begin() + static_cast<std::ptrdiff_t>(1 + 2 * size));

    std::vector<std::uint8_t> buffer(expect.size(), 0xee);
    // buffer + 1 is an odd address, so element 2 sits at 2 * size bytes past an unaligned base.
    ts::pokeElement<L>(buffer.data() + 1, 2, value);
    EXPECT_EQ(hexOf(buffer.data(), buffer.size()), hexOf(expect.data(), expect.size())) << "pokeElement";
    EXPECT_EQ(ts::peekElement<L>(buffer.data() + 1, 2), readBack) << "peekElement";

    std::fill(buffer.begin(), buffer.end(), 0xee);
    // pokeAt takes a byte offset from the buffer start and reaches the same spot.
    ts::pokeAt<L>(buffer.data(), static_cast<std::ptrdiff_t>(1 + 2 * size), value);
    EXPECT_EQ(hexOf(buffer.data(), buffer.size()), hexOf(expect.data(), expect.size())) << "pokeAt";
    EXPECT_EQ(ts::peekAt<L>(buffer.data(), static_cast<std::ptrdiff_t>(1 + 2 * size)), readBack) << "peekAt";
    EXPECT_EQ(ts::peek<L>(buffer.data() + 1 + 2 * size), readBack) << "peek";
}

std::vector<std::uint8_t> nameField(std::initializer_list<std::uint8_t> bytes) {
    // The count's first byte holds the size; this is enough because the test names are shorter
    // than 256 bytes.
    std::vector<std::uint8_t> field{static_cast<std::uint8_t>(bytes.size()), 0, 0, 0};
    field.insert(field.end(), bytes);
    field.resize(fixedNameSize, 0);
    return field;
}

}  // namespace

TEST(StoredLayouts, SizesAndAlignments) {
    EXPECT_EQ(ts::sizeOf<FormatLayout>(), 4);
    EXPECT_EQ(ts::sizeOf<FixedNameBytes>(), 64);
    EXPECT_EQ(ts::sizeOf<FixedNameText>(), 64);
    // 64 for the name, 16 for the digest, 4 for the flags and 4 for the length make 88.
    EXPECT_EQ(ts::sizeOf<PackEntryHeader>(), 88);
    EXPECT_EQ(ts::alignment<FormatLayout>(), 4);
    EXPECT_EQ(ts::alignment<FixedNameBytes>(), 4);
    EXPECT_EQ(ts::alignment<FixedNameText>(), 4);
    EXPECT_EQ(ts::alignment<PackEntryHeader>(), 4);
}

TEST(StoredLayouts, FormatAtOffsetsAndIndices) {
    checkGenericOperations<FormatLayout>(Format{true, true}, {3, 0, 0, 0}, Format{true, true});
    checkGenericOperations<FormatLayout>(Format{false, true}, {2, 0, 0, 0}, Format{false, true});
    // Bits other than 0 and 1 are ignored when read.
    std::uint8_t words[8] = {0, 0, 0, 0, 0x05, 0x01, 0, 0};
    EXPECT_EQ(ts::peekElement<FormatLayout>(words, 1), (Format{true, false}));
}

TEST(StoredLayouts, FixedNameInBothFormsAtOffsetsAndIndices) {
    checkGenericOperations<FixedNameBytes>({0x41, 0x00, 0xff}, nameField({0x41, 0x00, 0xff}), {0x41, 0x00, 0xff});
    checkGenericOperations<FixedNameBytes>({}, nameField({}), {});
    checkGenericOperations<FixedNameText>(std::string("Rec/\xe9", 5), nameField({'R', 'e', 'c', '/', 0xe9}),
                                          std::string("Rec/\xe9", 5));
    // Sixty 'z' bytes fill the field exactly, behind a count of 60 and three zero bytes.
    std::vector<std::uint8_t> full(fixedNameSize, 'z');
    full[0] = 60;
    full[1] = full[2] = full[3] = 0;
    checkGenericOperations<FixedNameText>(std::string(60, 'z'), full, std::string(60, 'z'));
}

TEST(StoredLayouts, EntryHeaderAtOffsetsAndIndicesOmitsTheOffset) {
    // The offset is set to 1234 but expected back as 0; the stored bytes come from
    // writeEntryHeader, so both write paths must agree.
    File f = sampleFile("Shaders/copy.fsh", Format{true, false}, 0, 1234);
    std::uint8_t direct[entryHeaderSize];
    writeEntryHeader(direct, f);
    File back = f;
    back.f_offset = 0;
    checkGenericOperations<PackEntryHeader>(f, std::vector<std::uint8_t>(direct, direct + entryHeaderSize), back);
}

TEST(KeyTables, DefaultTablesAreFrozen) {
    // Changing the generator or a seed invalidates every pack already written;
    // these digests were computed in python from the generator's definition.
    if (TOVEN_SCRAMBLE_KEY_SEED != 0x746f76656e5f7831ull ||
        TOVEN_DIGEST_KEY_SEED != 0x746f76656e5f6d35ull)
        GTEST_SKIP() << "this build chose its own key seeds";
    std::uint8_t out[16];
    // The whole table is digested, and its first 8 bytes are checked directly as well.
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
    // The two default tables must differ somewhere within keyLength bytes.
    EXPECT_NE(std::memcmp(scrambleKey(), digestKey(), keyLength), 0);
    EXPECT_EQ(scrambleKey(), scrambleKey()) << "built once";
}
