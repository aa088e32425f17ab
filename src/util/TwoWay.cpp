/*
 * Error reports for fromLeft and fromRight when the variant holds the other alternative.
 */
#include "util/TwoWay.hpp"

#include "util/Failure.hpp"

namespace util::twoway {

void leftOfRight() { failure::errorReport("fromLeft: Right"); }
void rightOfLeft() { failure::errorReport("fromRight: Left"); }

}  // namespace util::twoway
