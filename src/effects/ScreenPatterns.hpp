// What the screen patterns share: fixed index ranges and fraction constants,
// nearest-integer rounding, the light-map status label and the GL state
// switches the pattern renderers use in place of bare GL calls.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "util/Conversions.hpp"

namespace screenpatterns {

namespace detail {
template <std::size_t N>
constexpr std::array<std::int32_t, N> indicesFromZero() {
    std::array<std::int32_t, N> a{};
    for (std::size_t i = 0; i < N; ++i) a[i] = static_cast<std::int32_t>(i);
    return a;
}
}  // namespace detail

// 0, 1, ..., 32: the outline points of a disk in the shape grids.
inline constexpr std::array<std::int32_t, 33> diskOutlineIndices = detail::indicesFromZero<33>();
// 0, 1, ..., 15 and 0, 1, ..., 46.
inline constexpr std::array<std::int32_t, 16> indices16 = detail::indicesFromZero<16>();
inline constexpr std::array<std::int32_t, 47> indices47 = detail::indicesFromZero<47>();

// Single-precision 1/100 (the base width of the ring bands), 1/25 and 1/10.
inline constexpr float oneHundredth = 0.01f;
inline constexpr float oneTwentyFifth = 0.04f;
inline constexpr float oneTenth = 0.1f;

// The label the light-map renderer passes to the framebuffer status check.
inline constexpr std::string_view lightmapStatusLabel = "renderIntoLightmap";

// Nearest integer, ties to the even one (2.5 gives 2, 3.5 gives 4). NaN and
// values beyond the 64-bit range give 0: they have no nearest integer.
inline std::int64_t roundHalfEven(float x) { return conversions::nearestEvenToInt64InRange(x).value_or(0); }

// GL state switches.
void blendOn();
void blendOff();
void texture2DOn();
void texture2DOff();
void bindTexture2D(GLuint texture);
void depthTestOff();
void cullFaceOff();

}  // namespace screenpatterns
