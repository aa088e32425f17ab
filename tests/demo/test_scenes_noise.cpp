// The noise scene's curves, its beat envelope and the deformation texels it
// writes. Expected curve values come from a single-precision model of the
// formulas worked out apart from the code (powers by repeated squaring).
#include "demo/NoiseScene.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace ns = demo::noisescene;

// |a - b| within n units in the last place of b.
::testing::AssertionResult withinUlps(float a, float b, int n) {
    float tol = std::fabs(std::nextafter(b, 2.0f * b + 1.0f) - b) * static_cast<float>(n);
    if (b == 0.0f) tol = 1e-30f;
    if (std::fabs(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not within " << n << " ulp of " << b;
}

TEST(NoiseScene, WarpedSines) {
    struct Case {
        float x, s2, s3, s4;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.15848388f, 0.025327584f, 0.0040314305f},
        {3.0f, 0.99043775f, 0.6318347f, 0.32077423f},
        {5.5f, -0.99479765f, -0.87851024f, -0.5204928f},
        {-2.0f, 0.21997379f, 0.9132496f, 0.97719795f},  // negative x: the phase is floored
        // Here q^4 as (q * q) * (q * q) and as ((q * q) * q) * q differ.
        {100.25f, -0.522155f, -0.7213706f, -0.8677796f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(withinUlps(ns::warpedSine2(c.x), c.s2, 1));
        EXPECT_TRUE(withinUlps(ns::warpedSine3(c.x), c.s3, 1));
        EXPECT_TRUE(withinUlps(ns::warpedSine4(c.x), c.s4, 1));
    }
}

TEST(NoiseScene, EnvelopeOverAnEightBeatBar) {
    struct Case {
        float t, envelope;  // main-part time near the beat in the comment
    } cases[] = {
        {41739.13f, 6.400264e-05f},  // 96.0: m = 0, just after the beat
        {41847.824f, 0.85f},         // 96.25: the top of the first pulse
        {42391.305f, 0.53814465f},   // 97.5: m = 1
        {42739.13f, 0.78888184f},    // 98.3: m = 2, the swell
        {43347.824f, 0.9798904f},    // 99.7: m = 3
        {43695.652f, 0.42043698f},   // 100.5: m = 4, fading
        {44000.0f, 0.0f},            // 101.2: m = 5
        {44739.13f, 0.0f},           // 102.9: m = 6
        {45213.043f, 0.0f},          // 103.99: m = 7
        {45326.086f, 0.85f},         // 104.25: the next bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(withinUlps(ns::noiseEnvelope(c.t), c.envelope, 2));
    }
    // Before the main part the floored beat is negative: -1 mod 8 = 7, silent.
    EXPECT_EQ(ns::noiseEnvelope(-100.0f), 0.0f);
}

TEST(NoiseScene, TexelsAreZeroWhileTheEnvelopeRests) {
    noise::initNoise();
    for (float t : {44000.0f, 44739.13f, 45213.043f}) {
        SCOPED_TRACE(t);
        ns::NoiseFrame f = ns::noiseFrame(t);
        EXPECT_EQ(f.amplitude, 0.0f);
        auto texels = ns::deformTexels(800, [&f](float v) { return ns::noiseRowColour(f, v); });
        ASSERT_EQ(texels.size(), 3200u);
        for (std::size_t i = 0; i < texels.size(); ++i) ASSERT_EQ(texels[i], 0) << "byte " << i;
    }
}

TEST(NoiseScene, RowColoursStayInsideTheirBytes) {
    noise::initNoise();
    // Loud frames of every envelope shape; the channels stay below 0.41,
    // 0.69 and 0.3, the fourth is always 0, and some rows carry colour.
    for (float t : {41847.824f, 42391.305f, 42739.13f, 43347.824f, 43695.652f, 95000.0f, 119000.0f}) {
        SCOPED_TRACE(t);
        ns::NoiseFrame f = ns::noiseFrame(t);
        float maxRed = 0.0f;
        for (int i = 0; i < 1200; ++i) {
            float v = (static_cast<float>(i) + 0.5f) / 1200.0f;
            ns::Vec4 c = ns::noiseRowColour(f, v);
            ASSERT_GE(c[0], 0.0f);
            ASSERT_LT(c[0], 0.41f);
            ASSERT_GE(c[1], 0.0f);
            ASSERT_LT(c[1], 0.69f);
            ASSERT_GE(c[2], 0.0f);
            ASSERT_LT(c[2], 0.3f);
            ASSERT_EQ(c[3], 0.0f);
            maxRed = std::max(maxRed, c[0]);
        }
        EXPECT_GT(maxRed, 0.0f);
    }
}

TEST(NoiseScene, TexelBytesRoundHalfToEven) {
    // Each of these colours times 255 is exactly k + 0.5 in single precision.
    struct Case {
        float colour;
        std::uint8_t byte;
    } cases[] = {
        {0.0019607844f, 0},  // 0.5
        {0.005882353f, 2},   // 1.5
        {0.009803922f, 2},   // 2.5
        {0.01372549f, 4},    // 3.5
        {0.39411765f, 100},  // 100.5
        {0.39803922f, 102},  // 101.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        auto texels = ns::deformTexels(1, [&c](float) { return ns::Vec4{c.colour, c.colour, c.colour, 0.9f}; });
        ASSERT_EQ(texels.size(), 4u);
        EXPECT_EQ(texels[0], c.byte);
        EXPECT_EQ(texels[1], c.byte);
        EXPECT_EQ(texels[2], c.byte);
        EXPECT_EQ(texels[3], 0);  // the fourth byte is always 0
    }
}

TEST(NoiseScene, RowCoordinatesAndRowCounts) {
    std::vector<float> seen;
    auto record = [&seen](float v) {
        seen.push_back(v);
        return ns::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    };
    ns::deformTexels(3, record);
    EXPECT_EQ(seen, (std::vector<float>{0.16666667f, 0.5f, 0.8333333f}));  // (i + 0.5) / rows

    seen.clear();
    EXPECT_TRUE(ns::deformTexels(0, record).empty());
    EXPECT_TRUE(seen.empty());

    // More rows than a fixed 65536-byte buffer holds.
    seen.clear();
    auto tall = ns::deformTexels(20000, [](float v) { return ns::Vec4{v, 0.0f, 0.0f, 0.0f}; });
    ASSERT_EQ(tall.size(), 80000u);
    EXPECT_EQ(tall[0], 0);        // v = 0.5 / 20000
    EXPECT_EQ(tall[79996], 255);  // v = 19999.5 / 20000
}

}  // namespace
