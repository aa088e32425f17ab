// The screen patterns drawn through the real GL driver: pixels where the
// geometry puts them, and the GL state each pattern leaves.
#include "effects/HueGrid.hpp"
#include "effects/PaletteGrids.hpp"
#include "effects/RandomGrids.hpp"
#include "effects/ScreenPatterns.hpp"
#include "effects/ShapeGrids.hpp"
#include "effects/SquareGrids.hpp"
#include "effects/SquareRings.hpp"
#include "effects/Stripes.hpp"
#include "framework/Base.hpp"
#include "framework/Texturing.hpp"
#include "music/DemoClock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Failure.hpp"
#include "util/Noise.hpp"

#include "GlContext.hpp"
#include "OffscreenTarget.hpp"
#include "PackFixture.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using screenpatterns::Vec2;
using screenpatterns::Vec3;

// Draws each screen pattern into a 512 x 512 offscreen target through the real GL driver and reads
// pixels back, comparing them with the colours and geometry that the patterns' own functions
// return (stripesFor, squareRingsFor, palettes, grid cells). PatternsGl resets a known state
// before every test. callerState sets an unusual state, and GlState compares a full snapshot, so a
// test can check that a pattern restores what it found. Time comes from the global musicMs through
// the position-only music link installed in SetUp, so tests set musicMs before drawing. The noise
// texture and the texture registry are built once and then shared by later tests.
constexpr int side = 512;

// Music position in milliseconds returned by readMusic. It is global and is not reset between
// tests, so every test that depends on time assigns it first.
float musicMs = 2000.0f;
float readMusic() { return musicMs; }

// The noise texture the start-up makes, with nearest filtering so that one
// texture coordinate reads one texel.
GLuint noiseTextureForTests() {
    // The texture name is cached in a function-local static, so only the first call uploads the
    // texels and later calls return the same name.
    static GLuint texture = 0;
    if (texture != 0) return texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // 256 x 256 one-byte texels in row-major order, which is why tests index noiseBytes() as 256 *
    // row + column.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, 256, 256, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, noise::noiseBytes());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Publishing the name here is what screenpatterns::getNoiseTexture later returns, as the
    // jittered-overlay test checks.
    globalstate::noiseTexture().store(texture);
    return texture;
}

// A solid 8 x 8 JPEG picture.
std::string solidJpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> pixels;
    // 8 x 8 = 64 pixels of three bytes each.
    for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {r, g, b});
    std::string out;
    // The encoder hands over the file in chunks, and the callback appends each one to out. Quality
    // 100 keeps the decoded colour near (r, g, b), but JPEG is still lossy, so readers of this
    // texture use a tolerance of 4.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, 8, 8, 3, pixels.data(), 100);
    return out;
}

// The texture registry holding "solid.jpg" (200, 100, 50), set once.
void ensureRegistry() {
    static bool done = false;
    if (done) return;
    // The flag is set before the work, so a failing install is not tried again by a later test.
    done = true;
    // Only filled when nothing else has set the flag yet, so an existing value is never
    // overwritten.
    if (!framework::opengl::base::npotCell.isSet()) framework::opengl::base::npotCell.replace(true);
    // pack only lives until the function returns. The registry load below must therefore read the
    // file while the pack is still installed.
    const auto pack = packtest::installPack({{"Data/solid.jpg", solidJpeg(200, 100, 50)}});
    framework::opengl::texturing::loadTexturesIntoRegistry({"solid.jpg"});
}

// The GL state the patterns may change.
struct GlState {
    bool blend = false;
    bool texture2D = false;
    GLint binding = 0;
    GLint blendSrc = 0;
    GLint blendDst = 0;
    GLint matrixMode = 0;
    std::array<GLfloat, 16> modelView{};
    std::array<GLfloat, 16> projection{};

    // Queries every field from the current context. Blend factors are read for RGB only.
    static GlState read() {
        GlState s;
        s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
        s.texture2D = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDst);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        return s;
    }
    // Defaulted equality compares every field, including both matrices element by element and
    // exactly, so any changed bit of state fails EXPECT_EQ.
    friend bool operator==(const GlState&, const GlState&) = default;
};

// Alpha is dropped because patterns are compared by RGB only.
Vec3 currentColour() {
    GLfloat c[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, c);
    return Vec3(c[0], c[1], c[2]);
}

