// The video filter scene's per-frame values at the beats where they change.
// Expected values were worked out apart from the code, by a single-precision
// model of the formulas (every operation rounded to float, in the written
// order); pure arithmetic is compared exactly, values through sin and exp
// within a few units in the last place.
#include "demo/DemoCommon.hpp"
#include "demo/VideoFilter.hpp"
#include "util/Failure.hpp"
#include "util/Noise.hpp"

#include "Caught.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace vf = demo::videofilter;

// One row of expected values for a single frame. n is the beat index and bar is n / 4 rounded down
// (beat 129 gives bar 32). The four texture coordinates follow the quad's vertex order, and
// growthTimeScale matters only where growthMask is true.
struct FrameCase {
    float t;  // main-part time, ms (about the beat in the comment)
    int n, bar;
    const char* background;
    const char* program;
    float boostHue, delightenF, zoom, driftP, driftQ;
    float texCoords[4][2];
    bool stripes, growthMask;
    float growthTimeScale;
};

// Rows sit at the beats where background, program, stripes or growth mask switch, and at the last
// instant before a switch (x.99). Time converts at 434.7826 ms per beat: 14130.435 / 434.7826 =
// 32.5, so n = 32 and bar = 8. Across the rows, stripes are on from bar 16 to bar 71. Over the
// same span the growth time scale steps 1.1, 1.2, 1.3, 1.4, 1.5, and both stripes and growth mask
// are off again from bar 72.
const FrameCase frameCases[] = {
    {217.39131f, 0, 0, "background2_2048_1280.jpg", "desaturate", 0.22500001f, 0.54999995f, 1.15f, 0.0035f, 0.0024500003f, {{0.032250002f, 0.97945f}, {0.032250002f, 0.025449999f}, {0.97475f, 0.025449999f}, {0.97475f, 0.97945f}}, false, false, 0.0f},  // beat 0.5
    {5217.391f, 12, 3, "background3_2048_1280.jpg", "desaturate", 0.20000005f, 0.6999997f, 1.4999993f, -7.343292e-09f, 3.33786e-09f, {{0.037499975f, 0.97f}, {0.037499975f, 0.029999988f}, {0.96250004f, 0.029999988f}, {0.96250004f, 0.97f}}, false, false, 0.0f},  // beat 12
    {7065.2173f, 16, 4, "background2_2048_1280.jpg", "desaturate_wind", 0.2125f, 0.625f, 1.325f, 0.0017499999f, 0.001225f, {{0.034875f, 0.974725f}, {0.034875f, 0.027725f}, {0.968625f, 0.027725f}, {0.968625f, 0.974725f}}, false, false, 0.0f},  // beat 16.25
    {13695.652f, 31, 7, "background3_2048_1280.jpg", "desaturate_wind", 0.9750001f, 0.5499994f, 1.1499987f, -0.0038500146f, 0.0017500066f, {{0.024899952f, 0.97875f}, {0.024899952f, 0.02474998f}, {0.9674f, 0.02474998f}, {0.9674f, 0.97875f}}, false, false, 0.0f},  // beat 31.5
    {14130.435f, 32, 8, "background2_2048_1280.jpg", "desaturate", 0.235f, 0.5f, 1.1f, 0.004f, 0.0028000001f, {{0.0315f, 0.9808f}, {0.0315f, 0.0248f}, {0.97650003f, 0.0248f}, {0.97650003f, 0.9808f}}, false, true, 1.1f},  // beat 32.5
    {27608.695f, 63, 15, "background3_2048_1280.jpg", "desaturate_wind", 0.98500025f, 0.49999845f, 1.0999969f, -0.0044000335f, 0.0020000152f, {{0.02309989f, 0.9800001f}, {0.02309989f, 0.023999954f}, {0.9681001f, 0.023999954f}, {0.9681001f, 0.9800001f}}, false, true, 1.1f},  // beat 63.5
    {28043.479f, 64, 16, "background2_2048_1280.jpg", "desaturate", 0.23500054f, 0.49999693f, 1.099994f, 0.004000061f, 0.0028000427f, {{0.03149991f, 0.98080015f}, {0.03149991f, 0.02479992f}, {0.9765002f, 0.02479992f}, {0.9765002f, 0.98080015f}}, true, true, 1.1f},  // beat 64.5
    {41734.78f, 95, 23, "background3_2048_1280.jpg", "desaturate_wind", 1.0193003f, 0.30399778f, 0.7079956f, -0.008712049f, 0.0039600222f, {{0.008987841f, 0.9898001f}, {0.008987841f, 0.018119933f}, {0.97358805f, 0.018119933f}, {0.97358805f, 0.9898001f}}, true, true, 1.1f},  // beat 95.99
    {41739.13f, 96, 24, "background2_2048_1280.jpg", "desaturate", 0.20000076f, 0.6999962f, 1.4999931f, 6.866455e-08f, 4.8065186e-08f, {{0.037499893f, 0.9700002f}, {0.037499893f, 0.02999991f}, {0.9625002f, 0.02999991f}, {0.9625002f, 0.9700002f}}, true, true, 1.2f},  // beat 96
    {55434.78f, 127, 31, "background3_2048_1280.jpg", "desaturate_wind", 1.0000007f, 0.44999617f, 1.0499932f, -0.0049500754f, 0.0022500344f, {{0.021299753f, 0.98125017f}, {0.021299753f, 0.023249896f}, {0.9688001f, 0.023249896f}, {0.9688001f, 0.98125017f}}, true, true, 1.2f},  // beat 127.5
    {55760.87f, 128, 32, "background2_2048_1280.jpg", "desaturate", 0.23500213f, 0.5574913f, 2.4329882f, -0.0045002745f, -0.0017501069f, {{0.05632443f, 0.94959015f}, {0.05632443f, 0.046909653f}, {0.93467504f, 0.046909653f}, {0.93467504f, 0.94959015f}}, true, true, 1.3f},  // beat 128.25
    {56347.824f, 129, 32, "background3_2048_1280.jpg", "desaturate", 0.7840009f, 0.35799652f, 1.8700701f, 0.010800109f, 0.0042000427f, {{0.05755186f, 0.96679866f}, {0.05755186f, 0.04160144f}, {0.9640484f, 0.04160144f}, {0.9640484f, 0.96679866f}}, true, true, 1.3f},  // beat 129.6
    {56565.22f, 130, 32, "background1_2048_1280_flipped.jpg", "desaturate", 0.46400085f, 0.6429965f, 2.68522f, -0.0018001097f, 0.00070004276f, {{0.065330386f, 0.9469957f}, {0.065330386f, 0.05440444f}, {0.9310694f, 0.05440444f}, {0.9310694f, 0.9469957f}}, true, true, 1.3f},  // beat 130.1
    {57347.824f, 131, 32, "background5_2048_1280.jpg", "desaturate", 1.0760013f, 0.18699479f, 1.3697548f, 0.016200164f, -0.0063000643f, {{0.050444037f, 0.96630484f}, {0.050444037f, 0.021095032f}, {0.9819563f, 0.021095032f}, {0.9819563f, 0.96630484f}}, true, true, 1.3f},  // beat 131.9
    {69560.87f, 159, 39, "background5_2048_1280.jpg", "desaturate_wind", 0.58860075f, 0.13569689f, 1.022459f, 0.017820098f, -0.006930039f, {{0.04338157f, 0.9726208f}, {0.04338157f, 0.013519142f}, {0.99225867f, 0.013519142f}, {0.99225867f, 0.9726208f}}, true, true, 1.3f},  // beat 159.99
    {69782.61f, 160, 40, "background2_2048_1280.jpg", "desaturate", 0.2850026f, 0.37999022f, 2.041718f, -0.009000274f, -0.003500107f, {{0.042042676f, 0.9556655f}, {0.042042676f, 0.037334252f}, {0.9399567f, 0.037334252f}, {0.9399567f, 0.9556655f}}, true, true, 1.4f},  // beat 160.5
    {87086.95f, 200, 50, "background2_2048_1280.jpg", "desaturate", 0.5310049f, 0.4899872f, 2.590541f, -0.0054003294f, -0.0021001282f, {{0.059363194f, 0.9460891f}, {0.059363194f, 0.049710687f}, {0.92983615f, 0.049710687f}, {0.92983615f, 0.9460891f}}, true, true, 1.5f},  // beat 200.3
    {125213.05f, 287, 71, "background5_2048_1280.jpg", "desaturate_wind", 0.7173056f, 0.0069854856f, 0.11998725f, 0.017820373f, -0.0069301454f, {{0.020820055f, 0.9906701f}, {0.020820055f, -0.0045304005f}, {1.0148207f, -0.0045304005f}, {1.0148207f, 0.9906701f}}, true, true, 1.5f},  // beat 287.99
    {125326.086f, 288, 72, "background2_2048_1280.jpg", "desaturate", 0.22000244f, 0.5999878f, 1.2999756f, 0.002000244f, 0.001400171f, {{0.034499634f, 0.9754007f}, {0.034499634f, 0.027399683f}, {0.9695009f, 0.027399683f}, {0.9695009f, 0.9754007f}}, false, false, 0.0f},  // beat 288.25
    {132391.3f, 304, 76, "background2_2048_1280.jpg", "desaturate", 0.24000001f, 0.5f, 1.1f, 0.004f, 0.0028000001f, {{0.0315f, 0.9808f}, {0.0315f, 0.0248f}, {0.97650003f, 0.0248f}, {0.97650003f, 0.9808f}}, false, false, 0.0f},  // beat 304.5: bar mod 8 = 4, no wind after 288
    {139565.22f, 321, 80, "background2_2048_1280.jpg", "desaturate", 0.70000243f, 0.69998777f, 1.4999756f, 2.4414064e-07f, 1.7089845e-07f, {{0.037499636f, 0.9700007f}, {0.037499636f, 0.029999683f}, {0.9625009f, 0.029999683f}, {0.9625009f, 0.9700007f}}, false, false, 0.0f},  // beat 321
};

