// Small numeric, list and pair helpers shared by the effects, the timeline,
// the mesh model and the global state.
//
// Lists are lazy ranges: struct2/struct3/struct4 and flatten3 return views
// that read their source only as far as a consumer goes. A grouping view fails
// (failure::FatalError) when, and only when, a consumer reaches an incomplete
// tail, i.e. compares an iterator standing at that tail with the end, or
// dereferences it. The source must be a forward range; it may be endless.
//
//     for (auto [a, b, c] : misc::struct3(values)) ...
//     auto quads = misc::toVector(misc::struct4(stream) | std::views::take(8));
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <ctime>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace misc {

// ---------------------------------------------------------------- numbers

// x - floor(x). For x >= 0 the result is exact and in [0, 1); a negative x
// very close to 0 gives exactly 1; infinities and NaN give NaN. Whole numbers
// of any magnitude give 0 (floor of a float is always representable, so no
// integer conversion is involved).
float frac(float x);
double frac(double x);
template <class T>
T frac(T x) {
    using std::floor;
    return static_cast<T>(x - floor(x));
}

// 2x - 1 in single precision: [0, 1] onto [-1, 1].
float toSigned(float x);

// max(a, b) = (a <= b ? b : a), min(a, b) = (a <= b ? a : b); these exact
// forms fix what NaN does.
template <class T>
T maxOf(const T& a, const T& b) {
    return a <= b ? b : a;
}
template <class T>
T minOf(const T& a, const T& b) {
    return a <= b ? a : b;
}

// min(hi, max(lo, x)): a NaN x gives lo (for lo < hi); lo > hi always gives hi.
template <class T>
T clamp(const std::pair<T, T>& bounds, T x) {
    return minOf(bounds.second, maxOf(bounds.first, x));
}
// clamp with (0, 1): NaN and x < 0 give 0.
template <class T>
T clamp01(T x) {
    return clamp(std::pair<T, T>(static_cast<T>(0), static_cast<T>(1)), x);
}
// clamp with (-1, 1): NaN and x < -1 give -1.
template <class T>
T clampSym(T x) {
    const T one = static_cast<T>(1);
    return clamp(std::pair<T, T>(-one, one), x);
}

template <class T>
T square(T x) {
    return x * x;
}

// ------------------------------------------------------------ grouping

// The member types and postfix increment shared by the lazy views' forward
// iterators (their elements are computed, so reference is the value type).
template <class Derived, class Value>
struct ForwardIteratorBase {
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;

    Derived operator++(int) {
        Derived old = static_cast<Derived&>(*this);
        ++static_cast<Derived&>(*this);
        return old;
    }
};

template <class T, std::size_t N>
struct GroupType {
    using type = std::array<T, N>;
};
template <class T>
struct GroupType<T, 2> {
    using type = std::pair<T, T>;
};
template <class T, std::size_t N>
using Group = typename GroupType<T, N>::type;

// A view of the consecutive, non-overlapping groups of N elements of V.
// Fail::fail() is called (and must not return) when a consumer reaches a
// remainder of 1 .. N-1 elements.
template <std::ranges::forward_range V, std::size_t N, class Fail>
    requires std::ranges::view<V> && std::ranges::forward_range<const V>
class GroupedView : public std::ranges::view_interface<GroupedView<V, N, Fail>> {
    V base_;

    using Base = const V;
    using BaseIter = std::ranges::iterator_t<Base>;
    using BaseEnd = std::ranges::sentinel_t<Base>;

public:
    using element_type = std::ranges::range_value_t<Base>;
    using group_type = Group<element_type, N>;

    class iterator : public ForwardIteratorBase<iterator, group_type> {
        BaseIter cur_{};
        BaseEnd end_{};

        // Reads the group at cur_, failing on a short remainder.
        group_type read() const {
            std::array<element_type, N> g{};
            auto it = cur_;
            for (std::size_t k = 0; k < N; ++k, ++it) {
                if (it == end_) Fail::fail();
                g[k] = static_cast<element_type>(*it);
            }
            if constexpr (N == 2)
                return group_type(std::move(g[0]), std::move(g[1]));
            else
                return g;
        }

    public:
        using ForwardIteratorBase<iterator, group_type>::operator++;

        iterator() = default;
        iterator(BaseIter cur, BaseEnd end) : cur_(std::move(cur)), end_(std::move(end)) {}

        group_type operator*() const { return read(); }

        iterator& operator++() {
            for (std::size_t k = 0; k < N && cur_ != end_; ++k) ++cur_;
            return *this;
        }

        friend bool operator==(const iterator& a, const iterator& b) { return a.cur_ == b.cur_; }

        // Reaching the end is where a short remainder shows.
        friend bool operator==(const iterator& a, std::default_sentinel_t) {
            if (a.cur_ == a.end_) return true;
            auto it = a.cur_;
            for (std::size_t k = 0; k < N; ++k, ++it)
                if (it == a.end_) Fail::fail();
            return false;
        }
    };

    GroupedView() = default;
    explicit GroupedView(V base) : base_(std::move(base)) {}

    iterator begin() const { return iterator(std::ranges::begin(base_), std::ranges::end(base_)); }
    std::default_sentinel_t end() const { return std::default_sentinel; }
};

// The groups of N of r, failing through Fail on a short tail.
template <std::size_t N, class Fail, std::ranges::viewable_range R>
auto grouped(R&& r) {
    return GroupedView<std::views::all_t<R>, N, Fail>(std::views::all(std::forward<R>(r)));
}

// Failures of struct2/3/4: fatal errors naming the operation.
template <std::size_t N>
struct StructFailure {
    [[noreturn]] static void fail();
};
template <>
void StructFailure<2>::fail();
template <>
void StructFailure<3>::fail();
template <>
void StructFailure<4>::fail();

// [a, b, c, d, ...] -> [(a, b), (c, d), ...]
template <std::ranges::viewable_range R>
auto struct2(R&& r) {
    return grouped<2, StructFailure<2>>(std::forward<R>(r));
}
// [a, b, c, d, e, f, ...] -> [(a, b, c), (d, e, f), ...]
template <std::ranges::viewable_range R>
auto struct3(R&& r) {
    return grouped<3, StructFailure<3>>(std::forward<R>(r));
}
// Groups of four consecutive elements.
template <std::ranges::viewable_range R>
auto struct4(R&& r) {
    return grouped<4, StructFailure<4>>(std::forward<R>(r));
}

// A view of the members of a range of N-tuples (anything std::get reads:
// std::pair, std::array, std::tuple): the members of the first tuple in
// order, then of the second, and so on.
template <std::ranges::forward_range V, std::size_t N>
    requires std::ranges::view<V> && std::ranges::forward_range<const V>
class FlattenView : public std::ranges::view_interface<FlattenView<V, N>> {
    V base_;

    using Base = const V;
    using BaseIter = std::ranges::iterator_t<Base>;
    using BaseEnd = std::ranges::sentinel_t<Base>;
    using Tuple = std::remove_cvref_t<std::ranges::range_value_t<Base>>;

public:
    using element_type = std::remove_cvref_t<std::tuple_element_t<0, Tuple>>;

    class iterator : public ForwardIteratorBase<iterator, element_type> {
        BaseIter cur_{};
        std::size_t member_ = 0;

        template <std::size_t... I>
        static element_type pick(const Tuple& t, std::size_t k, std::index_sequence<I...>) {
            element_type out{};
            ((k == I ? (out = std::get<I>(t), 0) : 0), ...);
            return out;
        }

    public:
        using ForwardIteratorBase<iterator, element_type>::operator++;

        iterator() = default;
        explicit iterator(BaseIter cur) : cur_(std::move(cur)) {}

        element_type operator*() const { return pick(*cur_, member_, std::make_index_sequence<N>{}); }
        iterator& operator++() {
            if (++member_ == N) {
                member_ = 0;
                ++cur_;
            }
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.cur_ == b.cur_ && a.member_ == b.member_;
        }
        friend bool operator==(const iterator& a, const BaseEnd& e) { return a.cur_ == e; }
    };

    FlattenView() = default;
    explicit FlattenView(V base) : base_(std::move(base)) {}

    iterator begin() const { return iterator(std::ranges::begin(base_)); }
    BaseEnd end() const { return std::ranges::end(base_); }
};

// [(a, b, c), (d, e, f), ...] -> [a, b, c, d, e, f, ...]
template <std::ranges::viewable_range R>
auto flatten3(R&& r) {
    return FlattenView<std::views::all_t<R>, 3>(std::views::all(std::forward<R>(r)));
}

// Reads a (finite) range to its end into a vector.
template <std::ranges::input_range R>
auto toVector(R&& r) {
    std::vector<std::ranges::range_value_t<R>> out;
    for (auto it = std::ranges::begin(r); it != std::ranges::end(r); ++it) out.push_back(*it);
    return out;
}

// ------------------------------------------------------ pairs and values

template <class A, class B>
std::pair<B, A> swapPair(const std::pair<A, B>& p) {
    return {p.second, p.first};
}

template <class F, class G, class A, class B>
auto mapPair(F f, G g, const std::pair<A, B>& p) {
    return std::pair(f(p.first), g(p.second));
}

// Calls the third member of (a, b, f).
template <class A, class B, class F>
auto applyThird(const std::tuple<A, B, F>& t) {
    return std::get<2>(t)();
}

template <class Eq, class F, class X>
bool equating(Eq eq, F f, const X& x, const X& y) {
    return eq(f(x), f(y));
}

// Ranges (first, second) with first <= second; touching ranges are disjoint.
// Only the given <= is used.
template <class T, class Le = std::less_equal<>>
bool rangesDisjoint(const std::pair<T, T>& p, const std::pair<T, T>& q, Le le = {}) {
    return le(p.second, q.first) || le(q.second, p.first);
}
template <class T, class Le = std::less_equal<>>
bool rangesOverlap(const std::pair<T, T>& p, const std::pair<T, T>& q, Le le = {}) {
    return !le(p.second, q.first) && !le(q.second, p.first);
}

// The value when the text is exactly one value in T's stream form: leading
// blanks are skipped, anything left over (trailing blanks too) makes it absent.
template <class T>
std::optional<T> readWhole(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    if (!(in >> value)) return std::nullopt;
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return value;
}

// ------------------------------------------------------- cells and time

// Replaces the cell's value v by f(v).
template <class T, class F>
void updateCell(T& cell, F f) {
    T v = std::move(cell);
    cell = f(std::move(v));
}

// The format of the time stamps in backup file names.
inline constexpr const char* timeStampFormat = "_-_%Y_%m_%d_-_%H_%M_%S";

// The given time as UTC, formatted with timeStampFormat.
std::string timeStampAt(std::time_t t);
// The current time as UTC, formatted with timeStampFormat.
std::string timeStamp();

}  // namespace misc
