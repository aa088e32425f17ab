/*
 * Checks the tuple storage layouts at compile time and at run time. Sizes are the plain sum of the
 * component sizes with no padding, and a byte component brings a layout's alignment down to 1.
 * Peek and poke read and write components at unaligned addresses. Expected bytes come from memcpy
 * of floats and direct std::byte comparisons, so the tests rest on the object representation of
 * float and not on how the library reaches it. Guard bytes around each write show that a poke
 * changes only its own bytes.
 */
#include "util/TupleStorage.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace util::tuplestorage;
using B = ByteLayout;
using F = FloatLayout;

// Sizes, alignments and component offsets without any value of the type.
static_assert(sizeOf<tupleLayout4<B, B, B, B>>() == 4 && alignment<tupleLayout4<B, B, B, B>>() == 1);
static_assert(sizeOf<tupleLayout4<F, F, F, F>>() == 16 && alignment<tupleLayout4<F, F, F, F>>() == 4);
static_assert(sizeOf<tupleLayout3<F, F, F>>() == 12 && alignment<tupleLayout3<F, F, F>>() == 4);
// A byte then a float is 1 + 4 = 5 bytes, with no padding to move the float onto a 4-byte
// boundary. Once a byte component is present, the alignment reported is 1.
static_assert(sizeOf<tupleLayout2<B, F>>() == 5 && alignment<tupleLayout2<B, F>>() == 1);
static_assert(sizeOf<tupleLayout2<F, B>>() == 5 && alignment<tupleLayout2<F, B>>() == 1);
// Nesting adds sizes the same way: the inner 5-byte pair plus a 4-byte float gives 9.
static_assert(sizeOf<tupleLayout2<tupleLayout2<B, F>, F>>() == 9);
// A mixed pair inside a float tuple still makes the whole layout 1-aligned.
static_assert(alignment<tupleLayout3<F, tupleLayout2<B, F>, F>>() == 1);

// Raw bytes of a float, so the checks compare storage byte for byte instead of going back through
// the library.
std::array<std::byte, 4> floatBytes(float x) {
    std::array<std::byte, 4> b;
    std::memcpy(b.data(), &x, 4);
    return b;
}

TEST(TupleStorage, ReadsBytePixels) {
    std::vector<std::byte> mem(16);
    // Byte i holds 10 * (i + 1), so bytes 0..15 hold 10..160, all within one byte.
    for (int i = 0; i < 16; ++i) mem[i] = std::byte(10 * (i + 1));
    EXPECT_EQ((peekTuple4<B, B, B, B>(mem.data())), std::make_tuple(10, 20, 30, 40));
    using Px = tupleLayout4<B, B, B, B>;
    // Element 3 of a 4-byte pixel starts at byte 12, which holds 130..160.
    EXPECT_EQ(peekElement<Px>(mem.data(), 3), std::make_tuple(130, 140, 150, 160));
    // peekAt takes a byte offset, not an element index, so offset 1 gives the window 20, 30, 40,
    // 50.
    EXPECT_EQ(peekAt<Px>(mem.data(), 1), std::make_tuple(20, 30, 40, 50));
}

TEST(TupleStorage, ReadsFloatPixelsAtTheirOffsets) {
    const float values[] = {1.0f, 0.5f, 0.25f, 0.0f, -2.0f, 3.5f, 7.0f, 8.0f};
    // One spare byte in front, so the eight floats can start at an odd address.
    std::vector<std::byte> mem(1 + sizeof values);
    // Place the floats one byte in, so none of them is 4-aligned.
    std::byte* p = mem.data() + 1;
    for (int i = 0; i < 8; ++i) std::memcpy(p + 4 * i, floatBytes(values[i]).data(), 4);
    using Px = tupleLayout4<F, F, F, F>;
    EXPECT_EQ((peekTuple4<F, F, F, F>(p)), std::make_tuple(1.0f, 0.5f, 0.25f, 0.0f));
    // Element 1 of a 16-byte pixel starts 16 bytes after p, at the fifth float.
    EXPECT_EQ(peekElement<Px>(p, 1), std::make_tuple(-2.0f, 3.5f, 7.0f, 8.0f));
    // p + 4 lies inside a pixel, so this reads three floats starting with the second one.
    EXPECT_EQ((peekTuple3<F, F, F>(p + 4)), std::make_tuple(0.5f, 0.25f, 0.0f));
}

