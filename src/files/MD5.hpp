// MD5 digests (RFC 1321), their 16-byte stored layout and text form, and the
// in-place XOR with a repeating key that the data pack scrambles with.
//
// An MD5 value is four 32-bit words; word k holds digest bytes 4k..4k+3 read
// little-endian, so the stored layout (four little-endian words) is exactly
// the digest in RFC 1321 byte order. The text form prints the words as
// numbers, "%08x:%08x:%08x:%08x".
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace files::md5 {

// 32-bit little-endian words in raw memory (the pack's integers and the
// digest's stored layout).
inline std::uint32_t loadLE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void storeLE32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

struct MD5 {
    std::array<std::uint32_t, 4> words{};
};

bool operator==(const MD5& a, const MD5& b);
bool operator!=(const MD5& a, const MD5& b);

constexpr std::size_t md5StoredSize = 16;
constexpr std::size_t md5StoredAlignment = 4;

// Stored layout: four little-endian words at offsets 0, 4, 8, 12.
MD5 readMD5(const void* address);
void writeMD5(void* address, const MD5& digest);
MD5 readMD5At(const void* address, std::size_t byteOffset);
void writeMD5At(void* address, std::size_t byteOffset, const MD5& digest);
MD5 readMD5Element(const void* array, std::size_t index);
void writeMD5Element(void* array, std::size_t index, const MD5& digest);

// "%08x:%08x:%08x:%08x" over words 0..3 (always 35 characters).
std::string showMD5(const MD5& digest);

// The running state of one digest: bit count (low word first), the four
// chaining words and the partial 64-byte block.
struct Md5Context {
    std::uint32_t count[2];
    std::uint32_t state[4];
    std::uint8_t buffer[64];
};

void md5Init(Md5Context& context);
// Adds length bytes; a length of 0 or less adds nothing.
void md5Update(Md5Context& context, const void* data, std::int32_t length);
// Adds length bytes, each XORed with key[i] on the way in (the data itself is
// only read). Both pointers cover length bytes.
void md5UpdateXored(Md5Context& context, const void* data, const std::uint8_t* key,
                    std::int32_t length);
// Pads, writes the 16 digest bytes to out.
void md5Final(std::uint8_t out[16], Md5Context& context);

// The digest of length bytes at data, written to out; length <= 0 digests the
// empty message.
void md5Buffer(const void* data, std::uint8_t out[16], std::int32_t length);

// md5Buffer read back as an MD5 value.
MD5 md5OfBuffer(const void* buffer, std::int32_t length);

// Byte i of the buffer becomes itself XOR key[i mod keyLength], for
// 0 <= i < length; length <= 0 changes nothing. keyLength must be >= 1.
void xorWithKey(void* buffer, const std::uint8_t* key, std::int32_t length,
                std::int32_t keyLength);
void xorBuffer(void* buffer, const std::uint8_t* key, std::int32_t length, std::int32_t keyLength);

// The MD5 of the buffer XORed with the repeating key. The buffer is left as
// given (the XOR is applied while the bytes stream into the digest, so it is
// never written at all).
MD5 keyedDigest(const void* buffer, const std::uint8_t* key, std::int32_t length,
                std::int32_t keyLength);

}  // namespace files::md5
