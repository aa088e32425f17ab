// Expected bit patterns of the general cases were computed with an
// independent Python model that rounds every step to single precision.
#include "util/ColorSpaces.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "util/Failure.hpp"

namespace {

using namespace data::colorspaces;

// Special inputs for the cases that pin down how each conversion treats NaN and infinity.
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();
const float third = 1.0f / 3.0f;
const float twoThirds = 2.0f / 3.0f;
const float sixth = 1.0f / 6.0f;

// Reinterprets the float's bits so that expectations compare bit patterns, not values.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// Compares bit patterns, so +0 and -0 differ and NaN equals NaN.
void expectTriple(const Triple& got, const Triple& want, const char* what) {
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(bitsOf(got[k]), bitsOf(want[k]))
            << what << " component " << k << ": got " << got[k] << ", want " << want[k];
}

// Builds an expected triple from exact bit patterns, so no decimal literal rounding stands between
// the reference model and the test.
Triple fromBits(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return {std::bit_cast<float>(a), std::bit_cast<float>(b), std::bit_cast<float>(c)};
}

enum class Fn { Hsl, Hsv, ToHsv, ToHsl };

struct Case {
    Fn fn;
    Triple in;
    Triple out;
    const char* what;
};

// Dispatches a case to its conversion; the final return is reached only for a value outside the
// four enumerators.
Triple run(Fn fn, const Triple& a) {
    switch (fn) {
        case Fn::Hsl: return hslToRgb(a[0], a[1], a[2]);
        case Fn::Hsv: return hsvToRgb(a[0], a[1], a[2]);
        case Fn::ToHsv: return rgbToHsv(a[0], a[1], a[2]);
        case Fn::ToHsl: return rgbToHsl(a[0], a[1], a[2]);
    }
    return {};
}

TEST(ColorSpaces, ExactValuesInSinglePrecision) {
    // The largest float below 1.0, the top of the hue range just before it wraps to 0.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // Each case is checked on all three components bit for bit. The "-0.25" and "0.75" rows expect
    // identical bits, so a negative hue must wrap into [0, 1). "to hsl l = 0" expects an infinite
    // saturation rather than an error.
    const Case cases[] = {
        // hslToRgb
        {Fn::Hsl, {0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 3.5762787e-7f}, "hsl red: blue on the falling slope"},
        {Fn::Hsl, {third, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, "hsl green"},
        {Fn::Hsl, {twoThirds, 1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, "hsl blue"},
        {Fn::Hsl, {0.3f, 0.0f, 0.4f}, {0.4f, 0.4f, 0.4f}, "hsl grey"},
        {Fn::Hsl, {nan, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, "hsl NaN hue gives p"},
        {Fn::Hsl, {0.2f, 0.5f, nan}, {1.0f, 1.0f, 1.0f}, "hsl NaN lightness counts as 1"},
        {Fn::Hsl, {0.2f, 0.5f, 1.7f}, {1.0f, 1.0f, 1.0f}, "hsl lightness above 1"},
        {Fn::Hsl, {0.2f, 0.5f, -0.0f}, {0.0f, 0.0f, 0.0f}, "hsl lightness -0"},
        {Fn::Hsl, {0.0f, nan, 0.5f}, {1.0f, 0.0f, 3.5762787e-7f}, "hsl NaN saturation counts as 1"},
        {Fn::Hsl, {0.1f, 0.7f, 0.3f}, fromBits(0x3f028f5du, 0x3eaf1aa1u, 0x3db851e8u), "hsl general 1"},
        {Fn::Hsl, {0.45f, 0.25f, 0.8f}, fromBits(0x3f400001u, 0x3f599999u, 0x3f51eb85u), "hsl general 2"},
        {Fn::Hsl, {0.9f, 1.0f, 0.6f}, fromBits(0x3f800000u, 0x3e4cccd0u, 0x3f2e1482u), "hsl general 3"},
        {Fn::Hsl, {-0.25f, 0.5f, 0.5f}, fromBits(0x3f000002u, 0x3e800000u, 0x3f400000u), "hsl -0.25"},
        {Fn::Hsl, {0.75f, 0.5f, 0.5f}, fromBits(0x3f000002u, 0x3e800000u, 0x3f400000u), "hsl 0.75"},
        {Fn::Hsl, {7.3f, 0.4f, 0.2f}, fromBits(0x3e1ba5d6u, 0x3e8f5c29u, 0x3df5c290u), "hsl hue 7.3"},
        {Fn::Hsl, {0.6f, 0.33f, 0.5f}, fromBits(0x3eab851eu, 0x3eef1aa0u, 0x3f2a3d71u), "hsl l = 0.5"},
        // hsvToRgb
        {Fn::Hsv, {0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, "hsv red"},
        {Fn::Hsv, {0.5f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, "hsv cyan"},
        {Fn::Hsv, {-1e-9f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, "hsv seventh sextant"},
        {Fn::Hsv, {belowOne, 1.0f, 1.0f}, {1.0f, 0.0f, 4.7683716e-7f}, "hsv just below 1"},
        {Fn::Hsv, {0.0f, 1.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, "hsv v = 2 acts as 1"},
        {Fn::Hsv, {0.0f, nan, nan}, {1.0f, 0.0f, 0.0f}, "hsv NaN s and v act as 1"},
        {Fn::Hsv, {0.37f, 0.6f, 0.8f}, fromBits(0x3ea3d70au, 0x3f4ccccdu, 0x3ed9e83fu), "hsv general 1"},
        {Fn::Hsv, {0.05f, 0.9f, 0.5f}, fromBits(0x3f000000u, 0x3e3d70a4u, 0x3d4cccd0u), "hsv general 2"},
        {Fn::Hsv, {0.7f, 0.2f, 0.95f}, fromBits(0x3f4c49bau, 0x3f428f5cu, 0x3f733333u), "hsv general 3"},
        {Fn::Hsv, {-0.4f, 1.0f, 1.0f}, fromBits(0x00000000u, 0x3eccccd0u, 0x3f800000u), "hsv -0.4"},
        {Fn::Hsv, {0.999f, 0.5f, 0.7f}, fromBits(0x3f333333u, 0x3eb33333u, 0x3eb44674u), "hsv 0.999"},
        // rgbToHsv
        {Fn::ToHsv, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, "to hsv red"},
        {Fn::ToHsv, {1.0f, 1.0f, 0.0f}, {sixth, 1.0f, 1.0f}, "to hsv yellow: red wins the tie"},
        {Fn::ToHsv, {0.0f, 0.0f, 1.0f}, {twoThirds, 1.0f, 1.0f}, "to hsv blue"},
        {Fn::ToHsv, {1.0f, 0.0f, 1.0f}, {0.833333313f, 1.0f, 1.0f}, "to hsv magenta"},
        {Fn::ToHsv, {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.3f}, "to hsv grey"},
        {Fn::ToHsv, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, "to hsv black"},
        {Fn::ToHsv, {-0.5f, -1.0f, -1.0f}, {0.0f, 0.0f, -0.5f}, "to hsv negative channels"},
        {Fn::ToHsv, {0.2f, nan, 0.8f}, {0.0f, 0.0f, 0.8f}, "to hsv NaN green drops out"},
        {Fn::ToHsv, {0.2f, 0.5f, 0.9f}, fromBits(0x3f186186u, 0x3f471c72u, 0x3f666666u), "to hsv general 1"},
        {Fn::ToHsv, {0.9f, 0.1f, 0.4f}, fromBits(0x3f700000u, 0x3f638e38u, 0x3f666666u), "to hsv general 2"},
        {Fn::ToHsv, {0.3f, 0.8f, 0.3f}, fromBits(0x3eaaaaabu, 0x3f200000u, 0x3f4ccccdu), "to hsv general 3"},
        {Fn::ToHsv, {0.6f, 0.6f, 0.2f}, fromBits(0x3e2aaaabu, 0x3f2aaaabu, 0x3f19999au), "to hsv general 4"},
        // rgbToHsl
        {Fn::ToHsl, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.5f}, "to hsl red"},
        {Fn::ToHsl, {1.0f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.75f}, "to hsl pink"},
        {Fn::ToHsl, {0.7f, 0.7f, 0.7f}, {0.0f, 0.0f, 0.7f}, "to hsl grey"},
        {Fn::ToHsl, {1.0f, -1.0f, 0.0f}, {0.916666687f, inf, 0.0f}, "to hsl l = 0 divides by zero"},
        {Fn::ToHsl, {0.2f, 0.5f, 0.9f}, fromBits(0x3f186186u, 0x3f471c72u, 0x3f0ccccdu), "to hsl general 1"},
        {Fn::ToHsl, {0.9f, 0.1f, 0.4f}, fromBits(0x3f700000u, 0x3f4cccccu, 0x3f000000u), "to hsl l = 0.5"},
        {Fn::ToHsl, {0.3f, 0.8f, 0.3f}, fromBits(0x3eaaaaabu, 0x3f0e38e4u, 0x3f0ccccdu), "to hsl general 3"},
        {Fn::ToHsl, {0.6f, 0.6f, 0.2f}, fromBits(0x3e2aaaabu, 0x3f000001u, 0x3ecccccdu), "to hsl general 4"},
        {Fn::ToHsl, {0.9f, 0.8f, 0.95f}, fromBits(0x3f471c72u, 0x3f199998u, 0x3f600000u), "to hsl general 5"},
    };
    // EXPECT rather than ASSERT, so every case runs even after one fails, and the message names
    // the failing case.
    for (const auto& c : cases) expectTriple(run(c.fn, c.in), c.out, c.what);
}

// Whole-number hues must give exactly the hue-0 result. For -1e-9 this holds because 1 - 1e-9 is
// not representable and rounds to 1.0f, which wraps to 0.
TEST(ColorSpaces, HueIsTakenModuloOne) {
    const Triple atZero = hslToRgb(0.0f, 0.8f, 0.4f);
    for (float h : {1.0f, -1e-9f, 5.0f, -3.0f}) expectTriple(hslToRgb(h, 0.8f, 0.4f), atZero, "hsl whole hue");
    expectTriple(hsvToRgb(-0.25f, 0.7f, 0.6f), hsvToRgb(0.75f, 0.7f, 0.6f), "hsv -0.25");
}

// hue and hsl_sat are exercised directly; the throwing calls show which NaN and infinity inputs
// each function rejects with failure::FatalError.
TEST(ColorSpaces, HelpersAndTheirFailures) {
    EXPECT_EQ(hue(0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(hsl_sat(0.0f, 1.0f, 0.5f), 1.0f);  // l = 0.5 takes the first branch
    EXPECT_EQ(hsl_sat(0.5f, 1.0f, 0.75f), 1.0f);
    // With a NaN third argument and equal first two arguments, hsl_sat returns 0 without throwing;
    // with unequal ones (next block) it throws.
    EXPECT_EQ(hsl_sat(0.3f, 0.3f, nan), 0.0f);

    EXPECT_THROW(hue(0.2f, nan, nan, 0.2f, 0.5f), failure::FatalError);
    EXPECT_THROW(hsl_sat(0.2f, 0.5f, nan), failure::FatalError);
    EXPECT_THROW(rgbToHsv(nan, 0.2f, 0.5f), failure::FatalError);
    EXPECT_THROW(rgbToHsl(0.1f, 0.2f, nan), failure::FatalError);
    EXPECT_THROW(rgbToHsl(inf, 0.2f, -inf), failure::FatalError);
    // hsvToRgb rejects any non-finite hue, whereas hslToRgb accepts the same inputs.
    for (float h : {nan, inf, -inf}) EXPECT_THROW(hsvToRgb(h, 1.0f, 1.0f), failure::FatalError) << h;
    // hslToRgb never fails.
    EXPECT_NO_THROW(hslToRgb(inf, nan, -inf));
}

TEST(ColorSpaces, PowerCurve) {
    // With exponent 0, channels 0 and 1 must both give 1, while the slightly negative channel must
    // give NaN.
    const RGB zeroOneAndNegative{{0.0f, 1.0f, -1e-3f}};
    const RGB flat = powerRGB(0.0f, zeroOneAndNegative);
    EXPECT_EQ(flat.unRGB[0], 1.0f);
    EXPECT_EQ(flat.unRGB[1], 1.0f);
    EXPECT_TRUE(std::isnan(flat.unRGB[2]));

    // Reference values: correctly rounded log and exp, each step rounded.
    struct Case {
        float k, c;
        std::uint32_t bits;
    };
    const Case cases[] = {{2.2f, 0.5f, 0x3e5edc67u},
                          {0.4545f, 0.25f, 0x3f085578u},
                          {1.0f, 0.0f, 0x2d2fec00u},
                          {3.0f, 0.9f, 0x3f3a9fbdu}};
    for (const auto& c : cases) {
        // All three channels are equal, so checking the middle one suffices.
        const float got = powerRGB(c.k, RGB{{c.c, c.c, c.c}}).unRGB[1];
        const float want = std::bit_cast<float>(c.bits);
        // Subtracting the integer bit patterns allows one unit in the last place; this holds for
        // positive floats, whose bit order matches value order.
        EXPECT_LE(std::abs(static_cast<std::int64_t>(bitsOf(got)) - static_cast<std::int64_t>(c.bits)), 1)
            << c.k << " " << c.c << ": " << got << " vs " << want;
    }
    // 0.5 squared is exactly 0.25; EXPECT_FLOAT_EQ allows up to four units in the last place.
    EXPECT_FLOAT_EQ(powerRGB(2.0f, RGB{{0.5f, 0.5f, 0.5f}}).unRGB[0], 0.25f);
}

// The wrapper types must give the same bits as the plain functions, and converting RGB to or from
// RGB must return its input unchanged.
TEST(ColorSpaces, InterfaceWrapsTheConversions) {
    const RGB rgb{{0.2f, 0.5f, 0.9f}};
    expectTriple(toRGB(rgb).unRGB, rgb.unRGB, "RGB toRGB");
    expectTriple(fromRGB<RGB>(rgb).unRGB, rgb.unRGB, "RGB fromRGB");
    expectTriple(fromRGB<HSV>(rgb).unHSV, rgbToHsv(0.2f, 0.5f, 0.9f), "HSV fromRGB");
    expectTriple(fromRGB<HSL>(rgb).unHSL, rgbToHsl(0.2f, 0.5f, 0.9f), "HSL fromRGB");
    expectTriple(toRGB(HSL{{0.1f, 0.7f, 0.3f}}).unRGB, hslToRgb(0.1f, 0.7f, 0.3f), "HSL toRGB");
    expectTriple(toRGB(HSV{{0.37f, 0.6f, 0.8f}}).unRGB, hsvToRgb(0.37f, 0.6f, 0.8f), "HSV toRGB");
    static_assert(sizeof(HSL) == 3 * sizeof(float));  // a plain wrapper of its triple
}

}  // namespace