TEST(TupleStorage, MixedPairHasNoPadding) {
    using P = tupleLayout2<B, F>;
    // Three guard bytes, two 5-byte elements, then three more guard bytes, all set to 0xEE so that
    // any stray write shows.
    std::vector<std::byte> mem(3 + 2 * 5 + 3, std::byte{0xEE});
    std::byte* p = mem.data() + 3;
    pokeElement<P>(p, 0, {7, 1.5f});
    pokeElement<P>(p, 1, {9, -0.75f});
    // Byte at offset 0, float at offset 1, next element at offset 5.
    EXPECT_EQ(p[0], std::byte{7});
    const auto f15 = floatBytes(1.5f);
    EXPECT_TRUE(std::equal(f15.begin(), f15.end(), p + 1));
    EXPECT_EQ(p[5], std::byte{9});
    const auto f075 = floatBytes(-0.75f);
    EXPECT_TRUE(std::equal(f075.begin(), f075.end(), p + 6));
    // Indices 0-2 and 13-15 are the guard bytes on each side of the two elements.
    for (int i : {0, 1, 2, 13, 14, 15}) EXPECT_EQ(mem[i], std::byte{0xEE}) << i;

    EXPECT_EQ(peekElement<P>(p, 1), std::make_tuple(std::uint8_t{9}, -0.75f));
    // A float-then-byte read at p + 1 takes element 0's float and element 1's byte, because
    // layouts are only views of bytes.
    EXPECT_EQ((peekTuple2<F, B>(p + 1)), std::make_tuple(1.5f, std::uint8_t{9}));

    // Tuples of tuples follow the same rule.
    using Nested = tupleLayout2<P, F>;
    // The 9-byte nested value is written at offset 1 of a 10-byte buffer, so it ends exactly at
    // the buffer's end.
    std::vector<std::byte> nested(9 + 1);
    poke<Nested>(nested.data() + 1, {{3, 2.0f}, 4.0f});
    EXPECT_EQ(std::to_integer<int>(nested[1]), 3);
    // The outer float follows the 1-byte offset and the 5-byte inner pair, so it starts at byte 6
    // of the buffer.
    EXPECT_EQ(peekAt<F>(nested.data(), 6), 4.0f);
    EXPECT_EQ(peekAt<Nested>(nested.data(), 1), std::make_tuple(std::make_tuple(std::uint8_t{3}, 2.0f), 4.0f));
}

TEST(TupleStorage, WritesExactlyItsBytes) {
    // Start offsets 0 to 3 cover every misalignment with respect to 4 bytes.
    for (std::ptrdiff_t offset : {0, 1, 2, 3}) {
        std::vector<std::byte> mem(12, std::byte{0x5A});
        pokeTuple4<B, B, B, B>(mem.data() + offset, {1, 2, 3, 4});
        for (std::ptrdiff_t i = 0; i < 12; ++i) {
            // Only the four bytes at offset..offset+3 may change, and they must hold 1, 2, 3, 4 in
            // order.
            const bool inside = i >= offset && i < offset + 4;
            EXPECT_EQ(mem[i], inside ? std::byte(1 + i - offset) : std::byte{0x5A}) << offset << " " << i;
        }
        std::vector<std::byte> fmem(20, std::byte{0x5A});
        // Float, byte, float is 4 + 1 + 4 = 9 bytes. Only those bytes may differ from 0x5A.
        pokeTuple3<F, B, F>(fmem.data() + offset, {1.0f, 200, -1.0f});
        EXPECT_EQ((peekAt<tupleLayout3<F, B, F>>(fmem.data(), offset)), std::make_tuple(1.0f, std::uint8_t{200}, -1.0f));
        for (std::ptrdiff_t i = 0; i < 20; ++i)
            if (i < offset || i >= offset + 9) {
                EXPECT_EQ(fmem[i], std::byte{0x5A}) << offset << " " << i;
            }
    }
}

}  // namespace
