// Geometry of the growing structures, checked without a GL context. Exact
// expectations (hex floats) come from an independent single-precision model
// of the same arithmetic, written in Python with rounding after every
// operation; trigonometric results are compared with a small tolerance.
#include "effects/Growing.hpp"
#include "util/Failure.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>

namespace {

using growing::BoxColours;
using growing::Grow;
using growing::GrowState;
using growing::GrowStructure;
using growing::Quad;
using growing::RelativeGrow;
using growing::Vec2;
using growing::Vec3;

// Builds the noise table only when noiseTable() still returns null, so SetUp and ensureTable can
// both call this on every test without building it twice.
void ensureNoise() {
    if (noise::noiseTable() == nullptr) noise::initNoise();
}

// Noise comes first because table entries must equal initGrowScene results (see
// TableEntriesAreTheirSeedsStructures). The growTableReady check matters because a second
// initGrowing is fatal, as the death test below shows.
void ensureTable() {
    ensureNoise();
    if (!growing::growTableReady()) growing::initGrowing();
}

// Every TEST_F starts with the noise table ready. The structure table is built only by tests that
// call ensureTable.
class Growing : public ::testing::Test {
protected:
    void SetUp() override { ensureNoise(); }
};

// The parameter order (width, length, speed, angle, at, delay, children) differs from the record's
// field order (at, delay, angle, grow), so read call sites against this signature. The width acts
// as a half-width: corners sit at plus and minus it.
RelativeGrow segment(float width, float length, float speed, float angle = 0.0f, float at = 0.0f,
                     float delay = 0.0f, std::vector<RelativeGrow> children = {}) {
    return RelativeGrow{at, delay, angle, Grow{width, length, speed, std::move(children)}};
}

// Records quads in the order walkGrowTree emits them, so tests can check both count and traversal
// order. By default the walk starts at time 0, base angle 0 and the origin.
std::vector<Quad> walkQuads(const RelativeGrow& root, float now, float t0 = 0.0f, float base = 0.0f,
                            Vec2 pos = {0.0f, 0.0f}) {
    std::vector<Quad> out;
    growing::walkGrowTree([&](Vec2 a, Vec2 b, Vec2 c, Vec2 d) { out.push_back(Quad{a, b, c, d}); }, now, t0, base,
                          pos, root);
    return out;
}

// The comparison is exact, so it is only used where every corner is exact in single precision,
// such as dyadic inputs like 0.25 and 0.125.
void expectQuad(const Quad& q, Vec2 c1, Vec2 c2, Vec2 c3, Vec2 c4) {
    EXPECT_EQ(q.c1, c1);
    EXPECT_EQ(q.c2, c2);
    EXPECT_EQ(q.c3, c3);
    EXPECT_EQ(q.c4, c4);
}

// ---- segment geometry ----------------------------------------------------------------

struct SegmentCase {
    const char* name;
    // Speed is length per time unit, so a segment takes length / speed to grow fully. For example,
    // length 1 at speed 0.01 takes 100 units.
    float now, start, length, speed;
    // When false, segmentQuad must emit nothing and endX is ignored.
    bool drawn;
    float endX;  // x of c3 and c4 (angle 0, start point (0.25, -0.5), half-width 0.125)
};

TEST_F(Growing, SegmentQuadAtAngleZero) {
    // A NaN time must fail the "has started" test, so no quad appears.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SegmentCase cases[] = {
        {"before start", 99.0f, 100.0f, 1.0f, 0.01f, false, 0.0f},
        {"NaN time", nan, 100.0f, 1.0f, 0.01f, false, 0.0f},
        {"at start: zero length", 100.0f, 100.0f, 1.0f, 0.01f, true, 0.25f},
        {"half way", 150.0f, 100.0f, 1.0f, 0.01f, true, 0.75f},
        {"long after: full length only", 1.0e6f, 100.0f, 1.0f, 0.01f, true, 1.25f},
        {"speed 0 never grows", 1.0e6f, 100.0f, 1.0f, 0.0f, true, 0.25f},
        {"length 0 after start", 101.0f, 100.0f, 0.0f, 0.01f, true, 0.25f},
        {"length 0 at its start: undefined, not drawn", 100.0f, 100.0f, 0.0f, 0.01f, false, 0.0f},
        {"length and speed 0", 200.0f, 100.0f, 0.0f, 0.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Quad> got;
        // Arguments are start time c.start, base angle 0, start point (0.25, -0.5) and half-width
        // 0.125. Every case uses angle 0, so all corners stay exact.
        growing::segmentQuad([&](Vec2 a, Vec2 b, Vec2 cc, Vec2 d) { got.push_back(Quad{a, b, cc, d}); }, c.now,
                             c.start, 0.0f, Vec2{0.25f, -0.5f}, segment(0.125f, c.length, c.speed));
        // ASSERT rather than EXPECT, so that got[0] is never read from an empty vector.
        ASSERT_EQ(got.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        // Angle 0: d = (1, 0), n = (0, -1), so c1 lies above the start point.
        expectQuad(got[0], {0.25f, -0.375f}, {0.25f, -0.625f}, {c.endX, -0.625f}, {c.endX, -0.375f});
    }
}

// Worked numbers: duration = 0.3 / 0.0011 ≈ 272.7, fraction f = 83 / 272.7 ≈ 0.304, grown length g
// ≈ 0.0913 along theta = 1 radian.
TEST_F(Growing, SegmentQuadTurnedAndPartlyGrown) {
    // theta = 0.4 + 0.6; growth fraction (100 - 17) / ((17 + 0.3 / 0.0011) - 17).
    Quad q;
    ASSERT_TRUE(growing::segmentCorners(100.0f, 17.0f, 0.4f, Vec2{0.1f, 0.2f}, segment(0.02f, 0.3f, 0.0011f, 0.6f), q));
    // The reference is computed in double. The float code's sin and cos differ slightly, hence
    // EXPECT_NEAR instead of exact equality.
    const double th = 1.0, f = 83.0 / (0.3 / 0.0011), g = f * 0.3;
    const double ex = 0.1 + g * std::cos(th), ey = 0.2 + g * std::sin(th);
    // The normal is (sin, -cos) times the width, which gives (0, -0.02) at angle 0 and so matches
    // the first test's c1-above-start layout.
    const double nx = std::sin(th) * 0.02, ny = -std::cos(th) * 0.02;
    const float eps = 2e-6f;
    // Corner rule: c1 = start - n, c2 = start + n, c3 = tip + n, c4 = tip - n. This is the same
    // winding as at angle 0.
    EXPECT_NEAR(q.c1.x, 0.1 - nx, eps);
    EXPECT_NEAR(q.c1.y, 0.2 - ny, eps);
    EXPECT_NEAR(q.c2.x, 0.1 + nx, eps);
    EXPECT_NEAR(q.c2.y, 0.2 + ny, eps);
    EXPECT_NEAR(q.c3.x, ex + nx, eps);
    EXPECT_NEAR(q.c3.y, ey + ny, eps);
    EXPECT_NEAR(q.c4.x, ex - nx, eps);
    EXPECT_NEAR(q.c4.y, ey - ny, eps);
}

// ---- segment records from the noise table --------------------------------------------

TEST_F(Growing, RandomGrowExactFields) {
    // Expected values are bit-exact floats from the independent model, compared with EXPECT_EQ.
    struct Case {
        std::int32_t seed;
        float scale, width, length, speed;
    };
    // Seeds -3 and 65535 check that the three consecutive noise reads wrap modulo 65536 (per the
    // row comments). With scale 0, width is expected to be 0.0001 and length 0, while speed stays
    // nonzero.
    const Case cases[] = {
        {0, 1.0f, 0x1.a6d4fep-6f, 0x1.037054p-1f, 0x1.adf826p-11f},
        {1234, 0.5f, 0x1.3d0048p-7f, 0x1.c66430p-2f, 0x1.0c4f16p-10f},
        {-3, 0x1.8ebefap-1f, 0x1.f59ce8p-7f, 0x1.4c939ap-4f, 0x1.6a1636p-10f},  // wraps to 65533
        {65535, 2.0f, 0x1.ab2206p-4f, 0x1.243ae4p+0f, 0x1.ecd72ap-11f},       // reads 65535, 0, 1
        {100, 0.0f, 0.0001f, 0.0f, 0x1.fc61fap-11f},
    };
    // Children are passed through unchanged: grow_children must equal kids for every seed.
    const std::vector<RelativeGrow> kids = {segment(1.0f, 2.0f, 3.0f), segment(4.0f, 5.0f, 6.0f)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        const Grow g = growing::randomGrow(c.seed, c.scale, kids);
        EXPECT_EQ(g.grow_width, c.width);
        EXPECT_EQ(g.grow_length, c.length);
        EXPECT_EQ(g.grow_speed, c.speed);
        EXPECT_EQ(g.grow_children, kids);
    }
}

// ---- random trees ----------------------------------------------------------------------

void collect(const RelativeGrow& r, int depth, std::map<int, std::pair<int, std::size_t>>& byDepth) {
    // operator[] creates a zeroed slot on first visit. first counts the nodes at that depth, and
    // second keeps the largest child count seen there.
    auto& slot = byDepth[depth];
    slot.first += 1;
    slot.second = std::max(slot.second, r.relGrow_grow.grow_children.size());
    // Plain depth-first recursion. Depth 0 is the root, so a node's children are recorded at depth
    // + 1.
    for (const auto& c : r.relGrow_grow.grow_children) collect(c, depth + 1, byDepth);
}

TEST_F(Growing, GrowStepRootAndFirstBranchesExact) {
    // Fourth argument is the depth (0 here) and the fifth is the seed. Seed 4242 at depth 0 yields
    // six branches, the depth-0 limit checked below.
    const RelativeGrow r = growing::growStep(0.25f, 1.5f, -3.0f, 0.0f, 4242);
    // Arguments come as (at, angle, delay); the record holds (at, delay, angle).
    EXPECT_EQ(r.relGrow_at, 0.25f);
    EXPECT_EQ(r.relGrow_delay, -3.0f);
    EXPECT_EQ(r.relGrow_angle, 1.5f);
    EXPECT_EQ(r.relGrow_grow.grow_width, 0x1.00535p-5f);
    EXPECT_EQ(r.relGrow_grow.grow_length, 0x1.3f4796p-1f);
    EXPECT_EQ(r.relGrow_grow.grow_speed, 0x1.c54b96p-11f);
    struct Branch {
        float at, delay, angle;
        std::size_t children;
    };
    // Each branch's child count is at most 5, the depth-1 limit from GrowStepBranchLimitsByDepth.
    const Branch expected[] = {
        {0x1.dde9p-5f, 0x1.b1893p+7f, 0x1.1b09dp+1f, 5},      {0x1.89a1bcp-3f, 0x1.d623p+5f, -0x1.104628p+1f, 1},
        {0x1.0b6d1ap-2f, 0x1.97e86p+4f, -0x1.1d27c2p+1f, 2},  {0x1.7c83e2p-2f, 0x1.3b0bcp+5f, 0x1.1c2a44p+1f, 3},
        {0x1.ed5e42p-2f, 0x1.559e6p+3f, 0x1.11d81ep+1f, 3},   {0x1.219266p-1f, 0x1.0e749p+7f, -0x1.0e889ap+1f, 2},
    };
    // Asserting the size first keeps the indexed loop inside the children vector.
    ASSERT_EQ(r.relGrow_grow.grow_children.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& b = r.relGrow_grow.grow_children[i];
        EXPECT_EQ(b.relGrow_at, expected[i].at);
        EXPECT_EQ(b.relGrow_delay, expected[i].delay);
        EXPECT_EQ(b.relGrow_angle, expected[i].angle);
        EXPECT_EQ(b.relGrow_grow.grow_children.size(), expected[i].children);
    }
    // A repeat call with the same arguments must compare equal, so growStep depends on nothing but
    // its arguments.
    EXPECT_EQ(growing::growStep(0.25f, 1.5f, -3.0f, 0.0f, 4242), r);
}

TEST_F(Growing, GrowStepBranchLimitsByDepth) {
    // No branches at depth 8 or more, whatever the noise.
    for (std::int32_t seed : {0, 1, 777, 65535, -1, INT_MIN + 3, INT_MAX - 2})
        for (float depth : {8.0f, 9.5f, 40.0f}) {
            // Covers depths at and past 8, including the non-integer 9.5, and seeds at both ends
            // of the 32-bit range.
            const RelativeGrow r = growing::growStep(0.0f, 0.0f, 0.0f, depth, seed);
            EXPECT_TRUE(r.relGrow_grow.grow_children.empty()) << seed << " at " << depth;
        }
    // Over the 64 trees of the table the limits 6, 5, 4, 3, 2, 1, 1, 1, 0
    // are reached and never passed.
    const std::size_t limit[] = {6, 5, 4, 3, 2, 1, 1, 1, 0};
    std::size_t seen[9] = {};
    for (std::int32_t k : growing::growSeedList()) {
        std::map<int, std::pair<int, std::size_t>> byDepth;
        // Each scene comes from initGrowScene(1111 * seed). Its second member is the root
        // RelativeGrow that collect walks.
        collect(growing::initGrowScene(1111.0f * static_cast<float>(k)).second, 0, byDepth);
        // The deepest depth must be at most 8 before limit[d] and seen[d] (nine entries each) are
        // indexed.
        ASSERT_LE(byDepth.rbegin()->first, 8);
        for (const auto& [d, v] : byDepth) {
            EXPECT_LE(v.second, limit[d]) << "seed " << k << " depth " << d;
            seen[d] = std::max(seen[d], v.second);
        }
    }
    // Requiring each limit to be reached means a limit lowered in growStep would fail here, not
    // only a limit exceeded.
    for (int d = 0; d < 9; ++d) EXPECT_EQ(seen[d], limit[d]) << d;
}

// Worked entry 0: 1111 * 7 = 7777, and 7777 * 137.01 ≈ 1065526.77, which floors to 1065526. Then
// 1065526 - 16 * 65536 = 16950.
TEST_F(Growing, SceneSeedsInSinglePrecision) {
    // floor(1111 k * 137.01) in single precision, floored modulo 65536, for
    // every seed of the table. Computed in double, entries 10, 14, 26, 30,
    // 55, 57, ... would come out one higher or lower.
    const std::int32_t expected[64] = {
        16950, 38096, 59242, 14853, 35999, 57145, 12755, 52949, 6462,  27608, 2267,  44559, 42461,
        40363, 17120, 38266, 59412, 36168, 12924, 34070, 55217, 10827, 53119, 8729,  6631,  27777,
        48923, 46826, 23582, 338,   21485, 42631, 63777, 19387, 40533, 61679, 17289, 38435, 15191,
        36338, 57484, 34240, 55386, 32142, 53288, 8898,  30045, 51191, 6801,  27947, 49093, 4703,
        25849, 46995, 2605,  23751, 44898, 508,   21654, 42800, 63946, 19556, 40702, 61848};
    const auto& seeds = growing::growSeedList();
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(growing::growSceneSeed(1111.0f * static_cast<float>(seeds[i])), expected[i]) << i;
    // Edge cases: 0 stays 0. -0.001 floors to -1, and the floored modulo gives 65535 rather than
    // -1. -5000.5 * 137.01 ≈ -685118.5 floors to -685119, and adding 11 * 65536 gives 35777.
    EXPECT_EQ(growing::growSceneSeed(0.0f), 0);
    EXPECT_EQ(growing::growSceneSeed(-0.001f), 65535);  // floor gives -1
    EXPECT_EQ(growing::growSceneSeed(-5000.5f), 35777);
    EXPECT_EQ(growing::growSceneSeed(1.0e30f), 0);  // a huge multiple of 65536
}

TEST_F(Growing, InitGrowSceneFromSeedZero) {
    // Seed 0 gives time 0 and angle 0. The position comes from trigonometry, so it is checked with
    // tolerance. The root must equal growStep at depth 0 with the given angle.
    const GrowStructure s = growing::initGrowScene(0.0f);
    const float angle = 0x1.1ae398p+2f;  // noise entry 65481 * 2 * pi
    EXPECT_EQ(s.first.growState_time, 0.0f);
    EXPECT_EQ(s.first.growState_angle, 0.0f);
    EXPECT_NEAR(s.first.growState_pos.x, 0.10142820550757597, 2e-6);
    EXPECT_NEAR(s.first.growState_pos.y, 0.5858416469087937, 2e-6);
    EXPECT_EQ(s.second, growing::growStep(0.0f, angle, 0.0f, 0.0f, 0));
    // Building the scene again must give an equal structure.
    EXPECT_EQ(growing::initGrowScene(0.0f), s);
}

// ---- presets ---------------------------------------------------------------------------

std::vector<std::size_t> stemChildCounts(const RelativeGrow& root) {
    // Follows front() at each level, treating the first child as the stem's continuation. The
    // result lists child counts along the stem and always ends with 0.
    std::vector<std::size_t> out;
    const RelativeGrow* cur = &root;
    for (;;) {
        out.push_back(cur->relGrow_grow.grow_children.size());
        if (cur->relGrow_grow.grow_children.empty()) break;
        cur = &cur->relGrow_grow.grow_children.front();
    }
    return out;
}

TEST_F(Growing, ZigzagStemExact) {
    struct Case {
        std::int32_t seed;
        float at, turn, width, length, speed;
        std::vector<std::size_t> children;
        float shootAt, shootDelay, shootTurn, shootWidth, shootLength, shootSpeed;
    };
    const Case cases[] = {
        {5, 0x1.dfb236p-1f, 0x1.dca95cp-3f, 0x1.6c6426p-6f, 0x1.466e62p-2f, 0x1.097a98p-10f,
         {2, 2, 4, 3, 2, 3, 2, 4, 2, 4, 2, 2, 0},
         0x1.2852b4p-4f, 0x1.749f9p+6f, -0x1.05437ap+1f, 0x1.1547e6p-6f, 0x1.c1b3dp-3f, 0x1.136956p-10f},
        {-100, 0x1.d9ddd6p-1f, 0x1.34704ep-2f, 0x1.9ba6c8p-6f, 0x1.37a054p-2f, 0x1.1be118p-10f,
         {3, 2, 3, 2, 2, 2, 3, 2, 2, 4, 3, 2, 0},
         0x1.6bbf7cp-1f, 0x1.76724p+2f, 0x1.423d56p+0f, 0x1.e828b6p-7f, 0x1.19e81p-2f, 0x1.1f429ep-10f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        // The first argument is the starting stem count. Counting from 0 gives 13 stem segments
        // here.
        const RelativeGrow z = growing::zigzagGrow(0, c.seed);
        EXPECT_EQ(z.relGrow_at, c.at);
        EXPECT_EQ(z.relGrow_delay, 0.0f);
        EXPECT_EQ(z.relGrow_angle, c.turn);
        EXPECT_EQ(z.relGrow_grow.grow_width, c.width);
        EXPECT_EQ(z.relGrow_grow.grow_length, c.length);
        EXPECT_EQ(z.relGrow_grow.grow_speed, c.speed);
        EXPECT_EQ(stemChildCounts(z), c.children);  // 13 stem segments
        // at(1) is the first side shoot off the root segment. Calling at() throws instead of
        // reading past the end if the root has a single child.
        const RelativeGrow& shoot = z.relGrow_grow.grow_children.at(1);
        EXPECT_EQ(shoot.relGrow_at, c.shootAt);
        EXPECT_EQ(shoot.relGrow_delay, c.shootDelay);
        EXPECT_EQ(shoot.relGrow_angle, c.shootTurn);
        EXPECT_EQ(shoot.relGrow_grow.grow_width, c.shootWidth);
        EXPECT_EQ(shoot.relGrow_grow.grow_length, c.shootLength);
        EXPECT_EQ(shoot.relGrow_grow.grow_speed, c.shootSpeed);
        // The shoot must equal sideShoot(seed + 888, 0.2).
        EXPECT_EQ(shoot, growing::sideShoot(c.seed + 888, 0.2f));
    }
}

TEST_F(Growing, StemShapesHoldForManySeeds) {
    // Steps by 3331 from -40000 to 69923, so negative seeds and seeds past 65535 both exercise
    // wrapping.
    for (std::int32_t seed = -40000; seed < 70000; seed += 3331) {
        SCOPED_TRACE(seed);
        // Zigzag: turns alternate in sign range; children 2..4, none at the end.
        const RelativeGrow* z = nullptr;
        const RelativeGrow zig = growing::zigzagGrow(0, seed);
        z = &zig;
        // Depths 0..12 are the 13 stem segments. Even depths turn within (-0.1, 0.7) and odd
        // depths within (-0.7, 0.1), which makes the stem zigzag.
        for (int depth = 0; depth <= 12; ++depth) {
            const auto& kids = z->relGrow_grow.grow_children;
            if (depth % 2 == 0) {
                EXPECT_GT(z->relGrow_angle, -0.1f);
                EXPECT_LT(z->relGrow_angle, 0.7f);
            } else {
                EXPECT_GT(z->relGrow_angle, -0.7f);
                EXPECT_LT(z->relGrow_angle, 0.1f);
            }
            if (depth == 12) {
                EXPECT_TRUE(kids.empty());
                break;
            }
            ASSERT_GE(kids.size(), 2u);
            ASSERT_LE(kids.size(), 4u);
            // Only the first child continues the stem. Every other child must be a leaf.
            for (std::size_t k = 1; k < kids.size(); ++k) EXPECT_TRUE(kids[k].relGrow_grow.grow_children.empty());
            z = &kids.front();
        }
        // Spiral: 53 stem segments, 2..6 children but the last.
        const auto counts = stemChildCounts(growing::spiralGrow(0.0f, seed));
        ASSERT_EQ(counts.size(), 53u);
        for (std::size_t i = 0; i + 1 < counts.size(); ++i) {
            EXPECT_GE(counts[i], 2u);
            EXPECT_LE(counts[i], 6u);
        }
        EXPECT_EQ(counts.back(), 0u);
    }
}

TEST_F(Growing, StemsStartedOffTheirCountEndAnyway) {
    // Starting at 13 is already the end, so there is no child. Starting at -3 gives 13 + 3 = 16
    // segments. A spiral started at 0.5 still gets 53 (0.5 .. 52.5), and one started at 60 or NaN
    // gets none.
    EXPECT_TRUE(growing::zigzagGrow(13, 5).relGrow_grow.grow_children.empty());
    EXPECT_EQ(stemChildCounts(growing::zigzagGrow(-3, 5)).size(), 16u);
    EXPECT_EQ(stemChildCounts(growing::spiralGrow(0.5f, 5)).size(), 53u);  // 0.5 .. 52.5
    EXPECT_TRUE(growing::spiralGrow(60.0f, 5).relGrow_grow.grow_children.empty());
    EXPECT_TRUE(growing::spiralGrow(std::numeric_limits<float>::quiet_NaN(), 5).relGrow_grow.grow_children.empty());
}

TEST_F(Growing, GrowPresetWrapsAtTheTableEnd) {
    // Reads entries 65534, 65535, 0, 1.
    const GrowStructure p = growing::growPreset(65534);
    EXPECT_EQ(p.first.growState_time, 0.0f);
    EXPECT_EQ(p.first.growState_angle, 0x1.b75358p+1f);
    EXPECT_NEAR(p.first.growState_pos.x, -0.08785197217027352, 2e-6);
    EXPECT_NEAR(p.first.growState_pos.y, 0.5028085249556172, 2e-6);
    EXPECT_EQ(p.second, growing::spiralGrow(0.0f, 65551));
    // The list for one index holds exactly that single preset.
    EXPECT_EQ(growing::growPresetList(65534), std::vector<GrowStructure>{p});
}

TEST_F(Growing, ZigzagStartFlipTurnsByHalfACircle) {
    // zigzagStart(seed, angle, offset, flip). Here the stem seed is 338, which is 17 above 321.
    const GrowStructure plain = growing::zigzagStart(321, 0.5f, 0.2f, false);
    const GrowStructure flipped = growing::zigzagStart(321, 0.5f, 0.2f, true);
    EXPECT_EQ(plain.second, growing::zigzagGrow(0, 338));
    EXPECT_EQ(flipped.second, plain.second);
    const float b = noise::noiseTable()[322];
    // The expected expression repeats the code's operation order exactly, since float addition is
    // not associative. The flip adds pi before the noise jitter of up to ±0.1.
    EXPECT_EQ(plain.first.growState_angle, (0.5f + growing::pi) + 0.1f * (2.0f * b - 1.0f));
    EXPECT_EQ(flipped.first.growState_angle, ((0.5f + growing::pi) + growing::pi) + 0.1f * (2.0f * b - 1.0f));
    // Both start 0.7 .. 0.9 out, on opposite sides of the sideways point.
    const float m = 0.2f + 0.05f * noise::noiseTable()[325];
    const Vec2 mid{m * std::cos(0.5f + growing::halfPi), m * std::sin(0.5f + growing::halfPi)};
    for (const auto* s : {&plain, &flipped}) {
        // Each start must lie 0.7..0.9 from the midpoint, with or without the flip.
        const float r = std::hypot(s->first.growState_pos.x - mid.x, s->first.growState_pos.y - mid.y);
        EXPECT_GE(r, 0.7f);
        EXPECT_LE(r, 0.9f);
    }
}

TEST_F(Growing, RandomGrowStartSeedsOffsetsAndFlips) {
    const float a = 0x1.cb08acp+0f;  // noise entry 0 * 2 * pi
    // First group of five: seeds step by 541 around 0. Second group: seeds step by 341 from 549 at
    // a quarter turn more. Offsets step by 0.45 and flips alternate.
    const std::int32_t seedsA[] = {-1082, -541, 0, 541, 1082};
    const std::int32_t seedsB[] = {549, 890, 1231, 1572, 1913};
    const float offsets[] = {-0.9f, -0.45f, 0.0f, 0.45f, 0.9f};
    const bool flips[] = {false, true, false, true, false};
    const auto got = growing::randomGrowStart(0);
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i], growing::zigzagStart(seedsA[i], a, offsets[i], flips[i]));
        EXPECT_EQ(got[5 + i], growing::zigzagStart(seedsB[i], a + growing::halfPi, offsets[i], flips[i]));
    }
    // Seeds near the ends of the 32-bit range wrap (UBSan would report overflow).
    EXPECT_EQ(growing::randomGrowStart(INT_MAX).size(), 10u);
    EXPECT_EQ(growing::randomGrowStart(INT_MIN).size(), 10u);
}

