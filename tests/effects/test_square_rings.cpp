// The square rings' bands, colours and frames.
#include "effects/SquareRings.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using bands::Band;
using screenpatterns::Vec2;

// Indices wrap through the 16-bit table in the same way as noise::noiseTable.
float noiseAt(std::uint32_t i) { return noise::noiseTable()[i & 0xFFFFu]; }

class SquareRingsPure : public testing::Test {
protected:
    void SetUp() override { noise::initNoise(); }
};

TEST_F(SquareRingsPure, NoiseQuadsStartAtIndex53) {
    // Group i holds entries 53 + 4i to 56 + 4i.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(*squarerings::squareRingNoiseQuads().at(i),
                  (std::array<float, 4>{noiseAt(53 + 4 * i), noiseAt(54 + 4 * i), noiseAt(55 + 4 * i), noiseAt(56 + 4 * i)}))
            << i;
}

TEST_F(SquareRingsPure, TenBandsOfWidthPointOneStartOnScreen) {
    // Kept bands run back to back from 0, each 0.1 wide, whatever the offset.
    const std::vector<Band> kept = bands::onScreenBands(squarerings::squareRingBands(0.37f));
    ASSERT_EQ(kept.size(), 10u);
    float end = 0.0f;
    for (const Band& b : kept) {
        EXPECT_EQ(b.start, end);
        // Each end is computed as start + 0.1 in float, so rounding builds up and band 9 ends just
        // past 1.0.
        end = b.start + 0.1f;
        EXPECT_EQ(b.end, end);
    }
    EXPECT_EQ(kept[9].start, 0.900000095f);
    EXPECT_EQ(kept[9].end, 1.00000012f);
}

TEST_F(SquareRingsPure, EvenBandsShiftTheirHueByAThirdOfTenths) {
    const bands::BandSequence list = squarerings::squareRingBands(0.0f);
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Band i uses entries 54 + 4i to 56 + 4i of its noise group for hue, saturation and
        // lightness; entry 53 + 4i is not read here.
        const float q2 = noiseAt(54 + 4 * i), q3 = noiseAt(55 + 4 * i), q4 = noiseAt(56 + 4 * i);
        // The hue is a noise-varied 0.6 base, plus 0.15 × offset, plus 0.1 per band index, then
        // wrapped by frac.
        float h = ((((q2 - 0.5f) * 0.15f) + 0.6f) + 0.15f * 0.0f) + 0.1f * static_cast<float>(i);
        if (i % 2 == 0) h = h + 0.3f;
        const auto rgb = data::colorspaces::hslToRgb(misc::frac(h), 0.4f + 0.4f * q3, 0.1f + 0.8f * q4);
        const Band& b = *list.at(i);
        EXPECT_EQ((std::array<float, 3>{b.r, b.g, b.b}), rgb);
    }
    // Offsets a whole number apart turn every hue by 0.15.
    const Band moved = *squarerings::squareRingBands(1.0f).at(1);
    const float q2 = noiseAt(58), q3 = noiseAt(59), q4 = noiseAt(60);
    const float h = ((((q2 - 0.5f) * 0.15f) + 0.6f) + 0.15f * 1.0f) + 0.1f;
    EXPECT_EQ((std::array<float, 3>{moved.r, moved.g, moved.b}),
              data::colorspaces::hslToRgb(misc::frac(h), 0.4f + 0.4f * q3, 0.1f + 0.8f * q4));
}

