// The default text form of floating-point numbers: the shortest decimal that
// reads back to the same value; plain notation with at least one decimal for
// zero and for magnitudes from 0.1 to below 10^7 ("0.25", "1.0"), otherwise a
// mantissa with one digit before the point, "e" and the exponent ("6.25e-2",
// "1.0e7").
#pragma once

#include <string>

namespace textform {

std::string showFloat(float x);
std::string showDouble(double x);

}  // namespace textform
