/*
 * Implements MD5 over a streaming context, plus the repeating-key XOR the pack uses. update fills
 * the 64-byte partial block and runs transform on each full block, optionally XORing each byte
 * with the key byte at the same index as it is read. md5Final pads through the same update path
 * and writes the chaining words out little-endian. keyedDigest walks the buffer in key-length
 * chunks so that every chunk starts again at key[0], matching xorWithKey without writing to the
 * buffer. md5Init must come before md5Update or md5Final on a context.
 */
#include "files/MD5.hpp"

#include <cstdio>
#include <cstring>

namespace files::md5 {

namespace {

std::uint32_t loadLE(const std::uint8_t* p) { return loadLE32(p); }

void storeLE(std::uint8_t* p, std::uint32_t v) { storeLE32(p, v); }

// Every call in this file passes a shift between 4 and 23, so neither shift reaches 32, which
// would be undefined for a 32-bit value.
inline std::uint32_t rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

// F picks y where x has a bit set and z elsewhere; G picks x where z is set and y elsewhere; both
// are written with one operation fewer than the plain select.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to three bare statements, so each use must stand alone as a statement, never as the body
// of an unbraced if or loop.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    (a) += f((b), (c), (d)) + (x) + (t); \
    (a) = rotl((a), (s));                \
    (a) += (b)

// One 64-byte block given as sixteen little-endian words.
void transform(std::uint32_t state[4], const std::uint32_t x[16]) {
    // Works on copies and adds them back into state at the end, so state carries the chain from
    // block to block.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1 takes the sixteen words in order; rounds 2 to 4 each use their own fixed order of
    // the words and their own set of four shifts.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070dbu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0fafu, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62au, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501u, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7afu, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7beu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438eu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821u, 22);

    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aau, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105du, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14edu, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8au, 20);

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380cu, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fau, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665u, 23);

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47du, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391u, 21);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I
#undef MD5_STEP

// Reads the block byte by byte, so it needs no alignment and gives the same words on any host byte
// order.
void transformBytes(std::uint32_t state[4], const std::uint8_t* block) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = loadLE(block + 4 * i);
    transform(state, x);
}

// XORing two little-endian loads equals loading the bytewise XOR, so this matches XORing the bytes
// first and then calling transformBytes.
void transformXored(std::uint32_t state[4], const std::uint8_t* block, const std::uint8_t* key) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = loadLE(block + 4 * i) ^ loadLE(key + 4 * i);
    transform(state, x);
}

// Joins the two count words into one 64-bit bit total so the carry reaches the high word:
// {0xFFFFFFF8, 0} plus one byte (8 bits) gives {0, 1}.
void addBitCount(Md5Context& context, std::uint32_t length) {
    std::uint64_t bits = (static_cast<std::uint64_t>(context.count[1]) << 32) | context.count[0];
    bits += static_cast<std::uint64_t>(length) << 3;
    context.count[0] = static_cast<std::uint32_t>(bits);
    context.count[1] = static_cast<std::uint32_t>(bits >> 32);
}

// Shared body of md5Update and md5UpdateXored; key is null for plain data.
void update(Md5Context& context, const std::uint8_t* data, const std::uint8_t* key,
            std::int32_t length) {
    if (length <= 0) return;
    auto n = static_cast<std::uint32_t>(length);
    // Bytes already waiting in the buffer, the byte count mod 64, taken before this call's length
    // is added.
    std::uint32_t used = (context.count[0] >> 3) & 63u;
    addBitCount(context, n);
    std::uint32_t i = 0;
    // Example: used 60, n 10: take 4 fills bytes 60..63, the block is transformed, no full block
    // follows (4 + 64 > 10), and bytes 4..9 land at buffer 0..5.
    if (used != 0) {
        std::uint32_t take = 64u - used;
        if (take > n) take = n;
        for (std::uint32_t k = 0; k < take; ++k)
            context.buffer[used + k] = key ? static_cast<std::uint8_t>(data[k] ^ key[k]) : data[k];
        i = take;
        // Still short of a full block, so the bytes wait for the next call.
        if (used + take < 64u) return;
        transformBytes(context.state, context.buffer);
    }
    // Full blocks are read straight from the caller's memory, XORed on the fly, and never copied
    // into buffer.
    for (; i + 64u <= n; i += 64u) {
        if (key)
            transformXored(context.state, data + i, key + i);
        else
            transformBytes(context.state, data + i);
    }
    // The tail below 64 bytes stays for the next update or md5Final; key is indexed alongside
    // data, so key must cover the whole length.
    for (std::uint32_t k = 0; i + k < n; ++k)
        context.buffer[k] = key ? static_cast<std::uint8_t>(data[i + k] ^ key[i + k]) : data[i + k];
}

}  // namespace

bool operator==(const MD5& a, const MD5& b) { return a.words == b.words; }

bool operator!=(const MD5& a, const MD5& b) {
    for (int k = 0; k < 4; ++k)
        if (a.words[k] != b.words[k]) return true;
    return false;
}

// Byte order is fixed by loadLE, so a stored digest reads back the same on any host and address
// needs no alignment.
MD5 readMD5(const void* address) {
    const auto* p = static_cast<const std::uint8_t*>(address);
    MD5 d;
    for (int k = 0; k < 4; ++k) d.words[k] = loadLE(p + 4 * k);
    return d;
}

