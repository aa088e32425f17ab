// The off-screen drawing sequence: bind, attach, check, draw, unbind.
#include "framework/Framebuffer.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlContext.hpp"

namespace {

namespace fb = framework::opengl::framebuffer;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Starts at -1 so a failed query is not mistaken for the default framebuffer 0.
GLint boundFramebuffer() {
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    return bound;
}

// Queries the currently bound framebuffer, not a given one, for the object at that attachment
// point.
GLint attached(GLenum attachment) {
    GLint name = -1;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
    return name;
}

class Framebuffer : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureGlContext();
        // An 8x8 RGBA texture with no initial data and an 8x8 32-bit depth renderbuffer, sized
        // alike so the framebuffer can be complete.
        glGenFramebuffersEXT(1, &fbo);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffersEXT(1, &depth);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT32, 8, 8);
        // Unbound so no renderbuffer stays bound while the test runs.
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    }
    void TearDown() override {
        // Unbinds first, since a test may leave fbo bound to check its attachments.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glDeleteFramebuffersEXT(1, &fbo);
        glDeleteTextures(1, &colour);
        glDeleteRenderbuffersEXT(1, &depth);
    }
    GLuint fbo = 0, colour = 0, depth = 0;
};

TEST_F(Framebuffer, DrawsIntoTheAttachedTargetsAndUnbinds) {
    GLint boundWhileDrawing = -1;
    std::vector<std::uint8_t> pixel;
    CaptureStdout();
    // Binds fbo, attaches both targets, checks completeness, runs the callback and binds 0 again;
    // the callback reads back what it drew into fbo.
    fb::drawIntoFramebuffer(fbo, colour, depth, "label", [&] {
        boundWhileDrawing = boundFramebuffer();
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        pixel = testsupport::readPixelsRGBA(3, 3, 1, 1);
    });
    EXPECT_EQ(GetCapturedStdout(), "");  // complete: nothing printed
    EXPECT_EQ(boundWhileDrawing, static_cast<GLint>(fbo));
    EXPECT_EQ(pixel, (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(boundFramebuffer(), 0);
    // The attachments stay for the next user of the framebuffer.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    EXPECT_EQ(attached(GL_COLOR_ATTACHMENT0_EXT), static_cast<GLint>(colour));
    EXPECT_EQ(attached(GL_DEPTH_ATTACHMENT_EXT), static_cast<GLint>(depth));
}

TEST_F(Framebuffer, AnIncompleteTargetIsReportedUnderItsLabelAndDrawingGoesOn) {
    bool drawn = false;
    CaptureStdout();
    // With no colour or depth attachment the check prints the label and status on one line, and
    // the callback still runs.
    fb::drawIntoFramebuffer(fbo, 0, 0, "renderIntoLightmap", [&] { drawn = true; });
    EXPECT_EQ(GetCapturedStdout(), "renderIntoLightmap FramebufferIncomplete IncompleteMissingAttachment\n");
    EXPECT_TRUE(drawn);
    EXPECT_EQ(boundFramebuffer(), 0);
}

}  // namespace
