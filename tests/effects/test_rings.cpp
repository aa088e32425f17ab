/*
 * Checks the ring effect's geometry without a GL context: how many segments a band gets, where
 * each quad's four corners fall and how they wind, and how ringsFor turns the on-screen ring bands
 * into rings after scrolling them by an offset. Each segment adds four corners to a ring's flat
 * quads vector, so ring k's segment j sits at quads[4j..4j+3]. The tests that call ringsFor or
 * read ringBands first make sure the shared noise table exists. The signedArea helper gives the
 * winding check.
 */
#include "effects/Bands.hpp"
#include "effects/Rings.hpp"
#include "util/Noise.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using bands::Band;

// The noise table is shared across tests, so initNoise runs only while noiseTable() is still null
// and later tests reuse the filled table.
void fillNoise() {
    if (noise::noiseTable() == nullptr) noise::initNoise();
}

// Twice the signed area of a quad: negative when wound clockwise.
float signedArea(const glm::vec2* q) {
    // This is the shoelace sum, with (i + 1) % 4 closing the quad back to corner 0. For example,
    // the unit square (0,0), (0,1), (1,1), (1,0) gives 0 − 1 − 1 + 0 = −2, which is clockwise in a
    // y-up frame.
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = q[i], b = q[(i + 1) % 4];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Worked case {0.5, 0.55}: 1.05 × 1608.4955 = 1688.92, × 1.4142135 = 2388.50, / 25 = 95.54, floor
// 95, + 16 = 111. A band of zero width still gets the 16 added segments.
TEST(RingSegmentCount, FollowsTheMeanCircumference) {
    // 16 + floor(((s + e) x 1608.4955 x 1.4142135) / 25), evaluated independently in single precision.
    const std::vector<std::tuple<float, float, std::int32_t>> cases = {
        {0.0f, 0.05f, 20}, {0.5f, 0.55f, 111}, {0.0f, 0.0f, 16},
        {1.0f, 1.0f, 197}, {0.98f, 1.0f, 196}, {0.25f, 0.3f, 66},
    };
    // Each segment is one quad of four corners, so the flat corner list must hold exactly 4n
    // entries.
    for (auto [start, end, n] : cases) {
        const Band band{start, end, 1, 1, 1};
        EXPECT_EQ(rings::ringSegmentCount(band), n) << start << ", " << end;
        EXPECT_EQ(rings::ringGeometry(band).quads.size(), static_cast<std::size_t>(4 * n));
    }
}

// A NaN in either bound must give zero segments and no corners, not a garbage count.
TEST(RingSegmentCount, NaNBandHasNoGeometry) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Band& band : {Band{nan, 1.0f, 1, 1, 1}, Band{0.0f, nan, 1, 1, 1}}) {
        EXPECT_EQ(rings::ringSegmentCount(band), 0);
        EXPECT_TRUE(rings::ringGeometry(band).quads.empty());
    }
}

