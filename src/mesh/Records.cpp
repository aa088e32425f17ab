/*
 * Defines the two array failures: an index outside the bounds is an error report, and a mismatch
 * between bounds and element count is fatal.
 */
#include "mesh/Records.hpp"

#include "util/Failure.hpp"

namespace mesh {

void arrayIndexError() { failure::errorReport("Error in array index"); }

void arrayShapeError(std::int32_t lower, std::int32_t upper, std::size_t elements) {
    failure::fatalError("BoundedArray: " + std::to_string(elements) + " elements for the bounds (" +
                        std::to_string(lower) + "," + std::to_string(upper) + ")");
}

}  // namespace mesh
