// The render targets that the start-up makes, read back from the real driver.
#include "test_gl_fixture.hpp"

#include "state/GlobalState.hpp"
#include "util/Noise.hpp"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "demo/Demo.hpp"

namespace {

namespace gs = globalstate;

GLint texLevel(GLenum target, GLenum parameter) {
    GLint v = 0;
    glGetTexLevelParameteriv(target, 0, parameter, &v);
    return v;
}

GLint boundFramebuffer() {
    GLint v = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &v);
    return v;
}

TEST(GlStartup, TargetsHaveThePictureSize) {
    demogl::ensureDemoStarted();
    const auto picture = demogl::pictureSize();
    ASSERT_EQ(picture.width * 10, picture.height * 16);

    EXPECT_EQ(gs::postTargetList().read(), (std::vector<gs::GLName>{gs::postTargetA().read(), gs::postTargetB().read()}));
    EXPECT_NE(gs::postTargetA().read(), gs::postTargetB().read());
    for (GLuint target : {gs::postTargetA().read(), gs::postTargetB().read()}) {
        glBindTexture(GL_TEXTURE_2D, target);
        EXPECT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), picture.width);
        EXPECT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), picture.height);
        EXPECT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    }

    // One texel per picture row.
    glBindTexture(GL_TEXTURE_1D, gs::deformTexture().read());
    EXPECT_EQ(texLevel(GL_TEXTURE_1D, GL_TEXTURE_WIDTH), picture.height);
    EXPECT_EQ(texLevel(GL_TEXTURE_1D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);

    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, gs::depthRenderbuffer().read());
    GLint w = 0, h = 0, depthBits = 0;
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &w);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_HEIGHT_EXT, &h);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_DEPTH_SIZE_EXT, &depthBits);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    EXPECT_EQ(w, picture.width);
    EXPECT_EQ(h, picture.height);
    EXPECT_EQ(depthBits, 32);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlStartup, NoiseTextureHoldsTheByteTableRowByRow) {
    demogl::ensureDemoStarted();
    glBindTexture(GL_TEXTURE_2D, gs::noiseTexture().read());
    ASSERT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 256);
    ASSERT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 256);
    EXPECT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE8);
    std::vector<std::uint8_t> texels(65536);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    const std::uint8_t* bytes = noise::noiseBytes();
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), bytes));
}

TEST(GlStartup, ClearLeavesBothTargetsTransparentBlackAndTheWindowBound) {
    demogl::ensureDemoStarted();
    // After something was drawn into them, with the framebuffer object bound
    // and both attachments set.
    demogl::fillTexture(gs::postTargetA().read(), 10, 20, 30, 40);
    demogl::fillTexture(gs::postTargetB().read(), 50, 60, 70, 80);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gs::renderFramebuffer().read());
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gs::postTargetB().read(), 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 gs::depthRenderbuffer().read());
    demo::clearPostTargets();

    EXPECT_EQ(boundFramebuffer(), 0);
    for (GLuint target : {gs::postTargetA().read(), gs::postTargetB().read()}) {
        auto texels = demogl::textureTexels(target);
        EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](std::uint8_t v) { return v == 0; }))
            << "texture " << target;
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gs::renderFramebuffer().read());
    for (GLenum attachment : {GL_COLOR_ATTACHMENT0_EXT, GL_DEPTH_ATTACHMENT_EXT}) {
        GLint type = -1;
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT, &type);
        EXPECT_EQ(type, GL_NONE) << "attachment " << attachment;
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
