// The light map on the real driver, after the demo's own start-up: the state
// the content is drawn in and the state left behind, the two layers read
// back texel by texel, the two targets, and the post-processing chain's next
// frame after a light map.
#include "test_gl_fixture.hpp"

#include "GlContext.hpp"
#include "demo/Demo.hpp"
#include "effects/Lightmaps.hpp"
#include "effects/Postprocess.hpp"
#include "framework/FrameReset.hpp"
#include "framework/Shaders.hpp"
#include "framework/Texturing.hpp"
#include "state/GlobalState.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace gs = globalstate;
namespace lm = lightmaps;
namespace pp = postprocess;
namespace texturing = framework::opengl::texturing;

// Width and height of each light map texture; texelAt uses it as the row length of read-back
// texels.
constexpr int side = 1024;

std::vector<std::uint8_t> lightmapTexels(bool second) {
    return demogl::textureTexels((second ? gs::lightmapTexCell2() : gs::lightmapTexCell()).read());
}

// Byte offset (y·side + x)·4; for example, texel (3, 1) starts at (1024 + 3)·4 = 4108.
std::array<int, 4> texelAt(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Every texel's red, green and blue within tolerance of value (0..255).
::testing::AssertionResult allGrey(const std::vector<std::uint8_t>& rgba, double value, double tolerance) {
    // Stops at the first channel outside the tolerance and reports it. Alpha is ignored, and an
    // empty buffer passes.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(rgba[i + c] - value) > tolerance)
                return ::testing::AssertionFailure() << "texel " << i / 4 << " channel " << c << " is "
                                                     << int(rgba[i + c]) << ", not " << value;
    return ::testing::AssertionSuccess();
}

// A quad whose corners lie at ±1 in x and y.
void fullQuad() {
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glEnd();
}

// Returns content that draws one opaque-grey full quad; grey is captured by value.
auto greyContent(float grey) {
    return [grey] {
        glColor3f(grey, grey, grey);
        fullQuad();
    };
}

// Content that draws nothing, used where only the light map's own layers matter.
void nothing() {}

// Overwrites level 0 of a registered picture with one grey value for the
// life of the object.
class GreyPicture {
public:
    // textureTexels leaves texture_ bound, so the size queries that follow read this texture's
    // level 0.
    GreyPicture(const std::string& name, std::uint8_t grey) : texture_(texturing::getTexture(name).texObject) {
        saved_ = demogl::textureTexels(texture_);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width_);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height_);
        // Same byte count as the saved level. Every byte is set to grey, and then each fourth byte
        // (alpha) is set to 255.
        std::vector<std::uint8_t> grey4(saved_.size(), grey);
        for (std::size_t i = 3; i < grey4.size(); i += 4) grey4[i] = 255;
        upload(grey4);
    }
    // Uploads the saved texels again, so the picture is whole once the object goes out of scope.
    ~GreyPicture() { upload(saved_); }

private:
    void upload(const std::vector<std::uint8_t>& rgba) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    GLuint texture_;
    GLint width_ = 0, height_ = 0;
    std::vector<std::uint8_t> saved_;
};

// One of the demo's own pictures, borrowed by the grey tests.
const std::string greyName = "saturalt_textura_2048-1.jpg";

// Every test starts on the default framebuffer at music position 2000 ms with a fresh frame and a
// zero clear colour. Each test ends with no program and with additive, opaque blending turned off.
class GlLightmaps : public testing::Test {
protected:
    void SetUp() override {
        demogl::ensureDemoStarted();
        // 2000 ms fixes the noise offsets that the noise test reads from the table.
        demogl::setMusicPosition(2000.0f);
        // The default framebuffer is bound before the frame starts so that a target left bound by
        // an earlier test does not carry over.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        framework::opengl::framereset::beginFrame();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        glUseProgram(0);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_BLEND);
    }
};

