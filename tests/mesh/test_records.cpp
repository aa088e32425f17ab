/*
 * Checks BoundedArray's bounds, element count and checked lookup, the rule that ties element count
 * to bounds, arrayElements' clamped prefix and mapArray's keeping of bounds. An out-of-range
 * lookup raises an ErrorReport, while a count that does not match the bounds raises a FatalError.
 */
#include "mesh/Records.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Caught.hpp"
#include "util/Failure.hpp"
#include "util/Misc.hpp"

using namespace mesh;
using testsupport::messageOf;

namespace {

// Gives the message of the ErrorReport that f raises, or "no failure".
std::string reportOf(const std::function<void()>& f) { return messageOf<failure::ErrorReport>(f); }

TEST(BoundedArray, BoundsCountAndCheckedLookup) {
    BoundedArray<int> a(5, 7, {50, 60, 70});
    EXPECT_EQ(a.bounds(), std::make_pair(5, 7));
    EXPECT_EQ(a.count(), 3u);
    EXPECT_EQ(arrayAt(a, 5), 50);  // lower bound: slot 0
    EXPECT_EQ(arrayAt(a, 7), 70);  // upper bound: slot n - 1
    // Indices one past either end and both int32 extremes all give the index report.
    for (std::int32_t i : {4, 8, INT32_MIN, INT32_MAX})
        EXPECT_EQ(reportOf([&] { arrayAt(a, i); }), "Error in array index") << i;

    // Bounds with upper below lower hold no elements, so every lookup fails.
    BoundedArray<int> empty(3, 1, {});
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_TRUE(arrayElements(static_cast<std::int64_t>(empty.count()), empty.storage()).empty());
    EXPECT_EQ(reportOf([&] { arrayAt(empty, 3); }), "Error in array index");

    // Extreme bounds: the offset is taken without overflow.
    BoundedArray<int> top(INT32_MAX, INT32_MAX, {1});
    EXPECT_EQ(arrayAt(top, INT32_MAX), 1);
    // INT32_MIN lies 2^32 - 1 below the lower bound, and the report must come without the offset
    // wrapping into a valid slot.
    EXPECT_EQ(reportOf([&] { arrayAt(top, INT32_MIN); }), "Error in array index");
}

TEST(BoundedArray, ElementsMustMatchTheBounds) {
    // The constructor needs exactly upper - lower + 1 elements: 3 for (0,2) and 0 for (0,-1).
    EXPECT_EQ(messageOf<failure::FatalError>([] { BoundedArray<int>(0, 2, {1, 2}); }),
              "BoundedArray: 2 elements for the bounds (0,2)");
    EXPECT_EQ(messageOf<failure::FatalError>([] { BoundedArray<int>(0, -1, {1}); }),
              "BoundedArray: 1 elements for the bounds (0,-1)");
    // Built from a vector alone, an array has bounds (0, n - 1).
    EXPECT_EQ(BoundedArray<int>(std::vector<int>{}).bounds(), std::make_pair(0, -1));
}

TEST(BoundedArray, ElementsInSlotOrderAndMapKeepsBounds) {
    BoundedArray<IndexTriple> faces(std::vector<IndexTriple>{{2, 0, 1}, {3, 4, 5}});
    // arrayElements(n, storage) gives the first n slots; flattened, the two faces give their six
    // indices in order.
    EXPECT_EQ(misc::toVector(misc::flatten3(arrayElements(2, faces.storage()))),
              (std::vector<std::int32_t>{2, 0, 1, 3, 4, 5}));
    EXPECT_EQ(arrayElements(1, faces.storage()).size(), 1u);
    // A negative count gives nothing, and a count past the end gives every slot.
    EXPECT_TRUE(arrayElements(-3, faces.storage()).empty());
    EXPECT_EQ(arrayElements(9, faces.storage()).size(), 2u);

    BoundedArray<int> a(-1, 1, {1, 2, 3});
    // mapArray keeps the bounds (-1,1) and maps the slots in order.
    BoundedArray<float> doubled = mapArray(a, [](int x) { return 2.0f * static_cast<float>(x); });
    EXPECT_EQ(doubled.bounds(), a.bounds());
    EXPECT_EQ(doubled.storage(), (std::vector<float>{2.0f, 4.0f, 6.0f}));
}

}  // namespace