TEST(GrowingSmall, IsOddAndDuration) {
    // Negative odd numbers must report true. In C++, -1 % 2 is -1, so a test like k % 2 == 1 would
    // fail for -1 and INT_MAX stays odd.
    const std::pair<std::int32_t, bool> odd[] = {{-2, false}, {-1, true}, {0, false}, {1, true},
                                                 {2, false},  {INT_MIN, false}, {INT_MAX, true}};
    for (auto [k, want] : odd) EXPECT_EQ(growing::isOdd(k), want) << k;
    // Duration is length / speed: 1.5 / 0.001 = 1500 time units.
    EXPECT_EQ(growing::growDuration(Grow{0.1f, 1.5f, 0.001f, {}}), 1.5f / 0.001f);
}

// ---- walk ------------------------------------------------------------------------------

TEST_F(Growing, WalkDrawsEarlyBranchBeforeItsParent) {
    // Root along x from the origin; its child sits half way and starts 60
    // units before the root's tip passes it: at 50 - 60 = -10.
    const RelativeGrow root =
        segment(0.125f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, {segment(0.0625f, 0.5f, 0.01f, 0.0f, 0.5f, -60.0f)});
    // The child sits at 0.5 of the root. The root's tip reaches it at 0.5 / 0.01 = 50, and the
    // delay of -60 moves its start to -10, so at -11 nothing is drawn.
    const auto before = walkQuads(root, -11.0f);
    EXPECT_TRUE(before.empty());
    const auto early = walkQuads(root, -5.0f);
    ASSERT_EQ(early.size(), 1u);  // the root has not started; its child has (f = 0.1)
    // At -5 the child has grown for 5 of its 50 units (f = 0.1), so its tip is at 0.5 + 0.1 * 0.5
    // = 0.55, with half-width 0.0625.
    expectQuad(early[0], {0.5f, 0.0625f}, {0.5f, -0.0625f}, {0.55f, -0.0625f}, {0.55f, 0.0625f});
    // At 0 the root starts too, giving two quads.
    ASSERT_EQ(walkQuads(root, 0.0f).size(), 2u);
}