TEST_F(GlLightmaps, ContentRunsInTheLightmapsOwnStateAndTheCallersStateComesBack) {
    // The caller's state: another viewport, depth test off with another
    // function, culling on, a named program current.
    glViewport(3, 5, 200, 100);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glEnable(GL_CULL_FACE);
    framework::opengl::shaders::useShader("copy");
    // probeProgram does not make its program current, so "copy" stays in use until the content
    // switches to this one.
    const GLuint leftInUse = demogl::probeProgram("#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");

    // Each field starts at a value the checks below reject, so the test fails if the content never
    // runs.
    struct Seen {
        GLint framebuffer = -1, colourType = -1, colourName = -1, depthType = -1, program = -1;
        GLint viewport[4] = {};
        GLboolean depthTest = GL_TRUE, cullFace = GL_TRUE;
        GLenum status = 0;
        GLfloat colour[4] = {}, projection[16] = {}, modelview[16] = {};
        bool shaderNamed = true;
    } seen;
    // Anything the light map prints goes into the capture; an empty capture shows it printed no
    // status line.
    testing::internal::CaptureStdout();
    lm::renderIntoLightmap(0.0f, false, std::nullopt, [&] {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &seen.framebuffer);
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT, &seen.colourType);
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &seen.colourName);
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT, &seen.depthType);
        seen.status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        glGetIntegerv(GL_CURRENT_PROGRAM, &seen.program);
        glGetIntegerv(GL_VIEWPORT, seen.viewport);
        seen.depthTest = glIsEnabled(GL_DEPTH_TEST);
        seen.cullFace = glIsEnabled(GL_CULL_FACE);
        glGetFloatv(GL_CURRENT_COLOR, seen.colour);
        glGetFloatv(GL_PROJECTION_MATRIX, seen.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, seen.modelview);
        seen.shaderNamed = framework::opengl::shaders::getCurrentShader().has_value();
        glUseProgram(leftInUse);  // the layers must not be drawn with it
    });
    // The target exists and is complete: no status line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Inside the content, the render framebuffer is bound with the first light map texture as
    // colour attachment 0 and no depth attachment, because the second-target flag was false.
    EXPECT_EQ(seen.framebuffer, static_cast<GLint>(gs::renderFramebuffer().read()));
    EXPECT_EQ(seen.colourType, GL_TEXTURE);
    EXPECT_NE(seen.colourName, 0);
    EXPECT_EQ(seen.colourName, static_cast<GLint>(gs::lightmapTexCell().read()));
    EXPECT_EQ(seen.depthType, GL_NONE);
    EXPECT_EQ(seen.status, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    // The layers run with no program current and no named shader, whatever the caller had in use.
    EXPECT_EQ(seen.program, 0);
    EXPECT_FALSE(seen.shaderNamed);
    EXPECT_EQ(std::vector<GLint>(seen.viewport, seen.viewport + 4), (std::vector<GLint>{0, 0, side, side}));
    EXPECT_FALSE(seen.depthTest);
    EXPECT_FALSE(seen.cullFace);
    EXPECT_EQ(std::vector<GLfloat>(seen.colour, seen.colour + 4), (std::vector<GLfloat>{1, 1, 1, 1}));
    // The projection is compared exactly with lightmapProjection read as 16 floats from its first
    // element; the modelview must be the identity.
    const float* ortho = &lm::lightmapProjection()[0][0];
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(seen.projection[i], ortho[i]) << i;
        EXPECT_EQ(seen.modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }

    // Afterwards the framebuffer and viewport are the caller's again. Program, depth test, depth
    // function, culling, texturing and matrix mode are left at fixed values, not the caller's.
    GLint framebuffer = -1, program = -1, viewport[4] = {}, depthFunc = 0, mode = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 5, 200, 100}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthFunc, GL_LESS);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(mode, GL_MODELVIEW);
    glDeleteProgram(leftInUse);
}

TEST_F(GlLightmaps, UnknownSubtractTextureFailsBeforeAnyStateChanges) {
    glViewport(3, 5, 200, 100);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // A projection that differs from the identity, so any reset of it would show in the comparison
    // below.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.0, 3.0, -4.0, 5.0, -6.0, 7.0);
    glMatrixMode(GL_MODELVIEW);
    GLfloat projectionBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);

    bool drawn = false;
    try {
        lm::renderIntoLightmap(1.0f, true, std::string("no-such-picture.jpg"), [&] { drawn = true; });
        // Reached only if the call returned instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const texturing::TextureError& e) {
        EXPECT_STREQ(e.what(), "texture 'no-such-picture.jpg' not found!");
    }
    // The content must not run, and framebuffer, viewport, enables and projection must be exactly
    // as before.
    EXPECT_FALSE(drawn);
    GLint framebuffer = -1, viewport[4] = {};
    GLfloat projection[16];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 5, 200, 100}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], projectionBefore[i]) << i;
}

