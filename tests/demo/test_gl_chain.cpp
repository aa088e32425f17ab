// The post-processing chain on the real driver: small probe scenes and
// passes whose results tell which texture each step read and wrote.
#include "test_gl_fixture.hpp"

#include "GlContext.hpp"
#include "effects/Postprocess.hpp"
#include "state/GlobalState.hpp"
#include "util/Failure.hpp"

#include "Caught.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

namespace gs = globalstate;
namespace pp = postprocess;
using Rgba = std::array<int, 4>;

const Rgba alphaFill{10, 20, 30, 40};  // postTargetA before each list
const Rgba betaFill{50, 60, 70, 80};   // postTargetB before each list
const Rgba sigma{200, 100, 0, 128};    // what the probe scene paints

Rgba invert(Rgba c) { return {255 - c[0], 255 - c[1], 255 - c[2], c[3]}; }
Rgba swizzle(Rgba c) { return {c[2], c[1], c[0], c[3]}; }

// What both probe scenes start with: fixed-function drawing, no blending,
// identity matrices, a cleared depth buffer.
void plainSceneState() {
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A scene that paints the left half of its target, leaving the right half.
pp::PostprocessStep leftHalfScene() {
    return pp::NormalRender{[] {
        plainSceneState();
        glDisable(GL_TEXTURE_2D);
        glColor4ub(static_cast<GLubyte>(sigma[0]), static_cast<GLubyte>(sigma[1]), static_cast<GLubyte>(sigma[2]),
                   static_cast<GLubyte>(sigma[3]));
        glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(0.0f, -1.0f);
        glVertex2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    }};
}

// A scene that shows whatever the chain bound on unit 0, unchanged.
pp::PostprocessStep textureScene() {
    return pp::NormalRender{[] {
        plainSceneState();
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        pp::drawPassQuad();
        glDisable(GL_TEXTURE_2D);
    }};
}

pp::PostprocessStep probePass(const char* fragmentSource) {
    GLuint program = demogl::probeProgram(fragmentSource);
    return pp::PostProcess{[program] {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "tex"), 0);
    }};
}

const char* const invertSource =
    "#version 120\nuniform sampler2D tex;\n"
    "void main() { vec4 c = texture2D(tex, gl_TexCoord[0].st); gl_FragColor = vec4(1.0 - c.rgb, c.a); }\n";
const char* const swizzleSource =
    "#version 120\nuniform sampler2D tex;\n"
    "void main() { gl_FragColor = texture2D(tex, gl_TexCoord[0].st).bgra; }\n";

