/*
 * Runs a frame's steps through one framebuffer object and two textures that trade roles, and draws
 * the last step into the window. renderWithPostprocess reads the framebuffer, both textures and
 * the depth renderbuffer from global state. Inside drawIntoFramebuffer it hands the pair to
 * doAllPostprocessingFrom, which attaches a target for each step, binds the other texture on unit
 * 0 and calls runPostprocessStep. The pass functions only select a shader and set its uniforms, so
 * they take effect as a PostProcess setup run after the chain has bound the picture.
 */
#include "effects/Postprocess.hpp"

#include "framework/Base.hpp"
#include "framework/Framebuffer.hpp"
#include "framework/Projection.hpp"
#include "framework/Shaders.hpp"
#include "framework/Viewport.hpp"
#include "state/GlobalState.hpp"
#include "util/Failure.hpp"
#include "util/Vectors.hpp"
#include "util/TextForm.hpp"

#include <cstdio>
#include <string>
#include <utility>

namespace postprocess {

namespace framebuffer = framework::opengl::framebuffer;
namespace shaders = framework::opengl::shaders;
namespace viewport = framework::opengl::viewport;

// Every pass multiplies its vertical step by this, so (0.01, 0.01) reaches the shader as (0.01,
// 0.016); aspectInset measures window ratios against it.
const float dvAspect = static_cast<float>(8.0 / 5.0);

namespace {

// The targets keep the size they were created with, so an off-screen step
// covers the whole of its target even after the window has changed size.
// The size is read from the target just bound on GL_TEXTURE_2D (both
// targets have the same size).
Action targetViewport() {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    return [width, height] {
        glViewport(0, 0, width, height);
        viewport::disableScissor();
    };
}

}  // namespace

void renderWithPostprocess(const std::vector<PostprocessStep>& steps) {
    // Returning here skips the global reads and the framebuffer bind; doAllPostprocessingFrom
    // stops the program on an empty list.
    if (steps.empty()) return;
    GLuint fbo = globalstate::renderFramebuffer().read();
    GLuint a = globalstate::postTargetA().read();
    GLuint b = globalstate::postTargetB().read();
    GLuint depth = globalstate::depthRenderbuffer().read();
    framebuffer::drawIntoFramebuffer(fbo, a, depth, "renderWithPostprocess1",
                                     [&] { doAllPostprocessingFrom(a, b, steps); });
}

void doAllPostprocessingFrom(GLuint first, GLuint second, const std::vector<PostprocessStep>& steps,
                             std::size_t from) {
    // Reached only for an empty tail, which keeps the loop's last iteration the one that draws
    // into the window.
    if (from >= steps.size())
        failure::fatalError("Postprocess:(242,0)-(294,61): Non-exhaustive patterns in function doAllPostprocessing'");
    const GLuint depth = globalstate::depthRenderbuffer().read();
    for (std::size_t i = from; i < steps.size(); ++i) {
        const PostprocessStep& step = steps[i];
        // The last step, of either kind, goes to the default framebuffer with the letterbox
        // viewport and reads second, the latest picture; a one-step list takes only this branch.
        if (i + 1 == steps.size()) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            framebuffer::checkFramebufferStatus("doAllPostprocessing/last");
            glActiveTextureARB(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, second);
            viewport::setTextureWrap(GL_TEXTURE_2D, GL_CLAMP);
            runPostprocessStep(step, viewport::setLetterboxViewport);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            return;
        }
        // A pass writes into first without depth and reads second, and the swap makes its output
        // the new second; a scene render writes into second with depth attached and does not swap.
        // Example with (A, B) and [render, blur, copy]: render into B; blur reads B, writes A,
        // pair becomes (B, A); copy is last and shows A.
        const bool pass = std::holds_alternative<PostProcess>(step);
        const GLuint written = pass ? first : second;
        const GLuint read = pass ? second : first;
        framebuffer::attachTargets(written, pass ? 0 : depth);
        framebuffer::checkFramebufferStatus("doAllPostprocessing/many");
        // The picture is read on unit 0: select it rather than rely on
        // whichever unit an earlier step left active.
        glActiveTextureARB(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, read);
        viewport::setTextureWrap(GL_TEXTURE_2D, GL_CLAMP);
        // targetViewport is called after the bind above, so it takes its size from the texture
        // just bound.
        runPostprocessStep(step, targetViewport());
        if (pass) std::swap(first, second);
    }
}

void doAllPostprocessing(std::pair<GLuint, GLuint> targets, const std::vector<PostprocessStep>& steps) {
    doAllPostprocessingFrom(targets.first, targets.second, steps);
}

void runPostprocessStep(const PostprocessStep& step, const Action& viewportAction) {
    if (const auto* scene = std::get_if<NormalRender>(&step)) {
        viewportAction();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        scene->render();
        return;
    }
    const auto& pass = std::get<PostProcess>(step);
    // setupProjection replaces both matrices, so they are saved here and reloaded at the end for
    // later scene renders; the matrix mode is left at GL_MODELVIEW.
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glActiveTextureARB(GL_TEXTURE0);
    framework::opengl::projection::setupProjection();
    // With depth testing and depth writes off, the quad covers the whole target and leaves depth
    // untouched; both are restored afterwards, as a scene render expects.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    viewportAction();
    pass.setup();
    drawPassQuad();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
}

