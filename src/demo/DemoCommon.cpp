/*
 * Numeric helpers shared by the demo (floored modulo, whole powers, colour quantisation, noise
 * jitter tied to the music position, the growth pulse, colour packing) and thin fixed-function GL
 * wrappers for projection, colour and primitives. The *At functions take a music position. Their
 * unsuffixed twins read musicLink's position now and pass it on.
 */
#include "demo/DemoCommon.hpp"

#include "music/DemoClock.hpp"
#include "util/Noise.hpp"

#include "util/Misc.hpp"

#include <cmath>

namespace demo::common {

// For example, floorMod(-3, 5): -3 % 5 = -3, plus 5 is 2, and 2 % 5 = 2.
std::int32_t floorMod(std::int32_t a, std::int32_t m) { return ((a % m) + m) % m; }

// For n = 5: acc = x, x becomes x², n = 2. Then x becomes x⁴, n = 1, and the result is x⁴ * x.
float wholePower(float x, int n) {
    // The same multiplications, in the same order, as squaring from the top.
    if (n <= 0) return 1.0f;
    float acc = 1.0f;
    bool haveAcc = false;
    while (true) {
        if (n == 1) return haveAcc ? x * acc : x;
        if (n % 2 == 1) {
            acc = haveAcc ? x * acc : x;
            haveAcc = true;
        }
        x = x * x;
        n /= 2;
    }
}

// For example, c = 1 gives floor(10.5) = 10 and 0.952, and c = 0.5 gives floor(5.25) = 5 and
// 0.476.
float quantizeStep(float c) { return static_cast<float>(noise::floorToInt(c * 10.5f)) * 0.095238097f; }

vectors::Vec4 quantizeColorVec4(const std::function<vectors::Vec4(float)>& f, float x) {
    const auto q = quantizeColor(f, x);
    return {q[0], q[1], q[2], q[3]};
}

float noiseJitterAt(float ms, float rate) {
    std::int32_t i = ceilToInt32((ms - democlock::demoStartOffsetMs) * rate);
    // The index goes through uint32 and is masked, so a position before the offset wraps: i = -1
    // reads entry 0xFFFF.
    return noise::noiseTable()[static_cast<std::uint32_t>(i) & 0xFFFFu];
}

float fixedRateJitterAt(float ms) { return noiseJitterAt(ms, fixedJitterRate); }

std::vector<float> fixedRateJitterListAt(float ms, std::int32_t count) {
    std::uint32_t k = static_cast<std::uint32_t>(ceilToInt32((ms - democlock::demoStartOffsetMs) * fixedJitterRate));
    return noise::noiseList(static_cast<std::int32_t>(k + 1u), count);
}

AlphaPulse growingAlphaPulse(float t) {
    float b = democlock::mainPartBeat(t);
    std::int32_t n = noise::floorToInt(b);
    // The factor steps with the whole beat. For example, beat 100.7 gives n = 100 and k = 0.13.
    float k = n < 32 ? 0.104f
            : n < 96 ? 0.117f
            : n < 128 ? 0.13f
            : n < 160 ? 0.143f
            : n < 192 ? 0.156f
            : n < 288 ? 0.182f
                      : 0.13f;
    // s falls within each beat from k + 1.1 toward 1.1. For example, b = 100.25 gives 0.13 * 0.75
    // + 1.1 = 1.1975.
    return {k, k * (1.0f - misc::frac(b)) + 1.1f};
}

std::uint32_t packColorRGB(float c1, float c2, float c3) {
    // Each channel rounds to nearest-even and red takes the low byte. For example, (1, 0, 0) packs
    // to 255 and (0, 0, 1) packs to 16711680.
    auto byte = [](float c) { return static_cast<std::uint32_t>(conversions::nearestEvenToInt32(c * 255.0f)); };
    return byte(c1) + byte(c2) * 256u + byte(c3) * 65536u;
}

}  // namespace demo::common

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "effects/Growing.hpp"
#include "framework/Projection.hpp"
#include "framework/Shaders.hpp"
#include "state/MusicLink.hpp"

namespace demo::common {

namespace projection = framework::opengl::projection;

void fullScreenQuad() {
    // Only the corner vertices, in the order (-1,-1), (-1,1), (1,1), (1,-1). The caller must
    // already be inside glBegin.
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
}

float noiseJitter(float rate) { return noiseJitterAt(globalstate::musicLink().positionMs(), rate); }

float fixedRateJitter() { return fixedRateJitterAt(globalstate::musicLink().positionMs()); }

std::vector<float> fixedRateJitterList(std::int32_t count) {
    return fixedRateJitterListAt(globalstate::musicLink().positionMs(), count);
}

void drawGrowingIntoAlpha(float timeScale, float t) {
    setupProjection();
    float b = democlock::mainPartBeat(t);
    AlphaPulse pulse = growingAlphaPulse(t);
    glScalef(pulse.s, pulse.s, pulse.s);
    framework::opengl::shaders::noShader();
    glColor4f(0.0f, 0.0f, 0.0f, 0.3f);
    // Only the alpha channel is written, with alpha 0.3. The colour mask is reopened to all four
    // channels afterwards.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    float u = misc::frac(b / 4.0f);
    const float pi = 3.14159265f;
    // A wobble of amplitude 1/(10π) ≈ 0.0318 that vanishes at every quarter of the four-beat
    // cycle. For example, u = 0.0625 gives phase ≈ 0.094.
    float phase = u + std::sin(8.0f * pi * u) / (10.0f * pi);
    // The index of the four-beat group: beat 9 gives 2.
    growing::drawGrowing(timeScale, noise::floorToInt(b / 4.0f), phase);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void perspectiveSetup(float fov, std::pair<float, float> nearFar) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    projection::perspectiveProjection(fov, nearFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Leaves depth writes and the depth test on with GL_LESS, and the modelview matrix current.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

void perspectiveSetupFixed(float fov) { perspectiveSetup(fov, fixedNearFar); }

void perspectiveSetupDefault() { perspectiveSetupFixed(defaultFov); }

float getBeat() { return democlock::demoBeat(globalstate::musicLink().positionMs()); }

void plainColor(const data::colorspaces::Triple& rgb) { glColor3f(rgb[0], rgb[1], rgb[2]); }

void plainColorAlpha(const data::colorspaces::Triple& rgb, float alpha) {
    glColor4f(rgb[0], rgb[1], rgb[2], alpha);
}

}  // namespace demo::common

#include "framework/Texturing.hpp"

namespace demo::common {

unsigned textureObject(const std::string& name) {
    // Only the GL texture object of the registered texture is returned.
    return framework::opengl::texturing::getTexture(name).texObject;
}

}  // namespace demo::common
