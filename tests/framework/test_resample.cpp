/*
 * Tests native::resampleBilinear on byte images with interleaved channels. The checks cover
 * hand-worked values, a comparison with an independent reference on two channels, and zero or
 * negative sizes, which must leave the destination unwritten. Every destination starts filled with
 * 0xEE, so any byte the resampler skips shows in the comparison.
 */
#include "framework/Resample.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Destination buffers are sized exactly, so AddressSanitizer catches any
// write past them, and sources exactly, so it catches any read past them.
Bytes resample(const Bytes& src, int sw, int sh, int dw, int dh, int ch) {
    // The 0xEE fill makes an unwritten byte differ from any expected value listed below.
    Bytes dst(static_cast<std::size_t>(dw) * dh * ch, 0xEE);
    native::resampleBilinear(src.data(), sw, sh, dst.data(), dw, dh, ch);
    return dst;
}

struct ResampleCase {
    const char* what;
    Bytes src;
    int sw, sh, dw, dh, ch;
    Bytes expected;
};

TEST(Resample, KnownValues) {
    // Two identical rows of four one-channel pixels, so only horizontal interpolation changes
    // values.
    const Bytes rows = {10, 20, 30, 40, 10, 20, 30, 40};
    // Example from the second case: destination x = 1 comes out as 17.5 and x = 3 as 32.5, which
    // round to 18 and 33. A source coordinate of 1.5 between 20 and 30 gives the 25 of the first
    // case.
    const ResampleCase cases[] = {
        {"halve the width: x = 1 lands at 1.5", rows, 4, 2, 2, 1, 1, {10, 25}},
        {"same width is not the identity", rows, 4, 2, 4, 1, 1, {10, 18, 25, 33}},
        {"halves round away from zero, per channel",
         {0, 100, 255, 255, 0, 0, 0, 0, 0, 255, 255, 255}, 2, 2, 2, 2, 3,
         {0, 100, 255, 128, 50, 128, 0, 50, 128, 128, 89, 128}},
        {"single pixel source fills everything", {77}, 1, 1, 3, 2, 1, {77, 77, 77, 77, 77, 77}},
        {"one column: rows interpolate, no read past the column", {10, 20, 30}, 1, 3, 2, 4, 1,
         {10, 10, 15, 15, 20, 20, 25, 25}},
        {"one row: columns interpolate, no read past the row", {0, 100, 200}, 3, 1, 4, 2, 1,
         {0, 50, 100, 150, 0, 50, 100, 150}},
    };
    for (const auto& c : cases) EXPECT_EQ(resample(c.src, c.sw, c.sh, c.dw, c.dh, c.ch), c.expected) << c.what;
}

TEST(Resample, MatchesIndependentReferenceOnTwoChannels) {
    // Source byte i is (37 i + 11) mod 256; expected values from a separate
    // single-precision reference computation.
    Bytes src(5 * 3 * 2);
    // Example: byte 1 is 37 + 11 = 48 and byte 2 is 85, which gives varied values in both
    // channels.
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
    const Bytes expected = {11,  48,  53,  90,  96,  133, 138, 175, 180, 144, 222, 40,  155, 46,
                            68,  105, 110, 147, 134, 171, 103, 140, 109, 110, 151, 79,  139, 103,
                            125, 162, 167, 204, 173, 210, 69,  106, 38,  75,  80,  117, 123, 160,
                            182, 91,  151, 133, 120, 157, 89,  126, 95,  132, 137, 174, 125, 162};
    // Upscales 5x3 to 7x4, so both axes interpolate at fractional positions.
    EXPECT_EQ(resample(src, 5, 3, 7, 4, 2), expected);
}

TEST(Resample, EmptyOrNegativeSizesWriteNothing) {
    const Bytes src = {1, 2, 3, 4};
    struct Sizes {
        int sw, sh, dw, dh, ch;
    };
    // Each case has one zero or negative width, height or channel count, on the destination or the
    // source side.
    const Sizes cases[] = {{2, 2, 0, 2, 1}, {2, 2, 2, 0, 1}, {2, 2, 2, 2, 0}, {2, 2, -1, 2, 1}, {2, 2, 2, 2, -3},
                           {0, 2, 2, 2, 1}, {2, 0, 2, 2, 1}, {-2, 2, 2, 2, 1}};
    for (const auto& s : cases) {
        // A fixed 16 bytes suffices, since nothing may be written for any of these sizes.
        Bytes dst(16, 0xEE);
        native::resampleBilinear(src.data(), s.sw, s.sh, dst.data(), s.dw, s.dh, s.ch);
        EXPECT_EQ(dst, Bytes(16, 0xEE)) << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " ch " << s.ch;
    }
}

}  // namespace
