// Float-to-integer conversions: every place that turns a float or double into
// an integer goes through one of these, so no conversion is ever undefined.
//
// What each does with NaN and with values whose integer does not fit is part
// of its name or stated beside it:
//   - the plain forms saturate: NaN gives 0, a value below the type's range
//     its minimum, one above it its maximum;
//   - the ...InRange forms give nothing (nullopt) for NaN and out-of-range
//     values;
//   - nearestEvenToByte clamps to 0..255 (NaN gives 0);
//   - wholeModulo wraps.
// "nearestEven" rounds to the nearest integer, halves to the even neighbour
// (nearbyint in the default rounding mode): 2.5 gives 2, 3.5 gives 4.
#pragma once

#include <cstdint>
#include <optional>

namespace conversions {

// ---- saturating (NaN gives 0) -----------------------------------------------

// Towards zero: 2.7 gives 2, -2.7 gives -2.
std::int32_t truncateToInt32(float x);
std::int32_t truncateToInt32(double x);
// The greatest integer not above x: -0.5 gives -1.
std::int32_t floorToInt32(float x);
// The least integer not below x: -0.5 gives 0.
std::int32_t ceilToInt32(float x);
std::int32_t nearestEvenToInt32(float x);
std::int32_t nearestEvenToInt32(double x);
std::int64_t nearestEvenToInt64(float x);

// ---- checked (nothing for NaN and out of range) ---------------------------

std::optional<std::int32_t> floorToInt32InRange(float x);
std::optional<std::int64_t> nearestEvenToInt64InRange(float x);

// ---- clamped -----------------------------------------------------------------

// nearestEven of x, clamped to 0..255; NaN gives 0.
std::uint8_t nearestEvenToByte(float x);

// ---- wrapping ----------------------------------------------------------------

// The floored remainder of a whole number modulo m (a whole number in
// 1 .. 2^32), in 0 .. m - 1: -1 modulo 256 gives 255. The argument must be
// finite and whole (a floor or a nearest of some float); the remainder is
// exact.
std::uint32_t wholeModulo(double whole, double modulus);

}  // namespace conversions