void writeMD5(void* address, const MD5& digest) {
    auto* p = static_cast<std::uint8_t*>(address);
    for (int k = 0; k < 4; ++k) storeLE(p + 4 * k, digest.words[k]);
}

MD5 readMD5At(const void* address, std::size_t byteOffset) {
    return readMD5(static_cast<const std::uint8_t*>(address) + byteOffset);
}

void writeMD5At(void* address, std::size_t byteOffset, const MD5& digest) {
    writeMD5(static_cast<std::uint8_t*>(address) + byteOffset, digest);
}

// The index is scaled by the 16-byte stored size: index 3 reads bytes 48..63.
MD5 readMD5Element(const void* array, std::size_t index) {
    return readMD5At(array, index * md5StoredSize);
}

void writeMD5Element(void* array, std::size_t index, const MD5& digest) {
    writeMD5At(array, index * md5StoredSize, digest);
}

// 40 bytes hold the 35 characters and the terminator; the casts give %08x the unsigned int it
// expects.
std::string showMD5(const MD5& digest) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x:%08x:%08x:%08x", static_cast<unsigned>(digest.words[0]),
                  static_cast<unsigned>(digest.words[1]), static_cast<unsigned>(digest.words[2]),
                  static_cast<unsigned>(digest.words[3]));
    return text;
}

// Resets the count to zero bits and loads the standard starting chaining words, discarding any
// earlier state in the context.
void md5Init(Md5Context& context) {
    context.count[0] = context.count[1] = 0;
    context.state[0] = 0x67452301u;
    context.state[1] = 0xefcdab89u;
    context.state[2] = 0x98badcfeu;
    context.state[3] = 0x10325476u;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void md5Update(Md5Context& context, const void* data, std::int32_t length) {
    update(context, static_cast<const std::uint8_t*>(data), nullptr, length);
}

void md5UpdateXored(Md5Context& context, const void* data, const std::uint8_t* key,
                    std::int32_t length) {
    update(context, static_cast<const std::uint8_t*>(data), key, length);
}

// The bit count is captured before padding because padding goes through update and adds to it.
// Padding brings the buffered length to 56 mod 64: used 10 gives 46 bytes, used 60 gives 60, so
// the 8 count bytes always end a block.
void md5Final(std::uint8_t out[16], Md5Context& context) {
    std::uint8_t bits[8];
    storeLE(bits, context.count[0]);
    storeLE(bits + 4, context.count[1]);
    std::uint32_t used = (context.count[0] >> 3) & 63u;
    std::uint32_t padLength = used < 56u ? 56u - used : 120u - used;
    // Only the first byte is 0x80; the other 63 are zero by aggregate initialisation.
    static const std::uint8_t padding[64] = {0x80};
    update(context, padding, nullptr, static_cast<std::int32_t>(padLength));
    update(context, bits, nullptr, 8);
    // The context is left as it is; out is the final chaining state written little-endian.
    for (int k = 0; k < 4; ++k) storeLE(out + 4 * k, context.state[k]);
}

void md5Buffer(const void* data, std::uint8_t out[16], std::int32_t length) {
    Md5Context context;
    md5Init(context);
    md5Update(context, data, length);
    md5Final(out, context);
}

// Goes through the raw bytes so the words come from the same little-endian reading as stored
// digests.
MD5 md5OfBuffer(const void* buffer, std::int32_t length) {
    std::uint8_t scratch[16];
    md5Buffer(buffer, scratch, length);
    return readMD5(scratch);
}

// Whole key-length runs first, then one partial run from key[0]: length 10 with keyLength 4 XORs
// bytes 0..3 and 4..7 with key 0..3, then bytes 8..9 with key 0..1. A keyLength of 0 or less
// leaves the buffer unchanged.
void xorWithKey(void* buffer, const std::uint8_t* key, std::int32_t length,
                std::int32_t keyLength) {
    if (length <= 0 || keyLength <= 0) return;
    auto* p = static_cast<std::uint8_t*>(buffer);
    auto n = static_cast<std::size_t>(length);
    auto k = static_cast<std::size_t>(keyLength);
    std::size_t i = 0;
    for (; i + k <= n; i += k)
        for (std::size_t j = 0; j < k; ++j) p[i + j] ^= key[j];
    for (std::size_t j = 0; i + j < n; ++j) p[i + j] ^= key[j];
}

void xorBuffer(void* buffer, const std::uint8_t* key, std::int32_t length, std::int32_t keyLength) {
    xorWithKey(buffer, key, length, keyLength);
}

// The result equals xorWithKey followed by md5Buffer on a copy. An empty buffer or a keyLength of
// 0 or less yields the digest of the empty message.
MD5 keyedDigest(const void* buffer, const std::uint8_t* key, std::int32_t length,
                std::int32_t keyLength) {
    Md5Context context;
    md5Init(context);
    if (length > 0 && keyLength > 0) {
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        // i is 64-bit so that i + keyLength cannot overflow when length is near INT32_MAX.
        for (std::int64_t i = 0; i < length; i += keyLength) {
            auto chunk = static_cast<std::int32_t>(length - i < keyLength ? length - i : keyLength);
            md5UpdateXored(context, p + i, key, chunk);
        }
    }
    std::uint8_t out[16];
    md5Final(out, context);
    return readMD5(out);
}

}  // namespace files::md5
