/*
 * Exercises textures filled from a generator function: a 1D texture called with each texel index,
 * or a cube map called with each texel's direction. The pixel-format type parameter turns each
 * returned value into texel bytes and picks the internal format. The bool argument picks linear or
 * nearest filtering. The tests read back exact bytes, check the call order, an empty texture and
 * every face's orientation, then sample the cube map in a real fixed-function draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "GlContext.hpp"
#include "framework/Texturing.hpp"
#include "test_textures_gl.hpp"

namespace tx = framework::opengl::texturing;
namespace pf = framework::opengl::pixelformat;
using texturetest::readLevel;
using texturetest::texParam;

namespace {



// Indexed by the same face number f that the direction lambda below switches on.
const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                         GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                         GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

class Generated : public testing::Test {
protected:
    void SetUp() override { testsupport::ensureGlContext(); }
};

TEST_F(Generated, OneDimensionalTexelsComeFromTheirIndex) {
    std::vector<std::int32_t> seen;
    // The generator must see indices 0 to 4 in order. It returns (i − 2) × 0.5, which covers −1 to
    // 1.
    GLuint t = tx::texture1DFromFunction<pf::PixelA8s>(5, [&](std::int32_t i) {
        seen.push_back(i);
        return static_cast<float>(i - 2) * 0.5f;
    }, false);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(t));
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(texParam(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParam(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_ALPHA8);
    // signedToByte of -1, -0.5, 0, 0.5, 1.
    EXPECT_EQ(readLevel(GL_TEXTURE_1D, GL_ALPHA, 5),
              (std::vector<std::uint8_t>{0, 64, 128, 191, 255}));

    // The 16-bit signed format maps −1, 0 and 1 to 0, 32768 and 65535. That fits (v + 1) × 32767.5
    // rounded, with 0 giving 32767.5 and rounding up.
    tx::texture1DFromFunction<pf::PixelA16s>(3, [](std::int32_t i) { return static_cast<float>(i) - 1.0f; }, true);
    EXPECT_EQ(texParam(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_ALPHA16);
    EXPECT_EQ(readLevel<std::uint16_t>(GL_TEXTURE_1D, GL_ALPHA, 3, GL_UNSIGNED_SHORT),
              (std::vector<std::uint16_t>{0, 32768, 65535}));

    // RGB texels of 3 bytes: the upload reads them tightly packed.
    tx::texture1DFromFunction<pf::PixelRGB8>(3, [](std::int32_t i) { return glm::vec3(0.5f * i, 0.25f, 1.0f); }, true);
    // The 0.25 green becomes 63.75, which rounds to 64. Red steps through 0, 0.5 and 1, giving 0,
    // 128 and 255.
    EXPECT_EQ(readLevel(GL_TEXTURE_1D, GL_RGB, 9),
              (std::vector<std::uint8_t>{0, 64, 255, 128, 64, 255, 255, 64, 255}));
}

TEST_F(Generated, EmptyOneDimensionalTextureNeverCallsTheGenerator) {
    int calls = 0;
    // With a size of 0 the generator is never called, yet a texture is still made with level 0
    // width 0.
    tx::texture1DFromFunction<pf::PixelRGBA8>(0, [&](std::int32_t) {
        ++calls;
        return glm::vec4(1.0f);
    }, true);
    EXPECT_EQ(calls, 0);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
}

TEST_F(Generated, CubeFacePixelsHoldTheirDirections) {
    // Each face's RGB holds its texel's direction encoded as signed bytes, with alpha 1, which
    // encodes as 255.
    GLuint t = tx::cubeMapFromFunction<pf::PixelRGBA8s>(4, [](glm::vec3 d) { return glm::vec4(d, 1.0f); }, false);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(t));
    EXPECT_EQ(texParam(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParam(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // signedToByte(+-0.57735034) = 201 / 54 (normalise(1.5, 1.5, 1.5) in single precision).
    struct Pixel {
        GLenum face;
        int row, column;
        std::uint8_t r, g, b;
    };
    // For size 4 the texel centres sit at s = column − 1.5 and t = row − 1.5. So +X at row 0,
    // column 0 is (1.5, −t, −s) = (1.5, 1.5, 1.5), and row 3, column 3 is (1.5, −1.5, −1.5).
    const Pixel pixels[] = {
        {GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, 0, 201, 201, 201},
        {GL_TEXTURE_CUBE_MAP_POSITIVE_X, 3, 3, 201, 54, 54},
        {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 0, 3, 201, 201, 201},
        {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 3, 0, 54, 54, 201},
    };
    for (const auto& p : pixels) {
        auto face = readLevel(p.face, GL_RGBA, 4 * 4 * 4);
        // Offset of the texel in a 4 × 4 face of 4-byte RGBA texels.
        const std::size_t at = static_cast<std::size_t>(p.row * 4 + p.column) * 4;
        EXPECT_EQ(face[at], p.r) << p.face << " " << p.row << "," << p.column;
        EXPECT_EQ(face[at + 1], p.g) << p.face << " " << p.row << "," << p.column;
        EXPECT_EQ(face[at + 2], p.b) << p.face << " " << p.row << "," << p.column;
        EXPECT_EQ(face[at + 3], 255);
    }
}

TEST_F(Generated, EveryCubeFaceFollowsTheGlConvention) {
    // Size 3 (c = 1) with RGB texels: rows of 9 bytes, so the upload must not
    // assume 4-byte rows. With s = column - c and t = row - c the face
    // directions are +X (c,-t,-s), -X (-c,-t,s), +Y (s,c,t), -Y (s,-c,-t),
    // +Z (s,-t,c), -Z (-s,-t,-c).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // d × 0.5 + 0.5 maps each direction component from −1..1 into 0..1 for the unsigned RGB
    // format.
    tx::cubeMapFromFunction<pf::PixelRGB8>(3, [](glm::vec3 d) { return d * 0.5f + 0.5f; }, true);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(texParam(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    auto direction = [](int face, float s, float t) -> glm::vec3 {
        const float c = 1.0f;
        switch (face) {
            case 0: return {c, -t, -s};
            case 1: return {-c, -t, s};
            case 2: return {s, c, t};
            case 3: return {s, -c, -t};
            case 4: return {s, -t, c};
            default: return {-s, -t, -c};
        }
    };
    for (int f = 0; f < 6; ++f) {
        auto got = readLevel(faces[f], GL_RGB, 27);
        std::vector<std::uint8_t> want;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                glm::vec3 d = direction(f, static_cast<float>(column) - 1.0f, static_cast<float>(row) - 1.0f);
                // The generator receives unit directions, as the 0.577 in the size-4 test shows,
                // so the expected values are normalised the same way.
                d /= std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                for (int k = 0; k < 3; ++k) want.push_back(pf::unitToByte(d[k] * 0.5f + 0.5f));
            }
        EXPECT_EQ(got, want) << "face " << f;
    }
}

TEST_F(Generated, SampledCubeMapReturnsTheLookupDirection) {
    // Drawn with the fixed-function cube-map lookup: each point's texture
    // coordinate is a direction; the texel found must encode that direction.
    tx::cubeMapFromFunction<pf::PixelRGBA8s>(32, [](glm::vec3 d) { return glm::vec4(d, 1.0f); }, true);
    const glm::vec3 dirs[] = {{1, 0, 0},      {-1, 0, 0},       {0, 1, 0},      {0, -1, 0},      {0, 0, 1},
                              {0, 0, -1},     {1, 0.3f, -0.2f}, {-0.4f, 1, 0.5f}, {0.2f, -0.3f, -1}, {-1, -0.6f, 0.7f},
                              {0.5f, -1, 0.1f}, {0.6f, 0.6f, 1}};
    const int n = static_cast<int>(std::size(dirs));
    // Point i sits at x = (i + 0.5) / 128 − 1 in device coordinates, which is window x = i + 0.5,
    // the centre of pixel i. Its y of 0.5 / 80 − 1 lands in row 0.
    glViewport(0, 0, 256, 160);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Identity matrices and no shader mean each texture coordinate reaches the cube-map lookup as
    // the direction given.
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_CUBE_MAP);
    // REPLACE makes the fragment colour the texel itself. MODULATE, set back afterwards, would
    // scale it by the current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_POINTS);
    for (int i = 0; i < n; ++i) {
        glTexCoord3f(dirs[i].x, dirs[i].y, dirs[i].z);
        glVertex2f((static_cast<float>(i) + 0.5f) / 128.0f - 1.0f, 0.5f / 80.0f - 1.0f);
    }
    glEnd();
    glDisable(GL_TEXTURE_CUBE_MAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Reads the n pixels of row 0 that the points were drawn into.
    auto px = testsupport::readPixelsRGBA(0, 0, n, 1);
    for (int i = 0; i < n; ++i) {
        const glm::vec3 want = glm::normalize(dirs[i]);
        for (int k = 0; k < 3; ++k) {
            // Maps each byte back to roughly −1..1 so it can be compared with the normalised
            // direction.
            const float got = (static_cast<float>(px[static_cast<std::size_t>(4 * i + k)]) - 127.5f) / 127.4f;
            EXPECT_NEAR(got, want[k], 0.06f) << "direction " << i << " component " << k;
        }
    }
}

}  // namespace
