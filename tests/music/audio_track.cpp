// The generated music track: its format, that the build makes it the same
// every time, and that its sound follows the demo's timeline. Read with sox,
// independently of our own decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioSupport.hpp"
#include "Files.hpp"
#include "Process.hpp"

using namespace audiotest;
using testsupport::readFile;
using testsupport::run;

namespace {

const std::string track = std::string(TOVEN_BIN_DIR) + "/zene.ogg";
constexpr double beatSeconds = 60.0 / 138.0;

double beatTime(double demoBeat) { return 2.0 + demoBeat * beatSeconds; }

TEST(TrackTest, FormatAndLength) {
    EXPECT_EQ(run({"soxi", "-r", track}).out, "44100\n");
    EXPECT_EQ(run({"soxi", "-c", track}).out, "2\n");
    const long frames = std::atol(run({"soxi", "-s", track}).out.c_str());
    EXPECT_GE(frames, 163L * 44100);
}

TEST(TrackTest, TheGeneratorMakesTheSameFileEveryTime) {
    const testsupport::TempDir scratch;
    const std::string again = scratch.str() + "/zene.ogg";
    ASSERT_EQ(run({MUSICGEN_PATH, again}).status, 0);
    EXPECT_TRUE(readFile(again) == readFile(track));
}

class TrackShapeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mono = new std::vector<std::int16_t>(soxDecode(track, 1)); }
    static void TearDownTestSuite() {
        delete mono;
        mono = nullptr;
    }

    // Mean square of the samples in [t0, t1) seconds, or of their first
    // differences (the high end of the spectrum).
    static double energy(double t0, double t1, bool high = false) {
        const auto& s = *mono;
        const std::size_t i0 = static_cast<std::size_t>(std::max(1.0, t0 * 44100));
        const std::size_t i1 = std::min(s.size(), static_cast<std::size_t>(t1 * 44100));
        double sum = 0.0;
        for (std::size_t i = i0; i < i1; ++i) {
            const double v = high ? double(s[i]) - double(s[i - 1]) : double(s[i]);
            sum += v * v;
        }
        return i1 > i0 ? sum / static_cast<double>(i1 - i0) : 0.0;
    }

    // How much louder the 25-30 ms after t are than the 30 ms before it.
    static double onset(double t, bool high = false) {
        return energy(t, t + (high ? 0.025 : 0.03), high) /
               std::max(1.0, energy(t - (high ? 0.03 : 0.04), t - 0.004, high));
    }

    static double dbfs(double meanSquare) {
        return 10.0 * std::log10(std::max(meanSquare, 1e-12) / (32768.0 * 32768.0));
    }

    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    static std::vector<std::int16_t>* mono;
};

std::vector<std::int16_t>* TrackShapeTest::mono = nullptr;

TEST_F(TrackShapeTest, MusicFromTheTitleToTheFadeThenSilence) {
    EXPECT_GT(dbfs(energy(2.0, 15.9)), -30.0);
    EXPECT_GT(dbfs(energy(15.95, 141.1)), -25.0);
    EXPECT_GT(dbfs(energy(141.2, 155.0)), -30.0);
    // The fade: the last beats are quieter than the calm part.
    EXPECT_LT(energy(156.0, 156.78), energy(141.2, 155.0) / 10.0);
    const auto& s = *mono;
    const auto tail = std::max_element(s.begin() + 160 * 44100, s.end(),
                                       [](int a, int b) { return std::abs(a) < std::abs(b); });
    EXPECT_LE(std::abs(*tail), 2);
}

TEST_F(TrackShapeTest, StrongAccentOnEveryBeatOfTheFlashes) {
    // Demo beats 160 to 319: 71.57 s to 141.13 s.
    for (int beat = 160; beat < 320; ++beat) {
        SCOPED_TRACE(beat);
        EXPECT_GT(onset(beatTime(beat)), 3.0);
    }
}

TEST_F(TrackShapeTest, EightBeatPulseRestsOnItsLastThreeBeats) {
    // Main-part beats 96-127 (demo 128-159): hits on 0 and 1, rest on 5-7.
    double quietestHit = 1e30, loudestRest = 0.0;
    for (int beat = 128; beat < 160; ++beat) {
        const double e = energy(beatTime(beat), beatTime(beat + 1));
        const int inPulse = (beat - 32) % 8;
        if (inPulse <= 1) quietestHit = std::min(quietestHit, e);
        if (inPulse >= 5) loudestRest = std::max(loudestRest, e);
    }
    EXPECT_GT(quietestHit, 2.0 * loudestRest);
}

TEST_F(TrackShapeTest, SixteenthNoteHitsUnderTheColourRings) {
    // Step 3 of every bar has no drum; from 113.30 s a bell strikes there.
    std::vector<double> before, during;
    for (int beat = 224; beat < 256; beat += 4)
        before.push_back(onset(beatTime(beat) + 3 * beatSeconds / 4, true));
    for (int beat = 256; beat < 320; beat += 4)
        during.push_back(onset(beatTime(beat) + 3 * beatSeconds / 4, true));
    EXPECT_GT(median(during), 3.0 * median(before));
}

}  // namespace
