#include "framework/PixelFormat.hpp"

#include <cmath>

#include "util/Conversions.hpp"

namespace framework::opengl::pixelformat {

namespace {

// Rounds half to even and takes the integer modulo 2^bits, never converting
// a value outside the target range (or NaN) to an integer type.
std::uint32_t roundWrapped(float v, float modulus) {
    if (!std::isfinite(v)) return 0;
    return conversions::wholeModulo(std::nearbyint(v), modulus);  // half to even
}

}  // namespace

std::uint8_t unitToByte(float x) {
    float v = x * 255.45f;
    return static_cast<std::uint8_t>(roundWrapped(v, 256.0f));
}

std::uint8_t signedToByte(float x) {
    float v = x * 127.4f;
    v = v + 127.5f;
    return static_cast<std::uint8_t>(roundWrapped(v, 256.0f));
}

std::uint16_t signedToShort(float x) {
    float v = x * 32767.45f;
    v = v + 32767.5f;
    return static_cast<std::uint16_t>(roundWrapped(v, 65536.0f));
}

}  // namespace framework::opengl::pixelformat
