/*
 * Checks the 16:10 letterbox arithmetic and the GL calls built on it. aspectFit gives the largest
 * 16:10 box inside the stored window size, rounding halves to even. An integer version is compared
 * with that double version and with an exact rational reference over millions of sizes. The
 * viewport and scissor setters are then checked against one shared table for each window size.
 * Ratio helpers and setTextureWrap are covered at the end.
 */
#include "framework/Viewport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "GlContext.hpp"

namespace {

using namespace framework::opengl::viewport;
using framework::opengl::base::windowSizeCell;

// One window size, its expected 16:10 fit, and the offsets that centre the fit in the window.
struct FitCase {
    int w, h;
    Size fit;
    int x, y;  // letter-box offsets
};

// Fits and offsets worked out by hand (ties: 1028 / 1.6 = 642.5 -> 642,
// 1036 / 1.6 = 647.5 -> 648, 4 / 1.6 = 2.5 -> 2, 12 / 1.6 = 7.5 -> 8).
const FitCase fitCases[] = {
    {1920, 1200, {1920, 1200}, 0, 0}, {1680, 1050, {1680, 1050}, 0, 0}, {1440, 900, {1440, 900}, 0, 0},
    {1280, 800, {1280, 800}, 0, 0},   {1920, 1080, {1728, 1080}, 96, 0}, {1366, 768, {1229, 768}, 68, 0},
    {1280, 1024, {1280, 800}, 0, 112}, {1024, 768, {1024, 640}, 0, 64},  {1028, 768, {1028, 642}, 0, 63},
    {1036, 768, {1036, 648}, 0, 60},  {4, 4, {4, 2}, 0, 1},             {12, 12, {12, 8}, 0, 2},
    {3, 1, {2, 1}, 0, 0},             {2560, 1080, {1728, 1080}, 416, 0}, {255, 160, {255, 159}, 0, 0},
    {100, 0, {0, 0}, 50, 0},          {0, 100, {0, 0}, 0, 50},           {0, 0, {0, 0}, 0, 0},
};

// A worked case: for 1920 × 1080, 5 × 1920 = 9600 exceeds 8 × 1080 = 8640, so the window is too
// wide. Width becomes 1080 × 1.6 = 1728, and the offset is (1920 − 1728) / 2 = 96. For 255 × 160,
// the height 255 / 1.6 = 159.375 rounds to 159.
TEST(Viewport, AspectFitRoundsHalfToEvenInDouble) {
    for (const auto& c : fitCases) EXPECT_EQ(aspectFit(c.w, c.h), c.fit) << c.w << "x" << c.h;
}

// The fit in exact integer arithmetic: 5w against 8h for the ratio, then
// 8h / 5 or 5w / 8 rounded half to even.
WideSize exactFit(std::int64_t w, std::int64_t h) {
    // Rounds n / d up when the remainder is over half, or exactly half with an odd quotient. For
    // 1036, 5 × 1036 = 5180 gives 647 remainder 4 against 8, an exact half with odd 647, so the
    // result is 648.
    auto roundHalfEven = [](std::int64_t n, std::int64_t d) {
        std::int64_t q = n / d, r = n % d;
        return 2 * r > d || (2 * r == d && q % 2 != 0) ? q + 1 : q;
    };
    // Comparing 5w with 8h avoids 1.6 altogether. 64-bit operands keep 8 × INT32_MAX from
    // overflowing.
    if (5 * w > 8 * h) return {roundHalfEven(8 * h, 5), h};
    if (5 * w == 8 * h) return {w, h};
    return {w, roundHalfEven(5 * w, 8)};
}

// The integer form gives the numbers of the double-precision form, and both
// equal exact arithmetic: the ratio never rounds onto 1.6, h * 1.6 is never
// within rounding of a half, and w / 1.6 keeps an exact half (1028 -> 642.5)
// exact, because 1.6 in double is 1.6 * (1 + 2^-54).
TEST(Viewport, IntegerFitEqualsTheDoubleFitAndExactArithmetic) {
    for (const auto& c : fitCases)
        EXPECT_EQ(aspectFitInteger(c.w, c.h), (WideSize{c.fit.width, c.fit.height})) << c.w << "x" << c.h;
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    auto check = [](std::int32_t w, std::int32_t h) {
        Size d = aspectFit(w, h);
        WideSize i = aspectFitInteger(w, h);
        WideSize x = exactFit(w, h);
        // One report per mismatching size, giving all three results together.
        if (i.width != d.width || i.height != d.height || !(i == x))
            ADD_FAILURE() << w << "x" << h << ": double " << d.width << "x" << d.height << ", integer " << i.width
                          << "x" << i.height << ", exact " << x.width << "x" << x.height;
    };
    // Too tall (every width up to 2^20 and the largest ones), too wide (every
    // height up to 2^20 and the largest ones) and the band around 16:10.
    for (std::int32_t n = 0; n < (1 << 20); ++n) {
        check(n, big);
        check(big, n);
        check(big - n, big);
        check(big, big - n);
    }
    // Widths from one below to two above h × 8 / 5 straddle the exact 16:10 boundary for every
    // height under 2^16.
    for (std::int32_t h = 0; h < (1 << 16); ++h)
        for (std::int32_t w = std::max(0, h * 8 / 5 - 1); w <= h * 8 / 5 + 2; ++w) check(w, h);
    // 1342177279 is the floor of INT32_MAX × 5 / 8. Widths just under INT32_MAX therefore sit
    // right at 16:10 for these heights.
    for (std::int32_t h = 1342177279 - 4096; h <= 1342177279; ++h)
        for (std::int32_t w = big - 3; w < big; ++w) check(w, h);
}

std::array<GLint, 4> viewportBox() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

std::array<GLint, 4> scissorBox() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_SCISSOR_BOX, v.data());
    return v;
}