// Every field is compared exactly, because the expected values carry the model's own float
// rounding. Only the transcendental values in other tests get tolerances.
TEST(VideoFilterScene, FrameValuesAtTheBeatsWhereTheyChange) {
    for (const FrameCase& c : frameCases) {
        SCOPED_TRACE(c.t);
        vf::VideoFilterParams p = vf::videoFilterParams(c.t);
        EXPECT_EQ(p.n, c.n);
        EXPECT_EQ(p.bar, c.bar);
        EXPECT_EQ(std::string(p.background), c.background);
        EXPECT_EQ(std::string(p.program), c.program);
        // The table holds no wind column: the flag must be true exactly when the program is
        // "desaturate_wind", so the two fields cannot disagree.
        EXPECT_EQ(p.wind, std::string(c.program) == "desaturate_wind");
        EXPECT_EQ(p.boostHue, c.boostHue);
        // These three factors are the same in every row, so they are checked as constants, not as
        // table columns.
        EXPECT_EQ(p.saturateF, 1.5f);
        EXPECT_EQ(p.desaturateF, 0.2f);
        EXPECT_EQ(p.lightenF, 1.1f);
        EXPECT_EQ(p.delightenF, c.delightenF);
        EXPECT_EQ(p.zoom, c.zoom);
        EXPECT_EQ(p.driftP, c.driftP);
        EXPECT_EQ(p.driftQ, c.driftQ);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(p.quadTexCoords[static_cast<std::size_t>(v)][0], c.texCoords[v][0]) << "vertex " << v;
            EXPECT_EQ(p.quadTexCoords[static_cast<std::size_t>(v)][1], c.texCoords[v][1]) << "vertex " << v;
        }
        EXPECT_EQ(p.stripes, c.stripes);
        EXPECT_EQ(p.growthMask, c.growthMask);
        // Rows with the mask off carry 0.0 as a placeholder that is never compared, so the scene
        // may leave any value there.
        if (c.growthMask) {
            EXPECT_EQ(p.growthTimeScale, c.growthTimeScale);
        }
    }
}

