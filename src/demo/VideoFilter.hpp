// The video filter scene: a graded, zooming background picture, a field of
// tinted stripes and the growth mask in the alpha channel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace demo::videofilter {

struct WindUniforms {
    float windSat, windLit;
    float centerX, centerY;
    float radiusX, radiusY;
};

struct VideoFilterParams {
    float b, fb, w;
    std::int32_t n, bar;
    const char* background;
    const char* program;
    float boostHue, saturateF, desaturateF, lightenF, delightenF;
    bool wind;  // program is "desaturate_wind"
    float zoom, driftP, driftQ;
    // Texture coordinates of the four vertices at (-1,-1), (-1,1), (1,1), (1,-1).
    std::array<std::array<float, 2>, 4> quadTexCoords;
    bool stripes;     // 64 <= n < 288
    bool growthMask;  // 32 <= n < 288
    float growthTimeScale;
};

float permute(std::int32_t i);
float pulseAlpha(float x);

VideoFilterParams videoFilterParams(float t);

// The wind uniforms for the 16-beat position w and the four jitter values.
WindUniforms windUniforms(float w, float j1, float j2, float j3, float j4);

struct StripeParams {
    float thetaDegrees;
    float translateX, translateY;
    float r, g, b, alpha;
};
StripeParams stripeParams(float t);

void renderVideoFilter(float t);
void drawJitteredQuads(float t);
void stripeField();

}  // namespace demo::videofilter
