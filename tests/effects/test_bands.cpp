/*
 * Tests the band lists, where a band is a span with an RGB colour laid along the unit interval.
 * scrollIt shifts plain vectors of bands, wraps them at 1.0 and splits pieces that cross.
 * layBands, flipFlopBands and the noise lists are lazy BandSequences that build each band only
 * when it is first asked for, keep it at a fixed address, and count how many they have made with
 * produced(). onScreenBands takes the prefix of a sequence that starts below 1.0. Bad input raises
 * failure::FatalError, and several tests compare its message text.
 */
#include "effects/Bands.hpp"

#include "Caught.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Failure.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using bands::Band;
using bands::BandSequence;

void fillNoise() {
    // The table is filled only when it is absent, so every test here shares one table whatever
    // order they run in.
    if (noise::noiseTable() == nullptr) noise::initNoise();
}

// Masking to 16 bits mirrors how the code under test indexes the table, and makes indices wrap
// every 65536 entries.
float noiseAt(std::uint32_t i) { return noise::noiseTable()[i & 0xFFFFu]; }

// Returns the message of the FatalError that f throws, so a test can compare the exact text.
std::string fatalText(const std::function<void()>& f) { return testsupport::messageOf<failure::FatalError>(f); }

// ------------------------------------------------------------------ scrollIt

struct ScrollCase {
    // The band's input start, input end and scroll offset.
    float start, end, offset;
    std::vector<std::pair<float, float>> expected;  // exact single-precision results
};

TEST(ScrollIt, ShiftsWrapsAndSplitsExactly) {
    // Expected values from an independent single-precision computation.
    const std::vector<ScrollCase> cases = {
        {0.9f, 0.95f, 0.2f, {{0.10000002384185791f, 0.1499999761581421f}}},
        {0.75f, 0.85f, 0.2f, {{0.949999988079071f, 1.0f}, {0.0f, 0.05000007152557373f}}},
        // end clipped to 1.0: t = 0, d = 0.98, so the empty piece (0, 0) follows
        {0.98f, 1.03f, 0.0f, {{0.9800000190734863f, 1.0f}, {0.0f, 0.0f}}},
        {0.0f, 0.04f, -0.1f, {{0.8999999761581421f, 0.9399999976158142f}}},
        // a distance of exactly 0.5 splits although nothing crosses 1.0
        {0.25f, 0.75f, 0.0f, {{0.25f, 1.0f}, {0.0f, 0.75f}}},
        {0.3f, 0.35f, 3.25f, {{0.5499999523162842f, 0.5999999046325684f}}},
        {0.0f, 0.0f, 0.0f, {{0.0f, 0.0f}}},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.start << ", " << c.end << ") by " << c.offset);
        // The colour values are arbitrary but distinct, so each piece is checked to carry the
        // colour through unchanged.
        const Band in{c.start, c.end, 0.25f, 0.5f, 0.75f};
        const std::vector<Band> out = bands::scrollIt(c.offset, std::vector<Band>{in});
        // This is an ASSERT rather than an EXPECT so the index loop below never reads past the
        // shorter list.
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].start, c.expected[i].first) << "piece " << i;
            EXPECT_EQ(out[i].end, c.expected[i].second) << "piece " << i;
            EXPECT_EQ(out[i].r, 0.25f);
            EXPECT_EQ(out[i].g, 0.5f);
            EXPECT_EQ(out[i].b, 0.75f);
        }
    }
}

TEST(ScrollIt, KeepsInputOrderOverSeveralBands) {
    const std::vector<Band> in = {{0.0f, 0.5f, 1, 0, 0}, {0.5f, 0.75f, 0, 1, 0}, {0.75f, 1.25f, 0, 0, 1}};
    const std::vector<Band> out = bands::scrollIt(0.125f, in);
    ASSERT_EQ(out.size(), 5u);
    // (0, 0.5) -> d = 0.5 exactly: split; (0.5, 0.75) -> one band; (0.75, 1.25) -> clipped to
    // (0.75, 1.0), shifted to (0.875, 0.125): split.
    const Band expected[5] = {{0.125f, 1.0f, 1, 0, 0}, {0.0f, 0.625f, 1, 0, 0}, {0.625f, 0.875f, 0, 1, 0},
                              {0.875f, 1.0f, 0, 0, 1}, {0.0f, 0.125f, 0, 0, 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i].start, expected[i].start) << i;
        EXPECT_EQ(out[i].end, expected[i].end) << i;
        EXPECT_EQ(out[i].r, expected[i].r) << i;
        EXPECT_EQ(out[i].g, expected[i].g) << i;
        EXPECT_EQ(out[i].b, expected[i].b) << i;
    }
}

