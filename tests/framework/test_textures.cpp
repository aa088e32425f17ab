/*
 * Checks the texture helpers against a live GL context: the channel-count format table,
 * power-of-two rounding, creation of empty colour, 1D, bordered and depth textures, and image
 * uploads. Each creator leaves its new texture bound, so every test reads the results straight
 * back with glGet calls on the bound target. The fixture makes sure a context exists and turns
 * non-power-of-two support on before each test. The resampling test switches it off and sets it
 * back itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GlContext.hpp"
#include "framework/Base.hpp"
#include "framework/Resample.hpp"
#include "framework/Texturing.hpp"
#include "test_textures_gl.hpp"
#include "util/Failure.hpp"

namespace tx = framework::opengl::texturing;
namespace base = framework::opengl::base;
using texturetest::levelParam;
using texturetest::readLevel;
using texturetest::texParam;

namespace {

// Returns the one integer glGetIntegerv yields. Used both for texture bindings and for the
// GL_UNPACK_ALIGNMENT setting.
GLint boundTo(GLenum binding) {
    GLint v = 0;
    glGetIntegerv(binding, &v);
    return v;
}


// Builds a tightly packed image (row alignment 1) from raw bytes. The bytes are copied into a new
// array whose shared_ptr uses the array deleter, so the delete[] matches the new[].
files::packed::DecodedImage imageOf(int width, int height, int channels, const std::vector<std::uint8_t>& bytes) {
    files::packed::DecodedImage image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.rowAlignment = 1;
    auto* copy = new std::uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    image.pixels = std::shared_ptr<std::uint8_t>(copy, std::default_delete<std::uint8_t[]>());
    return image;
}

// Min and mag filters must both equal filter. Pass wrapT = false for 1D textures, which have no T
// coordinate to check.
void expectFiltersAndWrap(GLenum target, GLint filter, GLint wrap, bool wrapT = true) {
    EXPECT_EQ(texParam(target, GL_TEXTURE_MIN_FILTER), filter);
    EXPECT_EQ(texParam(target, GL_TEXTURE_MAG_FILTER), filter);
    EXPECT_EQ(texParam(target, GL_TEXTURE_WRAP_S), wrap);
    if (wrapT) {
        EXPECT_EQ(texParam(target, GL_TEXTURE_WRAP_T), wrap);
    }
}

class Textures : public testing::Test {
protected:
    // Non-power-of-two support on by default means uploads keep their sizes unless a test turns it
    // off.
    void SetUp() override {
        testsupport::ensureGlContext();
        base::npotCell.replace(true);
    }
};

TEST(TextureFormats, ChannelCountTable) {
    struct Case {
        int channels;
        GLenum external;
        GLint internal;
    };
    // One to four channels map to luminance, luminance-alpha, RGB and RGBA, each with 8 bits per
    // component internally.
    const Case cases[] = {{1, GL_LUMINANCE, GL_LUMINANCE8},
                          {2, GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8},
                          {3, GL_RGB, GL_RGB8},
                          {4, GL_RGBA, GL_RGBA8}};
    for (const auto& c : cases) {
        EXPECT_EQ(tx::channelFormats(c.channels), (tx::ChannelFormats{c.external, c.internal})) << c.channels;
        // Double and byte channel counts must give the same answer as int. A non-integral double
        // such as 2.5 is rejected below.
        EXPECT_EQ(tx::formatForChannels(static_cast<double>(c.channels)), tx::channelFormats(c.channels));
        EXPECT_EQ(tx::formatForChannels(static_cast<std::uint8_t>(c.channels)), tx::channelFormats(c.channels));
    }
    // Counts outside 1..4, including 0 and negatives, throw FatalError rather than returning a
    // default format.
    for (int bad : {0, 5, -1}) EXPECT_THROW(tx::channelFormats(bad), failure::FatalError) << bad;
    EXPECT_THROW(tx::formatForChannels(2.5), failure::FatalError);
}

TEST(TextureFormats, NextPowerOfTwo) {
    // Exact powers map to themselves (1 to 1, 1024 to 1024). One past a power doubles it, so 1025
    // gives 2048.
    const std::pair<int, int> cases[] = {{1, 1},       {2, 2},       {3, 4},       {1000, 1024}, {1024, 1024},
                                         {1025, 2048}, {1280, 2048}, {2048, 2048}, {8191, 8192}, {8192, 8192}};
    for (auto [n, p] : cases) EXPECT_EQ(tx::nextPowerOfTwo(n), p) << n;
}

TEST_F(Textures, ColourTexturesAreEmptyClampedAndLinear) {
    // Level 0 is allocated at the requested size with no pixel data, and the texture is left bound
    // with linear filtering and GL_CLAMP wrapping.
    GLuint t = tx::newColorTexture2D(1440, 900, 4);
    EXPECT_EQ(boundTo(GL_TEXTURE_BINDING_2D), static_cast<GLint>(t));
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 1440);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 900);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    expectFiltersAndWrap(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP);

    // The size-pair overload gives a new name each call. One channel gives GL_LUMINANCE8.
    GLuint s = tx::newColorTexture2DOfSize({64, 32}, 1);
    EXPECT_NE(s, t);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE8);

    GLuint d = tx::newTexture1D(900, 4);
    EXPECT_EQ(boundTo(GL_TEXTURE_BINDING_1D), static_cast<GLint>(d));
    EXPECT_EQ(levelParam(GL_TEXTURE_1D, GL_TEXTURE_WIDTH), 900);
    EXPECT_EQ(levelParam(GL_TEXTURE_1D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    expectFiltersAndWrap(GL_TEXTURE_1D, GL_LINEAR, GL_CLAMP, false);

    // GL's own default min filter is a mipmap mode, so reading GL_LINEAR here shows the helper set
    // it, even though no image exists yet.
    GLuint o = tx::newTextureObject();
    EXPECT_EQ(boundTo(GL_TEXTURE_BINDING_2D), static_cast<GLint>(o));
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 0);  // no image until the caller uploads one
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

// The new name is generated and bound before the channel lookup throws. The binding therefore
// changes to a real texture that still has a width of 0. Two bad counts show each failure leaves a
// fresh name.
TEST_F(Textures, BadChannelCountFailsAfterTheNameWasBound) {
    for (int bad : {0, 5}) {
        GLuint before = static_cast<GLuint>(boundTo(GL_TEXTURE_BINDING_2D));
        EXPECT_THROW(tx::newColorTexture2D(8, 8, bad), failure::FatalError);
        GLuint after = static_cast<GLuint>(boundTo(GL_TEXTURE_BINDING_2D));
        EXPECT_NE(after, before);
        EXPECT_TRUE(glIsTexture(after));
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 0);
    }
    EXPECT_THROW(tx::newTexture1D(8, 0), failure::FatalError);
}

TEST_F(Textures, BorderedTextureClampsToItsBorderColour) {
    // Border colour, clamp-to-border on S and T, and linear filtering are all set together.
    tx::newBorderedTexture2D({0.25f, 0.5f, 0.75f, 1.0f}, {66, 34}, 4);
    GLfloat colour[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_BORDER);
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

TEST_F(Textures, DepthTexture) {
    // The width/height and size-pair overloads both make a new 32-bit depth texture, linear and
    // clamped, and leave it bound.
    GLuint first = tx::newDepthTexture(1024, 640);
    EXPECT_EQ(boundTo(GL_TEXTURE_BINDING_2D), static_cast<GLint>(first));
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 1024);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 640);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT32);
    expectFiltersAndWrap(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP);

    GLuint second = tx::newDepthTexture({1024, 640});
    EXPECT_NE(second, first);
    EXPECT_EQ(boundTo(GL_TEXTURE_BINDING_2D), static_cast<GLint>(second));
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 1024);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 640);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT32);
}

TEST_F(Textures, ImageWithOddRowsUploadsUnchangedAndRestoresTheAlignment) {
    // 5 x 3 RGB: rows of 15 bytes, which an alignment of 4 would misread.
    std::vector<std::uint8_t> bytes(5 * 3 * 3);
    // Multiplying by 5 gives each of the 45 bytes a distinct value (1 to 221), so any shifted row
    // would show in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 5 + 1);
    // An alignment of 8 must be used by nothing in the upload and must still be in place
    // afterwards. GL's default of 4 is set back once that is checked.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    GLuint t = tx::textureFromImage(imageOf(5, 3, 3, bytes), false);
    EXPECT_EQ(boundTo(GL_UNPACK_ALIGNMENT), 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(boundTo(GL_TEXTURE_BINDING_2D), static_cast<GLint>(t));
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 5);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 3);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
    // Passing false selects nearest filtering. Wrap is left at GL's default of GL_REPEAT.
    expectFiltersAndWrap(GL_TEXTURE_2D, GL_NEAREST, GL_REPEAT);  // no wrap mode set
    EXPECT_EQ(readLevel(GL_TEXTURE_2D, GL_RGB, bytes.size()), bytes);

    // The linear variant differs only in filtering. Two one-channel texels read back unchanged as
    // luminance.
    tx::textureFromImageLinear(imageOf(2, 1, 1, {7, 9}));
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE8);
    EXPECT_EQ(readLevel(GL_TEXTURE_2D, GL_LUMINANCE, 2), (std::vector<std::uint8_t>{7, 9}));
}

TEST_F(Textures, WithoutNonPowerOfTwoImagesAreResampled) {
    // With non-power-of-two support off, each side is rounded up by nextPowerOfTwo. 1280 becomes
    // 2048, while 2048 stays.
    base::npotCell.replace(false);
    // A 2048 x 1280 image goes up as 2048 x 2048.
    std::vector<std::uint8_t> big(2048u * 1280u * 3u, 0);
    tx::textureFromImage(imageOf(2048, 1280, 3, big), true);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 2048);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 2048);

    // Power-of-two sides are resampled too, so a 4 x 2 image is not kept as is:
    // rows (10, 20, 30, 40) become (10, 18, 25, 33).
    tx::textureFromImage(imageOf(4, 2, 1, {10, 20, 30, 40, 10, 20, 30, 40}), true);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(readLevel(GL_TEXTURE_2D, GL_LUMINANCE, 8), (std::vector<std::uint8_t>{10, 18, 25, 33, 10, 18, 25, 33}));

    // A 3 x 1 RGBA image (one row) becomes 4 x 1.
    tx::textureFromImage(imageOf(3, 1, 4, {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255}), true);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    // With three source texels and four targets, the positions i × 2/4 are 0, 0.5, 1 and 1.5. The
    // grey values are therefore 0, 50, 100 and 150, while alpha stays 255.
    EXPECT_EQ(readLevel(GL_TEXTURE_2D, GL_RGBA, 16),
              (std::vector<std::uint8_t>{0, 0, 0, 255, 50, 50, 50, 255, 100, 100, 100, 255, 150, 150, 150, 255}));
    // Turns non-power-of-two support back on for code that runs after this test without the
    // fixture's SetUp.
    base::npotCell.replace(true);
}

}  // namespace
