#include "demo/DemoCommon.hpp"

#include "util/Noise.hpp"

#include <cmath>
#include <limits>

namespace demo::common {

namespace {
std::int32_t saturate(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}
float fracf(float x) { return x - std::floor(x); }
}  // namespace

std::int32_t floorToInt32(float x) { return saturate(std::floor(x)); }
std::int32_t ceilToInt32(float x) { return saturate(std::ceil(x)); }

float wholePower(float x, int n) {
    // The same multiplications, in the same order, as squaring from the top.
    if (n <= 0) return 1.0f;
    float acc = 1.0f;
    bool haveAcc = false;
    while (true) {
        if (n == 1) return haveAcc ? x * acc : x;
        if (n % 2 == 1) {
            acc = haveAcc ? x * acc : x;
            haveAcc = true;
        }
        x = x * x;
        n /= 2;
    }
}

std::array<float, 4> quantizeColor(const std::function<std::array<float, 4>(float)>& f, float x) {
    std::array<float, 4> y = f(x);
    for (float& c : y) c = static_cast<float>(floorToInt32(c * 10.5f)) * 0.095238097f;
    return y;
}

float noiseJitterAt(float ms, float rate) {
    std::int32_t i = ceilToInt32((ms - 2000.0f) * rate);
    return noise::noiseTable()[static_cast<std::uint32_t>(i) & 0xFFFFu];
}

AlphaPulse growingAlphaPulse(float t) {
    float b = (t * 0.001f) / 0.43478259f;
    std::int32_t n = floorToInt32(b);
    float k = n < 32 ? 0.104f
            : n < 96 ? 0.117f
            : n < 128 ? 0.13f
            : n < 160 ? 0.143f
            : n < 192 ? 0.156f
            : n < 288 ? 0.182f
                      : 0.13f;
    return {k, k * (1.0f - fracf(b)) + 1.1f};
}

const char* framebufferStatusText(unsigned status) {
    switch (status) {
        case 0x8CD6: return "FramebufferIncomplete IncompleteAttachment";
        case 0x8CD7: return "FramebufferIncomplete IncompleteMissingAttachment";
        case 0x8CD9: return "FramebufferIncomplete IncompleteDimensions";
        case 0x8CDA: return "FramebufferIncomplete IncompleteFormats";
        case 0x8CDB: return "FramebufferIncomplete IncompleteDrawBuffer";
        case 0x8CDC: return "FramebufferIncomplete IncompleteReadBuffer";
        case 0x8CDD: return "FramebufferUnsupported";
        default: return nullptr;
    }
}

std::uint32_t packColorRGB(float c1, float c2, float c3) {
    auto byte = [](float c) { return static_cast<std::uint32_t>(saturate(std::nearbyint(c * 255.0f))); };
    return byte(c1) + byte(c2) * 256u + byte(c3) * 65536u;
}

}  // namespace demo::common
