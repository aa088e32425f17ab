// The stripe patterns' geometry and colours: the scrolling stripes and the
// rotated pair of layers.
#include "effects/Stripes.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using bands::Band;
using screenpatterns::Vec2;
using screenpatterns::Vec3;

// Reads the shared noise table at the low 16 bits of i (i modulo 65536), so the tests work out
// expected noise values on their own.
float noiseAt(std::uint32_t i) { return noise::noiseTable()[i & 0xFFFFu]; }

class StripesPure : public testing::Test {
protected:
    // The noise table has to be filled before each test, because the rotated stripe lists and
    // colours are compared against values read from it.
    void SetUp() override { noise::initNoise(); }
};

// Bands map from 0..1 to clip space by x * 2 - 1: start 0.25 gives -0.5 and end 0.26 gives -0.48.
// The horizontal quad runs bottom-left, bottom-right, top-right, top-left across x -1..1, and the
// vertical quad is the same with x and y swapped.
TEST_F(StripesPure, StripeBandBecomesAFullWidthQuad) {
    const std::vector<Band> one = {Band{0.25f, 0.26f, 0.1f, 0.2f, 0.3f}};
    const auto q = stripes::horizontalStripeQuads(one);
    ASSERT_EQ(q.verticesPerShape, 4u);
    ASSERT_EQ(q.colours, std::vector<Vec3>{Vec3(0.1f, 0.2f, 0.3f)});
    // The top edge is computed here as 0.26 * 2 - 1 and compared exactly; the NEAR check then
    // shows the value is about -0.48.
    const float yt = 0.26f * 2.0f - 1.0f;
    EXPECT_EQ(q.vertices, (std::vector<Vec2>{Vec2(-1.0f, -0.5f), Vec2(1.0f, -0.5f), Vec2(1.0f, yt), Vec2(-1.0f, yt)}));
    EXPECT_NEAR(yt, -0.48f, 1e-6f);
    const auto v = stripes::verticalStripeQuads(one);
    EXPECT_EQ(v.vertices, (std::vector<Vec2>{Vec2(-0.5f, -1.0f), Vec2(-0.5f, 1.0f), Vec2(yt, 1.0f), Vec2(yt, -1.0f)}));
}

TEST_F(StripesPure, AtOffsetZeroTheStripesFillTheSquareAndLeaveAnEmptyPiece) {
    const auto q = stripes::stripesFor(false, 0.0f);
    // 46 stripe bands start below 1.0; the last is clipped at 1.0 and leaves (0, 0).
    ASSERT_EQ(q.colours.size(), 47u);
    EXPECT_EQ(q.vertices.front(), Vec2(-1.0f, -1.0f));
    // Stripe s starts at vertex 4 * s (its bottom-left corner), and vertex 4 * s + 2 is its top
    // edge; stripe 45 is the clipped last one.
    const Vec2* last = &q.vertices[4 * 45];
    EXPECT_EQ(last[2].y, 1.0f);
    // The 47th quad is collapsed onto the bottom edge (every y is -1) and takes the colour of the
    // stripe before it.
    const Vec2* empty = &q.vertices[4 * 46];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(empty[k].y, -1.0f);
    EXPECT_EQ(q.colours[46], q.colours[45]);
    // Each stripe starts where the one below ends.
    for (std::size_t s = 1; s < 46; ++s) EXPECT_EQ(q.vertices[4 * s].y, q.vertices[4 * (s - 1) + 2].y) << s;
}

TEST_F(StripesPure, AlternatingStripesDimEverySecondStripeTo40Percent) {
    const auto plain = stripes::stripesFor(false, 0.3f);
    const auto alternating = stripes::stripesFor(true, 0.3f);
    // Dimming changes only colours, so the vertices of both variants must match exactly.
    EXPECT_EQ(plain.vertices, alternating.vertices);
    // The scrolled list starts at the band that wrapped; compare band by band.
    const std::vector<Band> source = bands::onScreenBands(bands::stripeBands());
    // Band k of the alternating list must equal source band k times 1 for even k and 0.4 for odd
    // k; for example, band 1's red is source[1].r * 0.4, compared exactly.
    for (std::size_t k = 0; k < 6; ++k) {
        const Band& a = *stripes::stripeBandsAlternating().at(k);
        const float f = k % 2 == 0 ? 1.0f : 0.4f;
        EXPECT_EQ(a.r, source[k].r * f) << k;
        EXPECT_EQ(a.g, source[k].g * f) << k;
        EXPECT_EQ(a.b, source[k].b * f) << k;
    }
}

