// Angle wrapping, fractional parts, conversions, clamping and small pair and
// comparison helpers.
#pragma once

#include <compare>
#include <functional>
#include <numbers>
#include <utility>

#include "util/Misc.hpp"

namespace util::numeric {

// x (radians) brought into [0, 2 pi], all in double precision. The result is
// 2 pi only for a negative x so close to 0 that the wrapped turn rounds to 1.
double wrapAngle(double x);

// x - floor(x), in [0, 1] (1 only for a tiny negative x); NaN for NaN and
// infinities.
template <class T>
T fractional(T x) {
    return misc::frac(x);
}

template <class T>
constexpr T twoPi() {
    return static_cast<T>(2) * std::numbers::pi_v<T>;
}

float doubleToFloat(double x);
double floatToDouble(float x);

// max(lo, min(x, hi)): first lowered to hi, then raised to lo. So lo > hi
// gives lo, and a NaN x gives hi.
template <class T>
T clampTo(const std::pair<T, T>& bounds, T x) {
    return misc::maxOf(bounds.first, misc::minOf(x, bounds.second));
}

template <class F, class A, class B>
auto mapFirst(F f, const std::pair<A, B>& p) {
    return std::pair(f(p.first), p.second);
}
template <class F, class A, class B>
auto mapSecond(F f, const std::pair<A, B>& p) {
    return std::pair(p.first, f(p.second));
}
template <class F, class G, class A, class B>
auto mapBoth(F f, G g, const std::pair<A, B>& p) {
    return misc::mapPair(f, g, p);
}
template <class A, class B>
std::pair<B, A> swapped(const std::pair<A, B>& p) {
    return misc::swapPair(p);
}

template <class Eq, class F, class X>
bool equalOn(Eq eq, F f, const X& x, const X& y) {
    return misc::equating(eq, f, x, y);
}

// less <-> greater; equal (and unordered) stay.
template <class O>
O reverseOrdering(O o) {
    return 0 <=> o;
}
template <class X, class Cmp = std::compare_three_way>
auto compareDesc(const X& x, const X& y, Cmp cmp = {}) {
    return reverseOrdering(cmp(x, y));
}
template <class F, class X, class Cmp = std::compare_three_way>
auto comparingDesc(F f, const X& x, const X& y, Cmp cmp = {}) {
    return reverseOrdering(cmp(f(x), f(y)));
}

}  // namespace util::numeric
