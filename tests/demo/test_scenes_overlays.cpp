// The misztikum overlay, the ring overlay and the growing scene: the values
// each computes from the main-part time. Expected values come from a
// single-precision model of the formulas worked out apart from the code.
#include "demo/GrowingScene.hpp"
#include "demo/Misztikum.hpp"
#include "demo/RingOverlay.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MisztikumOverlay, StrengthFollowsThePositionInTheBar) {
    struct Case {
        float x, strength;
    } cases[] = {
        {0.0f, 0.68669534f},   // 0.16 / 0.233
        {0.16f, 0.79773396f},  // the maximum
        {0.5f, 0.43454933f},
        {0.75f, 0.088686965f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(demo::misztikum::misztikumParams(0.0f, c.x).strength, c.strength);
    }
    EXPECT_LT(demo::misztikum::misztikumParams(0.0f, 0.9999f).strength, 1e-9f);
}

TEST(MisztikumOverlay, TextureWindowTurnsAboutTheCentre) {
    struct Case {
        float t, time;
        float st[4][2];  // vertices at (-1,-1), (-1,1), (1,1), (1,-1)
    } cases[] = {
        {0.0f, 0.0f, {{0.15000002f, 0.28125f}, {0.85f, 0.28125f}, {0.85f, 0.71875f}, {0.14999999f, 0.71875f}}},
        {1000.0f, 5.0f,
         {{0.49496597f, 0.08729407f}, {0.8731776f, 0.6763238f}, {0.505034f, 0.9127059f}, {0.1268224f, 0.32367626f}}},
        {2345.5f, 11.7275f,
         {{0.9011514f, 0.40289667f}, {0.41149843f, 0.9031365f}, {0.09884858f, 0.59710336f}, {0.5885016f, 0.09686348f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        auto p = demo::misztikum::misztikumParams(c.t, 0.0f);
        EXPECT_EQ(p.time, c.time);
        for (std::size_t v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(p.texCoords[v][0], c.st[v][0]) << "vertex " << v;
            EXPECT_FLOAT_EQ(p.texCoords[v][1], c.st[v][1]) << "vertex " << v;
        }
    }
}

TEST(RingOverlay, OffsetAndAlphaOverOneBar) {
    // Main-part times in bar 56 (beat 224 on); p is the position in
    // sixteenth notes, the hits are 0, 3, 6, 10 and 12.
    struct Case {
        float t, p, hit;
        int count;
        float alpha, offset;
    } cases[] = {
        {97391.3f, 0.0f, 0.0f, 1, 0.65f, -0.1f},
        {97554.34f, 1.500061f, 0.0f, 1, 0.14502575f, -0.08349933f},
        {97716.305f, 2.9900513f, 0.0f, 1, 0.032685157f, -0.067109436f},
        {97717.39f, 3.000061f, 3.0f, 2, 0.6499603f, -0.19999933f},
        {97934.78f, 5.000061f, 3.0f, 2, 0.08796256f, -0.17799933f},
        {98043.47f, 6.0f, 6.0f, 3, 0.65f, -0.3f},
        {98467.39f, 9.900024f, 6.0f, 3, 0.013156921f, -0.25709975f},
        {98478.25f, 10.0f, 10.0f, 4, 0.65f, -0.4f},
        {98641.305f, 11.500122f, 10.0f, 4, 0.1450169f, -0.38349867f},
        {98695.64f, 12.0f, 12.0f, 5, 0.65f, -0.5f},
        {99129.34f, 15.990051f, 12.0f, 5, 0.012024197f, -0.45610943f},  // 16 is never a passed hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        auto r = demo::ringoverlay::ringParams(c.t);
        EXPECT_EQ(r.p, c.p);
        EXPECT_EQ(r.hit, c.hit);
        EXPECT_EQ(r.count, c.count);
        EXPECT_FLOAT_EQ(r.alpha, c.alpha);
        EXPECT_EQ(r.offset, c.offset);
    }
}

TEST(GrowingScene, BeatsOneSixtyAndOneSixtyOne) {
    noise::initNoise();
    const float* table = noise::noiseTable();
    struct Case {
        float t;  // the first instant of the beat: b exactly 160.0 or 161.0
        int n;
        const char* program;
        float texscaling;
        bool oddBeat;
        int seed;
    } cases[] = {
        {69565.21f, 160, "ojjekt", 0.475f, false, 1786},         // randomGrowStart(7 * 160 + 666)
        {70000.0f, 161, "ojjekt_inverse", 0.225f, true, 8539},   // growPreset(9666 - 7 * 161)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        auto p = demo::growingscene::growingSceneParams(c.t);
        EXPECT_EQ(p.b, static_cast<float>(c.n));
        EXPECT_EQ(p.fb, 0.0f);
        EXPECT_EQ(p.n, c.n);
        EXPECT_EQ(std::string(p.program), c.program);
        EXPECT_EQ(p.texscaling, c.texscaling);
        EXPECT_EQ(p.oddBeat, c.oddBeat);
        EXPECT_EQ(p.seed, c.seed);
        // Seven noise values from index n * 731, wrapped to 16 bits.
        const unsigned start = (static_cast<unsigned>(c.n) * 731u) & 0xFFFFu;
        for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(p.r[i], table[(start + i) & 0xFFFFu]) << i;
        EXPECT_GE(p.translateZ, -2.6f);
        EXPECT_LE(p.translateZ, -2.2f);
    }
}

TEST(GrowingScene, WithinABeatOnlyTheTurnsAndTheScalingMove) {
    noise::initNoise();
    struct Case {
        float t0, t1;  // two instants of one beat (fb about 0 and 0.5)
        float texscaling1;
        float swing, spin;  // direction of a3 and a4 over the beat: s and s2
    } cases[] = {
        {69565.21f, 69782.61f, 0.4124981f, -1.0f, -1.0f},  // beat 160: n even, k = 80 even
        {70000.0f, 70217.39f, 0.2875f, 1.0f, -1.0f},       // beat 161: n odd, k even
        {70434.78f, 70652.17f, 0.4124981f, -1.0f, 1.0f},   // beat 162: n even, k = 81 odd
        {70869.56f, 71086.95f, 0.2875019f, 1.0f, 1.0f},    // beat 163: n odd, k odd
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t0);
        auto p0 = demo::growingscene::growingSceneParams(c.t0);
        auto p1 = demo::growingscene::growingSceneParams(c.t1);
        ASSERT_EQ(p0.n, p1.n);
        EXPECT_EQ(p1.texscaling, c.texscaling1);
        EXPECT_EQ(p0.translateZ, p1.translateZ);
        EXPECT_EQ(p0.a1, p1.a1);
        EXPECT_EQ(p0.seed, p1.seed);
        EXPECT_EQ(std::string(p0.program), p1.program);
        EXPECT_EQ(p0.r, p1.r);
        EXPECT_GT(p1.a2, p0.a2);  // the tilt creeps on
        EXPECT_GT((p1.a3 - p0.a3) * c.swing, 0.0f);
        EXPECT_GT((p1.a4 - p0.a4) * c.spin, 0.0f);
    }
}

// The boxes a beat keeps are the ones a fresh walk of the beat's structures
// gives, and the box cells end as drawing those boxes leaves them, however
// often the beat is drawn and whichever beat came before.
TEST(GrowingScene, KeptBoxesAreTheBeatsOwnAndLeaveTheCellsAsDrawingThem) {
    noise::initNoise();
    for (float t : {69565.21f, 70000.0f}) {  // beat 160 (ten zigzags), beat 161 (one spiral)
        SCOPED_TRACE(t);
        const auto p = demo::growingscene::growingSceneParams(t);
        const auto fresh = demo::growingscene::growingSceneBoxes(p.oddBeat, p.seed);
        ASSERT_FALSE(fresh.vertices.empty());
        ASSERT_EQ(fresh.vertices.size() % growing::boxVertexCount, 0u);
        EXPECT_EQ(fresh.seedAfter, static_cast<std::int32_t>(771 + 2 * fresh.vertices.size() / growing::boxVertexCount));
        for (int frame = 0; frame < 2; ++frame) {
            growing::growSeedCell.replace(5);
            growing::growLineParams.replace({1.0f, 1.0f});
            const auto& kept = demo::growingscene::keptSceneBoxes(p);
            ASSERT_EQ(kept.vertices.size(), fresh.vertices.size());
            for (std::size_t i = 0; i < kept.vertices.size(); ++i) {
                ASSERT_EQ(kept.vertices[i].pos, fresh.vertices[i].pos) << i;
                ASSERT_EQ(kept.vertices[i].colour, fresh.vertices[i].colour) << i;
            }
            EXPECT_EQ(growing::growSeedCell.read(), fresh.seedAfter);
            EXPECT_EQ(growing::growLineParams.read(), (std::pair<float, float>{0.03f, 0.03f}));
        }
    }
}

}  // namespace
