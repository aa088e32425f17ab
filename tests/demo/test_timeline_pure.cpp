// The frame driver, the title and the main-part timeline decide everything
// from the music position; these tests pin those decisions at the positions
// where they change.
#include "demo/DemoCommon.hpp"
#include "demo/FrameDriver.hpp"
#include "demo/Timeline.hpp"
#include "demo/Title.hpp"
#include "music/DemoClock.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using demo::timeline::FadeKind;
using demo::timeline::Step;
namespace fd = demo::framedriver;
namespace tl = demo::timeline;

// The music position of main-part beat b, computed the way a listener
// would: 2000 ms of lead-in, the 32-beat title, then 60000/138 ms a beat.
float msAtMainBeat(double b) { return static_cast<float>(2000.0 + 13913.0439453125 + b * 60000.0 / 138.0); }

// Each row sits on one side of a boundary. Drawing starts at 2000 ms. The title gives way between
// 15913.04 and 15913.045 ms, which is 2000 plus the title length used by msAtMainBeat. Quitting
// starts just above 160000 ms. Past beat 460 nothing is drawn, yet the driver still quits.
TEST(FrameDriver, DecisionsByMusicPosition) {
    struct Case {
        float ms;
        bool render, quit, title;
    } cases[] = {
        {0.0f, false, false, true},
        {1999.0f, false, false, true},
        {2000.0f, true, false, true},
        {15913.04f, true, false, true},
        {15913.045f, true, false, false},
        {160000.0f, true, false, false},
        {160000.1f, true, true, false},
        // Past the render window (beat 460): nothing drawn, still quits.
        {2000.0f + 460.0f * 60000.0f / 138.0f + 1.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // A track length of 0.0 takes the track-end rule out of play, as EndOfShortTrackQuits
        // shows, so only the fixed limits decide here.
        auto d = fd::decideFrame(c.ms, 0.0f);
        EXPECT_EQ(d.render, c.render);
        EXPECT_EQ(d.quit, c.quit);
        EXPECT_EQ(fd::showsTitle(c.ms), c.title);
    }
}

TEST(FrameDriver, BeatIsMultipliedBeforeDividing) {
    // The beat is counted from the end of the 2000 ms lead-in, so that instant is beat 0.
    EXPECT_EQ(democlock::demoBeat(2000.0f), 0.0f);
    // 138 * d / 60000 in single precision, product first.
    float d = 12345.678f;
    // The expected value fixes the evaluation order: 138 times the elapsed time first, then the
    // division, each rounded in single precision. Another order can round to a different float and
    // fail this exact comparison.
    EXPECT_EQ(democlock::demoBeat(2000.0f + d), (138.0f * ((2000.0f + d) - 2000.0f)) / 60000.0f);
}

// A track length makes the driver quit once the position reaches it, with equality enough, and not
// before it; a length of 0.0 never triggers this rule.
TEST(FrameDriver, EndOfShortTrackQuits) {
    EXPECT_FALSE(fd::decideFrame(100000.0f, 150000.0f).quit);
    EXPECT_TRUE(fd::decideFrame(150000.0f, 150000.0f).quit);
    EXPECT_FALSE(fd::decideFrame(150000.0f, 0.0f).quit);
}

TEST(Title, PicturesAndUniforms) {
    // H is the length of the first picture. The second picture starts exactly at H, and every
    // uniform starts again from zero there.
    const float H = demo::title::halfLengthMs;
    auto p0 = demo::title::titleParams(0.0f);
    EXPECT_STREQ(p0.texture, "moire_tempfix.jpg");
    EXPECT_EQ(p0.saturation, 0.0f);
    EXPECT_EQ(p0.lightness, 0.0f);
    EXPECT_EQ(p0.hueOffset, 0.0f);

    auto p8 = demo::title::titleParams(H * 0.5f);
    // Halfway through the first picture, saturation is 0.625. That is half of the 1.25 reached
    // just before H, which fits a linear rise from 0.
    EXPECT_FLOAT_EQ(p8.saturation, 0.625f);
    EXPECT_NEAR(p8.lightness, 0.0f, 1e-5f);

    auto p85 = demo::title::titleParams(H * 17.0f / 32.0f);
    EXPECT_NEAR(p85.lightness, 1.0f, 1e-5f);

    // nextafter gives the largest float below H, so the first picture and its rising saturation
    // last up to, but not including, H.
    auto before = demo::title::titleParams(std::nextafter(H, 0.0f));
    EXPECT_STREQ(before.texture, "moire_tempfix.jpg");
    EXPECT_NEAR(before.saturation, 1.25f, 1e-5f);

    auto second = demo::title::titleParams(H);
    EXPECT_STREQ(second.texture, "toven_final.jpg");
    EXPECT_EQ(second.saturation, 0.0f);
    EXPECT_EQ(second.lightness, 0.0f);
}

TEST(Timeline, RenderListAtSectionBoundaries) {
    using L = std::vector<Step>;
    const Step V = Step::VideoFilter, A = Step::AlphaMultiply, R = Step::Rainbow, G = Step::Growing,
               N = Step::Noise;
    struct Case {
        double beat;
        L list;
    } cases[] = {
        {0.5, {V, A}},
        {15.99, {V, A}},
        {16.0, {V, A, R}},
        {32.0, {V, A}},
        {95.99, {V, A, R}},
        {96.0, {V, A, N}},
        {112.0, {V, A, R, N}},
        {159.99, {V, A, R, N}},
        {160.0, {V, A, G, N}},
        {287.99, {V, A, R, G, N}},
        {288.0, {V, A}},
        {304.0, {V, A}},
        {323.99, {V, A}},
        {324.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        // Each beat goes to milliseconds and back through mainClock, so this checks the conversion
        // as well as the list. The list at 324 is empty, so nothing is drawn from there on.
        EXPECT_EQ(tl::renderListFor(tl::mainClock(msAtMainBeat(c.beat))), c.list);
    }
}

TEST(Timeline, OverlaysByBeat) {
    struct Case {
        double beat;
        bool rings, misztikum;
    } cases[] = {
        {159.99, false, false}, {160.0, false, true},  {163.99, false, true}, {164.0, false, false},
        {176.5, false, true},   {223.99, false, false}, {224.0, true, true},   {287.99, true, false},
        {288.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        auto clock = tl::mainClock(msAtMainBeat(c.beat));
        // The misztikum overlay shows for the four beats from 160, again around 176.5, and again
        // with the rings from 224. The rings alone stop just before 288.
        EXPECT_EQ(tl::ringsShown(clock), c.rings);
        EXPECT_EQ(tl::misztikumShown(clock), c.misztikum);
    }
}

TEST(Timeline, FadeOpacities) {
    auto fadeAt = [](float b) {
        // The clock is built by hand from a beat and its floor, which skips the millisecond
        // conversion, so the fade is checked at exact beats.
        tl::MainClock c{0.0f, b, noise::floorToInt(b), 0};
        return tl::fadeFor(c);
    };
    EXPECT_EQ(fadeAt(11.5f).kind, FadeKind::None);
    auto f12 = fadeAt(12.0f);
    EXPECT_EQ(f12.kind, FadeKind::Black);
    EXPECT_NEAR(f12.alpha, 0.0f, 1e-6f);  // sin(pi) within rounding
    EXPECT_NEAR(fadeAt(31.999f).alpha, 0.0f, 1e-6f);
    EXPECT_EQ(fadeAt(32.0f).kind, FadeKind::None);

    struct Flash {
        float beat, alpha;
    } flashes[] = {{128.0f, 0.9f}, {160.0f, 0.75f}, {192.0f, 0.85f}, {224.0f, 0.92f}, {256.0f, 1.0f}};
    for (const Flash& f : flashes) {
        auto fade = fadeAt(f.beat);
        EXPECT_EQ(fade.kind, FadeKind::White);
        EXPECT_EQ(fade.alpha, f.alpha);
    }
    // Half a beat in: k * 0.5^3.
    EXPECT_EQ(fadeAt(128.5f).alpha, 0.9f * 0.125f);
    // By the end of the beat the cubic decay has left almost nothing of the flash.
    EXPECT_LT(fadeAt(128.999f).alpha, 1e-6f);
    EXPECT_EQ(fadeAt(288.0f).kind, FadeKind::None);
    // The closing black fade runs from 320 to 324. It starts fully transparent, is near opaque
    // just before 324, and ends with the empty render list at 324.
    EXPECT_EQ(fadeAt(320.0f).kind, FadeKind::Black);
    EXPECT_EQ(fadeAt(320.0f).alpha, 0.0f);
    EXPECT_NEAR(fadeAt(323.99f).alpha, 0.9975f, 1e-4f);
    EXPECT_EQ(fadeAt(324.0f).kind, FadeKind::None);
}

TEST(Timeline, RainbowPowerDipsMidPhrase) {
    auto atStart = tl::rainbowParams(16.0f);
    EXPECT_FLOAT_EQ(atStart.cx, 0.33f);
    EXPECT_EQ(atStart.cy, 0.23f);
    EXPECT_NEAR(atStart.power, 1.0f, 1e-6f);
    auto mid = tl::rainbowParams(24.0f);
    // Beat 24 is halfway through the rainbow stretch that begins at 16, and cx has moved by half
    // of its 0.13 travel.
    EXPECT_FLOAT_EQ(mid.cx, 0.33f - 0.13f * 0.5f);
    // 1 - 0.02 * exp(5 - 5 / 1.00001): just below 0.98.
    EXPECT_NEAR(mid.power, 0.979999f, 5e-7f);
}

TEST(DemoCommon, QuantizeAndPowers) {
    auto q = demo::common::quantizeColor([](float x) { return std::array<float, 4>{x, 0.0999f, 0.0f, -0.01f}; },
                                         1.0f);
    // Both small inputs land one tenth of the 1.0 result away from zero, and 0.0 stays 0.0. The
    // sign is kept.
    EXPECT_EQ(q[0], 0.95238097f);
    EXPECT_EQ(q[1], 0.095238097f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_EQ(q[3], -0.095238097f);
    auto v = demo::common::quantizeColorVec4([](float x) { return vectors::Vec4{x, 0.0999f, 0.0f, -0.01f}; }, 1.0f);
    EXPECT_EQ(v, (vectors::Vec4{0.95238097f, 0.095238097f, 0.0f, -0.095238097f}));
    EXPECT_EQ(demo::common::wholePower(0.5f, 3), 0.125f);
    EXPECT_EQ(demo::common::wholePower(3.0f, 0), 1.0f);
    // The grouping of the expected product pins the order of the multiplications, because
    // regrouping float products can change the last bit.
    EXPECT_EQ(demo::common::wholePower(1.1f, 6), (1.1f * 1.1f * (1.1f * 1.1f)) * (1.1f * 1.1f));
}

TEST(DemoCommon, GrowthMaskPulse) {
    // t such that b = 32 exactly gives k = 0.117 and s = 1.217.
    float t = 32.0f * 434.78259f;
    auto p = demo::common::growingAlphaPulse(t);
    EXPECT_EQ(p.k, 0.117f);
    EXPECT_NEAR(p.s, 1.217f, 1e-5f);
}

TEST(DemoCommon, FramebufferStatusTexts) {
    // A status with no text gives nullptr rather than a string, so callers can test for it
    // directly.
    EXPECT_EQ(demo::common::framebufferStatusText(0x8CD5), nullptr);
    EXPECT_STREQ(demo::common::framebufferStatusText(0x8CD6), "FramebufferIncomplete IncompleteAttachment");
    EXPECT_STREQ(demo::common::framebufferStatusText(0x8CDD), "FramebufferUnsupported");
}

}  // namespace