// A NaN offset turns each band into two pieces, (NaN, 1.0) then (0.0, NaN), so the output is twice
// the input in length.
TEST(ScrollIt, NaNOffsetSplitsEveryBand) {
    const std::vector<Band> in = {{0.0f, 0.1f, 1, 1, 1}, {0.1f, 0.2f, 1, 1, 1}};
    const std::vector<Band> out = bands::scrollIt(std::numeric_limits<float>::quiet_NaN(), in);
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        EXPECT_TRUE(std::isnan(out[i].start));
        EXPECT_EQ(out[i].end, 1.0f);
        EXPECT_EQ(out[i + 1].start, 0.0f);
        EXPECT_TRUE(std::isnan(out[i + 1].end));
    }
}

// Offsets a whole number apart give the same bands, but only within 1e-6, because reducing 3.25 or
// -0.75 to 0.25 rounds along a different path.
TEST(ScrollIt, OffsetsAWholeNumberApartAgree) {
    fillNoise();
    const std::vector<Band> prefix = bands::onScreenBands(bands::ringBands());
    const std::vector<Band> a = bands::scrollIt(0.25f, prefix);
    for (float offset : {3.25f, -0.75f}) {
        const std::vector<Band> b = bands::scrollIt(offset, prefix);
        ASSERT_EQ(a.size(), b.size()) << offset;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].start, b[i].start, 1e-6f) << offset << " band " << i;
            EXPECT_NEAR(a[i].end, b[i].end, 1e-6f) << offset << " band " << i;
            EXPECT_EQ(a[i].r, b[i].r);
        }
    }
}

TEST(ScrollIt, EmptyInputIsFatal) {
    // An empty input is fatal rather than an empty result, and the message text is fixed.
    EXPECT_EQ(fatalText([] { bands::scrollIt(0.5f, std::vector<Band>{}); }),
              "Lightmaps:(134,0)-(143,15): Non-exhaustive patterns in function scrollIt");
}

// ------------------------------------------------------------- flipFlopBands

TEST(FlipFlopBands, ScalesEverySecondColourOnly) {
    const std::vector<Band> in = {
        {0.0f, 0.1f, 0.5f, 1.0f, 0.25f}, {0.1f, 0.2f, 0.5f, 1.0f, 0.25f}, {0.2f, 0.3f, 0.5f, 1.0f, 0.25f}};
    // finiteBands wraps the vector as a sequence. Only the middle band is scaled by 0.4, giving
    // 0.5 to 0.2, 1.0 to 0.4 and 0.25 to 0.1; its span stays as it was.
    const BandSequence out = bands::flipFlopBands(0.4f, bands::finiteBands(in));
    // 0.4f halved and quartered is exact.
    const float expected[3][3] = {{0.5f, 1.0f, 0.25f}, {0.20000000298023224f, 0.4000000059604645f, 0.10000000149011612f},
                                  {0.5f, 1.0f, 0.25f}};
    for (std::size_t k = 0; k < 3; ++k) {
        const Band* b = out.at(k);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->start, in[k].start);
        EXPECT_EQ(b->end, in[k].end);
        EXPECT_EQ(b->r, expected[k][0]) << k;
        EXPECT_EQ(b->g, expected[k][1]) << k;
        EXPECT_EQ(b->b, expected[k][2]) << k;
    }
}

TEST(FlipFlopBands, ReachingTheEndOfAFiniteListIsFatal) {
    const Band one{0.0f, 0.1f, 1, 1, 1};
    const std::string flip = "Lightmaps:130:2-30: Non-exhaustive patterns in function flip";
    const std::string flop = "Lightmaps:131:2-79: Non-exhaustive patterns in function flop";
    for (std::size_t length : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(length);
        const BandSequence out = bands::flipFlopBands(0.0f, bands::finiteBands(std::vector<Band>(length, one)));
        for (std::size_t k = 0; k < length; ++k) EXPECT_NE(out.at(k), nullptr);
        // Reading one band past a finite list's end is fatal. The message names flip when the
        // length is even and flop when it is odd, so the two functions take turns over even and
        // odd positions.
        EXPECT_EQ(fatalText([&] { out.at(length); }), length % 2 == 0 ? flip : flop);
    }
}

// Making the output pulls nothing from the input. Asking for band 4 pulls exactly bands 0 to 4
// from each sequence, no more.
TEST(FlipFlopBands, ReadsItsInputOnlyAsFarAsAsked) {
    const BandSequence in = bands::layBands([](std::size_t) { return bands::BandPiece{0.125f, 1, 1, 1}; });
    const BandSequence out = bands::flipFlopBands(0.5f, in);
    EXPECT_EQ(in.produced(), 0u);
    out.at(4);
    EXPECT_EQ(in.produced(), 5u);
    EXPECT_EQ(out.produced(), 5u);
}