// Each setter disables the scissor test, so it is re-enabled before each call. setLetterboxScissor
// instead resets the viewport to the whole window, moves the letterbox into the scissor box and
// enables the test. The dummy 7,7,7,7 viewport shows that reset.
TEST(Viewport, OperationsFollowTheStoredWindowSize) {
    testsupport::ensureGlContext();
    for (const auto& c : fitCases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        windowSizeCell.replace({c.w, c.h});
        glEnable(GL_SCISSOR_TEST);
        setLetterboxViewport();
        EXPECT_EQ(viewportBox(), (std::array<GLint, 4>{c.x, c.y, c.fit.width, c.fit.height}));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

        glEnable(GL_SCISSOR_TEST);
        setPictureViewport();
        EXPECT_EQ(viewportBox(), (std::array<GLint, 4>{0, 0, c.fit.width, c.fit.height}));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

        glEnable(GL_SCISSOR_TEST);
        setWindowViewport();
        EXPECT_EQ(viewportBox(), (std::array<GLint, 4>{0, 0, c.w, c.h}));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

        glViewport(7, 7, 7, 7);
        setLetterboxScissor();
        EXPECT_EQ(viewportBox(), (std::array<GLint, 4>{0, 0, c.w, c.h}));
        EXPECT_EQ(scissorBox(), (std::array<GLint, 4>{c.x, c.y, c.fit.width, c.fit.height}));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

        EXPECT_EQ(getPictureSize(), c.fit);
        EXPECT_EQ(getPictureSizeInteger(), (WideSize{c.fit.width, c.fit.height}));
        EXPECT_EQ(getPictureSizeAs<double>(), std::make_pair(double(c.fit.width), double(c.fit.height)));
    }
    glDisable(GL_SCISSOR_TEST);
}

// The fit comes from the cell, the offsets from the arguments, halved with
// the floor (a negative spare room of -1 gives -1, not 0).
TEST(Viewport, LetterboxOffsetsFromArgumentsFitFromCell) {
    testsupport::ensureGlContext();
    windowSizeCell.replace({1920, 1080});
    const std::pair<std::array<int, 2>, std::array<GLint, 4>> cases[] = {
        {{1920, 1080}, {96, 0, 1728, 1080}},
        {{2000, 1201}, {136, 60, 1728, 1080}},
        {{1727, 1079}, {-1, -1, 1728, 1080}},
        {{1725, 1077}, {-2, -2, 1728, 1080}},
    };
    for (const auto& [args, box] : cases) {
        glEnable(GL_SCISSOR_TEST);
        letterboxViewport(args[0], args[1]);
        EXPECT_EQ(viewportBox(), box) << args[0] << "x" << args[1];
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
}

// withWindowSize divides width by height in the requested type. IEEE division turns 5 / 0 into
// infinity and 0 / 0 into NaN. No GL context is needed for these ratios.
TEST(Viewport, RatiosOfWindowAndPicture) {
    windowSizeCell.replace({1920, 1080});
    EXPECT_EQ(withWindowSize<float>(), 1920.0f / 1080.0f);
    EXPECT_EQ(withWindowSize<double>(), 1920.0 / 1080.0);
    windowSizeCell.replace({5, 0});
    EXPECT_EQ(withWindowSize<float>(), std::numeric_limits<float>::infinity());
    windowSizeCell.replace({0, 0});
    EXPECT_TRUE(std::isnan(withWindowSize<float>()));
    EXPECT_EQ(pictureAspect<float>(), 1.6f);
    EXPECT_EQ(pictureAspect<double>(), 1.6);
    windowSizeCell.replace({1920, 1080});
    auto [size, aspect] = getPictureSizeAndAspect<int, float>();
    EXPECT_EQ(size, std::make_pair(1728, 1080));
    EXPECT_EQ(aspect, 1.6f);
}

// One call must set S, T and R alike on whichever target is bound, checked for both a 2D texture
// and a cube map.
TEST(Viewport, TextureWrapSetsAllThreeCoordinates) {
    testsupport::ensureGlContext();
    GLuint tex[2];
    glGenTextures(2, tex);
    const std::pair<GLenum, GLuint> targets[] = {{GL_TEXTURE_2D, tex[0]}, {GL_TEXTURE_CUBE_MAP, tex[1]}};
    for (auto [target, name] : targets) {
        glBindTexture(target, name);
        for (GLint mode : {GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_REPEAT}) {
            setTextureWrap(target, mode);
            for (GLenum p : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
                GLint v = 0;
                glGetTexParameteriv(target, p, &v);
                EXPECT_EQ(v, mode);
            }
        }
    }
}

}  // namespace
