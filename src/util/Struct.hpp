// Grouping a flat list into pairs and triples and back, and component-wise
// operations on pairs, triples (anything std::get reads) and lists of them.
// structPair and structTriple are lazy like misc::struct2/struct3, but fail
// with an error report instead of a fatal error.
#pragma once

#include <tuple>
#include <utility>
#include <vector>

#include "util/Misc.hpp"

namespace util::structs {

struct PairParityFailure {
    [[noreturn]] static void fail();
};
struct TripleParityFailure {
    [[noreturn]] static void fail();
};

// [a, b, c, d, ...] -> [(a, b), (c, d), ...]; an odd last element, once
// reached, is the error report "structPair: parity error".
template <std::ranges::viewable_range R>
auto structPair(R&& r) {
    return misc::grouped<2, PairParityFailure>(std::forward<R>(r));
}
// Triples of consecutive elements; one or two left over, once reached, is the
// error report: structTriple: "3-parity" error
template <std::ranges::viewable_range R>
auto structTriple(R&& r) {
    return misc::grouped<3, TripleParityFailure>(std::forward<R>(r));
}

template <std::ranges::viewable_range R>
auto flattenPairs(R&& r) {
    return misc::FlattenView<std::views::all_t<R>, 2>(std::views::all(std::forward<R>(r)));
}
template <std::ranges::viewable_range R>
auto flattenTriples(R&& r) {
    return misc::flatten3(std::forward<R>(r));
}

template <class T>
decltype(auto) tripleFirst(const T& t) {
    return std::get<0>(t);
}
template <class T>
decltype(auto) tripleSecond(const T& t) {
    return std::get<1>(t);
}
template <class T>
decltype(auto) tripleThird(const T& t) {
    return std::get<2>(t);
}

// Tested from the first component on, stopping at the first false.
template <class P, class A>
bool pairAll(P p, const std::pair<A, A>& t) {
    return p(t.first) && p(t.second);
}
template <class P, class T>
bool tripleAll(P p, const T& t) {
    return p(std::get<0>(t)) && p(std::get<1>(t)) && p(std::get<2>(t));
}

template <class F, class Z, class A, class B>
auto pairFold(F f, Z z, const std::pair<A, B>& t) {
    return f(f(std::move(z), t.first), t.second);
}
template <class F, class Z, class T>
auto tripleFold(F f, Z z, const T& t) {
    return f(f(f(std::move(z), std::get<0>(t)), std::get<1>(t)), std::get<2>(t));
}

template <class F, class A>
auto pairMap(F f, const std::pair<A, A>& t) {
    return std::pair(f(t.first), f(t.second));
}
template <class F, class T>
auto tripleMap(F f, const T& t) {
    return std::tuple(f(std::get<0>(t)), f(std::get<1>(t)), f(std::get<2>(t)));
}

template <class F, class A>
auto pairsMap(F f, const std::vector<std::pair<A, A>>& xs) {
    std::vector<decltype(pairMap(f, xs.front()))> out;
    for (const auto& x : xs) out.push_back(pairMap(f, x));
    return out;
}
template <class F, class T>
auto triplesMap(F f, const std::vector<T>& xs) {
    std::vector<decltype(tripleMap(f, xs.front()))> out;
    for (const auto& x : xs) out.push_back(tripleMap(f, x));
    return out;
}

template <class F, class A, class B, class C, class D>
auto pairZipWith(F f, const std::pair<A, B>& p, const std::pair<C, D>& q) {
    return std::pair(f(p.first, q.first), f(p.second, q.second));
}
template <class F, class T, class U>
auto tripleZipWith(F f, const T& p, const U& q) {
    return std::tuple(f(std::get<0>(p), std::get<0>(q)), f(std::get<1>(p), std::get<1>(q)),
                      f(std::get<2>(p), std::get<2>(q)));
}

// The k-th elements of both lists combined, up to the shorter length.
template <class F, class T, class U>
auto zipPairsWith(F f, const std::vector<T>& xs, const std::vector<U>& ys) {
    std::vector<decltype(pairZipWith(f, xs.front(), ys.front()))> out;
    for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k) out.push_back(pairZipWith(f, xs[k], ys[k]));
    return out;
}
template <class F, class T, class U>
auto zipTriplesWith(F f, const std::vector<T>& xs, const std::vector<U>& ys) {
    std::vector<decltype(tripleZipWith(f, xs.front(), ys.front()))> out;
    for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k) out.push_back(tripleZipWith(f, xs[k], ys[k]));
    return out;
}
inline constexpr auto makePair = [](const auto& a, const auto& b) { return std::pair(a, b); };
template <class T, class U>
auto zipPairs(const std::vector<T>& xs, const std::vector<U>& ys) {
    return zipPairsWith(makePair, xs, ys);
}
template <class T, class U>
auto zipTriples(const std::vector<T>& xs, const std::vector<U>& ys) {
    return zipTriplesWith(makePair, xs, ys);
}

// (a, b) when a <= b, else (b, a).
template <class A, class Le = std::less_equal<>>
std::pair<A, A> orderPair(const std::pair<A, A>& p, Le le = {}) {
    return le(p.first, p.second) ? p : std::pair<A, A>(p.second, p.first);
}

}  // namespace util::structs
