// Drawing and timing helpers shared by the timeline, the scenes and the
// post-processing chain.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace demo::common {

// ceil(x) as a 32-bit integer; NaN gives 0 and values beyond the range
// saturate, so no float-to-int conversion is ever undefined. (The floor of
// the same kind is noise::floorToInt.)
std::int32_t ceilToInt32(float x);

// a mod m, the floored remainder (0 .. m-1 for m > 0).
std::int32_t floorMod(std::int32_t a, std::int32_t m);

// x^n for a whole n >= 0 by repeated squaring.
float wholePower(float x, int n);

// Each component c becomes floor(c * 10.5) * 0.095238097.
std::array<float, 4> quantizeColor(const std::function<std::array<float, 4>(float)>& f, float x);

// The beat at a music position, ((ms - 2000) * 138) / 60000 in single
// precision.
float beatAtMs(float ms);

// The noise value for the music position ms: entry ceil((ms - 2000) * rate).
float noiseJitterAt(float ms, float rate);
float noiseJitter(float rate);

// The pulse factor k and the scale s of the growth mask at main-part beat b.
struct AlphaPulse {
    float k;
    float s;
};
AlphaPulse growingAlphaPulse(float b);

// The text of a framebuffer status, or nullptr for "complete" and for
// statuses that have no text.
const char* framebufferStatusText(unsigned status);

std::uint32_t packColorRGB(float c1, float c2, float c3);

// GL helpers.

// The GL texture object of a registered texture (an error report if the
// name is not registered).
unsigned textureObject(const std::string& name);
void setupProjection();
void fullScreenQuad();
void drawGrowingIntoAlpha(float timeScale, float t);
void perspectiveSetup(float fov, std::pair<float, float> nearFar);
void checkFramebufferStatus(const std::string& label);
float getBeat();  // beatAtMs of the music position now

}  // namespace demo::common
