/*
 * Blends the misztikum program over the finished picture. misztikumParams turns main-part time t
 * and the bar position x into a strength envelope, a time uniform and the corners of a texture
 * rectangle that turns about (0.5, 0.5). renderMisztikum draws these as a full-screen quad, then
 * turns off the program, texturing and blending.
 */
#include "demo/Misztikum.hpp"

#include <cmath>

namespace demo::misztikum {

MisztikumParams misztikumParams(float t, float x) {
    MisztikumParams p{};
    float a = x + 0.4f, r = 1.0f - x;
    // Strength is (x+0.4)^2 (1-x)^3 / 0.233. It is 0.687 at x = 0, peaks at about 0.798 at x =
    // 0.16 and reaches 0 at x = 1.
    p.strength = ((((a * a) * r) * r) * r) / 0.233f;
    p.time = t * 0.005f;
    float theta = t * 0.001f;
    // The half-axes are 0.35 and 0.21875 at an angle of t/1000 radians, so the rectangle turns
    // once about every 6283 ms.
    float ux = 0.35f * std::cos(theta), uy = 0.35f * std::sin(theta);
    float vx = 0.21875f * std::cos(theta + 1.5707964f), vy = 0.21875f * std::sin(theta + 1.5707964f);
    p.texCoords = {{{(0.5f - ux) - vx, (0.5f - uy) - vy},
                    {(0.5f + ux) - vx, (0.5f + uy) - vy},
                    {(0.5f + ux) + vx, (0.5f + uy) + vy},
                    {(0.5f - ux) + vx, (0.5f - uy) + vy}}};
    return p;
}

}  // namespace demo::misztikum

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "demo/DemoCommon.hpp"
#include "framework/Shaders.hpp"

namespace demo::misztikum {

namespace shaders = framework::opengl::shaders;

void renderMisztikum(float t, float x) {
    common::setupProjection();
    shaders::usePictureProgram(common::textureObject("saturalt_textura_2048-1.jpg"), "misztikum");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    MisztikumParams p = misztikumParams(t, x);
    shaders::setUniformValue("misztikum", "strength", p.strength);
    shaders::setUniformValue("misztikum", "time", p.time);
    static const float positions[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < 4; ++i) {
        glTexCoord2f(p.texCoords[i][0], p.texCoords[i][1]);
        glVertex2f(positions[i][0], positions[i][1]);
    }
    glEnd();
    shaders::noShader();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

}  // namespace demo::misztikum
