#include "demo/DemoCommon.hpp"

#include "util/Noise.hpp"

#include "util/Misc.hpp"

#include <cmath>
#include <limits>

namespace demo::common {

namespace {
std::int32_t saturate(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}
}  // namespace

std::int32_t ceilToInt32(float x) { return saturate(std::ceil(x)); }

std::int32_t floorMod(std::int32_t a, std::int32_t m) { return ((a % m) + m) % m; }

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

std::array<float, 4> quantizeColor(const std::function<std::array<float, 4>(float)>& f, float x) {
    std::array<float, 4> y = f(x);
    for (float& c : y) c = static_cast<float>(noise::floorToInt(c * 10.5f)) * 0.095238097f;
    return y;
}

float noiseJitterAt(float ms, float rate) {
    std::int32_t i = ceilToInt32((ms - 2000.0f) * rate);
    return noise::noiseTable()[static_cast<std::uint32_t>(i) & 0xFFFFu];
}

AlphaPulse growingAlphaPulse(float t) {
    float b = (t * 0.001f) / 0.43478259f;
    std::int32_t n = noise::floorToInt(b);
    float k = n < 32 ? 0.104f
            : n < 96 ? 0.117f
            : n < 128 ? 0.13f
            : n < 160 ? 0.143f
            : n < 192 ? 0.156f
            : n < 288 ? 0.182f
                      : 0.13f;
    return {k, k * (1.0f - misc::frac(b)) + 1.1f};
}

const char* framebufferStatusText(unsigned status) {
    switch (status) {
        case 0x8CD6: return "FramebufferIncomplete IncompleteAttachment";
        case 0x8CD7: return "FramebufferIncomplete IncompleteMissingAttachment";
        case 0x8CD9: return "FramebufferIncomplete IncompleteDimensions";
        case 0x8CDA: return "FramebufferIncomplete IncompleteFormats";
        case 0x8CDB: return "FramebufferIncomplete IncompleteDrawBuffer";
        case 0x8CDC: return "FramebufferIncomplete IncompleteReadBuffer";
        case 0x8CDD: return "FramebufferUnsupported";
        default: return nullptr;
    }
}

std::uint32_t packColorRGB(float c1, float c2, float c3) {
    auto byte = [](float c) { return static_cast<std::uint32_t>(saturate(std::nearbyint(c * 255.0f))); };
    return byte(c1) + byte(c2) * 256u + byte(c3) * 65536u;
}

}  // namespace demo::common

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "effects/Growing.hpp"
#include "framework/Projection.hpp"
#include "framework/Shaders.hpp"
#include "state/MusicLink.hpp"
#include "util/Failure.hpp"

namespace demo::common {

namespace projection = framework::opengl::projection;

void setupProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    projection::resetMatrix(projection::orthoProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
}

void fullScreenQuad() {
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
}

float noiseJitter(float rate) { return noiseJitterAt(globalstate::musicLink().positionMs(), rate); }

void drawGrowingIntoAlpha(float timeScale, float t) {
    setupProjection();
    float b = (t * 0.001f) / 0.43478259f;
    AlphaPulse pulse = growingAlphaPulse(t);
    glScalef(pulse.s, pulse.s, pulse.s);
    framework::opengl::shaders::clearCurrentShader();
    glUseProgram(0);
    glColor4f(0.0f, 0.0f, 0.0f, 0.3f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    float u = misc::frac(b / 4.0f);
    const float pi = 3.14159265f;
    float phase = u + std::sin(8.0f * pi * u) / (10.0f * pi);
    growing::drawGrowing(timeScale, noise::floorToInt(b / 4.0f), phase);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void perspectiveSetup(float fov, std::pair<float, float> nearFar) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    projection::perspectiveProjection(fov, nearFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

void checkFramebufferStatus(const std::string& label) {
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return;
    const char* text = framebufferStatusText(status);
    if (!text) failure::errorReport("checkFramebufferStatus: should not happen");
    failure::printLine(label + " " + text);
}

float beatAtMs(float ms) { return ((ms - 2000.0f) * 138.0f) / 60000.0f; }

float getBeat() { return beatAtMs(globalstate::musicLink().positionMs()); }

}  // namespace demo::common

#include "framework/Texturing.hpp"

namespace demo::common {

unsigned textureObject(const std::string& name) {
    return framework::opengl::texturing::getTexture(name).texObject;
}

}  // namespace demo::common
