/*
 * Converts floats and doubles to integers, checking range before each cast, since casting an
 * out-of-range value is undefined. The saturating forms clamp to the type's limits and map NaN to
 * 0; the InRange forms return none instead. Rounding is by truncation, floor, ceil or nearbyint.
 */
#include "util/Conversions.hpp"

#include <cmath>
#include <limits>

namespace conversions {

namespace {

// 2^31 and 2^63: the first values above the signed ranges, exact as floats.
constexpr double two31 = 2147483648.0;
constexpr float two63 = 9.2233720368547758e18f;

template <class F>
std::int32_t saturateToInt32(F x) {
    if (std::isnan(x)) return 0;
    // -2^31 itself passes and casts exactly to the minimum; 3e9 gives the maximum, and -2.5
    // truncates to -2.
    if (x < static_cast<F>(-two31)) return std::numeric_limits<std::int32_t>::min();
    if (x >= static_cast<F>(two31)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(x);  // in range: truncates towards zero
}

bool int64Holds(float whole) { return whole >= -two63 && whole < two63; }  // false for NaN

}  // namespace

std::int32_t truncateToInt32(float x) { return saturateToInt32(x); }
std::int32_t truncateToInt32(double x) { return saturateToInt32(x); }
std::int32_t floorToInt32(float x) { return saturateToInt32(std::floor(x)); }
std::int32_t ceilToInt32(float x) { return saturateToInt32(std::ceil(x)); }
// nearbyint uses the current rounding mode; in the default mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t nearestEvenToInt32(float x) { return saturateToInt32(std::nearbyint(x)); }
std::int32_t nearestEvenToInt32(double x) { return saturateToInt32(std::nearbyint(x)); }

std::int64_t nearestEvenToInt64(float x) {
    if (std::isnan(x)) return 0;
    const float r = std::nearbyint(x);
    // The range test comes after rounding, so a value like 9.3e18 saturates to the maximum.
    if (r >= two63) return std::numeric_limits<std::int64_t>::max();
    if (r < -two63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

std::optional<std::int32_t> floorToInt32InRange(float x) {
    const float f = std::floor(x);
    // The negated test also rejects NaN, which fails both comparisons. 2147483648.0f gives none;
    // -2147483648.0f gives the minimum.
    if (!(f >= static_cast<float>(-two31) && f < static_cast<float>(two31))) return std::nullopt;
    return static_cast<std::int32_t>(f);
}

std::optional<std::int64_t> nearestEvenToInt64InRange(float x) {
    const float r = std::nearbyint(x);
    if (!int64Holds(r)) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

std::uint8_t nearestEvenToByte(float x) {
    const float r = std::nearbyint(x);
    // NaN and negatives give 0; 300.4 gives 255.
    if (!(r >= 0.0f)) return 0;
    if (r > 255.0f) return 255;
    return static_cast<std::uint8_t>(r);
}

// Both arguments must be whole, with a positive modulus no larger than 2^32 so the result fits.
// For example, -5 modulo 256 gives fmod -5, then 251.
std::uint32_t wholeModulo(double whole, double modulus) {
    double r = std::fmod(whole, modulus);  // exact, in (-modulus, modulus)
    if (r < 0.0) r += modulus;             // exact: both are whole and below 2^53
    return static_cast<std::uint32_t>(r);
}

}  // namespace conversions