// The ramp 0.2, 0.45, 0.7, 0.95 (steps of 0.25) comes back in index order 0, 2, 1, 3. Any argument
// past 3 must raise failure::FatalError, and its message is compared verbatim.
TEST(VideoFilterScene, PermuteVisitsTheRampOutOfOrder) {
    EXPECT_EQ(vf::permute(0), 0.2f);
    EXPECT_EQ(vf::permute(1), 0.7f);
    EXPECT_EQ(vf::permute(2), 0.45f);
    EXPECT_EQ(vf::permute(3), 0.95f);
    EXPECT_EQ(testsupport::messageOf<failure::FatalError>([] { vf::permute(4); }),
              "demo:(1281,6)-(1284,18): Non-exhaustive patterns in function permute");
}

// The first argument is the position within the span, with 0 at a boundary and 0.5 mid-span; the
// other four are the noise values j1 to j4.
TEST(VideoFilterScene, WindUniforms) {
    // At a 16-beat boundary the bump is exp(-499995) = 0: no gust, and the
    // centre sits at (0.5 - 0.4, 0.4 + 0.25 * 1.5) whatever the noise.
    vf::WindUniforms atEdge = vf::windUniforms(0.0f, 0.9f, 0.8f, 0.7f, 0.6f);
    // Both gust strengths are scaled by the bump, so a zero bump zeroes them whatever the noise.
    EXPECT_EQ(atEdge.windSat, 0.0f);
    EXPECT_EQ(atEdge.windLit, 0.0f);
    EXPECT_EQ(atEdge.centerX, 0.099999994f);  // 0.5f + -0.4f
    EXPECT_EQ(atEdge.centerY, 0.775f);
    // The radii are checked only at the edge, where they are 1.2 and 1.0.
    EXPECT_EQ(atEdge.radiusX, 1.2f);
    EXPECT_EQ(atEdge.radiusY, 1.0f);

    // Mid-span: e = exp(5 - 5 / 1.00001) = 1.00005.
    struct Mid {
        // The four noise inputs and the four outputs that depend on them.
        float j1, j2, j3, j4;
        float windSat, windLit, centerX, centerY;
    } mids[] = {
        {0.25f, 0.5f, 0.75f, 1.0f, 0.917546f, 0.88004404f, 0.5299995f, 0.37499937f},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.73003656f, 0.8500426f, 0.54999995f, 0.4f},
    };
    // EXPECT_FLOAT_EQ allows four ulps, enough for the exp in the bump. With all-zero noise the
    // centre still moves, to (0.55, 0.4), against (0.1, 0.775) at the edge.
    for (const Mid& m : mids) {
        vf::WindUniforms u = vf::windUniforms(0.5f, m.j1, m.j2, m.j3, m.j4);
        EXPECT_FLOAT_EQ(u.windSat, m.windSat);
        EXPECT_FLOAT_EQ(u.windLit, m.windLit);
        EXPECT_FLOAT_EQ(u.centerX, m.centerX);
        EXPECT_FLOAT_EQ(u.centerY, m.centerY);
    }
}