TEST_F(SquareRingsPure, FramesUseTheRadiusScale14142AndTheGap) {
    // Comparing bit patterns makes the scale exactly 1.41419995f, not √2 rounded to float.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(squarerings::radiusScale), std::bit_cast<std::uint32_t>(1.41419995f));
    const std::vector<Band> kept = bands::onScreenBands(squarerings::squareRingBands(0.0f));
    struct Case {
        std::size_t band;
        float rin, rout;
    };
    // Corner radii; with sqrt 2 the outer one of band 9 would be 1.4042137.
    for (const Case c : {Case{0, 0.01f, 0.13142f}, Case{9, 1.28278f, 1.40420f}}) {
        SCOPED_TRACE(c.band);
        const auto frame = squarerings::squareFrame(kept[c.band]);
        // Vertex 0 is the inner top-right corner, vertex 3 the outer one.
        EXPECT_NEAR(std::hypot(frame[0].x, frame[0].y), c.rin, 2e-6f);
        EXPECT_NEAR(std::hypot(frame[3].x, frame[3].y), c.rout, 2e-6f);
        EXPECT_NEAR(frame[0].x, c.rin * 0.70710677f, 2e-6f);
        EXPECT_NEAR(frame[0].y, c.rin * 0.70710677f, 2e-6f);
    }
    // Outer corner x = rout × 0.70710677: 0.13142 → 0.09293 and 1.40420 → 0.99292.
    EXPECT_NEAR(squarerings::squareFrame(kept[0])[3].x, 0.09293f, 1e-5f);
    EXPECT_NEAR(squarerings::squareFrame(kept[9])[3].x, 0.99292f, 1e-5f);
}

TEST_F(SquareRingsPure, FrameSidesRunTopLeftBottomRight) {
    // A frame has 16 vertices, four per side in the order top, left, bottom, right.
    const auto f = squarerings::squareFrame(Band{0.5f, 0.6f, 1.0f, 1.0f, 1.0f});
    // Top: inner top-right, inner top-left, outer top-left, outer top-right.
    EXPECT_GT(f[0].x, 0.0f);
    EXPECT_LT(f[1].x, 0.0f);
    EXPECT_NEAR(f[0].y, f[1].y, 1e-6f);
    EXPECT_GT(f[2].y, f[1].y);
    // Each side's second angle is the next side's first.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(f[4 * k + 1], f[4 * (k + 1)]) << k;
    EXPECT_LT(f[8].y, 0.0f);   // bottom
    EXPECT_GT(f[12].x, 0.0f);  // right
}

TEST_F(SquareRingsPure, AtOffsetZeroTheTenthBandSplitsIntoAnEmptyPiece) {
    const std::vector<Band> drawn = squarerings::squareRingsBandsFor(false, 0.0f);
    // At offset 0 band 9 ends at 1.00000012, so it splits into [0.9, 1.0] and an empty [0, 0]
    // piece, giving 11 bands of 16 vertices each.
    ASSERT_EQ(drawn.size(), 11u);
    EXPECT_EQ(drawn[9].start, 0.900000095f);
    EXPECT_EQ(drawn[9].end, 1.0f);
    EXPECT_EQ(drawn[10].start, 0.0f);
    EXPECT_EQ(drawn[10].end, 0.0f);
    const auto shapes = squarerings::squareRingsFor(false, 0.0f);
    ASSERT_EQ(shapes.vertices.size(), 11u * 16u);
    // Rin 0.01, Rout -0.01: four small crossed quads within 0.0071 of the centre.
    for (std::size_t v = 160; v < 176; ++v) EXPECT_NEAR(std::hypot(shapes.vertices[v].x, shapes.vertices[v].y), 0.01f, 1e-6f);
    EXPECT_GT(shapes.vertices[160].x, 0.0f);
    EXPECT_LT(shapes.vertices[163].x, 0.0f);
}

TEST_F(SquareRingsPure, AlternatingDimsEverySecondBandTo15Percent) {
    const auto plain = squarerings::squareRingsFor(false, 0.0f);
    const auto alternating = squarerings::squareRingsFor(true, 0.0f);
    EXPECT_EQ(plain.vertices, alternating.vertices);
    // At offset 0 shape k is band k; shape 10 is the empty piece of band 9.
    ASSERT_EQ(plain.colours.size(), 11u);
    for (std::size_t k = 0; k < 11; ++k) {
        // Shape 10 is a piece of band 9, so min(k, 9) gives it band 9's odd factor of 0.15.
        const float f = std::min<std::size_t>(k, 9) % 2 == 0 ? 1.0f : 0.15f;
        EXPECT_EQ(alternating.colours[k], plain.colours[k] * f) << k;
    }
}

}  // namespace
