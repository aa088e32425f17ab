/*
 * Puts GL into each frame's starting state. beginFrame turns the scissor off and makes the texture
 * matrix current, so resetGLState's first identity load clears that matrix before the projection
 * and model-view ones.
 */
#include "framework/FrameReset.hpp"

#include "framework/Viewport.hpp"

namespace framework::opengl::framereset {

void resetGLState() {
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Every unit from 0 to 3 gets texturing off on all three targets, so a texture an effect left
    // enabled does not carry into the next frame.
    for (GLenum unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP}) {
            glDisable(target);
            viewport::setTextureWrap(target, GL_REPEAT);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    viewport::setLetterboxViewport();
}

void beginFrame() {
    viewport::disableScissor();
    glMatrixMode(GL_TEXTURE);
    resetGLState();
}

}  // namespace framework::opengl::framereset