TEST_F(Growing, WalkIsDepthFirstInChildOrder) {
    const RelativeGrow grandchild = segment(0.03125f, 1.0f, 1.0f, 0.0f, 0.5f);
    const RelativeGrow root = segment(0.125f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                      {segment(0.0625f, 1.0f, 1.0f, 0.0f, 0.25f, 0.0f, {grandchild}),
                                       segment(0.015625f, 1.0f, 1.0f, 0.0f, 0.75f)});
    // Speed 1 and now = 100 grow every segment fully. The walk starts at (-1, 0).
    const auto quads = walkQuads(root, 100.0f, 0.0f, 0.0f, Vec2{-1.0f, 0.0f});
    // Expected order is root, first child, grandchild, second child: depth-first, children in
    // vector order.
    ASSERT_EQ(quads.size(), 4u);
    const float halfWidths[] = {0.125f, 0.0625f, 0.03125f, 0.015625f};
    // On the unit-length root, the first child starts at -1 + 0.25 = -0.75 and its grandchild 0.5
    // further at -0.25. The second child starts at -1 + 0.75 = -0.25.
    const float startX[] = {-1.0f, -0.75f, -0.25f, -0.25f};  // child at 0.25, grandchild 0.5 further
    for (int i = 0; i < 4; ++i) {
        // At angle 0 the quad's height c1.y - c2.y is twice the half-width, and it is exact for
        // these dyadic widths.
        EXPECT_EQ(quads[i].c1.y - quads[i].c2.y, 2.0f * halfWidths[i]) << i;
        EXPECT_EQ(quads[i].c1.x, startX[i]) << i;
    }
}

