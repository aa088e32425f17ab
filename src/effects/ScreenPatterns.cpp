#include "effects/ScreenPatterns.hpp"

#include <cstdint>
#include <cmath>

namespace screenpatterns {

std::int64_t roundHalfEven(float x) {
    // nearbyint rounds half to even in the default rounding mode.
    const float r = std::nearbyint(x);
    constexpr float limit = 9.2233720368547758e18f;  // 2^63
    if (!(r >= -limit && r < limit)) return 0;
    return static_cast<std::int64_t>(r);
}

std::int32_t roundHalfEvenInt32(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(roundHalfEven(x));
}

void blendOn() { glEnable(GL_BLEND); }
void blendOff() { glDisable(GL_BLEND); }
void texture2DOn() { glEnable(GL_TEXTURE_2D); }
void texture2DOff() { glDisable(GL_TEXTURE_2D); }
void bindTexture2D(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }
void depthTestOff() { glDisable(GL_DEPTH_TEST); }
void cullFaceOff() { glDisable(GL_CULL_FACE); }

}  // namespace screenpatterns
