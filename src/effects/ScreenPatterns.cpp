/*
 * Carries out the GL side of the screen patterns: thin state switches, emitters for batches of
 * coloured shapes and for full-screen quads, and the noise overlay. Each draw computes its texture
 * coordinates or colours as plain values first and only then opens a primitive.
 */
#include "effects/ScreenPatterns.hpp"

#include <cmath>
#include <cstdint>

#include "framework/Texturing.hpp"
#include "state/Clock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"
#include "util/Noise.hpp"

namespace screenpatterns {

void blendOn() { glEnable(GL_BLEND); }
void blendOff() { glDisable(GL_BLEND); }
void texture2DOn() { glEnable(GL_TEXTURE_2D); }
void texture2DOff() { glDisable(GL_TEXTURE_2D); }
void bindTexture2D(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }
void depthTestOff() { glDisable(GL_DEPTH_TEST); }
void cullFaceOff() { glDisable(GL_CULL_FACE); }

// Shape k uses vertices k n to (k + 1) n - 1, so vertices must hold at least colours.size() x n
// entries; one primitive per shape stops strip, fan or polygon modes from joining shapes.
void drawShapesEach(GLenum mode, const ColouredShapes& shapes) {
    const std::size_t n = shapes.verticesPerShape;
    for (std::size_t k = 0; k < shapes.colours.size(); ++k) {
        const Vec3& c = shapes.colours[k];
        glColor3f(c.x, c.y, c.z);
        glBegin(mode);
        for (std::size_t v = k * n; v < (k + 1) * n; ++v) glVertex2f(shapes.vertices[v].x, shapes.vertices[v].y);
        glEnd();
    }
}

// One primitive for every shape suits only modes whose shapes stand apart, such as GL_QUADS or
// GL_TRIANGLES; each colour call comes before its shape's vertices.
void drawShapesTogether(GLenum mode, const ColouredShapes& shapes) {
    const std::size_t n = shapes.verticesPerShape;
    glBegin(mode);
    for (std::size_t k = 0; k < shapes.colours.size(); ++k) {
        const Vec3& c = shapes.colours[k];
        glColor3f(c.x, c.y, c.z);
        for (std::size_t v = k * n; v < (k + 1) * n; ++v) glVertex2f(shapes.vertices[v].x, shapes.vertices[v].y);
    }
    glEnd();
}

std::array<Vec2, 4> quadTexCoords(float u, float v, float span) {
    // Matched with unitSquareCorners, (-1, -1) gets (u, v + span) and (-1, 1) gets (u, v), so v
    // grows toward the bottom of the screen.
    return {Vec2(u, v + span), Vec2(u, v), Vec2(u + span, v), Vec2(u + span, v + span)};
}

// frac drops the whole part, so offsets 2.25 and 0.25 give the same coordinates.
std::array<Vec2, 4> screenQuadTexCoords(float u, float v) { return quadTexCoords(misc::frac(u), misc::frac(v), 1.0f); }

void drawUnitSquare() {
    for (const Vec2& corner : unitSquareCorners) glVertex2f(corner.x, corner.y);
}

void drawColoredScreen(Vec3 colour) {
    texture2DOff();
    glColor3f(colour.x, colour.y, colour.z);
    glBegin(GL_QUADS);
    drawUnitSquare();
    glEnd();
}

namespace {

// One GL_QUADS primitive over the screen, a texture coordinate before each corner.
void texturedUnitSquare(const std::array<Vec2, 4>& texCoords) {
    glBegin(GL_QUADS);
    for (std::size_t k = 0; k < 4; ++k) {
        glTexCoord2f(texCoords[k].x, texCoords[k].y);
        glVertex2f(unitSquareCorners[k].x, unitSquareCorners[k].y);
    }
    glEnd();
}

}  // namespace

void drawTexturedScreenQuad(GLuint texture, float u, float v) {
    const std::array<Vec2, 4> texCoords = screenQuadTexCoords(u, v);
    texture2DOn();
    bindTexture2D(texture);
    texturedUnitSquare(texCoords);
    texture2DOff();
}

void drawTexturedScreenQuad(GLuint texture, Vec2 offset) { drawTexturedScreenQuad(texture, offset.x, offset.y); }

void drawNamedTextureQuad(float red, float green, float blue, const std::string& name, float u, float v) {
    glColor3f(red, green, blue);
    const GLuint texture = framework::opengl::texturing::getTexture(name).texObject;
    drawTexturedScreenQuad(texture, u, v);
}

void drawNamedTextureQuad(Vec3 colour, const std::string& name, Vec2 offset) {
    drawNamedTextureQuad(colour.x, colour.y, colour.z, name, offset.x, offset.y);
}

void drawNamedTextureWhite(const std::string& name, Vec2 offset) { drawNamedTexture(Vec3(1.0f), name, offset); }

GLuint getNoiseTexture() { return globalstate::noiseTexture().read(); }

JitteredOverlay jitteredOverlayAt(float ms, Vec3 colour, float spread, float brightness) {
    JitteredOverlay o;
    o.colour = Vec3(brightness * colour.x, brightness * colour.y, brightness * colour.z);
    // Example: with sinceStart 0 the indices are 333 and 517; each millisecond moves the vertical
    // index by one and the horizontal by about 3.7.
    const float sinceStart = ms - globalstate::demoStartOffsetMs;
    o.verticalIndex = roundHalfEven(sinceStart + 333.0f);
    o.horizontalIndex = roundHalfEven(sinceStart * 3.7f + 517.0f);
    const float j1 = noise::noiseTable()[o.verticalIndex & 0xFFFF];
    const float j2 = noise::noiseTable()[o.horizontalIndex & 0xFFFF];
    // Spread 0.5 gives span 2.0 and spread 1 gives 0; the masks above keep negative or large
    // indices within 0 to 65535.
    const float span = (1.0f - spread) * 4.0f;
    o.texCoords = quadTexCoords(j2, j1, span);
    return o;
}

void drawJitteredOverlay(Vec3 colour, float spread, float brightness) {
    // Reading the position once gives the colour and both origins the same moment.
    const float ms = globalstate::musicLink().positionMs();
    const GLuint texture = getNoiseTexture();
    const JitteredOverlay o = jitteredOverlayAt(ms, colour, spread, brightness);
    texture2DOn();
    bindTexture2D(texture);
    glColor3f(o.colour.x, o.colour.y, o.colour.z);
    texturedUnitSquare(o.texCoords);
    blendOff();
}

void drawJitteredOverlayWhite(float spread, float brightness) { drawJitteredOverlay(Vec3(1.0f), spread, brightness); }

}  // namespace screenpatterns