// ------------------------------------------------------ steps and sequences

TEST(BandOnScreen, StartStrictlyBelowOne) {
    const std::vector<std::pair<float, bool>> cases = {
        {1.0f, false}, {0.99999994f, true}, {0.0f, true}, {-0.5f, true}, {1.5f, false},
        {std::numeric_limits<float>::quiet_NaN(), false}};
    // Only the start matters: it must be strictly below 1.0. The end of 2.0 is irrelevant, and NaN
    // counts as off screen.
    for (auto [start, onScreen] : cases) EXPECT_EQ(bands::bandOnScreen(Band{start, 2.0f, 0, 0, 0}), onScreen) << start;
}

TEST(BandStep, SpansFromThePreviousEnd) {
    const Band previous{7.0f, 0.25f, 0.1f, 0.2f, 0.3f};
    // The previous band's start, 7.0, is ignored. The new band spans from the previous end, 0.25,
    // to 0.25 + 0.125 = 0.375, and takes the piece's colour.
    const Band next = bands::nextBand(previous, bands::BandPiece{0.125f, 0.5f, 0.625f, 0.75f});
    EXPECT_EQ(next.start, 0.25f);
    EXPECT_EQ(next.end, 0.375f);
    EXPECT_EQ(next.r, 0.5f);
    EXPECT_EQ(next.g, 0.625f);
    EXPECT_EQ(next.b, 0.75f);
}

TEST(LayBands, LaysPiecesEndToEndFromZeroOnDemand) {
    std::vector<std::size_t> asked;
    const BandSequence seq = bands::layBands([&](std::size_t k) {
        asked.push_back(k);
        return bands::BandPiece{0.1f, static_cast<float>(k), 0, 0};
    });
    EXPECT_TRUE(asked.empty());
    const Band* third = seq.at(2);
    ASSERT_NE(third, nullptr);
    // Each index is asked for exactly once, and in order, up to the one requested.
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
    // 0.1f + 0.1f + 0.1f in single precision, step by step.
    EXPECT_EQ(seq.at(0)->start, 0.0f);
    EXPECT_EQ(seq.at(0)->end, 0.1f);
    EXPECT_EQ(seq.at(1)->end, 0.2f);
    EXPECT_EQ(third->start, 0.2f);
    EXPECT_EQ(third->end, 0.30000001192092896f);
    EXPECT_EQ(third->r, 2.0f);
    // Nothing is recomputed: the same band at the same address.
    EXPECT_EQ(seq.at(2), third);
    seq.at(100);
    EXPECT_EQ(seq.at(2), third);
    // Reaching 100 built only indices 3 to 100, each once, bringing the count to 101.
    EXPECT_EQ(asked.size(), 101u);
}

TEST(OnScreenBands, StopsAtTheFirstBandOffScreenOrAtTheEnd) {
    const BandSequence seq = bands::layBands([](std::size_t) { return bands::BandPiece{0.25f, 1, 0, 0}; });
    // With widths of 0.25, bands 0 to 3 cover [0, 1]. Band 4 starts at 1.0, so it is built only to
    // learn that it is off screen, which makes produced() 5.
    const std::vector<Band> kept = bands::onScreenBands(seq);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.back().end, 1.0f);
    EXPECT_EQ(seq.produced(), 5u);
    // An empty finite list gives an empty prefix, and a single on-screen band is kept.
    EXPECT_TRUE(bands::onScreenBands(bands::finiteBands({})).empty());
    EXPECT_EQ(bands::onScreenBands(bands::finiteBands({{0.0f, 0.5f, 0, 0, 0}})).size(), 1u);
}

TEST(NoiseStream, ReadsTheTableFromItsStartAndEndsAfterTheLastIndex) {
    fillNoise();
    std::vector<float> first;
    for (float v : bands::noiseStream(65534) | std::views::take(4)) first.push_back(v);
    // Reading starts at the given index and wraps from 65535 to 0.
    EXPECT_EQ(first, (std::vector<float>{noiseAt(65534), noiseAt(65535), noiseAt(0), noiseAt(1)}));
    std::vector<float> last;
    // A start of 2^31 - 2 yields exactly two values, for indices that mask to 65534 and 65535. The
    // stream then ends after the largest signed 32-bit index.
    for (float v : bands::noiseStream(2147483646)) last.push_back(v);
    EXPECT_EQ(last, (std::vector<float>{noiseAt(65534), noiseAt(65535)}));
}

// --------------------------------------------------------- the noise lists

struct ListCase {
    const char* name;
    // Returns the shared sequence under test. The same reference comes back on every call, so
    // produced() counts across the whole process.
    const BandSequence& (*list)();
    // Each band's width is base plus spread times noise, and its hue is jittered around hueBase.
    float base, spread, hueBase;
    // The number of bands that start below 1.0.
    std::size_t onScreen;
};

