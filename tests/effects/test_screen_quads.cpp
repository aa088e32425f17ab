// The screen patterns' shared pieces: the full-screen quads' texture
// coordinates, the noise overlay's clock-driven entries, the kept sequences
// and takeOneOrMore.
#include "effects/ScreenPatterns.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

using screenpatterns::Vec2;
using screenpatterns::Vec3;

// Only the low 16 bits select an entry, so any index, including a negative one cast to uint32,
// wraps into the 65536-entry table.
float noiseAt(std::uint32_t i) { return noise::noiseTable()[i & 0xFFFFu]; }

class ScreenPatternsPure : public testing::Test {
protected:
    // Unlike the GL tests, this fixture calls initNoise before every test, not only when the table
    // is missing.
    void SetUp() override { noise::initNoise(); }
};

// EXPECT_FLOAT_EQ allows a few ULPs per coordinate, and the corner index tells which corner
// failed.
void expectCoords(const std::array<Vec2, 4>& got, const std::array<Vec2, 4>& want) {
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(got[k].x, want[k].x) << "corner " << k;
        EXPECT_FLOAT_EQ(got[k].y, want[k].y) << "corner " << k;
    }
}

// Only the fractional part counts, rounded down for negatives: 2.25 → 0.25, −0.25 → 0.75, −3.75 →
// 0.25, 5.75 → 0.75. All three calls must give corners (u, v+1), (u, v), (u+1, v), (u+1, v+1).
TEST_F(ScreenPatternsPure, TexturedQuadTakesTheFractionOfItsOffsets) {
    const std::array<Vec2, 4> want = {Vec2(0.25f, 1.75f), Vec2(0.25f, 0.75f), Vec2(1.25f, 0.75f), Vec2(1.25f, 1.75f)};
    expectCoords(screenpatterns::screenQuadTexCoords(0.25f, 0.75f), want);
    expectCoords(screenpatterns::screenQuadTexCoords(2.25f, -0.25f), want);
    expectCoords(screenpatterns::screenQuadTexCoords(-3.75f, 5.75f), want);
}

TEST_F(ScreenPatternsPure, JitteredOverlayReadsEntriesDrivenByTheClock) {
    struct Case {
        float ms;
        std::int64_t vertical, horizontal;
    };
    // Half a millisecond on: round(333.5) = 334 (ties to even), round(518.85) = 519.
    const Case cases[] = {{2000.0f, 333, 517}, {2000.5f, 334, 519}, {2001.0f, 334, 521},
                          {0.0f, -1667, -6883},  // before the start: the indices wrap through the table
                          {2100.0f, 433, 887}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        const auto o = screenpatterns::jitteredOverlayAt(c.ms, Vec3(0.5f, 1.0f, 0.25f), 0.0f, 2.0f);
        EXPECT_EQ(o.verticalIndex, c.vertical);
        EXPECT_EQ(o.horizontalIndex, c.horizontal);
        const float j1 = noiseAt(static_cast<std::uint32_t>(c.vertical));
        const float j2 = noiseAt(static_cast<std::uint32_t>(c.horizontal));
        // Spread 0: the texture four times across the area.
        expectCoords(o.texCoords, {Vec2(j2, j1 + 4.0f), Vec2(j2, j1), Vec2(j2 + 4.0f, j1), Vec2(j2 + 4.0f, j1 + 4.0f)});
        // The colour argument is scaled by the last argument: (0.5, 1, 0.25) × 2 = (1, 2, 0.5).
        EXPECT_EQ(o.colour, Vec3(1.0f, 2.0f, 0.5f));
    }
}

TEST_F(ScreenPatternsPure, JitteredOverlaySpreadSetsHowOftenTheTextureRepeats) {
    struct Case {
        float spread, span;
    };
    // The cases follow span = 4 − 4 × spread: 0.75 gives 1, 1 gives 0, and 1.5 gives −2, which
    // runs the texture backwards.
    for (const Case c : {Case{0.0f, 4.0f}, Case{0.75f, 1.0f}, Case{1.0f, 0.0f}, Case{1.5f, -2.0f}}) {
        const auto o = screenpatterns::jitteredOverlayAt(2000.0f, Vec3(1.0f), c.spread, 1.0f);
        const float j1 = noiseAt(333), j2 = noiseAt(517);
        expectCoords(o.texCoords, screenpatterns::quadTexCoords(j2, j1, c.span));
        EXPECT_FLOAT_EQ(o.texCoords[2].x - o.texCoords[0].x, c.span) << c.spread;
    }
}

