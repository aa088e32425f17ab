// The black fades and white flashes over a known picture on the real driver.
#include "test_gl_fixture.hpp"

#include "GlContext.hpp"
#include "demo/Timeline.hpp"
#include "framework/Viewport.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each case clears the window to a known colour, draws one fade over it, and expects each channel
// to be background·(1−alpha) + over·alpha within one level, where over is 255 for white and 0 for
// black. For example, black at alpha 0.25 gives red 102·0.75 = 76.5, and white at 0.5 gives red
// 102·0.5 + 127.5 = 178.5.
TEST(GlFades, OpacityBlendsOverThePicture) {
    demogl::ensureDemoStarted();
    const auto picture = demogl::pictureSize();
    struct Case {
        bool white;
        float alpha;
    } cases[] = {{false, 0.0f}, {false, 0.25f}, {false, 0.8f}, {false, 1.0f},
                 {true, 0.125f}, {true, 0.5f}, {true, 0.9f}, {true, 1.0f}};
    const int background[3] = {102, 153, 204};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        SCOPED_TRACE(c.white ? "white" : "black");
        glUseProgram(0);
        glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Put the clear colour back to transparent black so later clears in this process are not
        // tinted by the background.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        framework::opengl::viewport::setLetterboxViewport();
        glEnable(GL_TEXTURE_2D);  // the fade turns texturing off itself
        if (c.white)
            demo::timeline::drawWhiteFlash(c.alpha);
        else
            demo::timeline::drawBlackFade(c.alpha);
        // The fade must leave blending and texturing off behind it.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        // Sample the bottom, middle and top rows at a third of the width, keeping one row in from
        // each edge.
        for (int y : {1, picture.height / 2, picture.height - 2}) {
            auto px = testsupport::readPixelsRGBA(picture.width / 3, y, 1, 1);
            for (int k = 0; k < 3; ++k) {
                const double over = c.white ? 255.0 : 0.0;
                const double expected = background[k] * (1.0 - c.alpha) + over * c.alpha;
                EXPECT_NEAR(px[static_cast<std::size_t>(k)], expected, 1.0) << "channel " << k << " row " << y;
            }
        }
    }
}

}  // namespace