// gtest uses this to print the parameter in failure messages as the list's name only.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class NoiseLists : public testing::TestWithParam<ListCase> {
protected:
    void SetUp() override { fillNoise(); }
};

TEST_P(NoiseLists, ContiguousFromZeroWithNoiseFromIndexOne) {
    const ListCase& c = GetParam();
    const BandSequence& seq = c.list();
    const std::vector<Band> kept = bands::onScreenBands(seq);
    // Only the on-screen prefix and the band after it are ever built.
    EXPECT_EQ(kept.size(), c.onScreen);
    EXPECT_EQ(seq.produced(), c.onScreen + 1);
    const Band* after = seq.at(c.onScreen);
    ASSERT_NE(after, nullptr);
    // The band after the prefix starts at 1.0 or beyond, while the last kept band reaches past
    // 1.0.
    EXPECT_GE(after->start, 1.0f);
    EXPECT_GT(kept.back().end, 1.0f);

    EXPECT_EQ(std::bit_cast<std::uint32_t>(kept[0].start), 0u);  // +0.0 exactly
    for (std::size_t k = 0; k <= c.onScreen; ++k) {
        const Band& band = *seq.at(k);
        if (k > 0) {
            // This compares bit for bit, so each band starts at exactly the float where the
            // previous one ended.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(band.start), std::bit_cast<std::uint32_t>(seq.at(k - 1)->end))
                << c.name << " band " << k;
        }
        // Band k reads four noise entries from 4k + 1: its width, hue, saturation and lightness.
        // Entry 0 is never read.
        const auto i = static_cast<std::uint32_t>(4 * k + 1);
        const float width = c.base + noiseAt(i) * c.spread;
        EXPECT_EQ(band.end, band.start + width) << c.name << " band " << k;
        // Hue is hueBase plus up to ±0.1 times (noise - 0.5) scaled by 0.2, wrapped by frac.
        // Saturation is 0.6 plus 0.4 of noise, and lightness is 0.8 of noise.
        const auto rgb = data::colorspaces::hslToRgb(misc::frac((noiseAt(i + 1) - 0.5f) * 0.2f + c.hueBase),
                                                     noiseAt(i + 2) * 0.4f + 0.6f, noiseAt(i + 3) * 0.8f);
        EXPECT_EQ(band.r, rgb[0]) << c.name << " band " << k;
        EXPECT_EQ(band.g, rgb[1]) << c.name << " band " << k;
        EXPECT_EQ(band.b, rgb[2]) << c.name << " band " << k;
    }
    // For ring bands, for example, the first width is 0.01 + noiseAt(1) * 0.05.
    EXPECT_EQ(kept[0].end, c.base + noiseAt(1) * c.spread);
}

TEST_P(NoiseLists, ReadingAgainGivesTheSameBands) {
    const ListCase& c = GetParam();
    const std::vector<Band> a = bands::onScreenBands(c.list());
    const std::vector<Band> b = bands::onScreenBands(c.list());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].start, b[k].start);
        EXPECT_EQ(a[k].end, b[k].end);
        EXPECT_EQ(a[k].r, b[k].r);
    }
    // The sequence is memoised, so the same band comes back at the same address.
    EXPECT_EQ(c.list().at(3), c.list().at(3));
}

INSTANTIATE_TEST_SUITE_P(Lists, NoiseLists,
                         testing::Values(ListCase{"ringBands", &bands::ringBands, 0.01f, 0.05f, 0.1f, 31},
                                         ListCase{"stripeBands", &bands::stripeBands, 0.007f, 0.03f, 0.6f, 46}),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(RingBandsAlternating, EverySecondRingBlack) {
    fillNoise();
    const BandSequence& alt = bands::ringBandsAlternating();
    // The alternating list shares every span with ringBands, and black replaces the colour of each
    // odd-numbered band.
    for (std::size_t k = 0; k < 31; ++k) {
        const Band& a = *alt.at(k);
        const Band& r = *bands::ringBands().at(k);
        EXPECT_EQ(a.start, r.start);
        EXPECT_EQ(a.end, r.end);
        if (k % 2 == 0) {
            EXPECT_EQ(a.r, r.r);
            EXPECT_EQ(a.g, r.g);
            EXPECT_EQ(a.b, r.b);
        } else {
            EXPECT_EQ(a.r, 0.0f);
            EXPECT_EQ(a.g, 0.0f);
            EXPECT_EQ(a.b, 0.0f);
        }
    }
    // The same object is returned on every call.
    EXPECT_EQ(&bands::ringBandsAlternating(), &alt);
}

}  // namespace
