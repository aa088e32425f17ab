// The payload of a two-way choice, held as std::variant<L, R>.
#pragma once

#include <variant>

namespace util::twoway {

[[noreturn]] void leftOfRight();
[[noreturn]] void rightOfLeft();

// The first-alternative value; an error report "fromLeft: Right" otherwise.
template <class L, class R>
L fromLeft(const std::variant<L, R>& v) {
    if (v.index() != 0) leftOfRight();
    return std::get<0>(v);
}
// The second-alternative value; an error report "fromRight: Left" otherwise.
template <class L, class R>
R fromRight(const std::variant<L, R>& v) {
    if (v.index() != 1) rightOfLeft();
    return std::get<1>(v);
}

}  // namespace util::twoway