TEST_F(Growing, TableStructuresGrowTheModelledNumberOfSegments) {
    ensureTable();
    struct Case {
        std::size_t entry;
        float now;
        std::size_t quads;
    };
    // Segment start times from the independent model (no trigonometry involved).
    const Case cases[] = {{0, 0.0f, 3},    {0, 750.0f, 18},  {0, 1500.0f, 20},  {0, 5000.0f, 23},
                          {7, 0.0f, 3},    {7, 750.0f, 45},  {7, 1500.0f, 77},  {7, 5000.0f, 79},
                          {43, 0.0f, 1},   {43, 750.0f, 16}, {43, 1500.0f, 43}, {43, 5000.0f, 45},
                          {63, 0.0f, 1},   {63, 750.0f, 13}, {63, 1500.0f, 80}, {63, 5000.0f, 154}};
    // Counts depend only on start times and so are exact. They never decrease with time for a
    // given entry.
    for (const auto& c : cases)
        EXPECT_EQ(growing::structureQuads(growing::growTable()[c.entry], c.now).size(), c.quads)
            << c.entry << " at " << c.now;
    // phase 0: now = 0, the root at zero length (c3 = c2, c4 = c1).
    const auto q = growing::growingQuads(1.0f, 43, 0.0f);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].c3, q[0].c2);
    EXPECT_EQ(q[0].c4, q[0].c1);
}

