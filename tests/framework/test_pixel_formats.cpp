/*
 * Checks float-to-component conversions and the memory layout of each pixel type. Unit values are
 * scaled by 255.45, and signed values are mapped as (x+1) times half the type's range. Results are
 * rounded half to even and wrapped modulo 256 or 65536, and non-finite inputs give 0. Each type
 * carries its GL pixel format, internal format and data type, is packed without padding, and is
 * accessed through poke and peek helpers at element or byte offsets.
 */
#include "framework/PixelFormat.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace pf = framework::opengl::pixelformat;

namespace {

// Expected values computed independently (Python, single precision emulated
// with struct packing; round() there is half to even).
struct Case {
    // The float to convert and the integer expected, whatever its width.
    float in;
    unsigned expected;
};

TEST(PixelFormat, UnitToByteRoundsHalfToEvenAndWraps) {
    // E.g. 0.25 × 255.45 = 63.86, which rounds to 64; the two hex-float inputs put the product
    // exactly on a half to test the tie rule.
    const Case cases[] = {
        {1.0f, 255},   {0.0f, 0},     {0.5f, 128},  // 127.725 rounds up
        {1.001f, 0},                                // 255.705 -> 256 wraps
        {-0.003f, 255},                             // -0.766 -> -1 wraps
        {0.25f, 64},   {0.75f, 192},  {2.0f, 255},   // 510.9 -> 511 mod 256
        {-1.0f, 1},                                 // -255.45 -> -255 mod 256
        {0x1.40b062p-7f, 2},                        // product exactly 2.5: ties to 2
        {0x1.80d3a8p-8f, 2},                        // product exactly 1.5: ties to 2
        {0.001957f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::unitToByte(c.in), c.expected) << "input " << c.in;
}

TEST(PixelFormat, SignedToByteRoundsHalfToEvenAndWraps) {
    // Mapped as (x + 1) × 127.5: 0.5 gives 191.25, which rounds to 191, and 1.01 gives 256.275,
    // which rounds to 256 and wraps to 0.
    const Case cases[] = {
        {0.0f, 128},  // 127.5 ties to 128
        {1.0f, 255},  {-1.0f, 0},    {0.5f, 191}, {-0.5f, 64}, {0.25f, 159},
        {1.01f, 0},   {-1.01f, 255},
        {0x1.0134a6p-7f, 128},  // 128.5 ties to the even 128
    };
    for (const auto& c : cases) EXPECT_EQ(pf::signedToByte(c.in), c.expected) << "input " << c.in;
}

TEST(PixelFormat, SignedToShortRoundsHalfToEvenAndWraps) {
    // Mapped as (x + 1) × 32767.5: 0.5 gives 49151.25, which rounds to 49151, and -1.0001 gives
    // about -3.3, which rounds to -3 and wraps to 65533.
    const Case cases[] = {
        {0.0f, 32768}, {1.0f, 65535}, {-1.0f, 0},       {0.5f, 49151}, {-0.5f, 16384},
        {0.25f, 40959}, {1.0001f, 2},  {-1.0001f, 65533},
        {0x1.00011ap-15f, 32768},  // 32768.5 ties to the even 32768
    };
    for (const auto& c : cases) EXPECT_EQ(pf::signedToShort(c.in), c.expected) << "input " << c.in;
}

TEST(PixelFormat, NonFiniteInputsGiveZero) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // NaN and both infinities give 0 from every conversion rather than a wrapped value.
    for (float x : bad) {
        EXPECT_EQ(pf::unitToByte(x), 0);
        EXPECT_EQ(pf::signedToByte(x), 0);
        EXPECT_EQ(pf::signedToShort(x), 0);
    }
    // Very large finite values wrap exactly: 1e9 * 255.45 = 255449989120 in single precision, mod 256 = 0.
    EXPECT_EQ(pf::unitToByte(1e9f), 0);
}

template <class P>
void expectFormats(GLenum pixel, GLenum internal, GLenum type, std::size_t size, std::size_t align) {
    // Fails to compile if the type does not satisfy HasPixelFormat.
    static_assert(pf::HasPixelFormat<P>);
    EXPECT_EQ(P::pixelFormat, pixel);
    EXPECT_EQ(P::internalFormat, internal);
    EXPECT_EQ(P::dataType, type);
    // A size equal to the sum of the components shows there is no padding; the alignment follows
    // the component type.
    EXPECT_EQ(sizeof(P), size);
    EXPECT_EQ(alignof(P), align);
}

TEST(PixelFormat, FormatsSizesAndAlignments) {
    expectFormats<pf::PixelRGBAf>(GL_RGBA, GL_RGBA, GL_FLOAT, 16, 4);
    expectFormats<pf::PixelA8>(GL_ALPHA, GL_ALPHA8, GL_UNSIGNED_BYTE, 1, 1);
    expectFormats<pf::PixelRGB8>(GL_RGB, GL_RGB8, GL_UNSIGNED_BYTE, 3, 1);
    expectFormats<pf::PixelRGBA8>(GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE, 4, 1);
    // Signed-input types store unsigned values, so they share the GL formats of their unsigned
    // counterparts.
    expectFormats<pf::PixelA8s>(GL_ALPHA, GL_ALPHA8, GL_UNSIGNED_BYTE, 1, 1);
    expectFormats<pf::PixelA16s>(GL_ALPHA, GL_ALPHA16, GL_UNSIGNED_SHORT, 2, 2);
    expectFormats<pf::PixelRGB8s>(GL_RGB, GL_RGB8, GL_UNSIGNED_BYTE, 3, 1);
    expectFormats<pf::PixelRGBA8s>(GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE, 4, 1);
}

TEST(PixelFormat, FromFloatsConvertsEachComponentOnItsOwn) {
    // Each component goes through its own type's mapping: the same 0.5 gives 128 through PixelA8
    // and 191 through the signed RGBA type below.
    auto rgba = pf::PixelRGBA8::fromFloats({0.5f, 1.001f, -0.003f, 1.0f});
    EXPECT_EQ(rgba.r, 128);
    EXPECT_EQ(rgba.g, 0);
    EXPECT_EQ(rgba.b, 255);
    EXPECT_EQ(rgba.a, 255);
    auto rgbs = pf::PixelRGB8s::fromFloats({0.0f, 1.0f, -1.0f});
    EXPECT_EQ(rgbs.r, 128);
    EXPECT_EQ(rgbs.g, 255);
    EXPECT_EQ(rgbs.b, 0);
    EXPECT_EQ(pf::PixelA8::fromFloats(0.5f).a, 128);
    EXPECT_EQ(pf::PixelA8s::fromFloats(-0.5f).a, 64);
    EXPECT_EQ(pf::PixelA16s::fromFloats(0.5f).a, 49151);
    auto s4 = pf::PixelRGBA8s::fromFloats({0.5f, -0.5f, 0.25f, 0.0f});
    EXPECT_EQ(s4.r, 191);
    EXPECT_EQ(s4.g, 64);
    EXPECT_EQ(s4.b, 159);
    EXPECT_EQ(s4.a, 128);
}

TEST(PixelFormat, StoredLayoutIsTightlyPacked) {
    // Four floats at byte offsets 0, 4, 8 and 12, unchanged.
    std::array<unsigned char, 16> raw{};
    pf::pokePixel(raw.data(), pf::PixelRGBAf::fromFloats({0.1f, 0.2f, 0.3f, 0.4f}));
    const float want[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 4; ++i) {
        float f;
        std::memcpy(&f, raw.data() + 4 * i, 4);
        EXPECT_EQ(f, want[i]);
    }
    // Ten RGB8 pixels take exactly 30 bytes; pixel i starts at byte 3i.
    std::array<unsigned char, 31> buf{};
    // A sentinel byte just past ten pixels shows that nothing is written beyond 30 bytes.
    buf[30] = 0xEE;
    for (std::size_t i = 0; i < 10; ++i) {
        auto v = static_cast<std::uint8_t>(i);
        // pokePixelElemOff takes an element index scaled by the pixel size, while peekPixelByteOff
        // below takes a byte offset, hence 3 * i.
        pf::pokePixelElemOff(buf.data(), i, pf::PixelRGB8{v, static_cast<std::uint8_t>(v + 100), static_cast<std::uint8_t>(v + 200)});
    }
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(buf[3 * i], i);
        EXPECT_EQ(buf[3 * i + 1], i + 100);
        EXPECT_EQ(buf[3 * i + 2], i + 200);
        auto p = pf::peekPixelByteOff<pf::PixelRGB8>(buf.data(), 3 * i);
        EXPECT_EQ(p.g, i + 100);
    }
    EXPECT_EQ(buf[30], 0xEE);
    // The 16-bit type is little-endian in memory.
    std::array<unsigned char, 2> s{};
    pf::pokePixel(s.data(), pf::PixelA16s::fromFloats(0.5f));  // 49151 = 0xBFFF
    EXPECT_EQ(s[0], 0xFF);
    EXPECT_EQ(s[1], 0xBF);
}

}  // namespace