// Texture (0, 0) lands on corner (-1, -1) and (1, 1) on (1, 1), so the picture fills the viewport
// upright.
void drawPassQuadVertices() {
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
}

void drawPassQuad() {
    glBegin(GL_QUADS);
    drawPassQuadVertices();
    glEnd();
}

void copyPass() {
    shaders::useShader("copy");
    shaders::setUniformValue("copy", "tex", 0);
}

void alphaMultiplyPass() {
    shaders::useShader("alpha_multiply");
    shaders::setUniformValue("alpha_multiply", "tex", 0);
}

void rainbowPowerPass(float x, float y, float power) {
    shaders::useShader("rainbow_power");
    shaders::setUniformValue("rainbow_power", "tex", 0);
    shaders::setUniformValue("rainbow_power", "center", vectors::Vec2{x, y});
    shaders::setUniformValue("rainbow_power", "power", power);
}

void rainbowPowerPass(vectors::Vec2 center, float power) { rainbowPowerPass(center.x, center.y, power); }

// d = 1 gives dx 0.004 and dy 0.004 x 1.6 = 0.0064.
void navisPass(float, float factor, float d) {
    shaders::useShader("navis");
    shaders::setUniformValue("navis", "tex", 0);
    shaders::setUniformValue("navis", "factor", factor);
    shaders::setUniformValue("navis", "dx", 0.004f * d);
    shaders::setUniformValue("navis", "dy", (0.004f * d) * dvAspect);
}

void navisPass(float factor, float d) { navisPass(0.0f, factor, d); }

void blur16bPass(float fade, float dx, float dy) {
    shaders::useShader("blur16b");
    shaders::setUniformValue("blur16b", "tex", 0);
    shaders::setUniformValue("blur16b", "dv", vectors::Vec2{dx, dy * dvAspect});
    shaders::setUniformValue("blur16b", "fade", fade);
}

void blur16bPass(float fade, vectors::Vec2 dv) { blur16bPass(fade, dv.x, dv.y); }

void blur16bPass(float dx, float dy) { blur16bPass(1.0f, dx, dy); }

void blur16bPass(vectors::Vec2 dv) { blur16bPass(dv.x, dv.y); }

void blur8Pass(float dx, float dy) {
    shaders::useShader("blur8");
    shaders::setUniformValue("blur8", "tex", 0);
    shaders::setUniformValue("blur8", "dv", vectors::Vec2{dx, dy * dvAspect});
}

void blur8Pass(vectors::Vec2 dv) { blur8Pass(dv.x, dv.y); }

void rgbPass(float dx, float dy) {
    shaders::useShader("rgb");
    shaders::setUniformValue("rgb", "tex", 0);
    shaders::setUniformValue("rgb", "dv", vectors::Vec2{dx, dy * dvAspect});
}

void rgbPass(vectors::Vec2 dv) { rgbPass(dv.x, dv.y); }

void blur16bMixPass(float dry, float wet, float dx, float dy) {
    shaders::useShader("blur16b_mix");
    shaders::setUniformValue("blur16b_mix", "tex", 0);
    shaders::setUniformValue("blur16b_mix", "mixwith", 1);
    shaders::setUniformValue("blur16b_mix", "dv", vectors::Vec2{dx, dy * dvAspect});
    shaders::setUniformValue("blur16b_mix", "dry", dry);
    shaders::setUniformValue("blur16b_mix", "wet", wet);
}

void blur16bMixPass(float dry, float wet, vectors::Vec2 dv) { blur16bMixPass(dry, wet, dv.x, dv.y); }

// A 2.0 window gives s = (1 - 0.8) x 0.5 = 0.1 from each side; a 1.25 window gives t = (1 -
// 0.78125) x 0.5 = 0.109375 from top and bottom; exactly 1.6 gives none.
Inset aspectInset(float r) {
    if (dvAspect < r) return {(1.0f - dvAspect / r) * 0.5f, 0.0f};
    if (r == dvAspect) return {0.0f, 0.0f};
    return {0.0f, (1.0f - r / dvAspect) * 0.5f};
}

void drawAspectQuad() {
    auto size = framework::opengl::base::getWindowSize();
    float r = static_cast<float>(size.width) / static_cast<float>(size.height);
    Inset in = aspectInset(r);
    failure::printLine(textform::shown(std::pair{in.s, in.t}));
    glBegin(GL_QUADS);
    glTexCoord2f(in.s, 1.0f - in.t);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f - in.s, 1.0f - in.t);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f - in.s, in.t);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(in.s, in.t);
    glVertex2f(-1.0f, -1.0f);
    glEnd();
}

}  // namespace postprocess
