// The title part: two pictures of 16 beats each through the "title" program.
#pragma once

#include <string>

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
void drawTextureWindow(const std::string& name, float cx, float cy, float w, float h);

}  // namespace demo::title