// The stripe overlay in bar 16, the first bar with stripes on.
TEST(VideoFilterScene, StripesTurnShiftAndPulse) {
    // noiseTable is read only after initNoise in each test that uses it, since a test may run
    // alone or in any order.
    noise::initNoise();
    const float* table = noise::noiseTable();
    struct Case {
        float t;
        int bar;
        float thetaDegrees, alpha;
        bool blue;  // even beat
    } cases[] = {
        // about beat 64.5: bar 16, u = 0.125, fb = 0.5
        {28043.479f, 16, 2235.3992f, 0.25f, true},
        // about beat 65.25: bar 16, u = 0.3125, fb = 0.25, odd beat
        {28369.564f, 16, 2263.5117f, 0.17677684f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        vf::StripeParams s = vf::stripeParams(c.t);
        // The turn angle passes through thousands of degrees, so a 2e-3 degree tolerance covers
        // float rounding; alpha is checked within 1e-6.
        EXPECT_NEAR(s.thetaDegrees, c.thetaDegrees, 2e-3f);
        EXPECT_NEAR(s.alpha, c.alpha, 1e-6f);
        // The shift reads two table entries per bar, at 7 * bar + 3 and + 4 (115 and 116 for bar
        // 16), mapped by 2x - 1.
        EXPECT_EQ(s.translateX, 2.0f * table[7 * c.bar + 3] - 1.0f);
        EXPECT_EQ(s.translateY, 2.0f * table[7 * c.bar + 4] - 1.0f);
        // The colour depends only on whether the beat is even: blue 0.4 on even beats, red 0.4 on
        // odd ones, and green is always 0.
        EXPECT_EQ(s.r, c.blue ? 0.0f : 0.4f);
        EXPECT_EQ(s.g, 0.0f);
        EXPECT_EQ(s.b, c.blue ? 0.4f : 0.0f);
    }
}

// The index is ceil((ms - 2000) * rate) masked to 16 bits. At 3000 ms and rate 99.9 that is 99900,
// which wraps to 34364.
TEST(VideoFilterScene, NoiseJitterIndexFollowsTheMusicPosition) {
    noise::initNoise();
    const float* table = noise::noiseTable();
    struct Case {
        float ms, rate;
        unsigned index;
    } cases[] = {
        {123456.0f, 0.0f, 0},          // rate 0 always reads entry 0
        {2001.0f, 73.2f, 74},          // ceiling(73.2)
        {2000.5f, 61.4f, 31},          // ceiling(30.7)
        {1999.0f, 1.5f, 65535},        // ceiling(-1.5) = -1, masked to 16 bits
        {3000.0f, 99.9f, 99900 & 0xFFFF},
    };
    // Each case compares the returned value with the table entry at the expected index, so a wrong
    // index shows as a mismatch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(demo::common::noiseJitterAt(c.ms, c.rate), table[c.index]);
    }
}