// A square target under x, y -1..1, no texturing, no blending, no program.
class PatternsGl : public testing::Test {
protected:
    void SetUp() override {
        noise::initNoise();
        testsupport::ensureGlContext();
        // The link is replaced before each test, so patterns that read the music position get
        // musicMs.
        globalstate::setMusicLink(globalstate::positionOnlyLink(readMusic));
        target_ = std::make_unique<testsupport::OffscreenTarget>(side, side);
        // Without a complete framebuffer every pixel read would be meaningless, so the test stops
        // here.
        ASSERT_TRUE(target_->complete());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glUseProgram(0);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_BLEND);
        // With (ONE, ZERO), enabling blending alone still writes the source colour unchanged.
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // GL errors accumulate silently, so checking once here catches any error raised anywhere
        // in the test before the target is destroyed.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        target_.reset();
    }

    // A state no pattern sets itself: blending on with (SRC_ALPHA, ONE),
    // which draws opaque colours over black unchanged, a texture bound.
    static GlState callerState(GLuint texture) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The snapshot is taken after the changes, so it records the state the pattern is expected
        // to leave intact.
        return GlState::read();
    }

    static std::array<int, 3> pixelAt(float x, float y) {
        // Maps -1..1 to a pixel index. For example, x = 0.999 gives floor(1.999 * 256) = 511, and
        // x = 1 would give 512, so it is clamped to 511. y = -1 is row 0, the bottom row in
        // glReadPixels.
        const int px = std::min(side - 1, static_cast<int>(std::floor((x + 1.0f) * 0.5f * side)));
        const int py = std::min(side - 1, static_cast<int>(std::floor((y + 1.0f) * 0.5f * side)));
        const auto p = testsupport::readPixelsRGBA(px, py, 1, 1);
        return {p[0], p[1], p[2]};
    }

    // Expected channels are clamped to 1 because sums of added colours saturate in the 8-bit
    // target. The tolerance is in 0..255 units.
    static void expectColourAt(float x, float y, Vec3 c, float tolerance = 2.0f) {
        const auto p = pixelAt(x, y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], std::min(1.0f, c[k]) * 255.0f, tolerance) << "channel " << k << " at " << x << "," << y;
    }

    static std::vector<std::uint8_t> allPixels() { return testsupport::readPixelsRGBA(0, 0, side, side); }

    std::unique_ptr<testsupport::OffscreenTarget> target_;
};

Vec3 rgb(const data::colorspaces::RGB& c) { return Vec3(c.unRGB[0], c.unRGB[1], c.unRGB[2]); }

// ---------------------------------------------------------- full-screen quads

TEST_F(PatternsGl, ColouredScreenFillsTheSquareAndLeavesTexturingOff) {
    // Texturing is switched on first so that the check below shows the pattern turns it off.
    glEnable(GL_TEXTURE_2D);
    screenpatterns::drawColoredScreen(Vec3(0.2f, 0.4f, 0.6f));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    for (const Vec2 p : {Vec2(-0.999f, -0.999f), Vec2(0.0f, 0.0f), Vec2(0.999f, 0.999f)})
        expectColourAt(p.x, p.y, Vec3(0.2f, 0.4f, 0.6f));
    screenpatterns::fillScreenColour(Vec3(1.0f, 0.0f, 0.5f));
    expectColourAt(0.5f, -0.5f, Vec3(1.0f, 0.0f, 0.5f));
}

