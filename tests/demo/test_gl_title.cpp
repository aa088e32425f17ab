// The title part on the real driver: the uniforms of the "title" program read
// back at chosen music positions, the picture it binds and its orientation.
#include "test_gl_fixture.hpp"

#include "GlContext.hpp"
#include "demo/DemoCommon.hpp"
#include "demo/Title.hpp"
#include "framework/Shaders.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