Rgba at(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

::testing::AssertionResult near(Rgba actual, Rgba expected) {
    for (int k = 0; k < 4; ++k)
        if (std::abs(actual[static_cast<std::size_t>(k)] - expected[static_cast<std::size_t>(k)]) > 1)
            return ::testing::AssertionFailure() << "(" << actual[0] << "," << actual[1] << "," << actual[2] << ","
                                                 << actual[3] << ") instead of (" << expected[0] << ","
                                                 << expected[1] << "," << expected[2] << "," << expected[3] << ")";
    return ::testing::AssertionSuccess();
}

class GlChain : public testing::Test {
protected:
    void SetUp() override {
        demogl::ensureDemoStarted();
        picture = demogl::pictureSize();
        invertPass = probePass(invertSource);
        swizzlePass = probePass(swizzleSource);
        demogl::fillTexture(gs::postTargetA().read(), alphaFill[0], alphaFill[1], alphaFill[2], alphaFill[3]);
        demogl::fillTexture(gs::postTargetB().read(), betaFill[0], betaFill[1], betaFill[2], betaFill[3]);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glViewport(0, 0, picture.width, picture.height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { glUseProgram(0); }

    // Left and right halves of the window and of both targets.
    struct Halves {
        Rgba left, right;
    };
    Halves window() const {
        auto px = testsupport::readPixelsRGBA(0, 0, picture.width, picture.height);
        return halves(px);
    }
    Halves target(GLuint texture) const { return halves(demogl::textureTexels(texture)); }
    Halves halves(const std::vector<std::uint8_t>& rgba) const {
        const int y = picture.height / 2;
        return {at(rgba, picture.width, picture.width / 8, y), at(rgba, picture.width, picture.width * 7 / 8, y)};
    }
    void expectHalves(const Halves& actual, Rgba left, Rgba right, const char* what) const {
        EXPECT_TRUE(near(actual.left, left)) << what << ", left half";
        EXPECT_TRUE(near(actual.right, right)) << what << ", right half";
    }

    framework::opengl::base::Size picture{};
    pp::PostprocessStep invertPass, swizzlePass;
};

TEST_F(GlChain, EmptyListChangesNothing) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gs::renderFramebuffer().read());
    pp::renderWithPostprocess({});
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(gs::renderFramebuffer().read()));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

TEST_F(GlChain, OneSceneDrawsStraightIntoTheWindow) {
    pp::renderWithPostprocess({leftHalfScene()});
    GLint bound = -1, texture = -1, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(texture, static_cast<GLint>(gs::postTargetB().read()));
    EXPECT_EQ(viewport[2], picture.width);
    EXPECT_EQ(viewport[3], picture.height);
    expectHalves(window(), sigma, {0, 0, 0, 0}, "window");
    expectHalves(target(gs::postTargetA().read()), alphaFill, alphaFill, "A");
    expectHalves(target(gs::postTargetB().read()), betaFill, betaFill, "B");
}

TEST_F(GlChain, SceneThenPass) {
    // The scene draws into B over what was there, the pass reads B.
    pp::renderWithPostprocess({leftHalfScene(), invertPass});
    expectHalves(target(gs::postTargetB().read()), sigma, betaFill, "B");
    expectHalves(target(gs::postTargetA().read()), alphaFill, alphaFill, "A");
    expectHalves(window(), invert(sigma), invert(betaFill), "window");
}

TEST_F(GlChain, APassLeavesTheFramesMatricesAsTheyWere) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.0, 3.0, -4.0, 5.0, -6.0, 7.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.5f, 0.75f);
    GLfloat projectionBefore[16], modelviewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);

    pp::renderWithPostprocess({invertPass});  // reads B, draws into the window
    expectHalves(window(), invert(betaFill), invert(betaFill), "window");

    GLfloat projectionAfter[16], modelviewAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projectionAfter[i], projectionBefore[i]) << i;
        EXPECT_EQ(modelviewAfter[i], modelviewBefore[i]) << i;
    }
    GLint mode = 0, depthTest = 0, depthMask = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_DEPTH_TEST, &depthTest);
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(depthTest, GL_TRUE);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GlChain, SceneThenTwoPasses) {
    // S into B; the first pass reads B and writes A; the second reads A.
    pp::renderWithPostprocess({leftHalfScene(), invertPass, swizzlePass});
    expectHalves(target(gs::postTargetB().read()), sigma, betaFill, "B");
    expectHalves(target(gs::postTargetA().read()), invert(sigma), invert(betaFill), "A");
    expectHalves(window(), swizzle(invert(sigma)), swizzle(invert(betaFill)), "window");
}

TEST_F(GlChain, TwoPassesThenScene) {
    // The first pass reads what the previous frame left in B, writes A; the
    // second reads A and writes B; the scene shows B in the window.
    pp::renderWithPostprocess({invertPass, swizzlePass, textureScene()});
    expectHalves(target(gs::postTargetA().read()), invert(betaFill), invert(betaFill), "A");
    expectHalves(target(gs::postTargetB().read()), swizzle(invert(betaFill)), swizzle(invert(betaFill)), "B");
    expectHalves(window(), swizzle(invert(betaFill)), swizzle(invert(betaFill)), "window");
}

TEST_F(GlChain, OffscreenStepsKeepTheTargetSizeAfterTheWindowGrew) {
    // The window reported larger than at start-up: the targets keep their
    // size, and an off-screen scene still paints exactly its left half.
    const auto window = framework::opengl::base::windowSizeCell.read();
    framework::opengl::base::windowSizeCell.replace({window.width * 2, window.height * 2});
    pp::renderWithPostprocess({leftHalfScene(), invertPass});
    framework::opengl::base::windowSizeCell.replace(window);
    expectHalves(target(gs::postTargetB().read()), sigma, betaFill, "B");
}

// The walk given its pair as one value, here (B, A): the scene writes the
// pair's second texture (A), the first pass reads it and writes B, the last
// pass reads B into the window.
TEST_F(GlChain, WalkTakesThePairAsOneValueInItsOrder) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gs::renderFramebuffer().read());
    pp::doAllPostprocessing({gs::postTargetB().read(), gs::postTargetA().read()},
                            {leftHalfScene(), invertPass, swizzlePass});
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    expectHalves(target(gs::postTargetA().read()), sigma, alphaFill, "A");
    expectHalves(target(gs::postTargetB().read()), invert(sigma), invert(alphaFill), "B");
    expectHalves(window(), swizzle(invert(sigma)), swizzle(invert(alphaFill)), "window");
}

TEST_F(GlChain, WalkOfAnEmptyListIsAFatalError) {
    EXPECT_EQ(testsupport::messageOf<failure::FatalError>(
                  [] { pp::doAllPostprocessing({gs::postTargetA().read(), gs::postTargetB().read()}, {}); }),
              "Postprocess:(242,0)-(294,61): Non-exhaustive patterns in function doAllPostprocessing'");
}

}  // namespace
