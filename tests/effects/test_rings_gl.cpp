// The rings and the GL state switches against a real GL context.
#include "effects/Bands.hpp"
#include "effects/Rings.hpp"
#include "effects/ScreenPatterns.hpp"
#include "util/Noise.hpp"

#include "GlContext.hpp"
#include "OffscreenTarget.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// 512 / 320 = 1.6 matches the projection's 2.0 / 1.25, so picture units are square in pixels.
constexpr int width = 512;
constexpr int height = 320;

// An offscreen RGBA8 target of a fixed size, under the picture projection
// (x -1..1, y -0.625..0.625) and the state the frame reset and the 2D set-up
// leave: culling off, no texturing, no program, depth test off.
class RingsGl : public testing::Test {
protected:
    // An ASSERT failing in SetUp stops the test before its body runs, so no test draws into an
    // incomplete target.
    void SetUp() override {
        if (noise::noiseTable() == nullptr) noise::initNoise();
        testsupport::ensureGlContext();
        target_ = std::make_unique<testsupport::OffscreenTarget>(width, height);
        ASSERT_TRUE(target_->complete());
        glDisable(GL_SCISSOR_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Picture x −1..1 and y −0.625..0.625 span the whole target. Rings reaching √2 therefore
        // cover its corners, which lie about 1.18 from the centre.
        glOrtho(-1.0, 1.0, -0.625, 0.625, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glUseProgram(0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The overlay's additive blending.
        glEnable(GL_BLEND);
        // With GL_SRC_ALPHA, GL_ONE each draw adds its colour × alpha to what is already there.
        // This is what makes a black ring contribute nothing to red, green and blue.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    // Blending goes off before the target is released; SetUp enables it again for the next test.
    void TearDown() override {
        glDisable(GL_BLEND);
        target_.reset();
    }

    // The pixel under the picture point (x, y).
    static std::vector<std::uint8_t> pixelAt(float x, float y) {
        // Worked point (0.001, 0.001): px = floor(1.001 × 0.5 × 512) = 256 and py = floor(0.626 /
        // 1.25 × 320) = 160, the pixel just right of and above the centre.
        const int px = static_cast<int>(std::floor((x + 1.0f) * 0.5f * width));
        const int py = static_cast<int>(std::floor((y + 0.625f) / 1.25f * height));
        return testsupport::readPixelsRGBA(px, py, 1, 1);
    }

    // A ±2 tolerance out of 255 absorbs rounding of the blended result to 8 bits.
    static void expectColour(const std::vector<std::uint8_t>& px, float r, float g, float b, const char* what) {
        EXPECT_NEAR(px[0], r * 255.0f, 2.0f) << what;
        EXPECT_NEAR(px[1], g * 255.0f, 2.0f) << what;
        EXPECT_NEAR(px[2], b * 255.0f, 2.0f) << what;
    }

    // The fixture owns the target, which TearDown destroys after each test.
    std::unique_ptr<testsupport::OffscreenTarget> target_;
};

// The rings are drawn from a vertex array: the client array state is as it
// was, and the current colour is the last ring's, as before the draw calls.
TEST_F(RingsGl, LeaveClientArraysAsTheyWereAndTheLastRingsColour) {
    // The rings are computed with the same arguments as the draw, so drawn.back() holds the colour
    // drawRings sets last.
    const auto drawn = rings::ringsFor(true, 0.2f);
    ASSERT_FALSE(drawn.empty());
    rings::drawRings(true, 0.2f, 0.25f);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The fixture never enables the vertex array, so drawRings has to disable it again after
    // drawing for this to hold.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], drawn.back().r);
    EXPECT_EQ(colour[1], drawn.back().g);
    EXPECT_EQ(colour[2], drawn.back().b);
    // The third argument of drawRings ends up as the current colour's alpha.
    EXPECT_EQ(colour[3], 0.25f);
}

// Under the overlay's additive blending the black rings add nothing: leaving
// them out gives the same red, green and blue everywhere, over a picture
// that is not black, and the same current colour.
TEST_F(RingsGl, AddedRingsGiveTheSameColoursAsAllOfThem) {
    // Both runs start from the same non-black picture, so any difference in red, green or blue
    // comes from the rings drawn.
    auto draw = [](void (*rings)(bool, float, float)) {
        glDisable(GL_BLEND);
        glClearColor(0.2f, 0.4f, 0.1f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        rings(true, -0.37f, 0.65f);
        std::vector<std::uint8_t> rgb;
        const std::vector<std::uint8_t> px = testsupport::readPixelsRGBA(0, 0, width, height);
        // Only RGB is compared. Under GL_SRC_ALPHA, GL_ONE even a black ring adds alpha × alpha to
        // destination alpha, so the alpha bytes would differ.
        for (std::size_t i = 0; i < px.size(); i += 4) rgb.insert(rgb.end(), &px[i], &px[i + 3]);
        std::array<GLfloat, 4> colour{};
        glGetFloatv(GL_CURRENT_COLOR, colour.data());
        return std::make_pair(rgb, colour);
    };
    const auto all = draw(rings::drawRings);
    const auto added = draw(rings::drawAddedRings);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(all.first == added.first);
    EXPECT_EQ(all.second, added.second);
    // The clear colour goes back to the fixture's black because this test changed it.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(RingsGl, CentrePixelIsTheFirstBandTimesAlpha) {
    const bands::Band& first = *bands::ringBands().at(0);
    rings::drawRings(false, 0.0f, 0.5f);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Over the black clear, additive blending leaves just band 0's colour × 0.5 at the centre.
    expectColour(pixelAt(0.001f, 0.001f), first.r * 0.5f, first.g * 0.5f, first.b * 0.5f, "centre");
}

TEST_F(RingsGl, VisibleWithCullingAsTheResetLeavesItAndWoundClockwise) {
    const bands::Band& first = *bands::ringBands().at(0);
    struct Case {
        bool cull;
        GLenum face;
        bool visible;
    };
    // Off after the frame reset; culling back faces would drop the clockwise quads.
    for (const Case c : {Case{false, GL_BACK, true}, Case{true, GL_FRONT, true}, Case{true, GL_BACK, false}}) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cull << " face " << c.face);
        // Clearing before each case keeps the previous case's colour out of the sampled pixel.
        glClear(GL_COLOR_BUFFER_BIT);
        if (c.cull) glEnable(GL_CULL_FACE);
        glCullFace(c.face);
        rings::drawRings(false, 0.0f, 1.0f);
        // Culling and the cull face are put back to the reset state so later cases and tests start
        // the same way.
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        const auto px = pixelAt(0.001f, 0.001f);
        if (c.visible)
            expectColour(px, first.r, first.g, first.b, "centre");
        else
            expectColour(px, 0.0f, 0.0f, 0.0f, "centre");
    }
}

TEST_F(RingsGl, AlternatingRingsAddNothingInEverySecondBand) {
    const float alpha = 0.65f;
    rings::drawRings(true, 0.0f, alpha);
    const float root2 = 1.4142135f;
    for (std::size_t k = 0; k < 8; ++k) {
        const bands::Band& band = *bands::ringBands().at(k);
        // Sampling on the x axis at the band's mid radius × √2 lands inside ring k.
        const float mid = (band.start + band.end) * 0.5f * root2;
        SCOPED_TRACE(k);
        if (k % 2 == 0)
            expectColour(pixelAt(mid, 0.001f), band.r * alpha, band.g * alpha, band.b * alpha, "kept band");
        else
            expectColour(pixelAt(mid, 0.001f), 0.0f, 0.0f, 0.0f, "black band");
    }
}

// Alpha 0 scales every ring's colour to zero before it is added, whatever the offset.
TEST_F(RingsGl, ZeroAlphaAddsNothing) {
    rings::drawRings(false, 0.37f, 0.0f);
    const auto all = testsupport::readPixelsRGBA(0, 0, width, height);
    std::size_t lit = 0;
    // A pixel counts as lit when any of its red, green or blue bytes is nonzero.
    for (std::size_t i = 0; i < all.size(); i += 4) lit += (all[i] | all[i + 1] | all[i + 2]) != 0;
    EXPECT_EQ(lit, 0u);
}

TEST_F(RingsGl, FillsThePictureAndChangesOnlyTheCurrentColour) {
    rings::drawRings(false, 0.2f, 1.0f);
    // Every pixel of the picture is covered by some ring, up to the corners.
    const auto all = testsupport::readPixelsRGBA(0, 0, width, height);
    std::size_t dark = 0;
    for (std::size_t i = 0; i < all.size(); i += 4) dark += (all[i] | all[i + 1] | all[i + 2]) == 0;
    // 163840 pixels / 200 allows at most 819 dark pixels, under 0.5% of the picture.
    EXPECT_LT(dark, all.size() / 4 / 200) << "uncovered pixels";

    // Apart from the current colour, drawRings must leave blending, texturing, culling, the
    // program and the blend function as SetUp set them.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint program = -1, src = 0, dst = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    // The current colour is checked against the last ring ringsFor gives for the same offset.
    const std::vector<rings::Ring> drawn = rings::ringsFor(false, 0.2f);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], drawn.back().r);
    EXPECT_FLOAT_EQ(colour[1], drawn.back().g);
    EXPECT_FLOAT_EQ(colour[2], drawn.back().b);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST_F(RingsGl, StateSwitchesChangeWhatTheySay) {
    struct Case {
        void (*run)();
        GLenum cap;
        bool enabled;
    };
    const Case cases[] = {
        {screenpatterns::blendOn, GL_BLEND, true},           {screenpatterns::blendOff, GL_BLEND, false},
        {screenpatterns::texture2DOn, GL_TEXTURE_2D, true},  {screenpatterns::texture2DOff, GL_TEXTURE_2D, false},
        {screenpatterns::depthTestOff, GL_DEPTH_TEST, false}, {screenpatterns::cullFaceOff, GL_CULL_FACE, false},
    };
    for (const Case& c : cases) {
        // Each capability is first set to the opposite state, so the switch has to actually change
        // it.
        if (c.enabled)
            glDisable(c.cap);
        else
            glEnable(c.cap);
        c.run();
        EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.enabled) << c.cap;
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    // A freshly generated name is bound, checked, then unbound and deleted, so no texture outlives
    // the test.
    screenpatterns::bindTexture2D(tex);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), tex);
    screenpatterns::bindTexture2D(0);
    glDeleteTextures(1, &tex);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
