// List helpers over std::vector: minimum and maximum in one pass, merging,
// safe tail and init, unfolding, grouping by a key.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace util::list {

[[noreturn]] void minMaxOfEmpty();

// (minimum, maximum) in one pass: y replaces the minimum when y < min, else
// the maximum when y > max; the first of equal elements stays. The empty list
// is an error report "minMax: empty list".
template <class T, class Less = std::less<>>
std::pair<T, T> minMax(const std::vector<T>& xs, Less less = {}) {
    if (xs.empty()) minMaxOfEmpty();
    T lo = xs.front(), hi = xs.front();
    for (std::size_t i = 1; i < xs.size(); ++i) {
        const T& y = xs[i];
        if (less(y, lo))
            lo = y;
        else if (less(hi, y))
            hi = y;
    }
    return {lo, hi};
}

// Merges xs and ys: with heads x and y, y goes first when p(x, y).
template <class P, class T>
std::vector<T> mergeWith(P p, const std::vector<T>& xs, const std::vector<T>& ys) {
    std::vector<T> out;
    out.reserve(xs.size() + ys.size());
    std::size_t i = 0, j = 0;
    while (i < xs.size() && j < ys.size()) {
        if (p(xs[i], ys[j]))
            out.push_back(ys[j++]);
        else
            out.push_back(xs[i++]);
    }
    out.insert(out.end(), xs.begin() + static_cast<std::ptrdiff_t>(i), xs.end());
    out.insert(out.end(), ys.begin() + static_cast<std::ptrdiff_t>(j), ys.end());
    return out;
}

// Merges with x first when x < y, so ties take the element of ys first.
template <class T, class Less = std::less<>>
std::vector<T> mergeOrdered(const std::vector<T>& xs, const std::vector<T>& ys, Less less = {}) {
    return mergeWith([&](const T& x, const T& y) { return !less(x, y); }, xs, ys);
}

template <class T>
std::vector<T> tailOrEmpty(const std::vector<T>& xs) {
    return xs.empty() ? std::vector<T>{} : std::vector<T>(xs.begin() + 1, xs.end());
}
template <class T>
std::vector<T> initOrEmpty(const std::vector<T>& xs) {
    return xs.empty() ? std::vector<T>{} : std::vector<T>(xs.begin(), xs.end() - 1);
}

template <class T, class F>
auto mapOver(const std::vector<T>& xs, F f) {
    std::vector<std::decay_t<decltype(f(xs.front()))>> out;
    out.reserve(xs.size());
    for (const T& x : xs) out.push_back(f(x));
    return out;
}

// f(s) gives (a, optional next state); the list of the as, never empty.
template <class F, class S>
auto unfoldWhile(F f, S s) {
    using A = std::decay_t<decltype(f(s).first)>;
    std::vector<A> out;
    for (;;) {
        auto [a, next] = f(s);
        out.push_back(std::move(a));
        if (!next) return out;
        s = std::move(*next);
    }
}

// s, then the states f gives while it gives one; never empty.
template <class F, class S>
std::vector<S> iterateWhile(F f, S s) {
    std::vector<S> out{s};
    for (std::optional<S> next = f(s); next; next = f(out.back())) out.push_back(*next);
    return out;
}

// The elements grouped by equal key, groups in ascending key order, elements
// of a group in input order. Sorted with a stable bottom-up merge sort (the
// right element goes first only when greater(key(left), key(right))), then
// split where the key stops equalling (==) the key of the group's first.
template <class Key, class T, class Greater = std::greater<>, class Eq = std::equal_to<>>
std::vector<std::vector<T>> groupOn(Key key, const std::vector<T>& xs, Greater greater = {}, Eq eq = {}) {
    std::vector<std::vector<T>> runs;
    for (const T& x : xs) runs.push_back({x});
    auto rightFirst = [&](const T& l, const T& r) { return greater(key(l), key(r)); };
    while (runs.size() > 1) {
        std::vector<std::vector<T>> merged;
        for (std::size_t i = 0; i + 1 < runs.size(); i += 2) merged.push_back(mergeWith(rightFirst, runs[i], runs[i + 1]));
        if (runs.size() % 2) merged.push_back(std::move(runs.back()));
        runs = std::move(merged);
    }
    std::vector<std::vector<T>> groups;
    if (runs.empty()) return groups;
    for (const T& x : runs.front()) {
        if (groups.empty() || !eq(key(x), key(groups.back().front())))
            groups.push_back({x});
        else
            groups.back().push_back(x);
    }
    return groups;
}

// For each group of groupOn: (key of its first element, value of each element).
template <class Key, class Value, class T, class Greater = std::greater<>, class Eq = std::equal_to<>>
auto groupValuesOn(Key key, Value value, const std::vector<T>& xs, Greater greater = {}, Eq eq = {}) {
    using K = std::decay_t<decltype(key(xs.front()))>;
    using V = std::decay_t<decltype(value(xs.front()))>;
    std::vector<std::pair<K, std::vector<V>>> out;
    for (const auto& g : groupOn(key, xs, greater, eq)) out.emplace_back(key(g.front()), mapOver(g, value));
    return out;
}

}  // namespace util::list