TEST_F(PatternsGl, TexturedQuadShowsRowZeroAtTheTopAndLeavesTheTextureBound) {
    // 2 x 2 texels: red, green in row 0; blue, white in row 1.
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The texture is drawn untinted (offset 0, 0), so the upper half of the screen shows texel row
    // 0: red on the left and green on the right.
    screenpatterns::drawTexturedScreenQuad(texture, 0.0f, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    expectColourAt(-0.5f, 0.5f, Vec3(1.0f, 0.0f, 0.0f));
    expectColourAt(0.5f, 0.5f, Vec3(0.0f, 1.0f, 0.0f));
    expectColourAt(-0.5f, -0.5f, Vec3(0.0f, 0.0f, 1.0f));
    expectColourAt(0.5f, -0.5f, Vec3(1.0f, 1.0f, 1.0f));

    // Offsets a whole number apart draw the same picture.
    screenpatterns::drawTextureOffset(texture, Vec2(0.25f, 0.75f));
    // This offset and the one below differ by (2, -1). With GL's default repeat wrapping, the two
    // full frames must match byte for byte.
    const auto first = allPixels();
    glClear(GL_COLOR_BUFFER_BIT);
    screenpatterns::drawTexturedScreenQuad(texture, Vec2(2.25f, -0.25f));
    EXPECT_EQ(allPixels(), first);
    // A quarter texture shifts a texel: at (-0.5, 0.5) u = 0.5, v = 0.25 + 0.75.
    expectColourAt(-0.75f, 0.75f, Vec3(0.0f, 0.0f, 1.0f));
    glDeleteTextures(1, &texture);
}

TEST_F(PatternsGl, NamedTextureIsLookedUpAndTintedByTheColour) {
    ensureRegistry();
    // The 0.5 first argument halves red only: 200 becomes 100, while 100 and 50 are unchanged. The
    // tolerance of 4 allows for JPEG loss.
    screenpatterns::drawNamedTextureQuad(0.5f, 1.0f, 1.0f, "solid.jpg", 0.0f, 0.0f);
    expectColourAt(0.1f, 0.2f, Vec3(100.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f), 4.0f);
    // The white variant draws the texel colour (200, 100, 50) unscaled.
    screenpatterns::drawNamedTextureWhite("solid.jpg", Vec2(0.5f, 0.5f));
    expectColourAt(-0.3f, 0.7f, Vec3(200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f), 4.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    glClear(GL_COLOR_BUFFER_BIT);
    // Looking up an unregistered name throws TextureError, and the catch checks its exact message.
    try {
        screenpatterns::drawNamedTexture(Vec3(0.25f, 0.5f, 0.75f), "missing.jpg", Vec2(0.0f, 0.0f));
        ADD_FAILURE() << "no failure for a name not registered";
    } catch (const framework::opengl::texturing::TextureError& e) {
        EXPECT_STREQ(e.what(), "texture 'missing.jpg' not found!");
    }
    EXPECT_EQ(currentColour(), Vec3(0.25f, 0.5f, 0.75f));  // set before the look-up
    expectColourAt(0.0f, 0.0f, Vec3(0.0f));                // nothing drawn
}

TEST_F(PatternsGl, JitteredOverlayFillsWithOneTexelAtSpreadOneAndLeavesTexturingOn) {
    const GLuint noiseTexture = noiseTextureForTests();
    EXPECT_EQ(screenpatterns::getNoiseTexture(), noiseTexture);
    // At 2000 ms the offset indices are 333 and 517, which the comment below relies on.
    musicMs = 2000.0f;
    // Blending is switched on first so that the check below shows the overlay leaves it off.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    screenpatterns::drawJitteredOverlay(Vec3(1.0f, 0.5f, 0.25f), 1.0f, 0.8f);
    const GlState after = GlState::read();
    EXPECT_TRUE(after.texture2D);
    EXPECT_EQ(static_cast<GLuint>(after.binding), noiseTexture);
    EXPECT_FALSE(after.blend);
    // Every corner reads texel (256 noise[517], 256 noise[333]).
    const float* t = noise::noiseTable();
    // The texel is floor(256 * table value) on each axis. The expected colour is (1, 0.5, 0.25)
    // times 0.8 times that texel's byte divided by 255.
    const int tx = static_cast<int>(std::floor(256.0f * t[517]));
    const int ty = static_cast<int>(std::floor(256.0f * t[333]));
    const float value = static_cast<float>(noise::noiseBytes()[256 * ty + tx]) / 255.0f;
    for (const Vec2 p : {Vec2(-0.9f, -0.9f), Vec2(0.3f, 0.1f), Vec2(0.9f, 0.9f)})
        expectColourAt(p.x, p.y, Vec3(0.8f * value, 0.4f * value, 0.2f * value));

    // Spread 0.75 shows the whole texture once, from texel (j2, j1) at the top left.
    glDisable(GL_TEXTURE_2D);
    musicMs = 2000.5f;  // entries 334 and 519
    screenpatterns::drawJitteredOverlayWhite(0.75f, 1.0f);
    // At spread 0.75 the texture covers the 512 pixels once, so one pixel is 0.5 texel wide. The
    // top-left pixel centre adds half of that, 0.25 texel, to the start texel.
    const int ux = static_cast<int>(std::floor(256.0f * t[519] + 0.5f * 256.0f / side));
    const int uy = static_cast<int>(std::floor(256.0f * t[334] + 0.5f * 256.0f / side));
    // The modulo wraps an index that passes 255 back to the start of the texture.
    const float corner = static_cast<float>(noise::noiseBytes()[256 * (uy % 256) + ux % 256]) / 255.0f;
    // GL counts rows from the bottom, so row side - 1 at column 0 is the top-left pixel. Only its
    // red channel is compared.
    const auto p = testsupport::readPixelsRGBA(0, side - 1, 1, 1);
    EXPECT_NEAR(p[0], corner * 255.0f, 2.0f);
}

// ------------------------------------------------------------------ stripes

TEST_F(PatternsGl, StripesLieWhereTheirBandsSayAndChangeOnlyTheColour) {
    // Binds texture name 7, so a pattern that rebinds or unbinds shows up as a changed binding.
    const GlState before = callerState(7);
    stripes::drawStripes(true, 0.3f);
    EXPECT_EQ(GlState::read(), before);
    glDisable(GL_BLEND);
    const auto stripes = stripes::stripesFor(true, 0.3f);
    EXPECT_EQ(currentColour(), stripes.colours.back());
    int checked = 0;
    for (std::size_t k = 0; k < stripes.colours.size(); ++k) {
        // Each stripe has four vertices: vertex 4k gives its bottom edge and vertex 4k + 2 its top
        // edge.
        const float yb = stripes.vertices[4 * k].y, yt = stripes.vertices[4 * k + 2].y;
        // 6 pixels is 6 * 2 / 512 ≈ 0.023 in screen units. Thinner stripes are skipped so that
        // sampling at the middle cannot hit a neighbour.
        if (yt - yb < 6.0f * 2.0f / side) continue;  // too thin to sample safely
        expectColourAt(0.37f, 0.5f * (yb + yt), stripes.colours[k]);
        ++checked;
    }
    // More than 10 stripes checked shows the loop did not skip nearly everything.
    EXPECT_GT(checked, 10);
}

TEST_F(PatternsGl, SquareRingsDrawFramesWithTheirBandsColours) {
    const GlState before = callerState(0);
    squarerings::drawSquareRings(false, 0.0f);
    EXPECT_EQ(GlState::read(), before);
    const auto drawn = squarerings::squareRingsBandsFor(false, 0.0f);
    const auto shapes = squarerings::squareRingsFor(false, 0.0f);
    EXPECT_EQ(currentColour(), shapes.colours.back());
    for (std::size_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        // Halfway between the inner and outer edge of each side of the frame.
        const float rin = 1.4142f * drawn[k].start + 0.01f, rout = 1.4142f * drawn[k].end - 0.01f;
        const float mid = 0.5f * (rin + rout) * 0.70710677f;
        const Vec3 c = shapes.colours[k];
        // One sample on each side of the frame, just off the axis, all expecting ring k's colour.
        expectColourAt(0.0f, mid, c);
        expectColourAt(-mid, 0.01f, c);
        expectColourAt(0.02f, -mid, c);
        expectColourAt(mid, -0.03f, c);
    }
}

TEST_F(PatternsGl, RotatedStripesAddAScaledVerticalLayerAndRestoreTheModelView) {
    stripes::drawRotatedStripes(false, 0.0f, 0.0f);
    const auto s = stripes::rotatedStripesFor(false, 0.0f, 0.0f);
    // At angle 0 the vertical layer is only scaled by sqrt 2; colours add.
    int checked = 0;
    // Strides of 5 and 7 sample a spread of stripe crossings rather than all of them.
    for (std::size_t h = 2; h < s.horizontal.colours.size(); h += 5)
        for (std::size_t v = 3; v < s.vertical.colours.size(); v += 7) {
            const float yb = s.horizontal.vertices[4 * h].y, yt = s.horizontal.vertices[4 * h + 2].y;
            const float xl = s.vertical.vertices[4 * v].x * s.scale, xr = s.vertical.vertices[4 * v + 2].x * s.scale;
            // Skips crossings narrower than 0.03 (about 7.7 pixels) or reaching within 0.05 of the
            // edge, where sampling the middle is not reliable.
            if (yt - yb < 0.03f || xr - xl < 0.03f || std::fabs(xl) > 0.95f || std::fabs(xr) > 0.95f) continue;
            SCOPED_TRACE(testing::Message() << "stripes " << h << ", " << v);
            // Horizontal and vertical colours add where they cross. expectColourAt clamps the sum
            // to 1 per channel, and the tolerance is 3 because two layers round.
            expectColourAt(0.5f * (xl + xr), 0.5f * (yb + yt), s.horizontal.colours[h] + s.vertical.colours[v], 3.0f);
            ++checked;
        }
    EXPECT_GT(checked, 3);

    // Whatever model-view the caller had, twice over, is there afterwards.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.1f, -0.2f, 0.0f);
    glRotatef(10.0f, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    const GlState before = callerState(0);
    stripes::drawRotatedStripes(true, 0.4f, 1.5707964f);
    stripes::drawRotatedStripes(false, -0.7f, 0.3f);
    const GlState after = GlState::read();
    EXPECT_EQ(after.modelView, before.modelView);
    EXPECT_EQ(after.projection, before.projection);
    // After the call the mode is MODELVIEW rather than the caller's PROJECTION. Blending is off,
    // with factors (ONE, ONE) left behind.
    EXPECT_EQ(after.matrixMode, GL_MODELVIEW);
    EXPECT_FALSE(after.blend);
    EXPECT_EQ(after.blendSrc, GL_ONE);
    EXPECT_EQ(after.blendDst, GL_ONE);
    EXPECT_EQ(after.binding, before.binding);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // A depth of 1 means every push inside the two calls was matched by a pop.
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(currentColour(), stripes::rotatedStripesFor(false, -0.7f, 0.3f).vertical.colours.back());
}

// -------------------------------------------------------------- shape grids

// The pixel at a point of cell (i, j) of an n x n grid, (u, v) in -1..1
// across the cell.
Vec2 inCell(int n, int i, int j, float u, float v) {
    // w is one cell's width. For example, n = 16, i = 0 and u = 0 give 0.125 * 0.5 - 1 = -0.9375,
    // the first cell's centre.
    const float w = 2.0f / static_cast<float>(n);
    return Vec2(w * (static_cast<float>(i) + 0.5f + 0.5f * u) - 1.0f, w * (static_cast<float>(j) + 0.5f + 0.5f * v) - 1.0f);
}

TEST_F(PatternsGl, SquareGrid47ShowsThePaletteInSquaresSizedByTheWave) {
    const GlState before = callerState(3);
    squaregrids::drawSquareGrid47(0.0f);
    EXPECT_EQ(GlState::read(), before);
    const auto& palette = squaregrids::squarePalette47();
    EXPECT_EQ(currentColour(), rgb(palette.back()));
    // Cell (i, j) uses palette entry 47 * i + j, and inCell takes i as the column and j as the
    // row.
    for (const auto& [i, j] : {std::pair{23, 23}, std::pair{23, 25}, std::pair{0, 46}, std::pair{40, 7}, std::pair{12, 31}}) {
        SCOPED_TRACE(testing::Message() << i << "," << j);
        const float size = squaregrids::squareSize47(i, j, 0.0f);
        const Vec3 c = rgb(palette[static_cast<std::size_t>(47 * i + j)]);
        const Vec2 centre = inCell(47, i, j, 0.0f, 0.0f);
        expectColourAt(centre.x, centre.y, c);
        // Inside the square near its corner; outside it towards the cell's corner.
        if (size > 0.5f) {
            const Vec2 in = inCell(47, i, j, 0.7f * size, 0.7f * size);
            expectColourAt(in.x, in.y, c);
        }
        // The out sample lies halfway between the square's edge and the cell's edge. Only squares
        // smaller than 0.7 leave a gap of at least 0.15 cell units there.
        if (size < 0.7f) {
            const Vec2 out = inCell(47, i, j, -0.5f * (1.0f + size), 0.5f * (1.0f + size));
            expectColourAt(out.x, out.y, Vec3(0.0f));
        }
    }
}

TEST_F(PatternsGl, SquareGrid20ShowsEachCellsColour) {
    const GlState before = callerState(0);
    squaregrids::drawSquareGrid20(1.3f);
    EXPECT_EQ(GlState::read(), before);
    const auto grid = squaregrids::squareGrid20(1.3f);
    for (const int k : {0, 19, 20, 211, 399}) {
        const auto& cell = grid.cells[static_cast<std::size_t>(k)];
        // Cell k lies in column k / 20 and row k % 20. For example, k = 211 is column 10, row 11.
        const Vec2 p = inCell(20, k / 20, k % 20, 0.0f, 0.0f);
        expectColourAt(p.x, p.y, rgb(cell.colour));
        // The near-corner sample at 0.95 lies outside the square only when the square is clearly
        // smaller than the cell.
        if (cell.size < 0.85f) {
            const Vec2 corner = inCell(20, k / 20, k % 20, 0.95f, -0.95f);
            expectColourAt(corner.x, corner.y, Vec3(0.0f));
        }
    }
}

TEST_F(PatternsGl, DiskAndTriangleGridsDrawTheirPalettes) {
    const GlState before = callerState(0);
    palettegrids::drawDiskGrid16(0.9f);
    EXPECT_EQ(GlState::read(), before);
    EXPECT_EQ(currentColour(), rgb(palettegrids::diskPalette16().back()));
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{7, 12}, std::pair{15, 15}}) {
        const Vec3 c = rgb(palettegrids::diskPalette16()[static_cast<std::size_t>(16 * i + j)]);
        const Vec2 centre = inCell(16, i, j, 0.0f, 0.0f), rim = inCell(16, i, j, 0.0f, 0.85f);
        // (0.75, 0.75) lies about 1.06 from the cell centre in cell half-widths, beyond a disk
        // that fills the cell.
        const Vec2 corner = inCell(16, i, j, 0.75f, 0.75f);  // outside the disk
        expectColourAt(centre.x, centre.y, c);
        expectColourAt(rim.x, rim.y, c);
        expectColourAt(corner.x, corner.y, Vec3(0.0f));
    }
    // The target is cleared so that disk pixels cannot leak into the triangle checks.
    glClear(GL_COLOR_BUFFER_BIT);
    palettegrids::drawTriangleGrid25(0.9f);
    EXPECT_EQ(currentColour(), rgb(palettegrids::trianglePalette25().back()));
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{13, 24}}) {
        const Vec3 c = rgb(palettegrids::trianglePalette25()[static_cast<std::size_t>(25 * i + j)]);
        // Only the lower-left part of each cell is filled, so a point in the upper right stays
        // black.
        const Vec2 lowerLeft = inCell(25, i, j, -0.5f, -0.5f), upperRight = inCell(25, i, j, 0.5f, 0.5f);
        expectColourAt(lowerLeft.x, lowerLeft.y, c);
        expectColourAt(upperRight.x, upperRight.y, Vec3(0.0f));
    }
}

