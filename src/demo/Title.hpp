// The title part: two pictures of 16 beats each through the "title" program.
#pragma once

#include <string>

#include "util/Vectors.hpp"

namespace demo::title {

// 16 beats at 138 beats per minute, in ms.
constexpr float halfLengthMs = 6956.522f;

struct TitleParams {
    const char* texture;
    float hueOffset;
    float saturation;
    float lightness;
};

// The picture and the uniform values at demo time d (music position - 2000).
TitleParams titleParams(float d);

void renderTitle();
void titleQuad();
// A full-screen quad showing the w x h window of the named texture centred
// at (0.5 + cx, 0.5 + cy), upright, with whatever projection and program are
// current. Leaves that texture bound and 2D texturing off.
void drawTextureWindow(const std::string& name, float cx, float cy, float w, float h);
void drawTextureWindowPairs(const std::string& name, vectors::Vec2 centre, vectors::Vec2 size);

// Advances the global clock, then draws the title.
void titleFrame();

}  // namespace demo::title