// Band k reads noise entries 4k+1 to 4k+4, so entry 0 is never used; band 5 reads 21 to 24.
TEST_F(StripesPure, RotatedStripeListsReadTheNoiseFromIndexOne) {
    EXPECT_EQ(*stripes::stripeNoiseQuads().at(0), (std::array<float, 4>{noiseAt(1), noiseAt(2), noiseAt(3), noiseAt(4)}));
    EXPECT_EQ(*stripes::stripeNoiseQuads().at(5), (std::array<float, 4>{noiseAt(21), noiseAt(22), noiseAt(23), noiseAt(24)}));
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // q1 sets the width, q2 the hue, q3 the saturation and q4 the lightness. Warm hue is
        // frac((q2 - 0.5) * 0.2 + 0.1): q2 = 0 gives 0.0 and q2 = 1 gives 0.2. Cool hue adds 0.5
        // instead of 0.1, so it gives 0.4 to 0.6.
        const float q1 = noiseAt(4 * k + 1), q2 = noiseAt(4 * k + 2), q3 = noiseAt(4 * k + 3), q4 = noiseAt(4 * k + 4);
        const Band& h = *stripes::horizontalStripeBands().at(k);
        const Band& v = *stripes::verticalStripeBands().at(k);
        // Shared boundaries, widths 0.01 + q1 x 0.04.
        EXPECT_EQ(h.start, v.start);
        EXPECT_EQ(h.end, v.end);
        // For q1 between 0 and 1 the width goes from 0.01 to 0.05.
        EXPECT_EQ(h.end, h.start + (0.01f + q1 * 0.04f));
        const auto warm = data::colorspaces::hslToRgb(misc::frac(((q2 - 0.5f) * 0.2f) + 0.1f), 0.6f + 0.4f * q3, 0.6f * q4);
        const auto cool = data::colorspaces::hslToRgb(misc::frac(((q2 - 0.5f) * 0.2f) + 0.5f), 0.6f + 0.4f * q3, 0.6f * q4);
        EXPECT_EQ((std::array<float, 3>{h.r, h.g, h.b}), warm);
        EXPECT_EQ((std::array<float, 3>{v.r, v.g, v.b}), cool);
        // The alternating lists dim odd bands to 20%; green is checked on the horizontal layer and
        // blue on the vertical layer.
        const float f = k % 2 == 0 ? 1.0f : 0.2f;
        EXPECT_EQ(stripes::horizontalStripeBandsAlternating().at(k)->g, h.g * f);
        EXPECT_EQ(stripes::verticalStripeBandsAlternating().at(k)->b, v.b * f);
    }
    // The bands are stacked upward from 0.
    EXPECT_EQ(stripes::horizontalStripeBands().at(0)->start, 0.0f);
}

TEST_F(StripesPure, RotatedStripesTurnInDegreesAndScaleBySqrtTwo) {
    const auto r = stripes::rotatedStripesFor(false, 0.0f, 1.5707964f);
    // 1.5707964 rad times 57.29578 degrees per radian; the exact product is compared first, then
    // the value is checked to be about 90.
    EXPECT_EQ(r.degrees, 1.5707964f * 57.29578f);
    EXPECT_FLOAT_EQ(r.degrees, 90.0f);
    // The bit patterns are compared so that the scale must be exactly the float 1.4142135 (sqrt
    // 2), with no rounding slack.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.scale), std::bit_cast<std::uint32_t>(1.4142135f));
    // The layers share boundaries: the vertical layer's x edges are the
    // horizontal layer's y edges.
    ASSERT_EQ(r.horizontal.vertices.size(), r.vertical.vertices.size());
    // Step 4 walks one quad at a time: vertex k is a quad's lower edge and k + 2 its upper edge.
    for (std::size_t k = 0; k < r.horizontal.vertices.size(); k += 4) {
        EXPECT_EQ(r.vertical.vertices[k].x, r.horizontal.vertices[k].y);
        EXPECT_EQ(r.vertical.vertices[k + 2].x, r.horizontal.vertices[k + 2].y);
    }
    // At angle 0 the horizontal vertices match those at 90 degrees, so the angle only sets
    // degrees. Alternating mode dims odd colour 1 by 0.2 and leaves even colour 2 alone.
    const auto a = stripes::rotatedStripesFor(true, 0.0f, 0.0f);
    EXPECT_EQ(a.horizontal.vertices, r.horizontal.vertices);
    EXPECT_EQ(a.horizontal.colours[1], r.horizontal.colours[1] * 0.2f);
    EXPECT_EQ(a.vertical.colours[2], r.vertical.colours[2]);
}

}  // namespace