TEST_F(GlLightmaps, NoiseLayerOverBlackIsTheTexelTimesTheGain) {
    // At 2000 ms the offsets are noise-table entries 333 and 517. The noise
    // texture is tiled four times, one texel per pixel, sampled bilinearly
    // (it has linear filtering and repeats).
    const float* table = noise::noiseTable();
    const std::uint8_t* bytes = noise::noiseBytes();
    // Offsets in texels of the 256-wide noise texture.
    const double su = 256.0 * table[333];
    const double sv = 256.0 * table[517];
    // Wraps both coordinates with &255 and indexes the 256×256 byte table row by row, as the
    // repeat wrap mode would.
    auto texel = [&](long x, long y) { return double(bytes[((y & 255) << 8) | (x & 255)]); };
    for (float gain : {1.0f, 0.5f}) {
        // With no subtract texture and no content, the first target holds only the noise layer
        // over black, scaled by gain.
        lm::renderIntoLightmap(gain, false, std::nullopt, nothing);
        const auto rgba = lightmapTexels(false);
        int checked = 0;
        // 28 rows (1, 38, ..., 1000) by 25 columns (3, 44, ..., 987) gives 700 samples.
        for (int y = 1; y < side; y += 37)
            for (int x = 3; x < side; x += 41) {
                // Pixel (x, y) counted from the bottom; t runs from v + 4 at
                // the bottom edge to v at the top.
                const double s = su + x;
                const double t = sv + (side - 1) - y;
                // Bilinear weights: for example, s = 5.25 gives i = 5 and ws = 0.25, so the
                // horizontal mix is 0.75·texel(5) + 0.25·texel(6).
                const long i = std::lround(std::floor(s)), j = std::lround(std::floor(t));
                const double ws = s - std::floor(s), wt = t - std::floor(t);
                const double value = (1 - wt) * ((1 - ws) * texel(i, j) + ws * texel(i + 1, j)) +
                                     wt * ((1 - ws) * texel(i, j + 1) + ws * texel(i + 1, j + 1));
                const auto got = texelAt(rgba, x, y);
                // Two levels of tolerance allow for the driver's rounding of the bilinear mix and
                // the gain.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[static_cast<std::size_t>(c)], value * gain, 2.0)
                        << "gain " << gain << " pixel " << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 600);
    }
}

TEST_F(GlLightmaps, GainOfZeroNegativeOrNaNSkipsTheNoiseLayer) {
    // This clear colour overrides the fixture's zero, and the light map's clear uses it.
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    for (float gain : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // Caller blending and binding are set up again each round so that any change made by the
        // call shows.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_DST_COLOR);
        glBlendEquation(GL_MAX);
        // A post target is bound so that a bound noise texture would show as a different binding.
        const GLuint bound = gs::postTargetA().read();
        glBindTexture(GL_TEXTURE_2D, bound);
        lm::renderIntoLightmap(gain, true, std::nullopt, nothing);
        GLint src = 0, dst = 0, equation = 0, texture = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << gain;
        EXPECT_EQ(src, GL_SRC_ALPHA) << gain;
        EXPECT_EQ(dst, GL_DST_COLOR) << gain;
        EXPECT_EQ(equation, GL_MAX) << gain;
        EXPECT_EQ(texture, static_cast<GLint>(bound)) << gain << ": the noise texture was bound";
        // 0.25·255 = 63.75, so with tolerance 1 every channel must be 63 or 64.
        EXPECT_TRUE(allGrey(lightmapTexels(true), 0.25 * 255.0, 1.0)) << gain;
    }
}

TEST_F(GlLightmaps, GreyHalfMinusGreyHalfTextureIsAQuarter) {
    // Lives until the end of the test, so the demo picture is restored afterwards.
    const GreyPicture grey(greyName, 128);
    glEnable(GL_BLEND);
    glBlendEquation(GL_MAX);
    // The content draws with the caller's blending; black under max leaves
    // the grey as drawn.
    lm::renderIntoLightmap(0.0f, false, greyName, greyContent(128.0f / 255.0f));
    // 128/255 - (128/255) (1 - 128/255) = 0.2520: 0.25 within 1/255.
    EXPECT_TRUE(allGrey(lightmapTexels(false), 0.25 * 255.0, 1.0));
    // The caller had blending on with GL_MAX; afterwards the equation is ADD and blending is off.
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GlLightmaps, TheTwoTargetsAreDistinctAndKeepTheirContents) {
    // Draw 0.2 grey into the first target and 0.6 grey into the second.
    lm::renderIntoLightmap(0.0f, false, std::nullopt, greyContent(0.2f));
    lm::renderIntoLightmap(0.0f, true, std::nullopt, greyContent(0.6f));
    const GLuint first = gs::lightmapTexCell().read();
    const GLuint second = gs::lightmapTexCell2().read();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, second);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // The second target has the same 1024 by 1024 size that texelAt assumes.
    EXPECT_EQ(width, side);
    EXPECT_EQ(height, side);
    EXPECT_TRUE(glIsTexture(first));
    // A frame of the chain in between touches neither.
    pp::renderWithPostprocess({pp::NormalRender{nothing}, pp::PostProcess{pp::copyPass}});
    EXPECT_TRUE(allGrey(lightmapTexels(false), 0.2 * 255.0, 1.0));
    EXPECT_TRUE(allGrey(lightmapTexels(true), 0.6 * 255.0, 1.0));
    // Drawing into one again leaves the other.
    lm::renderIntoLightmap(0.0f, false, std::nullopt, greyContent(1.0f));
    // Full white must read back exactly 255, so the tolerance is zero.
    EXPECT_TRUE(allGrey(lightmapTexels(false), 255.0, 0.0));
    EXPECT_TRUE(allGrey(lightmapTexels(true), 0.6 * 255.0, 1.0));
    // Redrawing reuses the same texture names rather than making new ones.
    EXPECT_EQ(gs::lightmapTexCell().read(), first);
    EXPECT_EQ(gs::lightmapTexCell2().read(), second);
}

