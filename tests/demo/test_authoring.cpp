// The authoring and preview tools: the preview quad and the marker disk on
// the real driver, the authoring loop against a clock of the test's own.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GlContext.hpp"
#include "demo/Authoring.hpp"
#include "framework/Base.hpp"
#include "state/Clock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"

namespace {

namespace gs = globalstate;
using demo::authoring::PreviewQuad;

// The Part's beat, computed here in single precision.
float beatOf(float ms) { return ((ms - 2000.0f) * 138.0f) / 60000.0f; }

// A clock of the test's own; every control call is logged with what the
// global state looked like at that moment.
float position = 0.0f;
std::vector<std::string> calls;

std::string stateNow() {
    // Formats the global state at the moment of a call, e.g. "noflag pending 1 range 16.000000":
    // the authoring flag, the count of pending events and the play range's start beat, which
    // std::to_string prints with six decimals.
    const auto range = gs::playRangeCell().read();
    return std::string(gs::authoringFlagCell().read() ? "flag" : "noflag") + " pending " +
           std::to_string(gs::pendingEvents().size()) + " range " + std::to_string(range.first);
}

// The link's four functions, judged by what they log: the position reader, then pause, play and
// seek in whole milliseconds. Each control call is appended to calls, so tests can compare the
// whole sequence and its order.
gs::MusicLink testLink() {
    return {[] { return position; }, [] { calls.push_back("pause, " + stateNow()); },
            [] { calls.push_back("play, " + stateNow()); },
            [](std::int32_t ms) { calls.push_back("seek " + std::to_string(ms) + ", " + stateNow()); }};
}

// Swaps the test's own clock in as the music link and puts the shared global cells into a known
// state around each test, since those cells keep their values from one test to the next.
class Authoring : public testing::Test {
protected:
    void SetUp() override {
        // Kept so TearDown can put back whatever link was in place, for tests that run after this
        // fixture.
        saved_ = gs::musicLink();
        gs::setMusicLink(testLink());
        position = 0.0f;
        calls.clear();
        reset();
    }
    void TearDown() override {
        reset();
        gs::setMusicLink(saved_);
    }
    // The default play range spans beats 0 to 382.5 with music paused; the edit name "dummy" is
    // the key a later test reads the committed editor value under.
    static void reset() {
        gs::paramSetCell().replace({});
        gs::pendingEventsCell().replace({});
        gs::paramValuesCell().replace({});
        gs::playRangeCell().replace({0.0f, 382.5f});
        gs::authoringFlagCell().replace(false);
        gs::musicPauseFlagCell().replace(true);
        gs::editListCell().replace({});
        gs::editNameCell().replace("dummy");
    }
    // Plays back the events as parameter values at once.
    static void applyEvents(const gs::ParamSet& events) {
        // The start beat of 1000 lies past every event the tests pass in, all of which sit at beat
        // 0.
        gs::paramSetCell().replace(events);
        gs::setPlayRange(1000.0f, 2000.0f);
    }

