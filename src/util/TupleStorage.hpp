// Raw-memory layout of values and of fixed groups of 2, 3 or 4 values.
//
// A layout is a type with static members (see the StoredLayout concept):
// the value type, its size and reported alignment, and peek/poke at a byte
// address. A tuple's components lie one after another with no padding, its
// size is the sum of theirs and its alignment the smallest of theirs; arrays
// of tuples have the plain size as stride. All reads and writes go through
// memcpy, so any byte address works, aligned or not.
//
//     using Byte = util::tuplestorage::Layout<std::uint8_t>;
//     auto [r, g, b, a] = util::tuplestorage::peekTuple4<Byte, Byte, Byte, Byte>(pixel);
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace util::tuplestorage {

using Address = std::byte*;
using ConstAddress = const std::byte*;

template <class L>
concept StoredLayout = requires(ConstAddress from, Address to, const typename L::value_type& v) {
    typename L::value_type;
    { L::sizeOf } -> std::convertible_to<std::ptrdiff_t>;
    { L::alignment } -> std::convertible_to<std::ptrdiff_t>;
    { L::peek(from) } -> std::same_as<typename L::value_type>;
    { L::poke(to, v) };
};

// The platform's layout of a plain value type (unsigned byte, 32-bit float,
// ...): its own size and alignment, stored in machine byte order.
template <class T>
    requires std::is_trivially_copyable_v<T>
struct Layout {
    using value_type = T;
    static constexpr std::ptrdiff_t sizeOf = sizeof(T);
    static constexpr std::ptrdiff_t alignment = alignof(T);
    static T peek(ConstAddress p) {
        T v;
        std::memcpy(&v, p, sizeof(T));
        return v;
    }
    static void poke(Address p, const T& v) { std::memcpy(p, &v, sizeof(T)); }
};

using ByteLayout = Layout<std::uint8_t>;
using FloatLayout = Layout<float>;
static_assert(sizeof(float) == 4);

// The layout of a tuple of 2 to 4 components.
template <StoredLayout... Ls>
    requires(sizeof...(Ls) >= 2 && sizeof...(Ls) <= 4)
struct TupleLayout {
    using value_type = std::tuple<typename Ls::value_type...>;
    static constexpr std::ptrdiff_t sizeOf = (std::ptrdiff_t{0} + ... + Ls::sizeOf);
    static constexpr std::ptrdiff_t alignment = std::min({static_cast<std::ptrdiff_t>(Ls::alignment)...});

    // Components one after another, in order, each read complete before the
    // next begins.
    static value_type peek(ConstAddress p) {
        value_type v;
        peekFrom<0>(p, v);
        return v;
    }
    static void poke(Address p, const value_type& v) { pokeTo<0>(p, v); }

private:
    using Components = std::tuple<Ls...>;

    template <std::size_t K>
    static void peekFrom(ConstAddress p, value_type& v) {
        if constexpr (K < sizeof...(Ls)) {
            using L = std::tuple_element_t<K, Components>;
            std::get<K>(v) = L::peek(p);
            peekFrom<K + 1>(p + L::sizeOf, v);
        }
    }
    template <std::size_t K>
    static void pokeTo(Address p, const value_type& v) {
        if constexpr (K < sizeof...(Ls)) {
            using L = std::tuple_element_t<K, Components>;
            L::poke(p, std::get<K>(v));
            pokeTo<K + 1>(p + L::sizeOf, v);
        }
    }
};

template <StoredLayout L1, StoredLayout L2>
using tupleLayout2 = TupleLayout<L1, L2>;
template <StoredLayout L1, StoredLayout L2, StoredLayout L3>
using tupleLayout3 = TupleLayout<L1, L2, L3>;
template <StoredLayout L1, StoredLayout L2, StoredLayout L3, StoredLayout L4>
using tupleLayout4 = TupleLayout<L1, L2, L3, L4>;

// The eight operations of a layout, as free functions.
template <StoredLayout L>
constexpr std::ptrdiff_t sizeOf() {
    return L::sizeOf;
}
template <StoredLayout L>
constexpr std::ptrdiff_t alignment() {
    return L::alignment;
}
template <StoredLayout L>
typename L::value_type peek(const void* p) {
    return L::peek(static_cast<ConstAddress>(p));
}
template <StoredLayout L>
void poke(void* p, const typename L::value_type& v) {
    L::poke(static_cast<Address>(p), v);
}
template <StoredLayout L>
typename L::value_type peekAt(const void* p, std::ptrdiff_t offset) {
    return L::peek(static_cast<ConstAddress>(p) + offset);
}
template <StoredLayout L>
void pokeAt(void* p, std::ptrdiff_t offset, const typename L::value_type& v) {
    L::poke(static_cast<Address>(p) + offset, v);
}
template <StoredLayout L>
typename L::value_type peekElement(const void* p, std::ptrdiff_t index) {
    return peekAt<L>(p, index * L::sizeOf);
}
template <StoredLayout L>
void pokeElement(void* p, std::ptrdiff_t index, const typename L::value_type& v) {
    pokeAt<L>(p, index * L::sizeOf, v);
}

template <StoredLayout L1, StoredLayout L2>
auto peekTuple2(const void* p) {
    return peek<tupleLayout2<L1, L2>>(p);
}
template <StoredLayout L1, StoredLayout L2, StoredLayout L3>
auto peekTuple3(const void* p) {
    return peek<tupleLayout3<L1, L2, L3>>(p);
}
template <StoredLayout L1, StoredLayout L2, StoredLayout L3, StoredLayout L4>
auto peekTuple4(const void* p) {
    return peek<tupleLayout4<L1, L2, L3, L4>>(p);
}
template <StoredLayout L1, StoredLayout L2>
void pokeTuple2(void* p, const typename tupleLayout2<L1, L2>::value_type& v) {
    poke<tupleLayout2<L1, L2>>(p, v);
}
template <StoredLayout L1, StoredLayout L2, StoredLayout L3>
void pokeTuple3(void* p, const typename tupleLayout3<L1, L2, L3>::value_type& v) {
    poke<tupleLayout3<L1, L2, L3>>(p, v);
}
template <StoredLayout L1, StoredLayout L2, StoredLayout L3, StoredLayout L4>
void pokeTuple4(void* p, const typename tupleLayout4<L1, L2, L3, L4>::value_type& v) {
    poke<tupleLayout4<L1, L2, L3, L4>>(p, v);
}

}  // namespace util::tuplestorage
