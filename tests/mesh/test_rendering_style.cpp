/*
 * Checks the RenderingStyle enumeration: ordinals 0 to 5 and their names, its text form, succ and
 * pred, toEnum range checks, and the ranges built by stylesFrom, stylesFromThen, stylesFromTo and
 * stylesFromThenTo. Steps and tags outside the range raise an ErrorReport whose message names the
 * function and the tag. Ranges are StyleSequence forward ranges, and a zero step never ends.
 */
#include "mesh/RenderingStyle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>
#include <vector>

#include "Caught.hpp"
#include "util/Failure.hpp"

using namespace mesh;
using testsupport::messageOf;
using RS = RenderingStyle;

namespace {

std::string reportOf(const std::function<void()>& f) { return messageOf<failure::ErrorReport>(f); }

// Materialises a finite sequence so that it can be compared with ==.
std::vector<RS> list(const StyleSequence& s) { return misc::toVector(s); }

TEST(RenderingStyle, NamesOrdinalsAndTextForm) {
    const char* names[] = {"Wireframe", "Flatshading", "CameraLight", "Textured", "WithShadows", "FullDemoStyle"};
    for (std::int32_t k = 0; k < 6; ++k) {
        RS s = toEnum<RS>(k);
        EXPECT_EQ(fromEnum(s), k);
        EXPECT_EQ(renderingStyleName(s), names[k]);
    }
    EXPECT_EQ(showRenderingStyle(RS::Textured, " rest"), "Textured rest");
    // Tags take no arguments, so no precedence adds parentheses.
    for (int precedence : {0, 11, 12, 100})
        EXPECT_EQ(showRenderingStyle(RS::WithShadows, precedence, ""), "WithShadows");
    EXPECT_EQ(showRenderingStyleList(std::vector<RS>{RS::Wireframe, RS::Textured}), "[Wireframe,Textured]");
    EXPECT_EQ(showRenderingStyleList(std::vector<RS>{}, "x"), "[]x");
    // Equal first and second values give a zero step, so the sequence is cut with take.
    EXPECT_EQ(showRenderingStyleList(stylesFromThen(RS::Textured, RS::Textured) | std::views::take(2)),
              "[Textured,Textured]");
}

TEST(RenderingStyle, StepsAndTheirMessages) {
    EXPECT_EQ(succ(RS::WithShadows), RS::FullDemoStyle);
    EXPECT_EQ(pred(RS::Flatshading), RS::Wireframe);
    // succ past FullDemoStyle (5) and pred below Wireframe (0) raise instead of wrapping around.
    EXPECT_EQ(reportOf([] { succ(RS::FullDemoStyle); }),
              "succ{RenderingStyle}: tried to take `succ' of last tag in enumeration");
    EXPECT_EQ(reportOf([] { pred(RS::Wireframe); }),
              "pred{RenderingStyle}: tried to take `pred' of first tag in enumeration");
    // The message gives the tag in parentheses and the range (0,5).
    EXPECT_EQ(reportOf([] { toEnum<RS>(6); }), "toEnum{RenderingStyle}: tag (6) is outside of enumeration's range (0,5)");
    EXPECT_EQ(reportOf([] { toEnum<RS>(-1); }), "toEnum{RenderingStyle}: tag (-1) is outside of enumeration's range (0,5)");
    EXPECT_EQ(reportOf([] { toEnum<RS>(INT32_MIN); }),
              "toEnum{RenderingStyle}: tag (-2147483648) is outside of enumeration's range (0,5)");
}

TEST(RenderingStyle, Ranges) {
    using V = std::vector<RS>;
    // stylesFromThen steps by then - from until it leaves 0..5; for example, FullDemoStyle (5)
    // then Textured (3) steps by -2 and gives 5, 3, 1. stylesFromThenTo also stops at the bound.
    // With a rising step the bound must be at least the first value, and with a falling step at
    // most; otherwise the result is empty, as it is for a zero step whose bound lies below the
    // value.
    struct Case {
        StyleSequence seq;
        V expected;
    } cases[] = {
        {stylesFrom(RS::Textured), {RS::Textured, RS::WithShadows, RS::FullDemoStyle}},
        {stylesFrom(RS::FullDemoStyle), {RS::FullDemoStyle}},
        {stylesFromThen(RS::Wireframe, RS::CameraLight), {RS::Wireframe, RS::CameraLight, RS::WithShadows}},
        {stylesFromThen(RS::FullDemoStyle, RS::Textured), {RS::FullDemoStyle, RS::Textured, RS::Flatshading}},
        {stylesFromThen(RS::Flatshading, RS::Wireframe), {RS::Flatshading, RS::Wireframe}},
        {stylesFromTo(RS::CameraLight, RS::Flatshading), {}},
        {stylesFromTo(RS::Flatshading, RS::Textured), {RS::Flatshading, RS::CameraLight, RS::Textured}},
        {stylesFromThenTo(RS::FullDemoStyle, RS::WithShadows, RS::CameraLight),
         {RS::FullDemoStyle, RS::WithShadows, RS::Textured, RS::CameraLight}},
        {stylesFromThenTo(RS::Textured, RS::Textured, RS::Flatshading), {}},
        // The bound below the second value: the first alone, or nothing.
        {stylesFromThenTo(RS::Flatshading, RS::WithShadows, RS::CameraLight), {RS::Flatshading}},
        {stylesFromThenTo(RS::CameraLight, RS::WithShadows, RS::Flatshading), {}},
        {stylesFromThenTo(RS::WithShadows, RS::Flatshading, RS::Textured), {RS::WithShadows}},
        {stylesFromThenTo(RS::Flatshading, RS::Wireframe, RS::Textured), {}},
        {stylesFromThenTo(RS::Wireframe, RS::Flatshading, RS::FullDemoStyle), V(allRenderingStyles.begin(), allRenderingStyles.end())},
    };
    for (const Case& c : cases) EXPECT_EQ(list(c.seq), c.expected) << showRenderingStyleList(c.expected);

    // A zero step repeats without end; the consumer stops it.
    auto many = stylesFromThen(RS::Textured, RS::Textured) | std::views::take(1000);
    // take stops the endless zero-step sequence at 1000 elements.
    EXPECT_EQ(std::ranges::distance(many), 1000);
    EXPECT_TRUE(std::ranges::all_of(many, [](RS s) { return s == RS::Textured; }));
    auto repeated = stylesFromThenTo(RS::Flatshading, RS::Flatshading, RS::Textured);
    // Even after 2^20 steps, a zero-step sequence whose bound lies above its value still yields
    // Flatshading: the bound never ends it.
    EXPECT_EQ(*std::ranges::next(repeated.begin(), 1 << 20), RS::Flatshading);
    // Being a forward range lets many be walked twice above, once by distance and once by all_of.
    static_assert(std::ranges::forward_range<StyleSequence>);
}

}  // namespace
