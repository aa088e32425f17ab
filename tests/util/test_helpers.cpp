/*
 * Checks the generic helpers: angle wrapping, fractions and clamping; pair, ordering and boolean
 * helpers; list merging, grouping and unfolding; lazy grouping of flat ranges into pairs and
 * triples; accessors for two-way choices; optional-like cells; and small control loops. Errors the
 * helpers report are caught through reportOf, and each case compares the exact report text. Many
 * cases pin down ties, stop points and empty inputs, not just plain values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "Caught.hpp"
#include "util/Failure.hpp"
#include "util/Util.hpp"

namespace {

using namespace util;

// Fixes the caught type to failure::ErrorReport. A helper that raised another failure type would
// not produce the expected text here.
std::string reportOf(const std::function<void()>& f) { return testsupport::messageOf<failure::ErrorReport>(f); }

TEST(Helpers, Numeric) {
    const double tau = 6.283185307179586;
    EXPECT_EQ(numeric::twoPi<double>(), tau);
    EXPECT_EQ(numeric::twoPi<float>(), 6.2831855f);
    // Results lie in [0, 2π]: 7.0 becomes about 0.717, and -1.0 becomes 2π - 1.
    EXPECT_NEAR(numeric::wrapAngle(7.0), 7.0 - tau, 1e-12);
    EXPECT_NEAR(numeric::wrapAngle(-1.0), tau - 1.0, 1e-12);
    EXPECT_EQ(numeric::wrapAngle(0.0), 0.0);
    EXPECT_EQ(numeric::wrapAngle(-1e-300), tau);  // the wrapped turn rounds to 1
    for (double x : {-100.0, -3.0, 0.5, 3.0, 1e6}) {
        const double w = numeric::wrapAngle(x);
        EXPECT_GE(w, 0.0);
        // LE rather than LT, because the -1e-300 case above shows the result can equal 2π exactly.
        EXPECT_LE(w, tau);
        // remainder only checks that w and x differ by a whole number of turns, whichever multiple
        // that is.
        EXPECT_NEAR(std::remainder(w - x, tau), 0.0, 1e-9) << x;
    }
    EXPECT_EQ(numeric::fractional(-0.25), 0.75);
    // 1 - 1e-20 rounds to 1 in double. 2^52 + 1 has no fraction bits at that magnitude, so its
    // fraction is 0.
    EXPECT_EQ(numeric::fractional(-1e-20), 1.0);
    EXPECT_EQ(numeric::fractional(4503599627370497.0), 0.0);
    EXPECT_EQ(numeric::doubleToFloat(0.1), 0.1f);
    EXPECT_EQ(numeric::floatToDouble(0.1f), static_cast<double>(0.1f));

    // clampTo lowers to hi first, then raises to lo.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN ends at hi, 1.0, because the final raise to lo does not change the result of the first
    // step.
    EXPECT_EQ(numeric::clampTo({0.0f, 1.0f}, nan), 1.0f);
    EXPECT_EQ(numeric::clampTo({0.0f, 1.0f}, -5.0f), 0.0f);
    EXPECT_EQ(numeric::clampTo({0.0f, 1.0f}, 0.25f), 0.25f);
    // With lo above hi, the final raise wins, so 0.5 becomes lo, 1.0.
    EXPECT_EQ(numeric::clampTo({1.0f, 0.0f}, 0.5f), 1.0f);

    auto inc = [](int x) { return x + 1; };
    EXPECT_EQ(numeric::mapFirst(inc, std::pair{1, 'a'}), (std::pair{2, 'a'}));
    EXPECT_EQ(numeric::mapSecond(inc, std::pair{'a', 1}), (std::pair{'a', 2}));
    EXPECT_EQ(numeric::mapBoth(inc, inc, std::pair{1, 5}), (std::pair{2, 6}));
    EXPECT_EQ(numeric::swapped(std::pair{1, 'a'}), (std::pair{'a', 1}));
    // Keys are compared, not values: 1 % 3 and 7 % 3 are both 1.
    EXPECT_TRUE(numeric::equalOn(std::equal_to<>{}, [](int x) { return x % 3; }, 1, 7));

    EXPECT_EQ(numeric::reverseOrdering(std::strong_ordering::less), std::strong_ordering::greater);
    EXPECT_EQ(numeric::reverseOrdering(std::strong_ordering::equal), std::strong_ordering::equal);
    EXPECT_EQ(numeric::compareDesc(1, 2), std::strong_ordering::greater);
    // Keys -1 and -2 are compared in reverse, compare(-2, -1), which gives less.
    EXPECT_EQ(numeric::comparingDesc([](int x) { return -x; }, 1, 2), std::strong_ordering::less);
    std::vector<int> v{3, 1, 2};
    // Using compareDesc below zero as a strict order sorts in descending order.
    std::sort(v.begin(), v.end(), [](int a, int b) { return numeric::compareDesc(a, b) < 0; });
    EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
}

TEST(Helpers, Bool) {
    EXPECT_EQ(boolean::boolToInt(true), 1);
    EXPECT_EQ(boolean::boolToInt(false), 0);
    EXPECT_FALSE(boolean::intToBool(0));
    EXPECT_TRUE(boolean::intToBool(1));
    // Only 0 and 1 are accepted. Any other int, negatives and INT_MIN included, raises a report
    // whose text is just "intToBool".
    for (int n : {2, -1, std::numeric_limits<int>::min()})
        EXPECT_EQ(reportOf([n] { boolean::intToBool(n); }), "intToBool") << n;
}

TEST(Helpers, MinMaxAndMerging) {
    EXPECT_EQ(list::minMax(std::vector<int>{3, 1, 4, 1, 5}), (std::pair{1, 5}));
    EXPECT_EQ(list::minMax(std::vector<int>{7}), (std::pair{7, 7}));
    // An empty list has no extremes, so minMax raises a report instead of returning a pair.
    EXPECT_EQ(reportOf([] { list::minMax(std::vector<int>{}); }), "minMax: empty list");
    // The first of equal extremes stays.
    using P = std::pair<int, char>;
    auto byFirst = [](const P& a, const P& b) { return a.first < b.first; };
    // For keys 2,1,1,3,3 the min is {1,'b'}, not {1,'c'}, and the max is {3,'d'}, not {3,'e'}.
    EXPECT_EQ(list::minMax(std::vector<P>{{2, 'a'}, {1, 'b'}, {1, 'c'}, {3, 'd'}, {3, 'e'}}, byFirst),
              (std::pair{P{1, 'b'}, P{3, 'd'}}));

    // Ties: mergeOrdered takes the second list's element first, mergeWith (>) the first's.
    const std::vector<P> xs{{1, 'x'}, {3, 'x'}}, ys{{1, 'y'}, {2, 'y'}};
    // Trace: the tie at key 1 puts 1y before 1x, then 2y comes from ys and 3x from xs.
    EXPECT_EQ(list::mergeOrdered(xs, ys, byFirst), (std::vector<P>{{1, 'y'}, {1, 'x'}, {2, 'y'}, {3, 'x'}}));
    auto greater = [](const P& a, const P& b) { return a.first > b.first; };
    // The output still ascends even with a > comparator. Only the order within the tie differs
    // from mergeOrdered.
    EXPECT_EQ(list::mergeWith(greater, xs, ys), (std::vector<P>{{1, 'x'}, {1, 'y'}, {2, 'y'}, {3, 'x'}}));
    // An empty list on either side returns the other list unchanged.
    EXPECT_EQ(list::mergeWith(greater, std::vector<P>{}, ys), ys);
    EXPECT_EQ(list::mergeWith(greater, xs, std::vector<P>{}), xs);

    EXPECT_EQ(list::tailOrEmpty(std::vector<int>{1, 2, 3}), (std::vector<int>{2, 3}));
    EXPECT_EQ(list::initOrEmpty(std::vector<int>{1, 2, 3}), (std::vector<int>{1, 2}));
    // Unlike minMax, an empty input gives an empty result, not a report.
    EXPECT_TRUE(list::tailOrEmpty(std::vector<int>{}).empty());
    EXPECT_TRUE(list::initOrEmpty(std::vector<int>{}).empty());
    // The result's element type follows the function, so an int vector maps to a vector of double.
    EXPECT_EQ(list::mapOver(std::vector<int>{1, 2}, [](int x) { return x * 2.5; }), (std::vector<double>{2.5, 5.0}));
}

TEST(Helpers, UnfoldAndIterate) {
    // Each step emits s*10 and continues with s-1 while s > 0. The output of the step that ends
    // the loop is kept, so 3 yields four values ending in 0, and -1 still yields -10.
    auto countdown = [](int s) { return std::pair(s * 10, s > 0 ? std::optional<int>(s - 1) : std::nullopt); };
    EXPECT_EQ(list::unfoldWhile(countdown, 3), (std::vector<int>{30, 20, 10, 0}));
    EXPECT_EQ(list::unfoldWhile(countdown, -1), (std::vector<int>{-10}));
    auto halve = [](int s) { return s > 1 ? std::optional<int>(s / 2) : std::nullopt; };
    // The seed comes first, then each successor until the step returns nullopt: 20,10,5,2,1. A
    // seed of 1 yields only itself.
    EXPECT_EQ(list::iterateWhile(halve, 20), (std::vector<int>{20, 10, 5, 2, 1}));
    EXPECT_EQ(list::iterateWhile(halve, 1), (std::vector<int>{1}));
}

TEST(Helpers, GroupingByKey) {
    using P = std::pair<int, char>;
    auto first = [](const P& p) { return p.first; };
    auto second = [](const P& p) { return p.second; };
    const std::vector<P> xs{{2, 'a'}, {1, 'b'}, {2, 'c'}};
    // Groups come out in key order, 1 before 2, while members keep their input order, 'a' before
    // 'c'.
    EXPECT_EQ(list::groupOn(first, xs), (std::vector<std::vector<P>>{{{1, 'b'}}, {{2, 'a'}, {2, 'c'}}}));
    EXPECT_EQ(list::groupValuesOn(first, second, xs),
              (std::vector<std::pair<int, std::vector<char>>>{{1, {'b'}}, {2, {'a', 'c'}}}));
    // Stable over a longer list with an odd run count.
    const std::vector<P> many{{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}, {3, 'f'}, {2, 'g'}};
    // Keys 3,1,3,2,1,3,2 give 1:{b,e}, 2:{d,g} and 3:{a,c,f}.
    EXPECT_EQ(list::groupValuesOn(first, second, many),
              (std::vector<std::pair<int, std::vector<char>>>{{1, {'b', 'e'}}, {2, {'d', 'g'}}, {3, {'a', 'c', 'f'}}}));
    EXPECT_TRUE(list::groupOn(first, std::vector<P>{}).empty());
}

// Pairing and tripling are lazy. The first pair can be read, and the odd leftover element is
// reported only when the iterator that has reached it is compared with end.
TEST(Helpers, StructGroupingIsLazyAndReports) {
    const std::vector<int> three{1, 2, 3};
    auto pairs = structs::structPair(three);
    auto it = pairs.begin();
    EXPECT_EQ(*it, (std::pair{1, 2}));
    ++it;
    EXPECT_EQ(reportOf([&] { (void)(it == pairs.end()); }), "structPair: parity error");
    EXPECT_EQ(reportOf([] { misc::toVector(structs::structTriple(std::vector<int>{1, 2, 3, 4})); }),
              "structTriple: \"3-parity\" error");
    // take(1) stops before the incomplete second triple, so no report is raised.
    EXPECT_EQ(misc::toVector(structs::structTriple(std::vector<int>{1, 2, 3, 4}) | std::views::take(1)).size(), 1u);

    const std::vector<std::pair<int, int>> ps{{1, 2}, {3, 4}};
    EXPECT_EQ(misc::toVector(structs::flattenPairs(ps)), (std::vector<int>{1, 2, 3, 4}));
    const std::vector<int> six{1, 2, 3, 4, 5, 6};
    // For a length divisible by three, flattenTriples undoes structTriple.
    EXPECT_EQ(misc::toVector(structs::flattenTriples(structs::structTriple(six))), six);
}

TEST(Helpers, StructComponentwise) {
    const std::tuple<int, int, int> t{1, 2, 3};
    EXPECT_EQ(structs::tripleFirst(t), 1);
    EXPECT_EQ(structs::tripleSecond(t), 2);
    EXPECT_EQ(structs::tripleThird(t), 3);
    int tested = 0;
    auto positive = [&tested](int x) {
        ++tested;
        return x > 0;
    };
    // 1 is tested, then -1 fails, so 5 is never tested.
    EXPECT_FALSE(structs::tripleAll(positive, std::tuple{1, -1, 5}));
    EXPECT_EQ(tested, 2);  // stops at the first false
    EXPECT_TRUE(structs::pairAll(positive, std::pair{1, 2}));
    auto sub = [](int z, int x) { return z - x; };
    // Left fold: (10 - 1) - 2 = 7. tripleFold applies members in order, giving ">" then "1", "2",
    // "3".
    EXPECT_EQ(structs::pairFold(sub, 10, std::pair{1, 2}), 7);
    EXPECT_EQ(structs::tripleFold([](std::string z, int x) { return z + std::to_string(x); }, std::string(">"), t),
              ">123");
    auto twice = [](int x) { return 2 * x; };
    EXPECT_EQ(structs::pairMap(twice, std::pair{1, 2}), (std::pair{2, 4}));
    EXPECT_EQ(structs::tripleMap(twice, t), (std::tuple{2, 4, 6}));
    EXPECT_EQ(structs::pairsMap(twice, std::vector<std::pair<int, int>>{{1, 2}}), (std::vector<std::pair<int, int>>{{2, 4}}));
    EXPECT_EQ(structs::triplesMap(twice, std::vector<std::tuple<int, int, int>>{t}),
              (std::vector<std::tuple<int, int, int>>{{2, 4, 6}}));
    auto plus = std::plus<>{};
    EXPECT_EQ(structs::pairZipWith(plus, std::pair{1, 2}, std::pair{10, 20}), (std::pair{11, 22}));
    EXPECT_EQ(structs::tripleZipWith(plus, t, t), (std::tuple{2, 4, 6}));

    const std::vector<std::pair<int, int>> two{{1, 2}, {3, 4}};
    const std::vector<std::pair<int, int>> five{{5, 6}, {7, 8}, {9, 9}, {9, 9}, {9, 9}};
    // Zipping stops at the shorter list, so two and five give two elements. Each element pairs up
    // the first members and the second members.
    const auto zipped = structs::zipPairs(two, five);
    ASSERT_EQ(zipped.size(), 2u);
    EXPECT_EQ(zipped[1], (std::pair{std::pair{3, 7}, std::pair{4, 8}}));
    // Argument order carries through: {5+1, 6+2} and {7+3, 8+4}.
    EXPECT_EQ(structs::zipPairsWith(plus, five, two), (std::vector<std::pair<int, int>>{{6, 8}, {10, 12}}));
    const std::vector<std::tuple<int, int, int>> ts{t};
    EXPECT_EQ(structs::zipTriples(ts, ts).front(), (std::tuple{std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}}));
    // Zipping with an empty list yields nothing.
    EXPECT_EQ(structs::zipTriplesWith(plus, ts, std::vector<std::tuple<int, int, int>>{}).size(), 0u);
    // Puts the smaller member first; a pair already in order comes back unchanged.
    EXPECT_EQ(structs::orderPair(std::pair{3, 1}), (std::pair{1, 3}));
    EXPECT_EQ(structs::orderPair(std::pair{1, 3}), (std::pair{1, 3}));
}

TEST(Helpers, ChoicesAndCells) {
    const std::variant<int, std::string> left = 5, right = std::string("r");
    EXPECT_EQ(twoway::fromLeft(left), 5);
    EXPECT_EQ(twoway::fromRight(right), "r");
    // Asking for the wrong alternative raises a report that names the side actually held.
    EXPECT_EQ(reportOf([&] { twoway::fromLeft(right); }), "fromLeft: Right");
    EXPECT_EQ(reportOf([&] { twoway::fromRight(left); }), "fromRight: Left");
    EXPECT_FALSE(choice::isSecond(left));
    EXPECT_TRUE(choice::isSecond(right));

    // A default Cell is empty. Below it is queried with has_value and compared directly with an
    // int.
    cell::Cell<int> c;
    EXPECT_EQ(cell::peekCell(c), std::nullopt);
    EXPECT_FALSE(c.has_value());
    cell::overwriteCell(c, 4);
    EXPECT_EQ(cell::peekCell(c), 4);
    // peekCell returns a copy and leaves the cell filled.
    EXPECT_EQ(c, 4);  // peeking leaves the value
    cell::modifyCell(c, [](int x) { return x * 3; });
    EXPECT_EQ(c, 12);
    // An empty optional clears the cell; a filled one sets it.
    cell::setOrClear(c, std::optional<int>{});
    EXPECT_FALSE(c.has_value());
    cell::setOrClear(c, std::optional<int>{8});
    EXPECT_EQ(c, 8);
    cell::clearCell(c);
    EXPECT_FALSE(c.has_value());
    // Modifying an empty cell throws FatalError, not an ErrorReport.
    EXPECT_THROW(cell::modifyCell(c, [](int x) { return x; }), failure::FatalError);
}

TEST(Helpers, Control) {
    // The test runs before each step: 1,3,9,27,81 are all below 100, so 243 is returned. A false
    // first test returns 5 untouched.
    EXPECT_EQ(control::whileDo([](int s) { return s < 100; }, [](int s) { return s * 3; }, 1), 243);
    EXPECT_EQ(control::whileDo([](int s) { return s < 0; }, [](int s) { return s + 1; }, 5), 5);
    std::vector<int> tests;
    auto done = [&tests](int s) {
        tests.push_back(s);
        return s >= 3;
    };
    // done is called on the initial state too, so the calls record 0,1,2,3, and the state for
    // which done is true is returned.
    EXPECT_EQ(control::untilDo(done, [](int s) { return s + 1; }, 0), 3);
    EXPECT_EQ(tests, (std::vector<int>{0, 1, 2, 3}));
    auto running = [](int s, int x) { return std::pair(s + x, std::to_string(s)); };
    // The state is threaded left to right. Each output is the state before its element (0, 1, 3),
    // and the final state is 6.
    EXPECT_EQ(control::mapAccumDo(running, 0, std::vector<int>{1, 2, 3}),
              (std::pair{6, std::vector<std::string>{"0", "1", "3"}}));
    // Calls the callable stored as the tuple's third member and returns its result.
    EXPECT_EQ(control::runThird(std::tuple{1, 2, [] { return std::string("ran"); }}), "ran");
}

}  // namespace
