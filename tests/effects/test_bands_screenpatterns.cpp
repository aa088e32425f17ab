/*
 * Pins the rounding helpers and the fixed constants of the screen patterns. roundHalfEven rounds
 * ties to the even integer and gives 0 for any non-finite or out-of-range input, while the 32-bit
 * form clamps to the int32 limits instead. The index arrays are checked to be 0, 1, 2 and so on in
 * order.
 */
#include "effects/ScreenPatterns.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// Ties go to the even neighbour: 333.5 and 334.5 both give 334. 518.85f is not exactly a tie in
// single precision. NaN, infinity and -3e19, which lies beyond int64, all give 0.
TEST(ScreenPatterns, RoundHalfEven) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, std::int64_t>> cases = {
        {2.5f, 2},     {3.5f, 4},     {-2.5f, -2},   {-3.5f, -4},     {0.5f, 0},   {1.5f, 2},
        {333.5f, 334}, {334.5f, 334}, {518.85f, 519}, {-0.4f, 0},     {2.6f, 3},   {1e10f, 10000000000},
        {nan, 0},      {std::numeric_limits<float>::infinity(), 0},  {-3e19f, 0},
    };
    for (auto [x, expected] : cases) EXPECT_EQ(screenpatterns::roundHalfEven(x), expected) << x;
}

// 2147483520 is the largest float below 2^31, so it converts exactly. From 2^31 upwards the value
// clamps to the int32 maximum, downwards to the minimum, and NaN gives 0.
TEST(ScreenPatterns, RoundHalfEvenInt32ClampsFirst) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    const std::vector<std::pair<float, std::int32_t>> cases = {
        {333.5f, 334},         {334.5f, 334},         {-0.5f, 0},  {-1.5f, -2},        {nan, 0},
        {2147483520.0f, 2147483520}, {2147483648.0f, hi}, {3e9f, hi}, {1e30f, hi}, {inf, hi},
        {-2147483648.0f, lo},  {-3e9f, lo},           {-1e30f, lo}, {-inf, lo},
    };
    for (auto [x, expected] : cases) EXPECT_EQ(screenpatterns::roundHalfEvenInt32(x), expected) << x;
}

TEST(ScreenPatterns, FixedValues) {
    // Bit patterns of the nearest single-precision values of 1/100, 1/25, 1/10.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(screenpatterns::oneHundredth), 0x3C23D70Au);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(screenpatterns::oneTwentyFifth), 0x3D23D70Au);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(screenpatterns::oneTenth), 0x3DCCCCCDu);
    EXPECT_EQ(screenpatterns::lightmapStatusLabel, "renderIntoLightmap");
    // True when the array holds exactly 0 to size - 1 in order.
    auto ascending = [](const auto& a) {
        std::vector<std::int32_t> expected(a.size());
        std::iota(expected.begin(), expected.end(), 0);
        return std::vector<std::int32_t>(a.begin(), a.end()) == expected;
    };
    EXPECT_EQ(screenpatterns::diskOutlineIndices.size(), 33u);
    EXPECT_EQ(screenpatterns::indices16.size(), 16u);
    EXPECT_EQ(screenpatterns::indices47.size(), 47u);
    EXPECT_TRUE(ascending(screenpatterns::diskOutlineIndices));
    EXPECT_TRUE(ascending(screenpatterns::indices16));
    EXPECT_TRUE(ascending(screenpatterns::indices47));
}

}  // namespace
