/*
 * Draws the background picture of the main part, with colour, zoom and drift that change on every
 * beat. videoFilterParams turns main-part time into the picture, the program, the colour uniforms,
 * a texture rectangle and switches for the stripes and the growth mask. renderVideoFilter clears,
 * draws the picture as a full-screen quad, sets the wind uniforms only when the wind program is
 * current, and then draws the stripes and the growth mask. In beats 128-287 the picture and drift
 * change on every beat; elsewhere the picture changes per 4-beat bar and the drift follows bar
 * parity.
 */
#include "demo/VideoFilter.hpp"

#include "demo/DemoCommon.hpp"
#include "music/DemoClock.hpp"
#include "util/Failure.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <cmath>

namespace demo::videofilter {

namespace {

using common::floorMod;
using noise::floorToInt;

struct StepRow {
    float k, d, g, s;
};

// For each beat range: k is the hue gain over a beat, d is the fall of delighten_f, g is the zoom
// and drift gain outside beats 128-287, and s is the growth time scale.
StepRow stepRow(std::int32_t n) {
    if (n < 32) return {0.05f, 0.3f, 0.7f, 0.0f};
    if (n < 96) return {0.07f, 0.4f, 0.8f, 1.1f};
    if (n < 128) return {0.10f, 0.5f, 0.9f, 1.2f};
    if (n < 160) return {0.14f, 0.57f, 0.0f, 1.3f};
    if (n < 192) return {0.17f, 0.64f, 0.0f, 1.4f};
    if (n < 288) return {0.27f, 0.7f, 0.0f, 1.5f};
    return {0.08f, 0.4f, 0.8f, 0.0f};
}

}  // namespace

// Only 0-3 are valid; callers pass floorMod(..., 4), and any other value is a fatal error.
float permute(std::int32_t i) {
    switch (i) {
        case 0: return 0.2f;
        case 1: return 0.7f;
        case 2: return 0.45f;
        case 3: return 0.95f;
        default:
            failure::fatalError("demo:(1281,6)-(1284,18): Non-exhaustive patterns in function permute");
    }
}

// Ranges from 0 to 0.25; with x = frac(beat) * 3.1415 it rises and falls once per beat.
float pulseAlpha(float x) { return 0.25f * std::fabs(std::sin(x)); }

VideoFilterParams videoFilterParams(float t) {
    VideoFilterParams p{};
    p.b = democlock::mainPartBeat(t);
    p.n = floorToInt(p.b);
    p.bar = floorToInt(democlock::mainPartBeat(t) * 0.25f);
    p.fb = misc::frac(p.b);
    p.w = misc::frac(p.b * 0.0625f);
    const std::int32_t n = p.n;
    const bool perBeat = n >= 128 && n < 288;

    if (!perBeat) {
        p.background = floorMod(p.bar, 2) == 0 ? "background2_2048_1280.jpg" : "background3_2048_1280.jpg";
    } else {
        static const char* const four[] = {"background2_2048_1280.jpg", "background3_2048_1280.jpg",
                                           "background1_2048_1280_flipped.jpg", "background5_2048_1280.jpg"};
        p.background = four[floorMod(n, 4)];
    }

    // Wind runs in bars 4-7 of every 8, before beat 288.
    p.wind = floorMod(p.bar, 8) >= 4 && n < 288;
    p.program = p.wind ? "desaturate_wind" : "desaturate";

    const StepRow row = stepRow(n);
    // Inside the per-beat window the bar shifts the hue order. Example: n = 130 and bar 32 give
    // index 2, so boostHue is 0.45 plus fb times 0.14.
    std::int32_t i = perBeat ? floorMod(n + p.bar, 4) : floorMod(n, 4);
    p.boostHue = permute(i) + p.fb * row.k;
    p.saturateF = 1.5f;
    p.desaturateF = 0.2f;
    p.lightenF = 1.1f;
    p.delightenF = 0.7f - p.fb * row.d;

    const float fb = p.fb;
    if (!perBeat) {
        // Before beat 32 (g = 0.7) the zoom shrinks from 1.5 to 0.8 over each beat.
        p.zoom = 1.5f - row.g * fb;
        if (floorMod(p.bar, 2) == 0) {
            p.driftP = (fb * 0.01f) * row.g;
            p.driftQ = (fb * 0.007f) * row.g;
        } else {
            p.driftP = -((fb * 0.011f) * row.g);
            p.driftQ = (fb * 0.005f) * row.g;
        }
    } else {
        // Example at b = 128: fb = 0 gives (0.52 * 0.8 + 1) * 2 = 2.832, and fb near 1 gives about
        // 1.232. The swing grows as b nears 288.
        p.zoom = ((0.52f - fb) * (((p.b - 128.0f) / 160.0f) * 1.2f + 0.8f) + 1.0f) * 2.0f;
        switch (floorMod(n, 4)) {
            case 0: p.driftP = -0.018f * fb; p.driftQ = -0.007f * fb; break;
            case 1: p.driftP = 0.018f * fb; p.driftQ = 0.007f * fb; break;
            case 2: p.driftP = -0.018f * fb; p.driftQ = 0.007f * fb; break;
            default: p.driftP = 0.018f * fb; p.driftQ = -0.007f * fb; break;
        }
    }
    // Example: zoom 1.5 gives insets a = 0.03 and c = 0.0375, so before drift the window spans s
    // 0.0375-0.9625 and t 0.03-0.97.
    const float a = p.zoom * 0.02f, c = p.zoom * 0.025f;
    const float P = p.driftP, Q = p.driftQ;
    // The order matches the positions in renderVideoFilter. The vertex at (-1,-1) gets t = 1 - a,
    // so t runs downward on screen.
    p.quadTexCoords = {{{c + P, (1.0f - a) + Q}, {c + P, Q + a}, {(1.0f - c) + P, Q + a}, {(1.0f - c) + P, (1.0f - a) + Q}}};
    p.stripes = n >= 64 && n < 288;
    p.growthMask = n >= 32 && n < 288;
    p.growthTimeScale = row.s;
    return p;
}

WindUniforms windUniforms(float w, float j1, float j2, float j3, float j4) {
    float u = 2.0f * w - 1.0f;
    // This is the same bump as in rainbowParams: near 1 mid-phrase and near 0 at w = 0 and w = 1.
    // The wind saturation and lightness therefore fade in and out over each 16-beat phrase.
    float e = std::exp(5.0f - 5.0f / (1.00001f - u * u));
    float se = std::sqrt(e);
    float v = w - 0.5f;
    return {(j3 * 0.25f + 0.73f) * e,
            e * (j4 * 0.03f + 0.85f),
            (0.5f - se * (j1 * 0.08f)) + (w * 0.9f - 0.4f),
            (0.4f - (j2 * 0.05f) * se) + (v * v) * 1.5f,
            1.2f,
            1.0f};
}

StripeParams stripeParams(float t) {
    float b = democlock::mainPartBeat(t);
    float q = b * 0.25f;
    float fq = std::floor(q);
    std::int32_t bar = floorToInt(q);
    float u = q - fq;
    float theta = static_cast<float>(bar) * 2.4235988f +
                  (u + std::sin(u * 8.0f * 3.14159265f) / 4.5f / 3.14159265f) * 1.9f;
    // Computed in 64 bits before narrowing; the two noise values set the stripe shift for the
    // whole bar.
    std::vector<float> c = noise::noiseList(static_cast<std::int32_t>(7 * static_cast<std::int64_t>(bar) + 3), 2);
    float alpha = pulseAlpha(misc::frac(b) * 3.1415f);
    bool even = floorMod(floorToInt(b), 2) == 0;
    return {theta * 57.29578f, 2.0f * c[0] - 1.0f, 2.0f * c[1] - 1.0f, even ? 0.0f : 0.4f, 0.0f, even ? 0.4f : 0.0f,
            alpha};
}

}  // namespace demo::videofilter

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "framework/Shaders.hpp"
#include "util/Vectors.hpp"

