// The title part on the real driver: the uniforms of the "title" program read
// back at chosen music positions, the picture it binds and its orientation.
#include "test_gl_fixture.hpp"

#include "GlContext.hpp"
#include "demo/DemoCommon.hpp"
#include "demo/Title.hpp"
#include "framework/Shaders.hpp"
#include "state/Clock.hpp"
#include "state/GlobalState.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace shaders = framework::opengl::shaders;

float uniformValue(const char* name) {
    GLuint program = *shaders::lookupProgramObject("title");
    GLfloat v = -1.0f;
    glGetUniformfv(program, shaders::lookupUniform("title", name), &v);
    return v;
}

TEST(GlTitle, UniformsAtChosenTimes) {
    demogl::ensureDemoStarted();
    // Saturation (d' / H) * 1.25 and lightness |sin((d' / H) * 50.265484)|,
    // from a single-precision model of the formulas.
    struct Case {
        float ms;
        const char* texture;
        float saturation, lightness;
    } cases[] = {
        {2000.0f, "moire_tempfix.jpg", 0.0f, 0.0f},
        {5478.261f, "moire_tempfix.jpg", 0.62500006f, 4.5140796e-06f},  // 8 beats: a beat boundary
        {5695.6523f, "moire_tempfix.jpg", 0.6640625f, 1.0f},            // 8.5 beats
        {5000.0f, "moire_tempfix.jpg", 0.5390625f, 0.30901766f},
        {8956.5f, "moire_tempfix.jpg", 1.2499961f, 0.00015881853f},     // just before the second picture
        {8956.522f, "toven_final.jpg", 8.773803e-08f, 3.5281557e-06f},
        {12345.678f, "toven_final.jpg", 0.6089889f, 0.6002742f},
        {15913.0f, "toven_final.jpg", 1.2499921f, 0.0003152211f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        demogl::setMusicPosition(c.ms);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE1);  // the picture still goes to unit 0, which the program samples
        demo::title::renderTitle();
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(uniformValue("hue_offset"), 0.0f);
        EXPECT_EQ(uniformValue("saturation"), c.saturation);
        EXPECT_FLOAT_EQ(uniformValue("lightness"), c.lightness);

        GLint texture = 0, program = -1, depthMask = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(static_cast<GLuint>(texture), demo::common::textureObject(c.texture));
        EXPECT_EQ(program, 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(depthMask, GL_TRUE);
    }
}

TEST(GlTitle, FirstPictureIsShownUpright) {
    demogl::ensureDemoStarted();
    const auto picture = demogl::pictureSize();
    glViewport(0, 0, picture.width, picture.height);
    // The stand-in "moire_tempfix.jpg" is white in its top half, black below;
    // at d = 0 the program shows grey x 0.75.
    demogl::setMusicPosition(2000.0f);
    demo::title::renderTitle();
    auto top = testsupport::readPixelsRGBA(picture.width / 2, picture.height - 2, 1, 1);
    auto bottom = testsupport::readPixelsRGBA(picture.width / 2, 1, 1, 1);
    EXPECT_NEAR(top[0], 191, 2);
    EXPECT_NEAR(bottom[0], 0, 2);
}

// Fixed-function drawing of a texture window into the picture viewport.
std::vector<std::uint8_t> drawWindow(const std::function<void()>& draw) {
    const auto picture = demogl::pictureSize();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, picture.width, picture.height);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    shaders::noShader();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE0);
    draw();
    return testsupport::readPixelsRGBA(0, 0, picture.width, picture.height);
}

// "moire_tempfix.jpg" is white in its first five rows (t below 0.5) and black
// below; the window shows texture row t1 at the top of the picture. Rows are
// sampled away from the edges, where filtering mixes neighbouring texels.
TEST(GlTitle, TextureWindowWithPairsShowsTheChosenWindow) {
    demogl::ensureDemoStarted();
    const auto picture = demogl::pictureSize();
    const char* name = "moire_tempfix.jpg";
    struct Case {
        vectors::Vec2 centre, size;
        int upper, lower;  // red a quarter of the height from the top and from the bottom
    } cases[] = {
        {{0.0f, -0.25f}, {1.0f, 0.5f}, 255, 255},  // t from 0 to 0.5: all white
        {{0.0f, 0.25f}, {1.0f, 0.5f}, 0, 0},       // t from 0.5 to 1: all black
        {{0.0f, 0.0f}, {1.0f, 1.0f}, 255, 0},      // the whole picture, upright
        {{0.3f, 0.0f}, {0.2f, 1.0f}, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << " " << c.size.x << "x" << c.size.y);
        auto pairs = drawWindow([&] { demo::title::drawTextureWindowPairs(name, c.centre, c.size); });
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), demo::common::textureObject(name));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        auto plain = drawWindow([&] {
            demo::title::drawTextureWindow(name, c.centre.x, c.centre.y, c.size.x, c.size.y);
        });
        EXPECT_EQ(pairs, plain);
        const auto row = [&](int y) { return pairs[static_cast<std::size_t>((y * picture.width + picture.width / 2) * 4)]; };
        EXPECT_NEAR(row(picture.height * 3 / 4), c.upper, 2);
        EXPECT_NEAR(row(picture.height / 4), c.lower, 2);
    }
}

// titleFrame advances the global clock (firing the recorded events that are
// due) before it draws the title of the same music position.
TEST(GlTitle, TitleFrameAdvancesTheClockThenDraws) {
    demogl::ensureDemoStarted();
    namespace gs = globalstate;
    gs::paramSetCell().replace({gs::ParamEvent{1.0f, false, "probe", 0, 7.0f},
                                gs::ParamEvent{100.0f, false, "probe", 1, 8.0f}});
    gs::setPlayRange(-1000.0f, 1000.0f);
    ASSERT_EQ(gs::pendingEvents().size(), 2u);

    demogl::setMusicPosition(5000.0f);  // beat 6.9
    demo::title::titleFrame();
    EXPECT_EQ(gs::pendingEvents().size(), 1u);
    EXPECT_EQ(gs::readParamValues().at("probe").values->read(0), 7.0f);
    EXPECT_EQ(uniformValue("saturation"), 0.5390625f);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    gs::paramSetCell().replace({});
    gs::pendingEventsCell().replace({});
    gs::paramValuesCell().replace({});
}

}  // namespace