TEST_F(PatternsGl, HueGridDrawsTheWorkingGridAsHslDisks) {
    // The random grid's colours, drawn at the beat the hue grid last saw: no
    // tick and no fade.
    randomgrids::fillRandomGrid(1234);
    musicMs = 2100.0f;  // 64 x beat = 14.72, not a whole tick
    // Storing the current beat as the last one seen means drawHueGrid sees no new tick and draws
    // the colours unfaded.
    randomgrids::gridParamCellB().replace(democlock::demoBeat(musicMs));
    const GlState before = callerState(0);
    huegrid::drawHueGrid();
    EXPECT_EQ(GlState::read(), before);
    EXPECT_EQ(randomgrids::gridParamCellB().read(), democlock::demoBeat(2100.0f));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 9}, std::pair{15, 15}}) {
        const auto hsl = randomgrids::randomGridColour(1234, x, y);
        // The shared grid holds HSL triples. They are converted to RGB only to predict the drawn
        // pixels.
        EXPECT_EQ(shapegrids::sharedCellGrid().read(x, y), hsl);
        const auto c = data::colorspaces::hslToRgb(hsl[0], hsl[1], hsl[2]);
        const Vec2 centre = inCell(16, x, y, 0.0f, 0.0f), corner = inCell(16, x, y, 0.8f, -0.8f);
        expectColourAt(centre.x, centre.y, Vec3(c[0], c[1], c[2]));
        expectColourAt(corner.x, corner.y, Vec3(0.0f));
    }
    // Both parameters are set back to zero, so later tests do not inherit this test's grid state.
    randomgrids::gridParamCellA().replace(0.0f);
    randomgrids::gridParamCellB().replace(0.0f);
}

TEST_F(PatternsGl, AnArrayIndexErrorLeavesNoPrimitiveOpen) {
    for (shapegrids::SmallShape shape : {shapegrids::SmallShape::SmallDisk, shapegrids::SmallShape::SmallSquare}) {
        // A full 400-cell grid is built and then truncated, so rendering runs past the end of the
        // cells it has.
        shapegrids::ShapeGrid<shapegrids::RGB> grid = squaregrids::squareGrid20(0.0f);
        grid.cells.resize(250);  // cells 250 .. 399 missing
        try {
            shapegrids::renderSmallShapesRgb(shape, grid);
            ADD_FAILURE() << "no error for a missing cell";
        } catch (const failure::ErrorReport& e) {
            EXPECT_STREQ(e.what(), "Error in array index");
        }
        // Inside glBegin/glEnd these calls would be errors themselves.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The centre pixel stays black, so the failing call drew nothing there.
        expectColourAt(0.0f, 0.0f, Vec3(0.0f));
    }
}

}  // namespace