TEST_F(ScreenPatternsPure, TakeOneOrMoreTakesAtLeastOne) {
    const std::vector<int> source = {1, 2, 3, 4};
    const std::vector<int> none;
    auto times10 = [](int x) { return 10 * x; };
    struct Case {
        std::int32_t n;
        std::vector<int> want;
    };
    // The count is raised to at least 1 and capped by the source length, so INT_MIN, −5 and 0 take
    // one element and 9 takes all four.
    const Case cases[] = {{INT_MIN, {10}}, {-5, {10}}, {0, {10}}, {1, {10}}, {3, {10, 20, 30}}, {9, {10, 20, 30, 40}}};
    for (const Case& c : cases)
        EXPECT_EQ(misc::toVector(screenpatterns::takeOneOrMore(times10, source, c.n)), c.want) << c.n;
    // An empty source yields nothing even though at least one element is asked for.
    EXPECT_TRUE(misc::toVector(screenpatterns::takeOneOrMore(times10, none, 3)).empty());
    EXPECT_TRUE(misc::toVector(screenpatterns::takeOneOrMore(times10, none, 0)).empty());
    // An endless source is read only as far as asked.
    auto endless = screenpatterns::keptNoiseGroups<3>(0);
    EXPECT_EQ(misc::toVector(screenpatterns::takeOneOrMore([](auto g) { return g[0]; }, endless, 2)).size(), 2u);
    EXPECT_EQ(endless.produced(), 2u);
}

TEST_F(ScreenPatternsPure, NoiseFromEndsAfterTheLargest32BitIndex) {
    // The sequence ends after index INT_MAX, whose low 16 bits 0xFFFF give entry 65535; starting
    // one below reads two entries.
    EXPECT_EQ(misc::toVector(screenpatterns::noiseFrom(INT_MAX)), std::vector<float>{noiseAt(65535)});
    EXPECT_EQ(misc::toVector(screenpatterns::noiseFrom(INT_MAX - 1)), (std::vector<float>{noiseAt(65534), noiseAt(65535)}));
    // A negative start reads the end of the table first.
    auto it = screenpatterns::noiseFrom(-2).begin();
    // −2 masks to 65534, so the read runs 65534, 65535 and then wraps to 0.
    EXPECT_EQ(*it++, noiseAt(65534));
    EXPECT_EQ(*it++, noiseAt(65535));
    EXPECT_EQ(*it, noiseAt(0));
}

TEST_F(ScreenPatternsPure, KeptNoiseGroupsAreMadeOnceAsFarAsRead) {
    const auto quads = screenpatterns::keptNoiseGroups<4>(53);
    EXPECT_EQ(quads.produced(), 0u);
    // Group k reads entries 53 + 4k onward, so group 2 is 61..64. Reading it makes groups 0, 1 and
    // 2, hence produced() = 3.
    const std::array<float, 4>* third = quads.at(2);
    EXPECT_EQ(*third, (std::array<float, 4>{noiseAt(61), noiseAt(62), noiseAt(63), noiseAt(64)}));
    EXPECT_EQ(quads.produced(), 3u);
    const auto copy = quads;  // shares what was made
    // The copy returns the same pointer, so both objects refer to one store of made groups.
    EXPECT_EQ(copy.at(2), third);
    EXPECT_EQ(copy.produced(), 3u);
    // A finite source ends the sequence.
    const std::vector<int> three = {7, 8, 9};
    const auto kept = screenpatterns::keepSequence(std::views::all(three));
    EXPECT_EQ(misc::toVector(kept), three);
    // Asking past the end of a finite source returns null rather than throwing.
    EXPECT_EQ(kept.at(3), nullptr);
}

}  // namespace
