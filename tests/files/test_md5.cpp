/*
 * Tests the MD5 code the pack uses: the RFC 1321 suite, lengths around the 64-byte block fed both
 * whole and in pieces, negative lengths, the word-wise text form and the 16-byte stored layout. It
 * also covers the repeating XOR key, and the keyed digest that hashes data XORed with the digest
 * table while leaving the buffer as given.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PackFixture.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"

using namespace files::md5;

using packtest::hexOf;

namespace {

std::string md5Hex(const void* data, std::int32_t n) {
    std::uint8_t out[16];
    // md5Buffer writes the 16 digest bytes in the usual order, so the hex matches common md5
    // tools.
    md5Buffer(data, out, n);
    return hexOf(out, 16);
}

// Bytes (i*7+3) mod 256, and (i*31+7) mod 256: patterns the expected digests
// below were computed for (python3 hashlib).
std::vector<std::uint8_t> pattern(std::size_t n, unsigned mul, unsigned add) {
    std::vector<std::uint8_t> v(n);
    // For n = 3, mul 7 and add 3 this gives 3, 10, 17.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * mul + add) & 255u);
    return v;
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md5Hex(c.message, static_cast<std::int32_t>(std::strlen(c.message))), c.digest)
            << '"' << c.message << '"';
}

TEST(Md5, LengthsAroundTheBlockBoundary) {
    struct Case {
        std::size_t length;
        const char* digest;
    };
    // 55 bytes is the longest message whose padding fits one block (55 + 1 + 8 = 64); 56 needs a
    // second block, and 64 and 128 end exactly on a boundary.
    const Case cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},  {127, "acce2474d6cc8302120d09c818d17ef7"},
        {128, "10b2da1a82f16d99a81a7203fe9f02cb"}, {129, "03fefbbcebe2959cf2270241aafe0250"},
    };
    for (const Case& c : cases) {
        auto data = pattern(c.length, 7, 3);
        EXPECT_EQ(md5Hex(data.data(), static_cast<std::int32_t>(c.length)), c.digest) << c.length;
        // The same message fed in uneven pieces gives the same digest.
        Md5Context ctx;
        md5Init(ctx);
        std::size_t done = 0;
        for (std::size_t piece = 1; done < c.length; ++piece) {
            // Pieces are 5, 10, …, 65 bytes, then 3, 8, …, each cut to what remains, so pieces
            // cross block boundaries at varying points.
            std::size_t n = std::min(piece * 5 % 67, c.length - done);
            md5Update(ctx, data.data() + done, static_cast<std::int32_t>(n));
            done += n;
        }
        std::uint8_t out[16];
        md5Final(out, ctx);
        EXPECT_EQ(hexOf(out, 16), c.digest) << c.length << " in pieces";
    }
}

TEST(Md5, NegativeLengthDigestsTheEmptyMessage) {
    const char* text = "abc";
    // A negative length is treated as zero, giving the empty-message digest; a keyed digest of
    // length -1 also gives the empty digest in word form.
    EXPECT_EQ(md5Hex(text, -5), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(showMD5(keyedDigest(text, files::packed::digestKey(), -1, 4096)),
              "d98c1dd4:04b2008f:980980e9:7e42f8ec");
}

TEST(Md5, TextFormPrintsWordsAsLittleEndianNumbers) {
    // Each word prints as an 8-digit number, reversing the bytes within each word: digest bytes 90
    // 01 50 98 print as 98500190.
    EXPECT_EQ(showMD5(md5OfBuffer("abc", 3)), "98500190:b04fd23c:7d3f96d6:727fe128");
    EXPECT_EQ(showMD5(md5OfBuffer("", 0)), "d98c1dd4:04b2008f:980980e9:7e42f8ec");
    MD5 small{{0x1u, 0xabcu, 0x0u, 0xffffffffu}};
    EXPECT_EQ(showMD5(small), "00000001:00000abc:00000000:ffffffff");
}

TEST(Md5, StoredLayoutIsTheDigestInRfcByteOrder) {
    std::uint8_t digest[16];
    md5Buffer("abc", digest, 3);
    MD5 value = md5OfBuffer("abc", 3);
    EXPECT_EQ(value.words[0], 0x98500190u);

    std::uint8_t stored[3 * 16] = {};
    // Element 1 of three lands at bytes 16 to 31 and must equal md5Buffer's bytes; bytes 0 and 32
    // stay zero.
    writeMD5Element(stored, 1, value);
    EXPECT_EQ(std::memcmp(stored + 16, digest, 16), 0);
    for (int i : {0, 32}) EXPECT_EQ(stored[i], 0) << "neighbouring element touched";
    EXPECT_EQ(readMD5Element(stored, 1), value);
    EXPECT_EQ(readMD5At(stored, 16), value);
}

TEST(Md5, EqualityLooksAtEveryWord) {
    MD5 a{{1, 2, 3, 4}};
    for (int k = 0; k < 4; ++k) {
        MD5 b = a;
        // Flipping the top bit of one word at a time shows every word takes part in the
        // comparison.
        b.words[k] ^= 0x80000000u;
        EXPECT_FALSE(a == b) << k;
        EXPECT_TRUE(a != b) << k;
    }
    MD5 same = a;
    EXPECT_TRUE(a == same);
    EXPECT_FALSE(a != same);
}

TEST(Xor, KeyRepeatsFromTheFirstByteOfTheBuffer) {
    std::vector<std::uint8_t> key(4096);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 1);
    // The lengths cover zero, less than, equal to and more than the key length; byte 4096 uses
    // key[0] again. Four guard bytes past n must stay 0x5a, and xorBuffer applied after xorWithKey
    // must restore every byte.
    for (std::int32_t n : {0, 10, 4095, 4096, 4097, 10000}) {
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(n) + 4, 0x5a);
        xorWithKey(buf.data(), key.data(), n, 4096);
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ(buf[i], 0x5a ^ key[i % 4096]) << "n=" << n << " i=" << i;
        for (std::size_t i = n; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0x5a) << "past the end";
        xorBuffer(buf.data(), key.data(), n, 4096);
        for (auto b : buf) ASSERT_EQ(b, 0x5a) << "applying twice restores";
    }
    std::uint8_t one[3] = {1, 2, 3};
    // A negative length leaves the buffer unchanged.
    xorWithKey(one, key.data(), -4, 4096);
    EXPECT_EQ(one[0], 1);
    // A key length that does not divide the buffer (3 over 7 bytes).
    std::uint8_t seven[7] = {};
    const std::uint8_t k3[3] = {1, 2, 4};
    xorWithKey(seven, k3, 7, 3);
    const std::uint8_t expect[7] = {1, 2, 4, 1, 2, 4, 1};
    EXPECT_EQ(std::memcmp(seven, expect, 7), 0);
}

TEST(KeyedDigest, IsTheMd5OfTheDataXoredWithTheDigestKey) {
    if (TOVEN_DIGEST_KEY_SEED != 0x746f76656e5f6d35ull) GTEST_SKIP() << "non-default key seeds";
    // Expected values: hashlib.md5 over the pattern XORed with the digest
    // table, both computed in python from the generator's definition.
    struct Case {
        std::size_t length;
        const char* digest;
    };
    const Case cases[] = {
        {1, "13733a6e73c7d0238651f7507c479553"},     {10, "aa37796cac7ed654f71d177e07a231bd"},
        {4096, "92bd01babaab76665399efa9a406825e"},  {4097, "0d7e38094a02cf462ba8d55ea6aa8be7"},
        {10000, "be3e2dc5f55b26bddb9fcb646c255d5a"},
    };
    for (const Case& c : cases) {
        auto data = pattern(c.length, 31, 7);
        // The buffer is copied first, to show keyedDigest does not scramble it in place; lengths
        // 4096 and 4097 cover the point where the key wraps.
        auto before = data;
        MD5 d = keyedDigest(data.data(), files::packed::digestKey(),
                            static_cast<std::int32_t>(c.length), 4096);
        std::uint8_t stored[16];
        // writeMD5 stores the digest in byte order, so its hex can be compared with hashlib's.
        writeMD5(stored, d);
        EXPECT_EQ(hexOf(stored, 16), c.digest) << c.length;
        EXPECT_EQ(data, before) << "buffer left as given";
    }
}
