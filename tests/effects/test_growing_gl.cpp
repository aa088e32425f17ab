// The growing structures drawn through the real GL driver into a framebuffer
// object: lit pixels must lie where the quadrilaterals of the geometry are.
#include "GlContext.hpp"

#include "effects/Growing.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using growing::Quad;
using growing::Vec2;
using growing::Vec3;

constexpr int width = 256;
constexpr int height = 160;

// A colour + depth framebuffer of the picture's 16:10 size, with the
// picture's orthographic projection.
class GrowingGl : public ::testing::Test {
protected:
    GLuint fbo = 0, colour = 0, depth = 0;

    void SetUp() override {
        testsupport::ensureGlContext();
        noise::initNoise();
        if (!growing::growTableReady()) growing::initGrowing();
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 1.0, -0.625, 0.625, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glUseProgram(0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &colour);
    }
};

Vec2 pixelCentre(int px, int py) {
    return {-1.0f + (static_cast<float>(px) + 0.5f) * 2.0f / width,
            -0.625f + (static_cast<float>(py) + 0.5f) * 1.25f / height};
}

// Signed distance of p inside the convex quadrilateral (positive inside),
// whatever the corners' winding; -inf for a degenerate one.
float insideDistance(const Quad& q, Vec2 p) {
    const Vec2 c[4] = {q.c1, q.c2, q.c3, q.c4};
    float area = 0.0f;
    for (int i = 0; i < 4; ++i) area += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
    if (std::fabs(area) < 1e-9f) return -INFINITY;
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    float d = INFINITY;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = c[i], b = c[(i + 1) % 4];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = std::hypot(ex, ey);
        if (len == 0.0f) continue;
        d = std::min(d, sign * (ex * (p.y - a.y) - ey * (p.x - a.x)) / len);
    }
    return d;
}

float distanceToQuads(const std::vector<Quad>& quads, Vec2 p) {
    float best = -INFINITY;
    for (const Quad& q : quads) best = std::max(best, insideDistance(q, p));
    return best;
}

// Pixels one and a half pixels inside some quad carry `inside`, pixels as
// far outside every quad carry the clear colour. Returns the pixels checked
// inside, so a caller can see the test was not vacuous.
int expectPixelsWhereGeometryIs(const std::vector<Quad>& quads, const std::uint8_t (&inside)[3]) {
    const auto px = testsupport::readPixelsRGBA(0, 0, width, height);
    const float margin = 1.5f * 2.0f / width;
    int checkedInside = 0, wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &px[static_cast<std::size_t>((y * width + x) * 4)];
            const float d = distanceToQuads(quads, pixelCentre(x, y));
            if (d >= margin) {
                ++checkedInside;
                if (p[0] != inside[0] || p[1] != inside[1] || p[2] != inside[2]) ++wrong;
            } else if (d <= -margin) {
                if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++wrong;
            }
        }
    EXPECT_EQ(wrong, 0);
    return checkedInside;
}

TEST_F(GrowingGl, FlatStructureLandsWhereItsQuadsAre) {
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    growing::drawGrowing(1.0f, 7, 0.5f);  // entry 7 at time 750
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto quads = growing::growingQuads(1.0f, 7, 0.5f);
    ASSERT_GT(quads.size(), 10u);
    const std::uint8_t white[3] = {255, 255, 255};
    EXPECT_GT(expectPixelsWhereGeometryIs(quads, white), 50);
}

TEST_F(GrowingGl, BoxesShowTheFaceOfTheNearerHeight) {
    const growing::BoxColours colours = {Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f},
                                         Vec3{1.0f, 1.0f, 0.0f}};
    const auto growers = growing::randomGrowStart(1786);
    std::vector<Quad> quads;
    for (const auto& g : growers) {
        const auto q = growing::structureQuads(g, 50000.0f);
        quads.insert(quads.end(), q.begin(), q.end());
    }
    growing::growLineParams.replace({0.0f, 0.0f});
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    // Seen along -z, the face at +0.035 (face B, yellow) is nearer.
    glDepthFunc(GL_LESS);
    growing::growSeedCell.replace(771);
    growing::drawGrowerBoxes({-0.035f, 0.035f}, colours, growers, 50000.0f);
    EXPECT_EQ(growing::growSeedCell.read(), static_cast<std::int32_t>(771 + 2 * quads.size()));
    const std::uint8_t yellow[3] = {255, 255, 0};
    EXPECT_GT(expectPixelsWhereGeometryIs(quads, yellow), 50);

    // Keeping the farthest instead shows face A (red) at -0.035.
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_GREATER);
    growing::drawGrowerBoxes({-0.035f, 0.035f}, colours, growers, 50000.0f);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::uint8_t red[3] = {255, 0, 0};
    EXPECT_GT(expectPixelsWhereGeometryIs(quads, red), 50);
}

// The boxes and the flat quadrilaterals go to GL as vertex arrays: client
// array state is as it was, and the current colour is the last vertex's, as
// per-vertex colours leave it.
TEST_F(GrowingGl, ArrayDrawsLeaveClientStateAndTheLastColour) {
    const auto growers = growing::randomGrowStart(1786);
    growing::growSeedCell.replace(771);
    const growing::BoxColours colours = {Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f},
                                         Vec3{0.5f, 0.25f, 0.125f}};
    const auto vertices = growing::growerBoxVertices({-0.035f, 0.035f}, colours, growers, 50000.0f);
    ASSERT_FALSE(vertices.empty());
    glColor3f(0.0f, 0.0f, 0.0f);
    growing::emitBoxes(vertices);
    growing::drawGrowing(1.0f, 7, 0.5f);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], vertices.back().colour.r);
    EXPECT_EQ(colour[1], vertices.back().colour.g);
    EXPECT_EQ(colour[2], vertices.back().colour.b);
    EXPECT_EQ(colour[3], 1.0f);
}

}  // namespace