TEST_F(Growing, DrawGrowingIndexWrapsModulo64) {
    ensureTable();
    // Floored modulo 64: -1 and -65 map to 63, INT_MIN (a multiple of 64) maps to 0, and INT_MAX
    // maps to 63.
    const std::pair<std::int32_t, std::size_t> cases[] = {{-1, 63}, {64, 0}, {130, 2}, {-64, 0}, {-65, 63},
                                                          {INT_MIN, 0}, {INT_MAX, 63}, {5, 5}};
    for (auto [index, entry] : cases) {
        EXPECT_EQ(growing::growTableIndex(index), static_cast<std::int32_t>(entry)) << index;
        // growingQuads must match structureQuads at the wrapped entry, corner for corner, at time
        // (2 * 1500) * 0.5 = 1500.
        const auto quads = growing::growingQuads(0.5f, index, 2.0f);  // now = (2 * 1500) * 0.5
        const auto want = growing::structureQuads(growing::growTable()[entry], 1500.0f);
        ASSERT_EQ(quads.size(), want.size()) << index;
        for (std::size_t i = 0; i < quads.size(); ++i) expectQuad(quads[i], want[i].c1, want[i].c2, want[i].c3, want[i].c4);
    }
    // Time is (second argument * 1500) * first argument, in that order, so the float result is
    // exact against this expression.
    EXPECT_EQ(growing::growingTime(0.7f, 0.3f), (0.3f * 1500.0f) * 0.7f);
}

