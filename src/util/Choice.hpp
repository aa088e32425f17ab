// A test on a two-alternative value.
#pragma once

#include <variant>

namespace util::choice {

// false for the first alternative, true for the second.
template <class A, class B>
bool isSecond(const std::variant<A, B>& v) {
    return v.index() == 1;
}

}  // namespace util::choice