namespace demo::videofilter {

namespace shaders = framework::opengl::shaders;

void stripeField() {
    glBegin(GL_QUADS);
    // Draws 67 bars, each 0.02 wide and 0.11 apart, reaching ±3.685 vertically.
    for (int i = -33; i <= 33; ++i) {
        float x = static_cast<float>(i) * 0.11f;
        glVertex2f(x + 0.01f, 3.685f);
        glVertex2f(x - 0.01f, 3.685f);
        glVertex2f(x - 0.01f, -3.685f);
        glVertex2f(x + 0.01f, -3.685f);
    }
    glEnd();
}

void drawJitteredQuads(float t) {
    common::setupProjection();
    shaders::noShader();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Alpha writes are masked, so the stripes leave the alpha channel to the growth mask drawn
    // after them.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glPushMatrix();
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    StripeParams s = stripeParams(t);
    glRotatef(s.thetaDegrees, 0.0f, 0.0f, 1.0f);
    glTranslatef(s.translateX, s.translateY, 0.0f);
    glColor4f(s.r, s.g, s.b, s.alpha);
    stripeField();
    // Restores the matrix mode read above before popping.
    glMatrixMode(static_cast<GLenum>(mode));
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
}

void renderVideoFilter(float t) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    VideoFilterParams p = videoFilterParams(t);
    const std::string prog = p.program;
    shaders::usePictureProgram(common::textureObject(p.background), prog);
    shaders::setUniformValue(prog, "boost_hue", p.boostHue);
    shaders::setUniformValue(prog, "saturate_f", p.saturateF);
    shaders::setUniformValue(prog, "desaturate_f", p.desaturateF);
    shaders::setUniformValue(prog, "lighten_f", p.lightenF);
    shaders::setUniformValue(prog, "delighten_f", p.delightenF);
    if (shaders::getCurrentShader() == std::optional<std::string>("desaturate_wind")) {
        float j1 = common::noiseJitter(73.2f);
        float j2 = common::noiseJitter(61.4f);
        float j3 = common::noiseJitter(83.4f);
        float j4 = common::noiseJitter(99.9f);
        WindUniforms w = windUniforms(p.w, j1, j2, j3, j4);
        shaders::setUniformValue(prog, "wind_sat", w.windSat);
        shaders::setUniformValue(prog, "wind_lit", w.windLit);
        shaders::setUniformValue(prog, "center", vectors::Vec2{w.centerX, w.centerY});
        shaders::setUniformValue(prog, "radius", vectors::Vec2{w.radiusX, w.radiusY});
    }
    static const float positions[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(p.quadTexCoords[static_cast<std::size_t>(i)][0], p.quadTexCoords[static_cast<std::size_t>(i)][1]);
        glVertex2f(positions[i][0], positions[i][1]);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    if (p.stripes) drawJitteredQuads(t);
    if (p.growthMask) common::drawGrowingIntoAlpha(p.growthTimeScale, t);
}

}  // namespace demo::videofilter