// Corner order per quad is inner at the segment's first angle, inner at the next angle, outer at
// the next angle, outer at the first angle. Radii are the band bounds times √2: 0.5 × 1.4142135 =
// 0.70710677 and 0.55 × 1.4142135 = 0.7778175.
TEST(RingGeometry, RadiiAnglesAndClockwiseQuads) {
    const Band band{0.5f, 0.55f, 0.25f, 0.5f, 0.75f};
    const rings::Ring ring = rings::ringGeometry(band);
    ASSERT_EQ(ring.quads.size(), 4u * 111u);
    EXPECT_EQ(ring.r, 0.25f);
    EXPECT_EQ(ring.b, 0.75f);
    // Angle 0: exactly the radii start x sqrt 2 and end x sqrt 2.
    EXPECT_EQ(ring.quads[0], glm::vec2(0.70710677f, 0.0f));
    EXPECT_EQ(ring.quads[3], glm::vec2(0.7778175f, 0.0f));
    // The second and third corners lie at angle 2 pi / 111.
    const double a1 = 2.0 * M_PI / 111.0;
    EXPECT_NEAR(ring.quads[1].x, 0.70710677 * std::cos(a1), 1e-6);
    EXPECT_NEAR(ring.quads[1].y, 0.70710677 * std::sin(a1), 1e-6);
    EXPECT_NEAR(ring.quads[2].x, 0.7778175 * std::cos(a1), 1e-6);
    EXPECT_NEAR(ring.quads[2].y, 0.7778175 * std::sin(a1), 1e-6);
    // The last quad closes the ring at angle 2 pi.
    const std::size_t last = ring.quads.size() - 4;
    // The closing angle is computed, so cos and sin of 2π only come back to (0.707, 0) within
    // float rounding, not exactly.
    EXPECT_NEAR(ring.quads[last + 1].x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(ring.quads[last + 1].y, 0.0f, 1e-6f);
    // Neighbouring quads share an edge: the last quad's outer first-angle corner is the previous
    // quad's outer next-angle corner.
    EXPECT_EQ(ring.quads[last + 3], ring.quads[last - 4 + 2]);
    for (std::size_t i = 0; i < ring.quads.size(); i += 4)
        EXPECT_LT(signedArea(&ring.quads[i]), 0.0f) << "quad " << i / 4;
}

// Starting at radius 0 collapses both inner corners onto the origin, so each quad draws as a
// triangle. It must still wind clockwise, and the outer corners sit at 0.05 × √2 ≈ 0.0707.
TEST(RingGeometry, BandFromTheCentreDegeneratesToTriangles) {
    const rings::Ring ring = rings::ringGeometry(Band{0.0f, 0.05f, 1, 1, 1});
    ASSERT_EQ(ring.quads.size(), 4u * 20u);
    for (std::size_t i = 0; i < ring.quads.size(); i += 4) {
        EXPECT_EQ(ring.quads[i], glm::vec2(0.0f));
        EXPECT_EQ(ring.quads[i + 1], glm::vec2(0.0f));
        EXPECT_NEAR(glm::length(ring.quads[i + 2]), 0.05f * 1.4142135f, 1e-6f);
        EXPECT_LT(signedArea(&ring.quads[i]), 0.0f);
    }
}

// With offset 0 and no alternation, rings 0..30 map one to one onto ringBands entries 0..30. Ring
// 30 is the clipped outer piece, so its outer corner at angle 0 is 1.0 × √2. The trailing empty
// piece keeps that band's colour.
TEST(RingsFor, OnScreenRingBandsClippedAtOne) {
    fillNoise();
    const std::vector<rings::Ring> plain = rings::ringsFor(false, 0.0f);
    // 31 bands start on screen; the last one, clipped at 1.0, adds the empty
    // piece (0, 0) at the centre: 16 segments that cover nothing.
    ASSERT_EQ(plain.size(), 32u);
    const rings::Ring& outer = plain[30];
    const rings::Ring& empty = plain[31];
    EXPECT_EQ(empty.quads.size(), 4u * 16u);
    for (const glm::vec2& v : empty.quads) EXPECT_EQ(v, glm::vec2(0.0f));
    EXPECT_EQ(outer.quads[3], glm::vec2(1.4142135f, 0.0f));
    EXPECT_EQ(empty.r, outer.r);
    for (std::size_t k = 0; k < 31; ++k) {
        const Band& band = *bands::ringBands().at(k);
        EXPECT_EQ(plain[k].r, band.r);
        EXPECT_EQ(plain[k].quads[0], glm::vec2(band.start * 1.4142135f, 0.0f));
    }
}

// Only the green channel is compared: odd rings must have green 0, even rings keep the plain
// value, and the corners stay the same.
TEST(RingsFor, AlternatingBlacksOutEverySecondRing) {
    fillNoise();
    const std::vector<rings::Ring> plain = rings::ringsFor(false, 0.0f);
    const std::vector<rings::Ring> alt = rings::ringsFor(true, 0.0f);
    ASSERT_EQ(alt.size(), plain.size());
    for (std::size_t k = 0; k < 31; ++k) {
        EXPECT_EQ(alt[k].quads, plain[k].quads);
        EXPECT_EQ(alt[k].g, k % 2 == 0 ? plain[k].g : 0.0f) << k;
    }
}

TEST(RingsFor, WrappedBandBecomesTwoRingsOfOneColour) {
    fillNoise();
    // Shift the bands so that some band straddles 1.0.
    const std::vector<Band> kept = bands::onScreenBands(bands::ringBands());
    const Band& b = kept[10];
    const float offset = 1.0f - (b.start + b.end) * 0.5f;
    const std::vector<rings::Ring> rs = rings::ringsFor(false, offset);
    const std::vector<Band> scrolled = bands::scrollIt(offset, kept);
    ASSERT_EQ(rs.size(), scrolled.size());
    std::size_t pairs = 0;
    for (std::size_t i = 0; i + 1 < scrolled.size(); ++i) {
        if (scrolled[i].end == 1.0f && scrolled[i + 1].start == 0.0f && scrolled[i].r == scrolled[i + 1].r) {
            ++pairs;
            EXPECT_EQ(rs[i].quads[3], glm::vec2(1.4142135f, 0.0f));
            EXPECT_EQ(rs[i + 1].quads[0], glm::vec2(0.0f));
        }
    }
    EXPECT_GE(pairs, 1u);
}

// 0.3, 2.3 and −0.7 share the fractional part 0.3, so they must give the same rings. The 1e-5
// tolerance covers float rounding of the different offsets.
TEST(RingsFor, OffsetsAWholeNumberApartDrawTheSameRings) {
    fillNoise();
    const std::vector<rings::Ring> a = rings::ringsFor(true, 0.3f);
    for (float offset : {2.3f, -0.7f}) {
        const std::vector<rings::Ring> b = rings::ringsFor(true, offset);
        ASSERT_EQ(a.size(), b.size()) << offset;
        for (std::size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(a[k].quads.size(), b[k].quads.size()) << offset << " ring " << k;
            EXPECT_EQ(a[k].r, b[k].r);
            for (std::size_t i = 0; i < a[k].quads.size(); ++i) {
                EXPECT_NEAR(a[k].quads[i].x, b[k].quads[i].x, 1e-5f);
                EXPECT_NEAR(a[k].quads[i].y, b[k].quads[i].y, 1e-5f);
            }
        }
    }
}

}  // namespace