// ---- table -----------------------------------------------------------------------------

TEST(GrowingTable, SeedList) {
    // Forty-three irregular seeds come first. From index 43 on, seeds run consecutively from 79,
    // so index 63 holds 79 + 20 = 99.
    const std::int32_t head[] = {7,  8,  9,  10, 11, 12, 13, 18, 22, 23, 28, 30, 33, 36, 38,
                                 39, 40, 42, 44, 45, 46, 47, 49, 50, 53, 54, 55, 58, 60, 62,
                                 63, 64, 65, 66, 67, 68, 69, 70, 72, 73, 74, 76, 77};
    const auto& list = growing::growSeedList();
    for (std::size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(list[i], head[i]) << i;
    for (std::size_t i = std::size(head); i < 64; ++i)
        EXPECT_EQ(list[i], static_cast<std::int32_t>(79 + i - std::size(head))) << i;
}

TEST_F(Growing, TableEntriesAreTheirSeedsStructures) {
    ensureTable();
    // One entry for each of the 64 seeds.
    ASSERT_EQ(growing::growTable().size(), 64u);
    const std::pair<std::size_t, float> cases[] = {{0, 1111.0f * 7}, {7, 1111.0f * 18}, {10, 1111.0f * 28},
                                                   {26, 1111.0f * 55}, {43, 1111.0f * 79}, {63, 1111.0f * 99}};
    // Entry i must equal initGrowScene(1111 * seed i), for example entry 43 with seed 79.
    for (auto [entry, value] : cases) EXPECT_EQ(growing::growTable()[entry], growing::initGrowScene(value)) << entry;
}

TEST(GrowingTableDeath, UseBeforeBuildAndSecondBuildAreFatal) {
    // Inside a frame (a guarded callback) both end the program with status 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // guardCallback must end the process with status 1. The regex is matched against the child's
    // stderr.
    EXPECT_EXIT(failure::guardCallback([] {
        ensureNoise();
        // In the fresh child the table is unbuilt, so drawGrowing reaches the not-built failure.
        if (!growing::growTableReady()) growing::drawGrowing(1.0f, 0, 0.5f);
    }),
                ::testing::ExitedWithCode(1), "structure table is not built");
    EXPECT_EXIT(failure::guardCallback([] {
        ensureTable();
        growing::initGrowing();
    }),
                ::testing::ExitedWithCode(1), "structure table is already built");
}

// ---- boxes -----------------------------------------------------------------------------

const BoxColours boxColours = {Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f},
                               Vec3{1.0f, 1.0f, 0.0f}};