    gs::MusicLink saved_{};
};

TEST_F(Authoring, PreviewQuadFromRecordedParameters) {
    PreviewQuad none = demo::authoring::previewQuad();
    // With no recorded parameters the quad is grey 0.2 and spans -0.5 to 0.5 on both axes.
    EXPECT_EQ(none.colour, (std::array<float, 3>{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(none.corners[0], vectors::Vec2(-0.5f, -0.5f));
    EXPECT_EQ(none.corners[2], vectors::Vec2(0.5f, 0.5f));

    // Hue 0, full saturation, l = 0.375 (0.5 after 0.2 + 0.8 l): pure red;
    // slot 3 of "pos" lies beyond the two values read.
    applyEvents({{0.0f, false, "hsl", 1, 1.0f}, {0.0f, false, "hsl", 2, 0.375f}, {0.0f, false, "pos", 0, 0.25f},
                 {0.0f, false, "pos", 1, -0.125f}, {0.0f, false, "pos", 3, 9.0f}, {0.0f, false, "size", 0, 0.5f}});
    // Centre (0.25, -0.125) from "pos" and a half side of 0.75 with size 0.5, against 0.5 with no
    // size, give x from -0.5 to 1.0 and y from -0.875 to 0.625.
    PreviewQuad quad = demo::authoring::previewQuad();
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(quad.colour[static_cast<std::size_t>(c)], c == 0 ? 1.0f : 0.0f, 1e-6f);
    EXPECT_EQ(quad.corners[0], vectors::Vec2(-0.5f, -0.875f));
    EXPECT_EQ(quad.corners[1], vectors::Vec2(1.0f, -0.875f));
    EXPECT_EQ(quad.corners[2], vectors::Vec2(1.0f, 0.625f));
    EXPECT_EQ(quad.corners[3], vectors::Vec2(-0.5f, 0.625f));
}

TEST_F(Authoring, DiskShowsInTheHalfOpenPlayRangeWhileAuthoring) {
    // 434.78262 ms is one beat at 138 per minute (60000 / 138), so these are beats 4 and 8, 2000
    // ms after the music starts.
    const float startMs = 2000.0f + 434.78262f * 4.0f;
    const float endMs = 2000.0f + 434.78262f * 8.0f;
    // The range is built with beatOf, the same single-precision formula, so the boundary cases
    // land exactly on its ends.
    const gs::PlayRange range{beatOf(startMs), beatOf(endMs)};
    struct Case {
        float ms;
        bool authoring;
        bool shown;
    };
    // The range is half-open: its start shows the disk and its end does not; one millisecond
    // inside either edge behaves like the inside, and with authoring off nothing shows.
    for (const Case& c : {Case{startMs, true, true}, Case{endMs, true, false}, Case{startMs - 1.0f, true, false},
                          Case{endMs - 1.0f, true, true}, Case{startMs, false, false}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(demo::authoring::diskShown(c.ms, c.authoring, range), c.shown);
    }
}

TEST_F(Authoring, LoopRunsOnlyOnceTheRangeHasEnded) {
    // 382.5 × 60000 / 138 = 166304.3478 ms; music positions add the 2000 ms before beat 0.
    const float end = gs::beatsToMs(382.5f);  // about 166304 ms after beat 0
    EXPECT_NEAR(end, 166304.34f, 0.01f);
    position = 2000.0f + end - 1.0f;
    demo::authoring::loopPlayRange();
    // One millisecond before the end the loop must not touch the clock at all.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(demo::authoring::pastPlayRange(2000.0f + end - 0.02f, {0.0f, 382.5f}));
    // The exact end position already counts as past the range, while 0.02 ms before it does not.
    EXPECT_TRUE(demo::authoring::pastPlayRange(2000.0f + end, {0.0f, 382.5f}));
}

TEST_F(Authoring, WrapPausesRewindsSeeksToTheRangesStartAndResumes) {
    // Events at beats 15, 16 and 17: rewinding to 16 applies two of them.
    gs::paramSetCell().replace(
        {{15.0f, false, "a", 0, 1.0f}, {16.0f, false, "a", 1, 2.0f}, {17.0f, false, "a", 2, 3.0f}});
    gs::playRangeCell().replace({16.0f, 20.0f});
    gs::paramValuesCell().replace({});
    // Five milliseconds past the end of the range, so the loop wraps.
    position = 2000.0f + gs::beatsToMs(20.0f) + 5.0f;
    demo::authoring::loopPlayRange();
    // beat 16 lies 6956.52 ms after beat 0, so 8956.52 ms into the music.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause, noflag pending 0 range 16.000000",
                                               "seek 8957, noflag pending 1 range 16.000000",
                                               "play, noflag pending 1 range 16.000000"}));
    // Slot 1 holds the beat-16 event's value after the rewind.
    EXPECT_EQ(gs::readParamValues().at("a").values->read(1), 2.0f);
    EXPECT_EQ(gs::playRangeCell().read(), (gs::PlayRange{16.0f, 20.0f}));

    // The initial range seeks to 2000 ms, beat 0.
    calls.clear();
    gs::playRangeCell().replace({0.0f, 382.5f});
    position = 2000.0f + gs::beatsToMs(382.5f);
    demo::authoring::loopPlayRange();
    ASSERT_EQ(calls.size(), 3u);
    // rfind with position 0 only matches at the start, so this checks the seek call's prefix.
    EXPECT_EQ(calls[1].rfind("seek 2000,", 0), 0u) << calls[1];
}

TEST_F(Authoring, WrapWhileAuthoringCommitsTheEditorFirstAndClearsTheFlag) {
    gs::authoringFlagCell().replace(true);
    gs::playRangeCell().replace({4.0f, 8.0f});
    gs::editSlotArray().write(0, 0.5f);
    // One millisecond past beat 8, the end of the range.
    position = 2000.0f + gs::beatsToMs(8.0f) + 1.0f;
    testing::internal::CaptureStdout();
    demo::authoring::loopPlayRange();
    // Committing the editor's state prints "[]" followed by a newline to standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[]\n");
    // With the slot set back to 0, the 0.5 read below is the value of the committed event.
    gs::editSlotArray().write(0, 0.0f);
    // The editor's eight events at beat 4 are in the set and already applied.
    EXPECT_EQ(gs::paramSetCell().read().size(), 8u);
    EXPECT_EQ(gs::readParamValues().at("dummy").values->read(0), 0.5f);
    EXPECT_FALSE(gs::authoringFlagCell().read());
    // The flag is still set at the pause and already cleared at the seek; 2000 + 4 × 434.78 =
    // 3739.13 rounds to 3739.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause, flag pending 0 range 4.000000",
                                               "seek 3739, noflag pending 0 range 4.000000",
                                               "play, noflag pending 0 range 4.000000"}));
}

TEST_F(Authoring, EditStepEndsTheProcessOnAQuitRequestAndLoopsOtherwise) {
    position = 2000.0f + gs::beatsToMs(382.5f) + 1.0f;
    demo::authoring::editStep();
    // Past the end, one edit step runs the loop: pause, seek, play.
    EXPECT_EQ(calls.size(), 3u);
    // The threadsafe style re-runs the test binary for the child, so the child starts from a fresh
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            framework::opengl::base::requestQuit();
            demo::authoring::editStep();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}