// The fixed rate 77.3: the single value at k = ceil((ms - 2000) * 77.3), the
// list at k + 1 .. k + count, all AND 0xFFFF (products worked out in single
// precision).
TEST(VideoFilterScene, FixedRateJitterReadsAtAndAfterTheIndex) {
    // The products are single precision, e.g. (20651.875 - 2000) * 77.3 = 1441789.94. Its ceiling
    // is 1441790, and 1441790 - 21 * 65536 = 65534.
    noise::initNoise();
    const float* table = noise::noiseTable();
    // A count of zero or below must give an empty list. A NaN time must read entry 0, and a huge
    // time saturates to 65535.
    struct Case {
        float ms;
        unsigned k;  // already masked
        std::int32_t count;
        std::vector<unsigned> list;
    } cases[] = {
        {2000.0f, 0, 3, {1, 2, 3}},
        {2001.0f, 78, 2, {79, 80}},                   // 77.300003 -> 78
        {1999.0f, 65459, 2, {65460, 65461}},          // ceil(-77.3) = -77
        {3000.0f, 11764, 1, {11765}},                 // 77300 exactly
        {20651.875f, 65534, 3, {65535, 0, 1}},        // 1441790: the list wraps round the table
        {2001.0f, 78, 0, {}},
        {2001.0f, 78, -4, {}},
        {1e30f, 65535, 2, {0, 1}},                    // the index saturates; k + 1 wraps, no overflow
        {std::numeric_limits<float>::quiet_NaN(), 0, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " count " << c.count);
        EXPECT_EQ(demo::common::fixedRateJitterAt(c.ms), table[c.k]);
        // The expected list is built from table entries in the listed order, so the order the list
        // is read in is checked too.
        std::vector<float> expected;
        for (unsigned i : c.list) expected.push_back(table[i]);
        // Whole vectors are compared, so the returned list must also have exactly the expected
        // length, with nothing past count.
        EXPECT_EQ(demo::common::fixedRateJitterListAt(c.ms, c.count), expected);
    }
}

}  // namespace
