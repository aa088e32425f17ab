/*
 * Draws the title. titleParams splits the title time into two halves of halfLengthMs, with one
 * picture in each half; saturation rises and lightness pulses through each half. renderTitle
 * clears the screen, binds the picture and draws a full-screen quad through the "title" program.
 * drawTextureWindow shows a chosen window of a texture in the same way, using whatever program is
 * current.
 */
#include "demo/Title.hpp"

#include <cmath>

namespace demo::title {

TitleParams titleParams(float d) {
    // Example: d = 10000 picks the second picture, with dp ≈ 3043.5, x ≈ 0.4375 and saturation ≈
    // 0.547. A d past the second half keeps x above 1.
    bool first = d < halfLengthMs;
    float dp = first ? d : d - halfLengthMs;
    float x = dp / halfLengthMs;
    return {first ? "moire_tempfix.jpg" : "toven_final.jpg", 0.0f, x * 1.25f,
            std::fabs(std::sin(x * 50.265484f))};
}

}  // namespace demo::title

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "demo/DemoCommon.hpp"
#include "framework/Shaders.hpp"
#include "music/DemoClock.hpp"
#include "state/Clock.hpp"
#include "state/MusicLink.hpp"

namespace demo::title {

namespace shaders = framework::opengl::shaders;

void titleQuad() {
    // t = 1 goes to the bottom edge and t = 0 to the top edge.
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
}

void renderTitle() {
    float ms = globalstate::musicLink().positionMs();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    common::setupProjection();
    shaders::noShader();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Uses the same start offset as the title test in the frame driver.
    TitleParams p = titleParams(ms - democlock::demoStartOffsetMs);
    // The title sets only its own three uniforms: its sampler stays at unit 0.
    shaders::bindPicture(common::textureObject(p.texture));
    shaders::useShader("title");
    shaders::setUniformValue("title", "hue_offset", p.hueOffset);
    shaders::setUniformValue("title", "saturation", p.saturation);
    shaders::setUniformValue("title", "lightness", p.lightness);
    glBegin(GL_QUADS);
    titleQuad();
    glEnd();
    glDisable(GL_TEXTURE_2D);
    shaders::noShader();
}

void drawTextureWindow(const std::string& name, float cx, float cy, float w, float h) {
    glBindTexture(GL_TEXTURE_2D, common::textureObject(name));
    glEnable(GL_TEXTURE_2D);
    // Example: cx = 0 and w = 1 give s from 0 to 1, the full width.
    float s1 = (cx - w * 0.5f) + 0.5f, s2 = (cx + w * 0.5f) + 0.5f;
    float t1 = (cy - h * 0.5f) + 0.5f, t2 = (cy + h * 0.5f) + 0.5f;
    glBegin(GL_QUADS);
    glTexCoord2f(s1, t1);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(s1, t2);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(s2, t2);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(s2, t1);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void drawTextureWindowPairs(const std::string& name, vectors::Vec2 centre, vectors::Vec2 size) {
    drawTextureWindow(name, centre.x, centre.y, size.x, size.y);
}

void titleFrame() {
    globalstate::updateClock();
    renderTitle();
}

}  // namespace demo::title
