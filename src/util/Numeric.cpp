/*
 * Wraps angles by scaling to turns, keeping the fractional turn and scaling back; also plain float
 * and double conversions.
 */
#include "util/Numeric.hpp"

#include <cmath>

namespace util::numeric {

double wrapAngle(double x) {
    const double y = x * 0.15915494309189535;
    return misc::frac(y) * 6.283185307179586;
}

float doubleToFloat(double x) { return static_cast<float>(x); }
double floatToDouble(float x) { return static_cast<double>(x); }

}  // namespace util::numeric
