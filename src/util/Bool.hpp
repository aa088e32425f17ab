// Conversions between truth values and integers. (The namespace cannot be
// called "bool".)
#pragma once

#include <cstdint>

namespace util::boolean {

std::int32_t boolToInt(bool b);
// 0 -> false, 1 -> true; any other value is an error report "intToBool".
bool intToBool(std::int32_t n);

}  // namespace util::boolean
