/*
 * Converts between RGB and HSL or HSV in single precision. rgbToHsv and rgbToHsl find the largest
 * and smallest channel and share hue. hslToRgb and hsvToRgb clamp saturation and lightness or
 * value first. The toRGB overloads and fromRGB specialisations wrap these so each record type
 * meets ColorSpace. Branches that valid inputs cannot reach end in fatalError.
 */
#include "util/ColorSpaces.hpp"

#include <cmath>

#include "util/Conversions.hpp"
#include "util/Failure.hpp"
#include "util/Misc.hpp"

namespace data::colorspaces {

namespace {

constexpr float sixth = 1.0f / 6.0f;
constexpr float third = 1.0f / 3.0f;
constexpr float twoThirds = 2.0f / 3.0f;

// Larger/smaller with the exact forms that fix NaN: b if a <= b, else a.
float larger(float a, float b) { return a <= b ? b : a; }
float smaller(float a, float b) { return a <= b ? a : b; }

// A NaN survives only as the first argument of larger, because the failed comparison keeps a; so a
// NaN green or blue is dropped and only a NaN red reaches hue's fallthrough.
float max3(float r, float g, float b) { return larger(larger(r, g), b); }
float min3(float r, float g, float b) { return smaller(smaller(r, g), b); }

// 1 for x > 1 and NaN, 0 for x <= 0 (also -0), else x.
float clampUnit(float x) { return larger(smaller(x, 1.0f), 0.0f); }

// Over t in [0, 1) the channel rises from p to q until 1/6, holds q until 1/2, falls back to p by
// 2/3, and stays at p.
float hueToChannel(float p, float q, float t) {
    if (t < sixth) return p + ((q - p) * 6.0f) * t;
    if (t < 0.5f) return q;
    if (t < twoThirds) return p + ((q - p) * 6.0f) * (twoThirds - t);
    return p;
}

}  // namespace

float hue(float mn, float mx, float r, float g, float b) {
    // A grey has no hue; returning early also avoids dividing by a zero range.
    if (mx == mn) return 0.0f;
    const float range = mx - mn;
    // r = 1, g = 0.5, b = 0 gives 0.5 / 6 = 1/12 of a turn.
    if (mx == r) return misc::frac(((g - b) * sixth) / range);
    if (mx == g) return misc::frac(((b - r) * sixth) / range + third);
    if (mx == b) return misc::frac(((r - g) * sixth) / range + twoThirds);
    // Reached only when mx matches no channel, as with a NaN red.
    failure::fatalError("ColorSpaces: Non-exhaustive guards in function hue");
}

float hsl_sat(float mn, float mx, float l) {
    if (mx == mn) return 0.0f;
    // Pure red (1, 0, 0) has l = 0.5 and s = 0.5 * 1 / 0.5 = 1.
    if (l <= 0.5f) return (0.5f * (mx - mn)) / l;
    if (l > 0.5f) return (0.5f * (mx - mn)) / (1.0f - l);
    // Reached when l is NaN, as with +inf and -inf channels, whose mean is NaN.
    failure::fatalError("ColorSpaces: Non-exhaustive guards in function hsl_sat");
}

Triple hslToRgb(float h, float s, float l) {
    const float l1 = clampUnit(l);
    const float s1 = clampUnit(s);
    // With l = 0.5 and s = 1, q = 1 and p = 0.
    const float q = l1 < 0.5f ? l1 * (1.0f + s1) : (l1 + s1) - l1 * s1;
    const float p = 2.0f * l1 - q;
    const float h1 = misc::frac(h);
    auto channel = [&](float offset) { return hueToChannel(p, q, misc::frac(offset + h1)); };
    // Red, green and blue sample the hue a third ahead, at it, and a third behind: h = 1/3 gives
    // red t = 2/3, so p = 0; green t = 1/3, so q = 1; blue t = 0, so 0. The result is pure green.
    return {channel(third), channel(0.0f), channel(-third)};
}

Triple hsvToRgb(float h, float s, float v) {
    const float v1 = clampUnit(v);
    const float s1 = clampUnit(s);
    // One rounding of (h - floor(h)) * 6: the difference is exact in double.
    const double hd = h;
    const float w = static_cast<float>((hd - std::floor(hd)) * 6.0);
    // A NaN or infinite hue makes w NaN and fails this test.
    if (!(w >= 0.0f && w <= 6.0f)) failure::fatalError("ColorSpaces: hsvToRgb: no sextant matches");
    // n is the sextant and f the position within it.
    const int n = conversions::truncateToInt32(w);
    const float f = w - static_cast<float>(n);
    const float p = v1 * (1.0f - s1);
    const float q = v1 * (1.0f - f * s1);
    const float t = v1 * (1.0f - (1.0f - f) * s1);
    // h = 0.25, s = 1, v = 1 gives w = 1.5, n = 1, f = 0.5, q = 0.5 and p = 0, so (0.5, 1, 0).
    switch (n) {
        case 0: return {v1, t, p};
        case 1: return {q, v1, p};
        case 2: return {p, v1, t};
        case 3: return {p, q, v1};
        case 4: return {t, p, v1};
        case 5: return {v1, p, q};
        default: return {v1, t, p};  // n = 6: a hue a hair below a whole number
    }
}

Triple rgbToHsv(float r, float g, float b) {
    const float mx = max3(r, g, b);
    const float mn = min3(r, g, b);
    // Black or all-negative channels get saturation 0 instead of dividing by zero.
    const float s = mx > 0.0f ? (mx - mn) / mx : 0.0f;
    return {hue(mn, mx, r, g, b), s, mx};
}

Triple rgbToHsl(float r, float g, float b) {
    const float mx = max3(r, g, b);
    const float mn = min3(r, g, b);
    const float l = (mn + mx) * 0.5f;
    const float s = hsl_sat(mn, mx, l);
    return {hue(mn, mx, r, g, b), s, l};
}

RGB powerRGB(float k, const RGB& colour) {
    // eps keeps the log finite for a zero channel. k = 2 turns 0.25 into about 0.0625, and k = 1
    // leaves channels almost unchanged.
    constexpr float eps = 1e-11f;
    auto curve = [k](float c) {
        const float lg = std::log(c + eps);
        const float m = k * lg;
        return std::exp(m);
    };
    return RGB{{curve(colour.unRGB[0]), curve(colour.unRGB[1]), curve(colour.unRGB[2])}};
}

RGB toRGB(const RGB& c) { return c; }
RGB toRGB(const HSL& c) { return RGB{hslToRgb(c.unHSL[0], c.unHSL[1], c.unHSL[2])}; }
RGB toRGB(const HSV& c) { return RGB{hsvToRgb(c.unHSV[0], c.unHSV[1], c.unHSV[2])}; }

template <>
RGB fromRGB<RGB>(const RGB& c) {
    return c;
}
template <>
HSL fromRGB<HSL>(const RGB& c) {
    return HSL{rgbToHsl(c.unRGB[0], c.unRGB[1], c.unRGB[2])};
}
template <>
HSV fromRGB<HSV>(const RGB& c) {
    return HSV{rgbToHsv(c.unRGB[0], c.unRGB[1], c.unRGB[2])};
}

// Ensures all three record types meet ColorSpace, which the text-form templates require.
static_assert(ColorSpace<RGB> && ColorSpace<HSL> && ColorSpace<HSV>);

}  // namespace data::colorspaces
