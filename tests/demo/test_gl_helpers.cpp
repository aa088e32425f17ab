// The demo's small drawing helpers on the real driver: the fixed perspective
// set-ups, the colour setters and the fixed-rate jitter on the music clock.
#include "test_gl_fixture.hpp"

#include "demo/DemoCommon.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace common = demo::common;
namespace cs = data::colorspaces;

std::array<GLfloat, 16> matrix(GLenum which) {
    std::array<GLfloat, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

// The projection of a horizontal field of view over the 16:10 picture with
// near 0.1 and far 20, as glFrustum builds it.
std::array<GLfloat, 16> expectedProjection(double fovDegrees) {
    const double n = 0.1, f = 20.0;
    const double t = std::tan(fovDegrees * 3.14159265358979323846 / 360.0);
    const double right = n * t, top = n * t / 1.6;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-right, right, -top, top, n, f);
    return matrix(GL_PROJECTION_MATRIX);
}

TEST(GlHelpers, FixedPerspectiveSetUps) {
    demogl::ensureDemoStarted();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        double fov;
    } cases[] = {
        {"fixed planes, fov 50", [] { common::perspectiveSetupFixed(50.0f); }, 50.0},
        {"fixed planes, fov 90", [] { common::perspectiveSetupFixed(90.0f); }, 90.0},
        {"default", common::perspectiveSetupDefault, 35.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto expected = expectedProjection(c.fov);
        // Start from state the set-up must replace.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 3.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3.0, 3.0, -3.0, 3.0, -3.0, 3.0);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_ALWAYS);

        c.setUp();

        const auto projection = matrix(GL_PROJECTION_MATRIX);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i]))) << i;
        // The near and far planes show in the depth terms: -(f + n) / (f - n), -2fn / (f - n).
        EXPECT_NEAR(projection[10], -20.1f / 19.9f, 1e-6f);
        EXPECT_NEAR(projection[14], -4.0f / 19.9f, 1e-6f);
        const auto modelview = matrix(GL_MODELVIEW_MATRIX);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        GLint mode = 0, func = 0, mask = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        glGetIntegerv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(func, GL_LESS);
        EXPECT_EQ(mask, GL_TRUE);
    }
    glDisable(GL_DEPTH_TEST);
}

TEST(GlHelpers, ColourSetters) {
    demogl::ensureDemoStarted();
    struct Case {
        const char* what;
        std::function<void()> set;
        std::array<float, 4> colour;
    } cases[] = {
        {"plain", [] { common::plainColor({0.25f, 0.5f, 0.75f}); }, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"plain with alpha", [] { common::plainColorAlpha({0.25f, 0.5f, 0.75f}, 0.125f); }, {0.25f, 0.5f, 0.75f, 0.125f}},
        {"RGB", [] { common::colorFromSpace(cs::RGB{{0.1f, 0.2f, 0.3f}}); }, {0.1f, 0.2f, 0.3f, 1.0f}},
        {"HSL red", [] { common::colorFromSpace(cs::HSL{{0.0f, 1.0f, 0.5f}}); }, {1.0f, 0.0f, 0.0f, 1.0f}},
        {"HSL green with alpha", [] { common::colorFromSpaceAlpha(cs::HSL{{1.0f / 3.0f, 1.0f, 0.5f}}, 0.3f); },
         {0.0f, 1.0f, 0.0f, 0.3f}},
        {"HSV blue with alpha", [] { common::colorFromSpaceAlpha(cs::HSV{{2.0f / 3.0f, 1.0f, 1.0f}}, 0.6f); },
         {0.0f, 0.0f, 1.0f, 0.6f}},
    };
    // Each case starts from alpha 1: Mesa's llvmpipe reads back the earlier
    // alpha after a glColor3f that follows a glColor4f, so a three-component
    // setter's alpha is not checked here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glColor4f(0.9f, 0.9f, 0.9f, 1.0f);
        c.set();
        std::array<GLfloat, 4> current{};
        glGetFloatv(GL_CURRENT_COLOR, current.data());
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(current[i], c.colour[i], 1e-6f) << i;
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

TEST(GlHelpers, FixedRateJitterFollowsTheMusicPosition) {
    demogl::ensureDemoStarted();
    const float* table = noise::noiseTable();
    demogl::setMusicPosition(2001.0f);  // k = ceil(77.300003) = 78
    EXPECT_EQ(common::fixedRateJitter(), table[78]);
    EXPECT_EQ(common::fixedRateJitterList(3), (std::vector<float>{table[79], table[80], table[81]}));
    demogl::setMusicPosition(3000.0f);  // k = 77300, masked 11764
    EXPECT_EQ(common::fixedRateJitter(), table[11764]);
    EXPECT_EQ(common::fixedRateJitterList(1), std::vector<float>{table[11765]});
    EXPECT_TRUE(common::fixedRateJitterList(0).empty());
}

}  // namespace
