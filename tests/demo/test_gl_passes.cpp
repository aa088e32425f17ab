// The demo's own programs on the real driver, each drawn over a small picture
// of varied texels into a target of the same size (texel for pixel), and the
// deformation texture the noise scene uploads.
#include "test_gl_fixture.hpp"

#include "demo/NoiseScene.hpp"
#include "effects/Postprocess.hpp"
#include "framework/Shaders.hpp"
#include "state/GlobalState.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace shaders = framework::opengl::shaders;
namespace ns = demo::noisescene;

constexpr int W = 16, H = 10;

// Makes a W×H RGBA8 texture with nearest filtering, so a sample returns one texel unmixed with its
// neighbours. An empty vector passes a null pointer, which allocates storage with undefined
// contents; this is how the render target is made. The new texture stays bound on the active unit.
GLuint newTexture(const std::vector<std::uint8_t>& rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.empty() ? nullptr : rgba.data());
    return t;
}

class GlPasses : public testing::Test {
protected:
    void SetUp() override {
        // Starting the demo first gives a current context and the demo's shader registry, which
        // every GL call below needs.
        demogl::ensureDemoStarted();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The channels vary with x, y and their product, so a pass that drops, swaps or
                // scales a channel changes some texels. For example, x=3, y=2 gives red 53, green
                // 53, blue (222+11)%256=233 and alpha 39+58+7=104. The largest red is 15*16+5=245
                // and the largest green is 9*25+3=228, so neither wraps.
                input.push_back(static_cast<std::uint8_t>(x * 16 + 5));
                input.push_back(static_cast<std::uint8_t>(y * 25 + 3));
                input.push_back(static_cast<std::uint8_t>((x * y * 37 + 11) % 256));
                input.push_back(static_cast<std::uint8_t>((x * 13 + y * 29 + 7) % 256));
            }
        inputTexture = newTexture(input);
        outputTexture = newTexture({});
        // The output texture is attached as the only colour buffer. The ASSERT in SetUp stops the
        // test before any draw if the driver rejects the framebuffer.
        glGenFramebuffersEXT(1, &fbo);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, outputTexture, 0);
        ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
        // Rebinding the window framebuffer leaves nothing bound for tests that do not use this
        // fixture.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    void TearDown() override {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glDeleteFramebuffersEXT(1, &fbo);
        glDeleteTextures(1, &inputTexture);
        glDeleteTextures(1, &outputTexture);
        // Clearing the current program means the next test starts with none current.
        shaders::noShader();
    }

    // The input on unit 0, identity matrices, then setup (which makes a
    // program current and sets its uniforms), then the pass quad.
    std::vector<std::uint8_t> draw(const std::function<void()>& setup) {
        // Blending is off so the pass overwrites the undefined target instead of mixing with it.
        // The depth test is off because the target has no depth attachment. Identity matrices stop
        // matrices left by earlier tests from moving the quad.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        glViewport(0, 0, W, H);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, inputTexture);
        glEnable(GL_TEXTURE_2D);
        setup();
        postprocess::drawPassQuad();
        glDisable(GL_TEXTURE_2D);
        // 16*10*4 = 640 bytes in the same row order and layout as input, so the two vectors
        // compare directly.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(W * H * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        // Unbinding the framebuffer and the program lets the next draw or test begin from the
        // window framebuffer with no program.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        shaders::noShader();
        return out;
    }

    // The program must be current before glUniform calls, so useShader comes first. "tex" = 0
    // matches the unit that draw binds the input to. Both "desaturate" and "desaturate_wind" take
    // these grading uniforms.
    static void grading(const char* program) {
        shaders::useShader(program);
        glUniform1i(shaders::lookupUniform(program, "tex"), 0);
        glUniform1f(shaders::lookupUniform(program, "boost_hue"), 0.3f);
        glUniform1f(shaders::lookupUniform(program, "saturate_f"), 1.5f);
        glUniform1f(shaders::lookupUniform(program, "desaturate_f"), 0.2f);
        glUniform1f(shaders::lookupUniform(program, "lighten_f"), 1.1f);
        glUniform1f(shaders::lookupUniform(program, "delighten_f"), 0.55f);
    }

    // This relies on grading leaving "desaturate_wind" current, so the wind uniforms below land in
    // the same program.
    static void windGrading(float windSat, float windLit) {
        grading("desaturate_wind");
        glUniform1f(shaders::lookupUniform("desaturate_wind", "wind_sat"), windSat);
        glUniform1f(shaders::lookupUniform("desaturate_wind", "wind_lit"), windLit);
        glUniform2f(shaders::lookupUniform("desaturate_wind", "center"), 0.4f, 0.6f);
        glUniform2f(shaders::lookupUniform("desaturate_wind", "radius"), 1.2f, 1.0f);
    }

    std::vector<std::uint8_t> input;
    GLuint inputTexture = 0, outputTexture = 0, fbo = 0;
};