TEST_F(Growing, BoxVertexOrderAndColours) {
    const Vec2 q[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Produces 24 vertices: bottom face, top face, then four side faces, four vertices each.
    const auto v = growing::boxVertices({-0.5f, 0.25f}, boxColours, q[0], q[1], q[2], q[3]);
    const float zA = -0.5f, zB = 0.25f;
    // (corner, height, colour index)
    const int corner[24] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 1, 0, 1, 2, 2, 1, 2, 3, 3, 2, 3, 0, 0, 3};
    const int colour[24] = {0, 0, 0, 0, 3, 3, 3, 3, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1};
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        // Colours 0 and 1 belong to the lower height and colours 2 and 3 to the upper.
        const float z = (colour[i] == 0 || colour[i] == 1) ? zA : zB;
        EXPECT_EQ(v[i].pos, (Vec3{q[corner[i]].x, q[corner[i]].y, z}));
        EXPECT_EQ(v[i].colour, boxColours[colour[i]]);
    }
}

TEST_F(Growing, BoxSeedCellAndJitter) {
    // growSeedCell and growLineParams are state shared across tests, so each test sets them
    // explicitly before relying on them.
    growing::growSeedCell.replace(771);
    growing::growLineParams.replace({0.03f, 0.03f});
    const Vec2 a{0, 0}, b{0.1f, 0}, c{0.1f, 0.1f}, d{0, 0.1f};
    std::vector<growing::BoxVertex> out;
    growing::appendGrowBox(out, {-0.035f, 0.035f}, boxColours, a, b, c, d);
    growing::appendGrowBox(out, {-0.035f, 0.035f}, boxColours, a, b, c, d);
    // Each box consumes two cells, one per height: two boxes move the cell from 771 to 775.
    EXPECT_EQ(growing::growSeedCell.read(), 775);
    ASSERT_EQ(out.size(), 48u);
    // Heights jittered from noise entries 771, 772 and then 773, 774.
    EXPECT_EQ(out[0].pos.z, -0x1.c231d8p-5f);
    EXPECT_EQ(out[4].pos.z, 0x1.7768fp-6f);
    EXPECT_EQ(out[24].pos.z, -0x1.6735p-7f);
    EXPECT_EQ(out[28].pos.z, 0x1.8534bcp-6f);

    // No amplitude: the faces lie exactly at the given heights.
    growing::growLineParams.replace({0.0f, 0.0f});
    // With zero amplitude the heights are returned unchanged, but the cell still advances by two
    // (775 to 777).
    const auto h = growing::nextBoxHeights({-0.035f, 0.035f});
    EXPECT_EQ(h, (growing::BoxHeights{-0.035f, 0.035f}));
    EXPECT_EQ(growing::growSeedCell.read(), 777);

    // The cell wraps in two's complement.
    growing::growSeedCell.replace(INT_MAX);
    growing::nextBoxHeights({0.0f, 0.0f});
    // INT_MAX + 2 wraps to INT_MIN + 1.
    EXPECT_EQ(growing::growSeedCell.read(), INT_MIN + 1);
}

