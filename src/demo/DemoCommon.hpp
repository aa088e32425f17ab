// Drawing and timing helpers shared by the timeline, the scenes and the
// post-processing chain.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/Framebuffer.hpp"
#include "framework/Projection.hpp"
#include "util/Conversions.hpp"

namespace demo::common {

// The framebuffer status check and the picture's 2D set-up belong to the
// framework; the demo keeps its names for them.
using framework::opengl::framebuffer::checkFramebufferStatus;
using framework::opengl::framebuffer::framebufferStatusText;
using framework::opengl::projection::setupProjection;

// ceil(x) as a 32-bit integer; NaN gives 0 and values beyond the range
// saturate (the shared conversion; its floor is noise::floorToInt).
using conversions::ceilToInt32;

// a mod m, the floored remainder (0 .. m-1 for m > 0).
std::int32_t floorMod(std::int32_t a, std::int32_t m);

// x^n for a whole n >= 0 by repeated squaring.
float wholePower(float x, int n);

// One component quantized: floor(c * 10.5) * 0.095238097.
float quantizeStep(float c);

// The four components of f(x) (a Vec4 or four floats), each quantized.
template <class ColourOf>
std::array<float, 4> quantizeColor(const ColourOf& f, float x) {
    const auto y = f(x);
    return {quantizeStep(y[0]), quantizeStep(y[1]), quantizeStep(y[2]), quantizeStep(y[3])};
}

// The noise value for the music position ms: entry ceil((ms - 2000) * rate).
float noiseJitterAt(float ms, float rate);
float noiseJitter(float rate);

// The pulse factor k and the scale s of the growth mask at main-part beat b.
struct AlphaPulse {
    float k;
    float s;
};
AlphaPulse growingAlphaPulse(float b);

std::uint32_t packColorRGB(float c1, float c2, float c3);

// GL helpers.

// The GL texture object of a registered texture (an error report if the
// name is not registered).
unsigned textureObject(const std::string& name);
void fullScreenQuad();
void drawGrowingIntoAlpha(float timeScale, float t);
void perspectiveSetup(float fov, std::pair<float, float> nearFar);
float getBeat();

}  // namespace demo::common