// Byte 3 of each texel is alpha, and the input's alphas vary, so 255 everywhere shows the pass
// writes it. The inequality shows the pass changed the picture at all.
TEST_F(GlPasses, DesaturateWritesAlphaOne) {
    auto out = draw([] { grading("desaturate"); });
    for (std::size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 255) << "texel " << i / 4;
    EXPECT_NE(out, input);
}

// Zero wind strengths must reduce to plain desaturate within one rounding step per byte. Non-zero
// strengths must change the result.
TEST_F(GlPasses, DesaturateWindWithoutWindEqualsDesaturate) {
    auto plain = draw([] { grading("desaturate"); });
    auto calm = draw([] { windGrading(0.0f, 0.0f); });
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_NEAR(calm[i], plain[i], 1) << "byte " << i;
    auto windy = draw([] { windGrading(0.9f, 0.88f); });
    EXPECT_NE(windy, plain);
}

TEST_F(GlPasses, RainbowPowerOneLeavesThePicture) {
    // Power 1.0 must give the input back exactly, while 0.98 must change it.
    EXPECT_EQ(draw([] { postprocess::rainbowPowerPass(0.33f, 0.23f, 1.0f); }), input);
    EXPECT_NE(draw([] { postprocess::rainbowPowerPass(0.33f, 0.23f, 0.98f); }), input);
}

TEST_F(GlPasses, VideofilterWithZeroRowsLeavesThePicture) {
    // The row callback returns a zero vector for every row, and the result must match the input
    // byte for byte.
    auto out = draw([] { ns::deformPass([](float) { return ns::Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }); });
    EXPECT_EQ(out, input);
}

// Each colour channel must equal channel × alpha / 255 within one step. For texel (3,2), red 53
// and alpha 104 give 21.6, so 21 or 22 passes.
TEST_F(GlPasses, AlphaMultiplyMultipliesColourByAlpha) {
    auto out = draw(postprocess::alphaMultiplyPass);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const double a = input[i + 3] / 255.0;
        for (std::size_t k = 0; k < 3; ++k)
            ASSERT_NEAR(out[i + k], input[i + k] * a, 1.0) << "texel " << i / 4 << " channel " << k;
    }
}

TEST(GlNoiseScene, DeformationTextureHoldsTheComputedRows) {
    demogl::ensureDemoStarted();
    // This test uses the demo's own picture size, not W×H: one deformation texel per picture row.
    const int rows = demogl::pictureSize().height;
    struct Case {
        float t;
        bool resting;
    } cases[] = {{41847.824f, false}, {43695.652f, false}, {44000.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Unit 0 is made active before rendering, so the check below shows that rendering ends
        // with unit 0 active again.
        glActiveTexture(GL_TEXTURE0);
        ns::renderNoiseScene(c.t);

        GLint active = 0, program = 0, deform = -1;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(static_cast<GLuint>(program), *shaders::lookupProgramObject("videofilter"));
        glGetUniformiv(static_cast<GLuint>(program), shaders::lookupUniform("videofilter", "deform"), &deform);
        EXPECT_EQ(deform, 1);

        // Texture bindings are per unit, so unit 1 must be active to read the binding that the
        // deform sampler (set to 1 above) uses.
        glActiveTexture(GL_TEXTURE1);
        GLint bound = 0, width = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), globalstate::deformTexture().read());
        glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
        // ASSERT stops the case before glGetTexImage writes width×4 bytes into a buffer sized for
        // rows.
        ASSERT_EQ(width, rows);
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(rows) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // Unit 0 and no program are restored before the next case renders.
        glActiveTexture(GL_TEXTURE0);
        shaders::noShader();

        ns::NoiseFrame f = ns::noiseFrame(c.t);
        // The expected texels are recomputed on the CPU from the same frame, and the match must be
        // exact.
        EXPECT_EQ(texels, ns::deformTexels(rows, [&f](float v) { return ns::noiseRowColour(f, v); }));
        const bool allZero = std::all_of(texels.begin(), texels.end(), [](std::uint8_t b) { return b == 0; });
        EXPECT_EQ(allZero, c.resting);
    }
}

// ---- uniforms of every pass form ----------------------------------------------------

struct UniformValue {
    // The uniform's name as the program declares it.
    const char* name;
    // True for an integer or sampler uniform, which is set and read back with the integer calls.
    bool isInt;
    std::vector<float> values;  // one, or two for a 2-vector
};