// ---- the chain's next frame ---------------------------------------------

// An off-screen scene that needs the depth buffer: a near quad over the left
// half, then a far quad over everything. With depth testing against the
// chain's renderbuffer the left half keeps the near colour.
pp::PostprocessStep depthScene() {
    // Clears only depth and uses identity matrices, so the vertices are in clip space. The near
    // quad at z −0.5 covers the left half and is drawn before the far quad at z 0.5, so the left
    // half keeps the near colour only if the depth test works.
    return pp::NormalRender{[] {
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(0);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4ub(200, 40, 90, 255);
        glBegin(GL_QUADS);
        glVertex3f(-1.0f, -1.0f, -0.5f);
        glVertex3f(0.0f, -1.0f, -0.5f);
        glVertex3f(0.0f, 1.0f, -0.5f);
        glVertex3f(-1.0f, 1.0f, -0.5f);
        glEnd();
        glColor4ub(30, 170, 250, 255);
        glBegin(GL_QUADS);
        glVertex3f(-1.0f, -1.0f, 0.5f);
        glVertex3f(1.0f, -1.0f, 0.5f);
        glVertex3f(1.0f, 1.0f, 0.5f);
        glVertex3f(-1.0f, 1.0f, 0.5f);
        glEnd();
    }};
}

struct ChainOutput {
    // The window's pixels over the picture area, then the texels of post targets A and B.
    std::vector<std::uint8_t> window, a, b;
};

// Two frames of [pass, depth scene, pass] from the same start, with or
// without a light map drawn between them.
ChainOutput twoChainFrames(bool lightmapBetween) {
    const auto picture = demogl::pictureSize();
    // Both post targets start from the same known contents on every call, so two runs can be
    // compared byte for byte.
    demogl::fillTexture(gs::postTargetA().read(), 10, 20, 30, 40);
    demogl::fillTexture(gs::postTargetB().read(), 50, 60, 70, 80);
    const std::vector<pp::PostprocessStep> steps = {pp::PostProcess{pp::copyPass}, depthScene(),
                                                    pp::PostProcess{pp::alphaMultiplyPass}};
    // Each frame starts like a real one: beginFrame, then a clear of colour and depth before the
    // chain.
    auto frame = [&] {
        framework::opengl::framereset::beginFrame();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pp::renderWithPostprocess(steps);
    };
    frame();
    // A light map with gain 1 into the second target, subtracting the unmodified demo picture, so
    // the noise, subtract and content layers all run.
    if (lightmapBetween) lm::renderIntoLightmap(1.0f, true, greyName, greyContent(0.5f));
    frame();
    // The window is read from the origin over the picture size.
    return {testsupport::readPixelsRGBA(0, 0, picture.width, picture.height),
            demogl::textureTexels(gs::postTargetA().read()), demogl::textureTexels(gs::postTargetB().read())};
}

TEST_F(GlLightmaps, ChainFrameAfterALightmapIsTheFrameWithoutIt) {
    const ChainOutput plain = twoChainFrames(false);
    const ChainOutput after = twoChainFrames(true);
    // The light map between frames must change no byte of the window or of either post target.
    EXPECT_TRUE(plain.window == after.window);
    EXPECT_TRUE(plain.a == after.a);
    EXPECT_TRUE(plain.b == after.b);
    // The scene did get its depth buffer: the near half kept its colour.
    const auto picture = demogl::pictureSize();
    // Middle row; the left sample is a quarter across and the right one three quarters. For a 160
    // by 100 picture, row = 50·160 = 8000 and left = (8000 + 40)·4 = 32160.
    const std::size_t row = static_cast<std::size_t>(picture.height / 2) * static_cast<std::size_t>(picture.width);
    const std::size_t left = (row + static_cast<std::size_t>(picture.width / 4)) * 4;
    const std::size_t right = (row + static_cast<std::size_t>(picture.width * 3 / 4)) * 4;
    // Red byte of target A: 200 from the near quad on the left, and 30 from the far quad on the
    // right.
    EXPECT_EQ(after.a[left], 200);
    EXPECT_EQ(after.a[right], 30);
}

}  // namespace
