/*
 * Raised out of line by minMax when the list is empty.
 */
#include "util/List.hpp"

#include "util/Failure.hpp"

namespace util::list {

void minMaxOfEmpty() { failure::errorReport("minMax: empty list"); }

}  // namespace util::list
