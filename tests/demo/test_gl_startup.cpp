// The render targets and the shaders that the start-up makes, read back from
// the real driver.
#include "test_gl_fixture.hpp"

#include "framework/Shaders.hpp"
#include "state/GlobalState.hpp"
#include "util/Noise.hpp"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/Demo.hpp"

namespace {

namespace gs = globalstate;
namespace shaders = framework::opengl::shaders;

// Reads a level-0 parameter of the texture bound to target on the active unit, so the caller binds
// first.
GLint texLevel(GLenum target, GLenum parameter) {
    GLint v = 0;
    glGetTexLevelParameteriv(target, 0, parameter, &v);
    return v;
}

// Returns -1 if the query writes nothing.
GLint shaderParameter(GLuint shader, GLenum parameter) {
    GLint v = -1;
    glGetShaderiv(shader, parameter, &v);
    return v;
}

std::string shaderSource(GLuint shader) {
    // The reported length counts the terminating null. max(…, 1) keeps the buffer non-empty when
    // the length is 0. The returned string uses the length the driver wrote, which excludes the
    // null.
    std::vector<GLchar> text(static_cast<std::size_t>(std::max(shaderParameter(shader, GL_SHADER_SOURCE_LENGTH), 1)));
    GLsizei length = 0;
    glGetShaderSource(shader, static_cast<GLsizei>(text.size()), &length, text.data());
    return std::string(text.data(), static_cast<std::size_t>(length));
}

// Names come in the map's iteration order, so comparing them with a name list also checks that
// order.
std::vector<std::string> keys(const shaders::ShaderMap& map) {
    std::vector<std::string> out;
    for (const auto& [name, object] : map) out.push_back(name);
    return out;
}

// Returns -1 if the query writes nothing.
GLint boundFramebuffer() {
    GLint v = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &v);
    return v;
}

TEST(GlStartup, TargetsHaveThePictureSize) {
    demogl::ensureDemoStarted();
    const auto picture = demogl::pictureSize();
    // A 16:10 picture: for example, 320×200 gives 3200 on both sides.
    ASSERT_EQ(picture.width * 10, picture.height * 16);

    // The list holds exactly A then B, and the next line requires them to be distinct textures.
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

    // The renderbuffer is bound only for the three queries and unbound again before the checks.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, gs::depthRenderbuffer().read());
    GLint w = 0, h = 0, depthBits = 0;
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &w);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_HEIGHT_EXT, &h);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_DEPTH_SIZE_EXT, &depthBits);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    EXPECT_EQ(w, picture.width);
    EXPECT_EQ(h, picture.height);
    EXPECT_EQ(depthBits, 32);
    // None of the queries above may have raised a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlStartup, NoiseTextureHoldsTheByteTableRowByRow) {
    demogl::ensureDemoStarted();
    glBindTexture(GL_TEXTURE_2D, gs::noiseTexture().read());
    ASSERT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 256);
    ASSERT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 256);
    EXPECT_EQ(texLevel(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE8);
    // 256×256 one-byte luminance texels make 65536 bytes, compared byte for byte with the table.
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
    // Rebinding the framebuffer is needed to query its attachments. GL_NONE as the object type
    // means the attachment was removed.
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

// Against the registries as the start-up's own loading of the shader names
// left them in the fixture: the same names, each compiled again from the
// same source, and the programs linked there untouched.
TEST(GlStartup, LoadDemoShadersCompilesTheStartUpsShadersAndLinksNothing) {
    demogl::ensureDemoStarted();
    const shaders::ShaderMap vertexBefore = shaders::vertexShaders();
    const shaders::ShaderMap fragmentBefore = shaders::fragmentShaders();
    const shaders::ProgramMap programsBefore = shaders::programs();
    // These preconditions tie the test to the start-up: the names in the demo's order and one
    // program per table entry.
    ASSERT_EQ(keys(vertexBefore), demo::vertexShaderNames());
    ASSERT_EQ(keys(fragmentBefore), demo::fragmentShaderNames());
    ASSERT_EQ(programsBefore.size(), demo::shaderProgramTable().size());

    const auto pack = demogl::installDemoPack();
    demo::loadDemoShaders();

    struct Case {
        const char* kind;
        GLenum type;
        const shaders::ShaderMap& before;
        const shaders::ShaderMap& after;
    };
    const Case cases[] = {
        {"vertex", GL_VERTEX_SHADER, vertexBefore, shaders::vertexShaders()},
        {"fragment", GL_FRAGMENT_SHADER, fragmentBefore, shaders::fragmentShaders()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(keys(c.after), keys(c.before));
        for (const auto& [name, object] : c.after) {
            SCOPED_TRACE(name);
            const GLuint old = c.before.at(name);
            // A new object name shows the shader was compiled again. Equal source text shows it
            // came from the same source.
            EXPECT_NE(object, old) << "not compiled again";
            EXPECT_EQ(shaderParameter(object, GL_SHADER_TYPE), static_cast<GLint>(c.type));
            EXPECT_EQ(shaderParameter(object, GL_COMPILE_STATUS), GL_TRUE);
            EXPECT_EQ(shaderSource(object), shaderSource(old));
        }
    }

    // Same count, and each record equal to its record from before the reload, shows that no
    // program was linked again.
    ASSERT_EQ(shaders::programs().size(), programsBefore.size());
    for (const auto& [name, record] : shaders::programs())
        EXPECT_EQ(record, programsBefore.at(name)) << "program " << name << " linked again";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
