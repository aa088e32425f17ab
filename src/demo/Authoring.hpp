// Authoring and preview tools: a quad drawn from recorded parameters, a
// marker disk shown while authoring inside the play range, and the loop that
// plays the play range over and over. The demo's timeline calls none of them.
#pragma once

#include <array>

#include "state/GlobalState.hpp"
#include "util/Vectors.hpp"

namespace demo::authoring {

// The preview quad: colour hslToRgb(h, s, 0.2 + 0.8 l) from "hsl" and the
// corners (x -+ d, y -+ d), d = size * 0.5 + 0.5, from "pos" and "size";
// parameters without values count as 0.0.
struct PreviewQuad {
    std::array<float, 3> colour;
    std::array<vectors::Vec2, 4> corners;  // lower left, lower right, upper right, upper left
};
PreviewQuad previewQuad();

// The disk is shown while the authoring flag is set and the beat of the
// music position lies in [from, to).
bool diskShown(float ms, bool authoring, globalstate::PlayRange range);

// True once the music position has reached the end of the play range.
bool pastPlayRange(float ms, globalstate::PlayRange range);

// Clears colour and depth and draws the preview quad in the picture
// projection, scaled by 0.9.
void previewParameterQuads();

// A red disk of radius 0.065 at (0.75, 0.45), in the picture projection with
// no program, when diskShown holds for the music position now.
void drawDisk();

// Ends the process (status 0) on a quit request, else loopPlayRange.
void editStep();

// Once the music has passed the end of the play range: with the music paused,
// runs the parameter editor if the authoring flag is set, clears the flag,
// rewinds parameter playback to the range's start and seeks the music there.
void loopPlayRange();

// Identity on the modelview, then the projection matrix (left current).
void resetMatrices();

// The full-screen quad as its own GL_QUADS primitive.
void fullScreenQuadPrimitive();

}  // namespace demo::authoring
