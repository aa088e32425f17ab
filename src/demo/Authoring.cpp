/*
 * Authoring helpers that read the music position, the authoring flag and the play range from the
 * global state. previewQuad, diskShown and pastPlayRange only compute from recorded parameters or
 * the values passed in. editStep checks for quit and then loops the play range through
 * pastPlayRange. The GL routines draw with the fixed-function pipeline, drawDisk only when
 * diskShown holds.
 */
#include "demo/Authoring.hpp"

#include <epoxy/gl.h>

#include <cmath>

#include "demo/DemoCommon.hpp"
#include "framework/Base.hpp"
#include "framework/Shaders.hpp"
#include "music/DemoClock.hpp"
#include "state/Clock.hpp"
#include "state/MusicLink.hpp"
#include "state/ParamEdits.hpp"
#include "state/Recording.hpp"
#include "util/ColorSpaces.hpp"

namespace demo::authoring {

namespace gs = globalstate;

PreviewQuad previewQuad() {
    // Each lookup asks for a fixed count of values, so the indexes used below stay in range.
    const auto hsl = recording::paramValuesPadded("hsl", 3);
    const auto pos = recording::paramValuesPadded("pos", 2);
    const float size = recording::paramValuesPadded("size", 1)[0];
    const float x = pos[0], y = pos[1];
    // For example, size 0 gives d = 0.5, a unit square centred on pos, and size 1 gives d = 1.
    const float d = size * 0.5f + 0.5f;
    // The lightness maps [0, 1] to [0.2, 1.0], so l = 0 still gives a visible colour.
    return PreviewQuad{data::colorspaces::hslToRgb(hsl[0], hsl[1], 0.2f + 0.8f * hsl[2]),
                       {vectors::Vec2{x - d, y - d}, vectors::Vec2{x + d, y - d}, vectors::Vec2{x + d, y + d},
                        vectors::Vec2{x - d, y + d}}};
}

bool diskShown(float ms, bool authoring, gs::PlayRange range) {
    if (!authoring) return false;
    const float beat = democlock::demoBeat(ms);
    // For the range (8, 16), beat 8 shows the disk and beat 16 does not. A NaN beat fails both
    // comparisons, so the disk is shown.
    return !(beat < range.first || beat >= range.second);
}

// True once ms reaches beatsToMs(to) + 2000, the range's end shifted by the 2000 ms before beat 0.
// A NaN ms also gives true.
bool pastPlayRange(float ms, gs::PlayRange range) { return !(ms - 2000.0f < gs::beatsToMs(range.second)); }

void loopPlayRange() {
    const float ms = gs::musicLink().positionMs();
    const gs::PlayRange range = gs::playRangeCell().read();
    if (!pastPlayRange(ms, range)) return;
    // The editor, the flag change, the playback rewind and the seek all happen while the music is
    // stopped.
    gs::withMusicPaused([&] {
        // The flag is cleared whether or not the editor ran, so the disk stays hidden on the next
        // pass through the range.
        if (gs::authoringFlagCell().read()) gs::editParams();
        gs::authoringFlagCell().replace(false);
        gs::setPlayRange(range.first, range.second);
        // Back to the range's start as the beat clock counts it: 2000 ms
        // past the start of the music for beat 0.
        gs::seekToBeat(range.first);
    });
}

void editStep() {
    // The quit check comes first, so a quit request ends the process before any loop or seek.
    if (framework::opengl::base::isQuitRequested()) framework::opengl::base::exitDemo();
    loopPlayRange();
}

// GL. Each routine leaves the state it sets: the projection and modelview
// matrices, the current colour, and (through setupProjection) depth writes
// and the depth test off; drawDisk also leaves no program current.

void previewParameterQuads() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const PreviewQuad quad = previewQuad();
    common::setupProjection();
    // The scale follows setupProjection, so it shrinks the quad toward the origin to 90% of its
    // size.
    glScalef(0.9f, 0.9f, 0.9f);
    glColor3f(quad.colour[0], quad.colour[1], quad.colour[2]);
    glBegin(GL_QUADS);
    for (const vectors::Vec2& corner : quad.corners) glVertex2f(corner.x, corner.y);
    glEnd();
}

void drawDisk() {
    const float ms = gs::musicLink().positionMs();
    const bool authoring = gs::authoringFlagCell().read();
    const gs::PlayRange range = gs::playRangeCell().read();
    if (!diskShown(ms, authoring, range)) return;
    common::setupProjection();
    framework::opengl::shaders::clearCurrentShader();
    // The framework's shader record is cleared and program 0 is bound, so the plain red colour
    // below reaches the fan.
    glUseProgram(0);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(0.75f, 0.45f);
    // 33 rim vertices at angles 0 to 2π in steps of π/16. i = 32 repeats the point of i = 0 and
    // closes the fan.
    for (int i = 0; i <= 32; ++i) {
        const float a = static_cast<float>(i) * 3.1415927f / 16.0f;
        glVertex2f(0.75f + 0.065f * std::cos(a), 0.45f + 0.065f * std::sin(a));
    }
    glEnd();
}

void resetMatrices() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
}

void fullScreenQuadPrimitive() {
    glBegin(GL_QUADS);
    common::fullScreenQuad();
    glEnd();
}

}  // namespace demo::authoring
