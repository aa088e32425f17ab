// Drawing and timing helpers shared by the timeline, the scenes and the
// post-processing chain.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "util/ColorSpaces.hpp"
#include "util/Vectors.hpp"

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
// The same four values as a Vec4, from a colour function giving a Vec4.
vectors::Vec4 quantizeColorVec4(const std::function<vectors::Vec4(float)>& f, float x);

// The noise value for the music position ms: entry ceil((ms - 2000) * rate).
float noiseJitterAt(float ms, float rate);
float noiseJitter(float rate);

// Jitter at the fixed rate 77.3: the value at entry k = ceil((ms - 2000) *
// 77.3), and the list of the count values at k + 1 .. k + count (empty for
// a count below 1), each index taken AND 0xFFFF.
constexpr float fixedJitterRate = 77.3f;
float fixedRateJitterAt(float ms);
std::vector<float> fixedRateJitterListAt(float ms, std::int32_t count);
float fixedRateJitter();
std::vector<float> fixedRateJitterList(std::int32_t count);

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
// perspectiveSetup with the planes (0.1, 20.0), and with that and fov 35.
constexpr std::pair<float, float> fixedNearFar{0.1f, 20.0f};
constexpr float defaultFov = 35.0f;
void perspectiveSetupFixed(float fov);
void perspectiveSetupDefault();
float getBeat();  // democlock::demoBeat of the music position now

// The current GL colour: a plain (r, g, b) by glColor3f, with alpha by
// glColor4f; a colour of any colour space by its RGB form.
void plainColor(const data::colorspaces::Triple& rgb);
void plainColorAlpha(const data::colorspaces::Triple& rgb, float alpha);
template <data::colorspaces::ColorSpace C>
void colorFromSpace(const C& colour) {
    plainColor(toRGB(colour).unRGB);
}
template <data::colorspaces::ColorSpace C>
void colorFromSpaceAlpha(const C& colour, float alpha) {
    plainColorAlpha(toRGB(colour).unRGB, alpha);
}

}  // namespace demo::common
