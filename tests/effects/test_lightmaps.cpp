// The light map's clock-driven offsets and its two layers' quads.
#include "effects/Lightmaps.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

namespace lm = lightmaps;

TEST(Lightmaps, SizeAndProjection) {
    EXPECT_EQ(lm::lightmapSize.width, 1024);
    EXPECT_EQ(lm::lightmapSize.height, 1024);
    // glOrtho(-1, 1, -1, 1, -1, 1), as GL stores it.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const float* m = &lm::lightmapProjection()[0][0];
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(Lightmaps, NoiseOffsetIndices) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float ms;  // music position
        std::uint32_t u, v;
    };
    const std::vector<Case> cases = {
        {2000.0f, 333, 517},
        // Halves go to the even neighbour: 333.5 and 334.5 both give 334.
        {2000.5f, 334, 519},   // v: 1.85 + 517 = 518.85
        {2001.5f, 334, 523},   // v: 5.55 + 517 = 522.55
        // Before the start offset the negative integers wrap to the top.
        {1666.0f, 65535, 64817},  // u: -1; v: -718.8 -> -719
        {1666.5f, 0, 64819},      // u: -0.5 -> 0; v: -716.95 -> -717
        // t x 3.7 + 517 in single precision: 262187.475 becomes 262187.5,
        // which goes to 262188 (AND 0xFFFF: 44), where the exact sum gives 43.
        {72721.75f, 5519, 44},
        // Past the end of the table: 65536 and 67117 wrap to 0 and 1581.
        {67203.0f, 0, 45160},
        {20000.0f, 18333, 1581},
        // Far outside the 32-bit range or NaN: clamped before rounding.
        {1e30f, 0xFFFF, 0xFFFF},
        {-1e30f, 0, 0},
        {std::numeric_limits<float>::infinity(), 0xFFFF, 0xFFFF},
        {nan, 0, 0},
    };
    for (const Case& c : cases) {
        const lm::NoiseIndices i = lm::noiseOffsetIndices(lm::sinceStartMs(c.ms));
        EXPECT_EQ(i.u, c.u) << c.ms;
        EXPECT_EQ(i.v, c.v) << c.ms;
    }
}

TEST(Lightmaps, NoiseLayerOffsetReadsTheTable) {
    noise::initNoise();
    const float* table = noise::noiseTable();
    EXPECT_EQ(lm::noiseLayerOffset(0.0f), vectors::Vec2(table[333], table[517]));
    EXPECT_EQ(lm::noiseLayerOffset(-334.0f), vectors::Vec2(table[65535], table[64817]));
}

TEST(Lightmaps, SubtractLayerOffset) {
    // At t = 0 the layer sits at (0, 0.3).
    EXPECT_EQ(lm::subtractLayerOffset(0.0f), vectors::Vec2(0.0f, 0.3f));
    // +0.1 and -0.17 texture widths per second.
    struct Case {
        float t, a, b;
    };
    const std::vector<Case> cases = {
        {1000.0f, 0.1f, 0.13f}, {2500.0f, 0.25f, 0.875f}, {-1000.0f, 0.9f, 0.47f}, {10000.0f, 0.0f, 0.6f},
    };
    for (const Case& c : cases) {
        const vectors::Vec2 o = lm::subtractLayerOffset(c.t);
        EXPECT_NEAR(o.x, c.a, 1e-5f) << c.t;
        EXPECT_NEAR(o.y, c.b, 1e-5f) << c.t;
    }
    // frac of a negative value lies in [0, 1).
    for (float t : {-1.0f, -12345.5f, -1e6f}) {
        const vectors::Vec2 o = lm::subtractLayerOffset(t);
        EXPECT_GE(o.x, 0.0f);
        EXPECT_LT(o.x, 1.0f);
        EXPECT_GE(o.y, 0.0f);
        EXPECT_LT(o.y, 1.0f);
    }
}

TEST(Lightmaps, LayerQuads) {
    using V = vectors::Vec2;
    const V corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const lm::LayerQuad noiseQuad = lm::noiseQuad({0.25f, 0.75f});
    const V noiseTex[4] = {{0.25f, 4.75f}, {0.25f, 0.75f}, {4.25f, 0.75f}, {4.25f, 4.75f}};
    const lm::LayerQuad subQuad = lm::subtractionQuad({0.5f, 0.3f});
    const V subTex[4] = {{0.5f, 1.3f}, {0.5f, 0.3f}, {1.5f, 0.3f}, {1.5f, 1.3f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(noiseQuad[k].position, corners[k]) << k;
        EXPECT_EQ(noiseQuad[k].texCoord, noiseTex[k]) << k;
        EXPECT_EQ(subQuad[k].position, corners[k]) << k;
        EXPECT_EQ(subQuad[k].texCoord, subTex[k]) << k;
    }
}

}  // namespace
