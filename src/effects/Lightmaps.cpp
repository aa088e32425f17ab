#include "effects/Lightmaps.hpp"

#include <epoxy/gl.h>

#include "effects/ScreenPatterns.hpp"
#include "framework/Framebuffer.hpp"
#include "framework/Shaders.hpp"
#include "framework/Texturing.hpp"
#include "state/Clock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

namespace lightmaps {

namespace framebuffer = framework::opengl::framebuffer;
namespace shaders = framework::opengl::shaders;
namespace texturing = framework::opengl::texturing;

const vectors::Mat4& lightmapProjection() {
    static const vectors::Mat4 m(vectors::Vec4(1.0f, 0.0f, 0.0f, 0.0f), vectors::Vec4(0.0f, 1.0f, 0.0f, 0.0f),
                                 vectors::Vec4(0.0f, 0.0f, -1.0f, 0.0f), vectors::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    return m;
}

float sinceStartMs(float ms) { return ms - globalstate::demoStartOffsetMs; }

NoiseIndices noiseOffsetIndices(float t) {
    // Two's-complement low 16 bits, taken in unsigned arithmetic.
    auto low16 = [](std::int32_t n) { return static_cast<std::uint32_t>(n) & 0xFFFFu; };
    return {low16(screenpatterns::roundHalfEvenInt32(t + 333.0f)),
            low16(screenpatterns::roundHalfEvenInt32(t * 3.7f + 517.0f))};
}

vectors::Vec2 noiseLayerOffset(float t) {
    const NoiseIndices i = noiseOffsetIndices(t);
    const float* table = noise::noiseTable();
    return {table[i.u], table[i.v]};
}

vectors::Vec2 subtractLayerOffset(float t) {
    return {misc::frac(t * 0.0001f), misc::frac(0.3f - t * 0.00017f)};
}

namespace {

LayerQuad layerQuad(vectors::Vec2 o, float n) {
    return {{{{o.x, o.y + n}, {-1.0f, -1.0f}},
             {{o.x, o.y}, {-1.0f, 1.0f}},
             {{o.x + n, o.y}, {1.0f, 1.0f}},
             {{o.x + n, o.y + n}, {1.0f, -1.0f}}}};
}

}  // namespace

LayerQuad noiseQuad(vectors::Vec2 offset) { return layerQuad(offset, 4.0f); }
LayerQuad subtractionQuad(vectors::Vec2 offset) { return layerQuad(offset, 1.0f); }

// ---- GL ---------------------------------------------------------------------

namespace {

// Fills whichever of the two target cells is still empty with a new RGBA8
// texture of lightmapSize. Level 0 only, so the framebuffer is complete with
// it attached. The caller's 2D binding on the active unit is kept.
void ensureLightmapTargets() {
    auto& first = globalstate::lightmapTexCell();
    auto& second = globalstate::lightmapTexCell2();
    if (first.isFilled() && second.isFilled()) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (auto* cell : {&first, &second})
        if (!cell->isFilled())
            cell->store(texturing::newColorTexture2D(lightmapSize.width, lightmapSize.height, 4));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

void drawQuad(const LayerQuad& quad) {
    glBegin(GL_QUADS);
    for (const QuadVertex& v : quad) {
        glTexCoord2f(v.texCoord.x, v.texCoord.y);
        glVertex2f(v.position.x, v.position.y);
    }
    glEnd();
}

void drawNoiseLayer(float gain, float t) {
    const GLuint noiseTex = globalstate::noiseTexture().read();
    screenpatterns::texture2DOn();
    screenpatterns::bindTexture2D(noiseTex);
    screenpatterns::blendOn();
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(gain, gain, gain);
    drawQuad(noiseQuad(noiseLayerOffset(t)));
    screenpatterns::blendOff();
}

void drawSubtractedLayer(GLuint texture, float t) {
    screenpatterns::texture2DOn();
    screenpatterns::bindTexture2D(texture);
    screenpatterns::blendOn();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE);
    drawQuad(subtractionQuad(subtractLayerOffset(t)));
    screenpatterns::blendOff();
    glBlendEquation(GL_FUNC_ADD);
}

}  // namespace

void renderIntoLightmap(float noiseGain, bool secondTarget, const std::optional<std::string>& subtractTexture,
                        const DrawContent& drawContent) {
    // Before any GL call: an unknown name must leave the caller's state as
    // it was, and the targets must exist before they are attached.
    std::optional<GLuint> subtracted;
    if (subtractTexture) subtracted = texturing::getTexture(*subtractTexture).texObject;
    ensureLightmapTargets();

    screenpatterns::cullFaceOff();
    GLint saved[4] = {};
    glGetIntegerv(GL_VIEWPORT, saved);
    glViewport(0, 0, lightmapSize.width, lightmapSize.height);
    screenpatterns::depthTestOff();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&lightmapProjection()[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const GLuint fbo = globalstate::renderFramebuffer().read();
    const GLuint target = (secondTarget ? globalstate::lightmapTexCell2() : globalstate::lightmapTexCell()).read();
    // Binds fbo, attaches the target with no depth buffer, checks, draws and
    // binds framebuffer 0 again.
    framebuffer::drawIntoFramebuffer(fbo, target, 0, std::string(screenpatterns::lightmapStatusLabel), [&] {
        shaders::noShader();
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1.0f, 1.0f, 1.0f);
        drawContent();
        const float ms = globalstate::musicLink().positionMs();
        // A program the content left in use must not shade the layers.
        shaders::noShader();
        const float t = sinceStartMs(ms);
        if (noiseGain > 0.0f) drawNoiseLayer(noiseGain, t);
        if (subtracted) drawSubtractedLayer(*subtracted, t);
        screenpatterns::texture2DOff();
        glViewport(saved[0], saved[1], saved[2], saved[3]);
    });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

}  // namespace lightmaps