// The drawing tools on the real driver, into an offscreen target of the
// picture's aspect.
constexpr int width = 320;
constexpr int height = 200;

// Draws into a 320x200 offscreen target cleared to blue, with blending, texturing and culling off,
// so drawn colours read back as drawn.
class AuthoringGl : public Authoring {
protected:
    void SetUp() override {
        Authoring::SetUp();
        testsupport::ensureGlContext();
        target_ = std::make_unique<testsupport::OffscreenTarget>(width, height);
        ASSERT_TRUE(target_->complete());
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        target_.reset();
        Authoring::TearDown();
    }
    // The pixel under the picture point (x, y) of the 16:10 projection.
    static std::vector<std::uint8_t> pixelAt(float x, float y) {
        // x spans -1 to 1 across the width and y spans -0.625 to 0.625 (height 1.25) over the
        // height; e.g. (0.75, 0.45) → pixel (280, 172).
        const int px = static_cast<int>(std::floor((x + 1.0f) * 0.5f * width));
        const int py = static_cast<int>(std::floor((y + 0.625f) / 1.25f * height));
        std::vector<std::uint8_t> p = testsupport::readPixelsRGBA(px, py, 1, 1);
        return {p[0], p[1], p[2]};
    }
    std::unique_ptr<testsupport::OffscreenTarget> target_;
};

const std::vector<std::uint8_t> blue{0, 0, 255};
const std::vector<std::uint8_t> red{255, 0, 0};
// 0.2 × 255 = 51, the preview's default grey.
const std::vector<std::uint8_t> grey{51, 51, 51};

TEST_F(AuthoringGl, PreviewWithoutParametersIsAGreySquareOfSideNinetyPercent) {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    demo::authoring::previewParameterQuads();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A half side of 0.45: points at ±0.43 lie inside the square and points at ±0.47 lie outside
    // it.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {0.43f, 0.43f}, {-0.43f, -0.43f}})
        EXPECT_EQ(pixelAt(x, y), grey) << x << "," << y;
    for (auto [x, y] : {std::pair{0.47f, 0.0f}, {-0.47f, 0.0f}, {0.0f, 0.47f}, {0.0f, -0.47f}})
        EXPECT_EQ(pixelAt(x, y), blue) << x << "," << y;
    GLint depthWrites = 1;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthWrites);
    // The preview leaves depth writes off afterwards.
    EXPECT_EQ(depthWrites, GL_FALSE);
}

TEST_F(AuthoringGl, DiskAtTheRangesStartAndNotAtItsEnd) {
    gs::authoringFlagCell().replace(true);
    const float endMs = 3739.0f;  // about beat 4
    // 3739 ms is about beat 4, so the range runs from beat 0 to the end position.
    gs::playRangeCell().replace({0.0f, beatOf(endMs)});
    position = endMs;  // the end: nothing
    demo::authoring::drawDisk();
    EXPECT_EQ(pixelAt(0.75f, 0.45f), blue);

    position = 2000.0f;  // beat 0, the start
    glUseProgram(0);
    demo::authoring::drawDisk();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The disk is centred at (0.75, 0.45) with a radius between 0.055 and 0.08 in picture units.
    EXPECT_EQ(pixelAt(0.75f, 0.45f), red);
    EXPECT_EQ(pixelAt(0.75f + 0.055f, 0.45f), red);
    EXPECT_EQ(pixelAt(0.75f, 0.45f - 0.055f), red);
    EXPECT_EQ(pixelAt(0.75f + 0.08f, 0.45f), blue);
    EXPECT_EQ(pixelAt(0.75f, 0.45f + 0.08f), blue);
    EXPECT_EQ(pixelAt(0.0f, 0.0f), blue);

    gs::authoringFlagCell().replace(false);
    glClear(GL_COLOR_BUFFER_BIT);
    // With authoring off, nothing is drawn even at the range's start.
    demo::authoring::drawDisk();
    EXPECT_EQ(pixelAt(0.75f, 0.45f), blue);
}

TEST_F(AuthoringGl, ResetMatricesAndTheFullScreenQuad) {
    glMatrixMode(GL_MODELVIEW);
    glScalef(0.1f, 0.1f, 0.1f);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(5.0f, 0.0f, 0.0f);
    glMatrixMode(GL_TEXTURE);
    // Called while GL_TEXTURE is the current matrix mode, yet it must reset modelview and
    // projection and leave projection current.
    demo::authoring::resetMatrices();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    for (GLenum which : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
        float m[16];
        glGetFloatv(which, m);
        // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so this is the identity.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << which << " " << i;
    }

    glColor3f(1.0f, 0.0f, 0.0f);
    demo::authoring::fullScreenQuadPrimitive();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<std::uint8_t> all = testsupport::readPixelsRGBA(0, 0, width, height);
    for (std::size_t i = 0; i < all.size(); i += 4) {
        // Uncovered pixels keep the blue clear colour; the loop stops at the first one to report
        // it once.
        if (all[i] != 255 || all[i + 2] != 0) {
            ADD_FAILURE() << "pixel " << i / 4 << " not covered";
            break;
        }
    }
}

}  // namespace
