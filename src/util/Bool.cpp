/*
 * Maps a bool to 0 or 1 and back; any other integer is an error report.
 */
#include "util/Bool.hpp"

#include "util/Failure.hpp"

namespace util::boolean {

std::int32_t boolToInt(bool b) { return b ? 1 : 0; }

bool intToBool(std::int32_t n) {
    if (n == 0) return false;
    if (n == 1) return true;
    failure::errorReport("intToBool");
}

}  // namespace util::boolean
