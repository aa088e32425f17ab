// Loops and an accumulating map over operations (plain callables run in
// sequence).
#pragma once

#include <utility>
#include <vector>

#include "util/Misc.hpp"

namespace util::control {

// s := step(s) while p(s); yields the first s for which p(s) is false.
template <class P, class Step, class S>
S whileDo(P p, Step step, S s) {
    while (p(s)) s = step(std::move(s));
    return s;
}

// Runs test(s); yields s when it is true, else s := step(s) and repeats.
template <class Test, class Step, class S>
S untilDo(Test test, Step step, S s) {
    while (!test(s)) s = step(std::move(s));
    return s;
}

// step(s, x) for the elements in order, each giving (new s, y); yields the
// final s and the ys in order.
template <class Step, class S, class Range>
auto mapAccumDo(Step step, S s, const Range& xs) {
    using Y = decltype(step(std::move(s), *std::ranges::begin(xs)).second);
    std::vector<Y> ys;
    for (const auto& x : xs) {
        auto [next, y] = step(std::move(s), x);
        s = std::move(next);
        ys.push_back(std::move(y));
    }
    return std::pair<S, std::vector<Y>>(std::move(s), std::move(ys));
}

// Calls the third member of (a, b, f).
template <class A, class B, class F>
auto runThird(const std::tuple<A, B, F>& t) {
    return misc::applyThird(t);
}

}  // namespace util::control