TEST_F(Growing, GrowerBoxesOnePerStartedSegment) {
    const auto growers = growing::randomGrowStart(1786);
    growing::growLineParams.replace({0.03f, 0.03f});

    growing::growSeedCell.replace(771);
    // An empty grower list yields no vertices and leaves the cell untouched.
    EXPECT_TRUE(growing::growerBoxVertices({-0.035f, 0.035f}, boxColours, {}, 50000.0f).empty());
    EXPECT_EQ(growing::growSeedCell.read(), 771);

    std::size_t quads = 0;
    // Each drawn quad becomes one box, so this count fixes both the vertex total and the cell
    // advance.
    for (const auto& g : growers) quads += growing::structureQuads(g, 50000.0f).size();
    ASSERT_GT(quads, 10u);
    const auto boxes = growing::growerBoxVertices({-0.035f, 0.035f}, boxColours, growers, 50000.0f);
    ASSERT_EQ(boxes.size(), 24 * quads);
    EXPECT_EQ(growing::growSeedCell.read(), static_cast<std::int32_t>(771 + 2 * quads));
    // Box n reads entries 771 + 2n and 772 + 2n.
    const float* t = noise::noiseTable();
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, quads - 1}) {
        // Per box, height = base + amplitude * (2t - 1), with t read from noise entries 771 + 2n
        // and 772 + 2n.
        EXPECT_EQ(boxes[24 * n].pos.z, -0.035f + 0.03f * (t[771 + 2 * n] * 2.0f - 1.0f)) << n;
        EXPECT_EQ(boxes[24 * n + 4].pos.z, 0.035f + 0.03f * (t[772 + 2 * n] * 2.0f - 1.0f)) << n;
    }
    // Same setting, same moment: the same boxes.
    growing::growSeedCell.replace(771);
    EXPECT_EQ(growing::growerBoxVertices({-0.035f, 0.035f}, boxColours, growers, 50000.0f).size(), boxes.size());
    growing::growSeedCell.replace(771);
    const auto again = growing::growerBoxVertices({-0.035f, 0.035f}, boxColours, growers, 50000.0f);
    for (std::size_t i = 0; i < boxes.size(); ++i) ASSERT_EQ(again[i].pos, boxes[i].pos) << i;
}

}  // namespace