// One pass call with the program it must leave current and the exact uniform values it must have
// set there.
struct PassCase {
    const char* what;
    std::function<void()> pass;
    const char* program;
    std::vector<UniformValue> expected;
};

// Sets every uniform of the case to a value no pass sets, runs the pass, and
// reads each back from the program it made current. Gives one line per
// difference, none when the pass set exactly the expected values.
std::string uniformMismatches(const PassCase& c) {
    // The sentinels are 3 for integers and -7 for floats. A uniform the pass does not set keeps
    // its sentinel and is reported. An expected value equal to a sentinel would go unnoticed, and
    // no case here uses one.
    std::ostringstream out;
    const GLuint program = *shaders::lookupProgramObject(c.program);
    // glUniform writes to the current program, so it is made current only to set the sentinels.
    glUseProgram(program);
    for (const UniformValue& u : c.expected) {
        GLint at = shaders::lookupUniform(c.program, u.name);
        if (u.isInt) glUniform1i(at, 3);
        else if (u.values.size() == 2) glUniform2f(at, -7.0f, -7.0f);
        else glUniform1f(at, -7.0f);
    }
    // With no program current, the pass must make its own program current; this is checked right
    // after it runs.
    glUseProgram(0);

    c.pass();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Both GL's current program and the registry's current name must agree with the case.
    if (static_cast<GLuint>(current) != program || shaders::getCurrentShader() != std::optional<std::string>(c.program))
        out << c.what << ": program " << c.program << " is not current\n";
    for (const UniformValue& u : c.expected) {
        GLint at = shaders::lookupUniform(c.program, u.name);
        // Two floats give room for a 2-vector read. Only the first values.size() entries are
        // compared.
        GLfloat got[2] = {0.0f, 0.0f};
        if (u.isInt) {
            GLint v = -1;
            glGetUniformiv(program, at, &v);
            got[0] = static_cast<float>(v);
        } else {
            glGetUniformfv(program, at, got);
        }
        // Exact float equality, so each expected value must be what the pass computes in single
        // precision.
        for (std::size_t k = 0; k < u.values.size(); ++k)
            if (got[k] != u.values[k])
                out << c.what << ": " << u.name << "[" << k << "] = " << got[k] << " instead of " << u.values[k] << "\n";
    }
    shaders::noShader();
    return out.str();
}

using postprocess::dvAspect;
using vectors::Vec2;

// The vertical step reaches the program times 1.6 (0.5 -> 0.8), the
// horizontal one unchanged; a vector form sets what its two-float form sets.
TEST(GlPassUniforms, VectorAndFloatFormsOfTheLinkedPasses) {
    demogl::ensureDemoStarted();
    const UniformValue tex{"tex", true, {0.0f}};
    // The blur8 negative case shows that negative steps scale the same way: -0.25 × 1.6 = -0.4.
    const UniformValue dv{"dv", false, {0.25f, 0.8f}};
    const PassCase cases[] = {
        {"copy", postprocess::copyPass, "copy", {tex}},
        {"alpha multiply", postprocess::alphaMultiplyPass, "alpha_multiply", {tex}},
        {"rainbow floats", [] { postprocess::rainbowPowerPass(0.33f, 0.23f, 0.98f); }, "rainbow_power",
         {tex, {"center", false, {0.33f, 0.23f}}, {"power", false, {0.98f}}}},
        {"rainbow Vec2", [] { postprocess::rainbowPowerPass(Vec2{0.33f, 0.23f}, 0.98f); }, "rainbow_power",
         {tex, {"center", false, {0.33f, 0.23f}}, {"power", false, {0.98f}}}},
        {"blur16b fade floats", [] { postprocess::blur16bPass(0.5f, 0.25f, 0.5f); }, "blur16b",
         {tex, dv, {"fade", false, {0.5f}}}},
        {"blur16b fade Vec2", [] { postprocess::blur16bPass(0.5f, Vec2{0.25f, 0.5f}); }, "blur16b",
         {tex, dv, {"fade", false, {0.5f}}}},
        {"blur16b floats", [] { postprocess::blur16bPass(0.25f, 0.5f); }, "blur16b", {tex, dv, {"fade", false, {1.0f}}}},
        {"blur16b Vec2", [] { postprocess::blur16bPass(Vec2{0.25f, 0.5f}); }, "blur16b",
         {tex, dv, {"fade", false, {1.0f}}}},
        {"blur16b zero", [] { postprocess::blur16bPass(Vec2{0.0f, 0.0f}); }, "blur16b",
         {tex, {"dv", false, {0.0f, 0.0f}}, {"fade", false, {1.0f}}}},
        {"blur8 floats", [] { postprocess::blur8Pass(0.25f, 0.5f); }, "blur8", {tex, dv}},
        {"blur8 Vec2", [] { postprocess::blur8Pass(Vec2{0.25f, 0.5f}); }, "blur8", {tex, dv}},
        {"blur8 Vec2 negative", [] { postprocess::blur8Pass(Vec2{-1.5f, -0.25f}); }, "blur8",
         {tex, {"dv", false, {-1.5f, -0.4f}}}},
        {"rgb floats", [] { postprocess::rgbPass(0.25f, 0.5f); }, "rgb", {tex, dv}},
        {"rgb Vec2", [] { postprocess::rgbPass(Vec2{0.25f, 0.5f}); }, "rgb", {tex, dv}},
    };
    // A non-empty result prints every mismatch line in the failure message.
    for (const PassCase& c : cases) EXPECT_EQ(uniformMismatches(c), "");
}

