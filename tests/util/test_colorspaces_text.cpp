/*
 * Tests the text form of colours. showColor and showColorList print a record syntax and add outer
 * parentheses at precedence 11 or more. readColor and readColorList parse that syntax back, giving
 * the value and the offset where reading stopped, or an empty result on rejection. The tests cover
 * exact printed strings, the spacing, parentheses and number forms that are accepted, the
 * malformed variants that are rejected, the precedence limit, partial reads, and a bit-exact
 * print-and-read round trip.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "util/ColorSpaces.hpp"

namespace {

using namespace data::colorspaces;

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

template <class C>
Triple triple(const C& c) {
    // Picks the field that holds each colour type's triple.
    if constexpr (std::is_same_v<C, RGB>) return c.unRGB;
    if constexpr (std::is_same_v<C, HSL>) return c.unHSL;
    if constexpr (std::is_same_v<C, HSV>) return c.unHSV;
}

template <class C>
void expectReads(const std::string& text, const Triple& want) {
    auto got = readColor<C>(text);
    ASSERT_TRUE(got) << text;
    // Compared as bit patterns, so a reading of -0.0 is told apart from +0.0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bitsOf(triple(got->value)[k]), bitsOf(want[k])) << text << " component " << k;
    // end must equal the text's length, so the whole input must be consumed.
    EXPECT_EQ(got->end, text.size()) << text;
}

TEST(ColorText, PrintedForms) {
    EXPECT_EQ(showColor(RGB{{1.0f, 0.5f, 0.0f}}), "RGB {unRGB = (1.0,0.5,0.0)}");
    EXPECT_EQ(showColor(RGB{{-0.25f, 1.0f, 0.01f}}), "RGB {unRGB = (-0.25,1.0,1.0e-2)}");
    EXPECT_EQ(showColor(HSL{{0.6f, 1.0f, 0.5f}}, 11), "(HSL {unHSL = (0.6,1.0,0.5)})");
    EXPECT_EQ(showColor(HSL{{0.6f, 1.0f, 0.5f}}, 10), "HSL {unHSL = (0.6,1.0,0.5)}");
    EXPECT_EQ(showColorList(std::vector<HSV>{HSV{{0.0f, 0.0f, 1.0f}}, HSV{{0.5f, 0.5f, 0.5f}}}),
              "[HSV {unHSV = (0.0,0.0,1.0)},HSV {unHSV = (0.5,0.5,0.5)}]");
    EXPECT_EQ(showColorList(std::vector<RGB>{}), "[]");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(showColor(RGB{{nan, -inf, -0.0f}}), "RGB {unRGB = (NaN,-Infinity,-0.0)}");
}

TEST(ColorText, Readings) {
    expectReads<RGB>("RGB{unRGB=(1,0.5,0)}", {1.0f, 0.5f, 0.0f});
    expectReads<HSV>("((HSV {unHSV = ((0.1,0.2,0.3))}))", {0.1f, 0.2f, 0.3f});
    expectReads<HSV>("HSV {unHSV = (-1.0,2.0,0.5)}", {-1.0f, 2.0f, 0.5f});
    expectReads<HSL>("HSL {unHSL = ((-1e0),(2),0x10)}", {-1.0f, 2.0f, 16.0f});
    // Whitespace and newlines between tokens are accepted, even between a minus sign and its
    // number; "- 0.0" still reads as -0.0.
    expectReads<RGB>(" RGB {\n unRGB = ( -Infinity , 1.0e-2 ,- 0.0 ) }", {-std::numeric_limits<float>::infinity(), 0.01f, -0.0f});

    // Each of these differs from valid text in one respect: a wrong or missing field name,
    // lower-case type name, wrong arity, a leading '+', a missing brace, a trailing comma, '==',
    // or a non-number.
    for (const char* text : {"RGB (0.1,0.2,0.3)", "RGB {unHSL = (0,0,0)}", "RGB {(0,0,0)}", "rgb {unRGB = (0,0,0)}",
                             "HSL {unRGB = (0,0,0)}", "RGB {unRGB = (0,0)}", "RGB {unRGB = (0,0,0,0)}",
                             "RGB {unRGB = (0,0,+1)}", "RGB {unRGB = (0,0,0)", "RGB {unRGB = (0,0,0),}",
                             "RGB {unRGB == (0,0,0)}", "RGB {unRGB = (0,0,True)}"})
        EXPECT_FALSE(readColor<RGB>(text)) << text;
}

TEST(ColorText, PrecedenceAndTheRest) {
    // Unparenthesised up to precedence 11; in parentheses at any.
    EXPECT_TRUE(readColor<RGB>("RGB {unRGB = (0,0,0)}", 11));
    EXPECT_FALSE(readColor<RGB>("RGB {unRGB = (0,0,0)}", 12));
    EXPECT_TRUE(readColor<RGB>("(RGB {unRGB = (0,0,0)})", 12));

    const std::string text = "RGB {unRGB = (1,2,3)} and more";
    auto got = readColor<RGB>(text);
    ASSERT_TRUE(got);
    // end stops just past the closing brace and leaves the rest of the text unread.
    EXPECT_EQ(text.substr(got->end), " and more");

    auto list = readColorList<HSV>("([HSV {unHSV = (0,0,1)}, (HSV {unHSV = (0.5,0.5,0.5)})])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->value.size(), 2u);
    EXPECT_EQ(list->value[1].unHSV[1], 0.5f);
    EXPECT_TRUE(readColorList<RGB>(" [ ] "));
    // A trailing comma in a list is rejected, as it is inside a record.
    EXPECT_FALSE(readColorList<RGB>("[RGB {unRGB = (0,0,0)},]"));
}

TEST(ColorText, PrintedColoursReadBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Includes a fraction, a large whole number, -0, a subnormal (1e-40), a large negative value,
    // NaN and infinity.
    const HSL colours[] = {HSL{{0.1f, 1.0f / 3.0f, 12345678.0f}}, HSL{{-0.0f, 1e-40f, -3.5e38f}},
                           HSL{{nan, std::numeric_limits<float>::infinity(), 0.0f}}};
    for (const HSL& c : colours) {
        const std::string text = showColor(c, 11);
        auto back = readColor<HSL>(text, 11);
        ASSERT_TRUE(back) << text;
        for (int k = 0; k < 3; ++k) {
            // A NaN need only read back as some NaN; its exact bits are not checked.
            if (std::isnan(c.unHSL[k]))
                EXPECT_TRUE(std::isnan(back->value.unHSL[k])) << text;
            else
                EXPECT_EQ(bitsOf(back->value.unHSL[k]), bitsOf(c.unHSL[k])) << text;
        }
    }
}

}  // namespace
