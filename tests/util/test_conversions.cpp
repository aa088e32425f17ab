// Every float-to-integer conversion at the inputs where they differ: halves,
// negatives, the edges of the 32- and 64-bit ranges, infinities and NaN.
#include "util/Conversions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

namespace cv = conversions;

// The limits stand for saturated results: an int32 conversion above its range gives hi32 and one
// below gives lo32, and likewise for int64, as the rows at ±2^31 and ±2^63 show.
constexpr std::int32_t lo32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t hi32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t lo64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t hi64 = std::numeric_limits<std::int64_t>::max();
constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
// Typed empty optionals let the braced rows name "no result" in the two range-checked columns.
constexpr std::optional<std::int64_t> none64 = std::nullopt;
constexpr std::optional<std::int32_t> none32 = std::nullopt;

// One input and what each conversion must return for it. NaN gives 0 in every plain column and
// nullopt in the two range-checked ones. The byte column rounds half to even, then clamps to
// 0..255: 254.5 gives 254, 255.5 rounds to 256 and clamps to 255, and every negative gives 0.
struct Row {
    float x;
    std::int32_t truncate, floor, ceil, nearest32;
    std::int64_t nearest64;
    std::optional<std::int32_t> floorInRange;
    std::optional<std::int64_t> nearest64InRange;
    std::uint8_t byte;
};

// Ties go to even: 2.5 gives 2 and 3.5 gives 4. 2147483520 is 2^31 - 128, the largest float below
// 2^31, so it converts exactly. 2^31 saturates in int32 and gives none from floorInRange, but fits
// int64. -2^31 equals lo32, so it is still in range; -2147483904, the next float below, is not.
// 9.2233715e18f is 2^63 - 2^39, exact in int64. 9.2233720e18f is 2^63: it saturates to hi64 and is
// out of range, while its negative is exactly lo64.
TEST(Conversions, FloatToIntegerTable) {
    const Row rows[] = {
        // x            trunc  floor  ceil  near32  near64  floorIn  near64In  byte
        {2.5f,          2,     2,     3,    2,      2,      2,       2,        2},
        {3.5f,          3,     3,     4,    4,      4,      3,       4,        4},
        {2.7f,          2,     2,     3,    3,      3,      2,       3,        3},
        {-0.5f,         0,     -1,    0,    0,      0,      -1,      0,        0},
        {-2.5f,         -2,    -3,    -2,   -2,     -2,     -3,      -2,       0},
        {-2.7f,         -2,    -3,    -2,   -3,     -3,     -3,      -3,       0},
        {-0.0f,         0,     0,     0,    0,      0,      0,       0,        0},
        {254.5f,        254,   254,   255,  254,    254,    254,     254,      254},
        {255.5f,        255,   255,   256,  256,    256,    255,     256,      255},
        {2147483520.0f, 2147483520, 2147483520, 2147483520, 2147483520, 2147483520, 2147483520, 2147483520, 255},
        {2147483648.0f, hi32,  hi32,  hi32, hi32,   2147483648, none32, 2147483648, 255},
        {-2147483648.0f, lo32, lo32,  lo32, lo32,   -2147483648, lo32,  -2147483648, 0},
        {-2147483904.0f, lo32, lo32,  lo32, lo32,   -2147483904, none32, -2147483904, 0},
        {9.2233715e18f, hi32,  hi32,  hi32, hi32,   9223371487098961920, none32, 9223371487098961920, 255},
        {9.2233720e18f, hi32,  hi32,  hi32, hi32,   hi64,   none32,  none64,   255},
        {-9.2233720e18f, lo32, lo32,  lo32, lo32,   lo64,   none32,  lo64,     0},
        {-1e19f,        lo32,  lo32,  lo32, lo32,   lo64,   none32,  none64,   0},
        {inf,           hi32,  hi32,  hi32, hi32,   hi64,   none32,  none64,   255},
        {-inf,          lo32,  lo32,  lo32, lo32,   lo64,   none32,  none64,   0},
        {nan,           0,     0,     0,    0,      0,      none32,  none64,   0},
    };
    for (const Row& r : rows) {
        // One loop checks every row, so the trace tags each failure with its input.
        SCOPED_TRACE(r.x);
        EXPECT_EQ(cv::truncateToInt32(r.x), r.truncate);
        EXPECT_EQ(cv::floorToInt32(r.x), r.floor);
        EXPECT_EQ(cv::ceilToInt32(r.x), r.ceil);
        EXPECT_EQ(cv::nearestEvenToInt32(r.x), r.nearest32);
        EXPECT_EQ(cv::nearestEvenToInt64(r.x), r.nearest64);
        EXPECT_EQ(cv::floorToInt32InRange(r.x), r.floorInRange);
        EXPECT_EQ(cv::nearestEvenToInt64InRange(r.x), r.nearest64InRange);
        EXPECT_EQ(cv::nearestEvenToByte(r.x), r.byte);
    }
}

// Double overloads. 2147483647.6 rounds to 2^31 and saturates. -2147483648.6 truncates to lo32
// exactly, but rounds to -2147483649, which saturates to lo32. -3.5 rounds to even, giving -4.
TEST(Conversions, DoubleToInt32Table) {
    const struct {
        double x;
        std::int32_t truncate, nearest;
    } rows[] = {
        {2.5, 2, 2},
        {-3.5, -3, -4},
        {2147483647.4, hi32, hi32},
        {2147483647.6, hi32, hi32},
        {2147483648.0, hi32, hi32},
        {-2147483648.6, lo32, lo32},
        {-2147483649.0, lo32, lo32},
        {std::nan(""), 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_EQ(cv::truncateToInt32(r.x), r.truncate);
        EXPECT_EQ(cv::nearestEvenToInt32(r.x), r.nearest);
    }
}

// The result lies in [0, modulus) even for negative wholes: -1 mod 256 is 255 and -65537 mod 65536
// is 65535. The last row, 2^32 - 1 mod 2^32, uses the whole uint32 range.
TEST(Conversions, WholeModuloIsTheFlooredRemainder) {
    const struct {
        double whole, modulus;
        std::uint32_t expected;
    } rows[] = {
        {0.0, 256.0, 0},        {255.0, 256.0, 255},     {256.0, 256.0, 0},
        {-1.0, 256.0, 255},     {-256.0, 256.0, 0},      {-65537.0, 65536.0, 65535},
        {16777216.0, 65536.0, 0}, {-0.0, 256.0, 0},      {4294967295.0, 4294967296.0, 4294967295u},
    };
    for (const auto& r : rows) EXPECT_EQ(cv::wholeModulo(r.whole, r.modulus), r.expected) << r.whole;
}

}  // namespace