// "navis" and "blur16b_mix" are not among the demo's programs: probe programs
// of those names are linked in a fresh copy of the test process, so the
// demo's registry in this one stays as the start-up made it.
std::string navisAndMixMismatches() {
    demogl::ensureDemoStarted();
    // Passes vertices straight to clip space along with texture coordinate 0, so the probe
    // programs need no matrices.
    const char* vertex =
        "#version 120\n"
        "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n";
    const char* navis =
        "#version 120\nuniform sampler2D tex;\nuniform float factor, dx, dy;\n"
        "void main() { gl_FragColor = texture2D(tex, gl_TexCoord[0].st + vec2(dx, dy)) * factor; }\n";
    const char* mix =
        "#version 120\nuniform sampler2D tex, mixwith;\nuniform vec2 dv;\nuniform float dry, wet;\n"
        "void main() { gl_FragColor = texture2D(tex, gl_TexCoord[0].st + dv) * dry"
        " + texture2D(mixwith, gl_TexCoord[0].st) * wet; }\n";
    // Building and linking add these names to the shader and program registries of the process
    // that runs this function.
    shaders::buildShaderPrograms({{"probe_pass", vertex}}, {{"navis", navis}, {"blur16b_mix", mix}});
    shaders::linkShaderPrograms({{"navis", {{"probe_pass"}, {"navis"}}},
                                 {"blur16b_mix", {{"probe_pass"}, {"blur16b_mix"}}}});

    const UniformValue tex{"tex", true, {0.0f}};
    // 2.0 is the last argument that every navis case passes. dy is the same step scaled by
    // dvAspect. The three-argument cases with 99 and -1 expect the same values, so their first
    // argument does not reach the uniforms.
    const float step = 0.004f * 2.0f;
    const std::vector<UniformValue> navisAtTwo = {
        tex, {"factor", false, {0.7f}}, {"dx", false, {step}}, {"dy", false, {step * dvAspect}}};
    // mixwith must be set to unit 1, and dv follows the same 1.6 scaling of the vertical step as
    // blur16b.
    const std::vector<UniformValue> mixed = {tex, {"mixwith", true, {1.0f}}, {"dv", false, {0.25f, 0.8f}},
                                             {"dry", false, {0.2f}}, {"wet", false, {0.9f}}};
    const PassCase cases[] = {
        {"navis three", [] { postprocess::navisPass(99.0f, 0.7f, 2.0f); }, "navis", navisAtTwo},
        {"navis three, other first", [] { postprocess::navisPass(-1.0f, 0.7f, 2.0f); }, "navis", navisAtTwo},
        {"navis two", [] { postprocess::navisPass(0.7f, 2.0f); }, "navis", navisAtTwo},
        {"navis two, no step", [] { postprocess::navisPass(0.7f, 0.0f); }, "navis",
         {tex, {"factor", false, {0.7f}}, {"dx", false, {0.0f}}, {"dy", false, {0.0f}}}},
        {"mix floats", [] { postprocess::blur16bMixPass(0.2f, 0.9f, 0.25f, 0.5f); }, "blur16b_mix", mixed},
        {"mix Vec2", [] { postprocess::blur16bMixPass(0.2f, 0.9f, Vec2{0.25f, 0.5f}); }, "blur16b_mix", mixed},
    };
    std::string all;
    for (const PassCase& c : cases) all += uniformMismatches(c);
    return all;
}

TEST(GlPassUniforms, NavisAndMixFormsWithProbePrograms) {
    // In the threadsafe style the child re-runs the test binary for this test alone. Its exit code
    // is 0 only when there are no mismatches, which are printed to stderr. The empty pattern
    // matches any output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string mismatches = navisAndMixMismatches();
            std::fputs(mismatches.c_str(), stderr);
            std::exit(mismatches.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
