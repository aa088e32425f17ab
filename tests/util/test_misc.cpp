/*
 * Tests the misc helpers: frac at tiny negative and very large magnitudes for three float widths;
 * clamps with NaN and reversed bounds; lazy grouping of ranges into fixed-size arrays that fails
 * only once a short tail is reached; pair, range and parsing helpers; and UTC time stamps. The
 * TimeZone fixture saves and restores TZ, so tests can switch zones to show that stamps do not
 * depend on the zone. The current-stamp test runs the date command through testsupport::run and
 * compares its output.
 */
#include "util/Misc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <list>
#include <string>
#include <tuple>
#include <vector>

#include "Caught.hpp"
#include "Process.hpp"
#include "util/Failure.hpp"

namespace {

const float nanf_ = std::numeric_limits<float>::quiet_NaN();
const float inff = std::numeric_limits<float>::infinity();

TEST(Misc, FracFloat) {
    // frac gives x minus its floor, in [0, 1]: -0.25 gives 0.75 and -2.5 gives 0.5. -1e-10 gives
    // 1.0 because 1 - 1e-10 rounds to 1 in single precision. 2^24 and larger floats have no
    // fraction bits, so they give 0.
    const std::pair<float, float> cases[] = {
        {2.75f, 0.75f}, {-0.25f, 0.75f}, {-3.0f, 0.0f}, {16777216.0f, 0.0f}, {1e30f, 0.0f},
        {-1e30f, 0.0f}, {-1e-10f, 1.0f}, {0.0f, 0.0f},  {-2.5f, 0.5f},
        {8388607.5f, 0.5f},  // largest magnitude with a fraction
    };
    for (const auto& [x, want] : cases) EXPECT_EQ(misc::frac(x), want) << x;
    // Infinities and NaN have no fraction, so the result is NaN.
    EXPECT_TRUE(std::isnan(misc::frac(inff)));
    EXPECT_TRUE(std::isnan(misc::frac(-inff)));
    EXPECT_TRUE(std::isnan(misc::frac(nanf_)));
}

TEST(Misc, FracDoubleAndGeneric) {
    const std::pair<double, double> cases[] = {
        {2.75, 0.75}, {-0.25, 0.75}, {4503599627370496.0, 0.0}, {1e300, 0.0}, {-1e-20, 1.0}, {-1e-10, 1.0 - 1e-10}};
    for (const auto& [x, want] : cases) EXPECT_EQ(misc::frac(x), want) << x;
    // -1e-10 rounds to 1 in single precision but not in double.
    EXPECT_LT(misc::frac(-1e-10), 1.0);
    // The long double overload still rounds 1 - 1e-30 up to 1.
    EXPECT_EQ(misc::frac(-0.25L), 0.75L);
    EXPECT_EQ(misc::frac(-1e-30L), 1.0L);
}

TEST(Misc, ToSignedAndSquare) {
    // Maps [0, 1] onto [-1, 1] as 2x - 1, so 0.25 gives -0.5.
    const std::pair<float, float> cases[] = {{0.0f, -1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}, {0.25f, -0.5f}};
    for (const auto& [x, want] : cases) EXPECT_EQ(misc::toSigned(x), want) << x;
    EXPECT_EQ(misc::square(3), 9);
    EXPECT_EQ(misc::square(-1.5f), 2.25f);
}

TEST(Misc, Clamps) {
    struct Case {
        float lo, hi, x, want;
    };
    // With reversed bounds every input, NaN included, gives hi (0). numeric::clampTo in the
    // helpers tests gives lo for the same bounds, and hi for NaN.
    const Case cases[] = {
        {0.2f, 0.8f, 0.1f, 0.2f}, {0.2f, 0.8f, 0.9f, 0.8f}, {0.2f, 0.8f, 0.5f, 0.5f},
        {0.2f, 0.8f, nanf_, 0.2f},  // NaN is raised to lo
        {1.0f, 0.0f, 0.5f, 0.0f},   {1.0f, 0.0f, -7.0f, 0.0f}, {1.0f, 0.0f, 9.0f, 0.0f}, {1.0f, 0.0f, nanf_, 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(misc::clamp({c.lo, c.hi}, c.x), c.want) << c.lo << " " << c.hi << " " << c.x;

    const std::pair<float, float> unit[] = {{nanf_, 0.0f}, {-0.5f, 0.0f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {0.3f, 0.3f}};
    // NaN goes to the lower bound here as well: 0 for clamp01 and -1 for clampSym.
    for (const auto& [x, want] : unit) EXPECT_EQ(misc::clamp01(x), want) << x;
    const std::pair<float, float> sym[] = {{nanf_, -1.0f}, {-1.5f, -1.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-0.3f, -0.3f}};
    for (const auto& [x, want] : sym) EXPECT_EQ(misc::clampSym(x), want) << x;

    EXPECT_EQ(misc::clamp01(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(misc::clamp01(1.5), 1.0);
    // The integer overloads clamp 7 to 1 and -7 to -1.
    EXPECT_EQ(misc::clamp01(7), 1);
    EXPECT_EQ(misc::clampSym(-7), -1);
    EXPECT_EQ(misc::clamp(std::pair{2, 5}, 9), 5);
}

// Catches FatalError, which the grouping helpers raise, where the helpers tests catch ErrorReport.
std::string fatalMessage(const std::function<void()>& f) { return testsupport::messageOf<failure::FatalError>(f); }

TEST(Misc, GroupingDeliversCompleteGroups) {
    const std::vector<int> four{1, 2, 3, 4};
    // Pairs come out as std::pair; triples and quads come out as std::array.
    EXPECT_EQ(misc::toVector(misc::struct2(four)), (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}));
    std::vector<int> six{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(misc::toVector(misc::struct3(six)), (std::vector<std::array<int, 3>>{{1, 2, 3}, {4, 5, 6}}));
    const std::list<float> eight{1, 2, 3, 4, 5, 6, 7, 8};  // any forward range
    EXPECT_EQ(misc::toVector(misc::struct4(eight)),
              (std::vector<std::array<float, 4>>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    // An empty input has no short tail, so it gives an empty result without failing.
    EXPECT_TRUE(misc::toVector(misc::struct3(std::vector<int>{})).empty());
    EXPECT_TRUE(misc::toVector(misc::struct2(std::vector<int>{})).empty());
    EXPECT_TRUE(misc::toVector(misc::struct4(std::vector<int>{})).empty());
}

TEST(Misc, GroupingFailsOnlyWhenTheShortTailIsReached) {
    const std::vector<int> seven{1, 2, 3, 4, 5, 6, 7};
    auto triples = misc::struct3(seven);
    auto it = triples.begin();
    // These comparisons with end are what read ahead to check for a full group.
    ASSERT_FALSE(it == triples.end());
    EXPECT_EQ(*it, (std::array<int, 3>{1, 2, 3}));
    ++it;
    ASSERT_FALSE(it == triples.end());
    EXPECT_EQ(*it, (std::array<int, 3>{4, 5, 6}));
    ++it;  // moving past the second triple reads nothing yet
    // Comparing with end after the increment reaches the single leftover 7 and fails.
    // Dereferencing the same iterator fails with the same text. Messages are compared as exact
    // strings, including the prefix, which differs between struct2 and the other two.
    EXPECT_EQ(fatalMessage([&] { (void)(it == triples.end()); }),
              "Misc:(106,0)-(107,14): Non-exhaustive patterns in function struct3");
    EXPECT_EQ(fatalMessage([&] { (void)*it; }),
              "Misc:(106,0)-(107,14): Non-exhaustive patterns in function struct3");

    // A consumer that stops before the tail sees no failure.
    EXPECT_EQ(misc::toVector(misc::struct3(seven) | std::views::take(2)).size(), 2u);

    struct Case {
        std::vector<int> input;
        std::function<void(const std::vector<int>&)> consume;
        std::string message;
    };
    // Each input leaves a short tail: 3 elements leave one for pairs, 5 leave two for triples, and
    // 1 and 7 leave one and three for quads.
    const Case cases[] = {
        {{1, 2, 3}, [](const auto& v) { misc::toVector(misc::struct2(v)); },
         "Misc: Non-exhaustive patterns in function struct2"},
        {{1, 2, 3, 4, 5}, [](const auto& v) { misc::toVector(misc::struct3(v)); },
         "Misc:(106,0)-(107,14): Non-exhaustive patterns in function struct3"},
        {{1}, [](const auto& v) { misc::toVector(misc::struct4(v)); },
         "Misc:(101,0)-(102,14): Non-exhaustive patterns in function struct4"},
        {{1, 2, 3, 4, 5, 6, 7}, [](const auto& v) { misc::toVector(misc::struct4(v)); },
         "Misc:(101,0)-(102,14): Non-exhaustive patterns in function struct4"},
    };
    // toVector drains the whole range, so the tail is always reached.
    for (const auto& c : cases) EXPECT_EQ(fatalMessage([&] { c.consume(c.input); }), c.message);
}

TEST(Misc, GroupingReadsTheSourceOnDemand) {
    int reads = 0;
    // The transform counts each element the grouping pulls from the endless source.
    auto source = std::views::iota(0) | std::views::transform([&reads](int i) {
                      ++reads;
                      return i;
                  });
    auto firstTwo = misc::toVector(misc::struct3(source) | std::views::take(2));
    EXPECT_EQ(firstTwo, (std::vector<std::array<int, 3>>{{0, 1, 2}, {3, 4, 5}}));
    // Two triples read exactly six elements, so nothing is read ahead into a third.
    EXPECT_EQ(reads, 6);
}

TEST(Misc, Flatten3) {
    std::vector<int> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // flatten3 undoes struct3, and it accepts tuples as well as arrays.
    EXPECT_EQ(misc::toVector(misc::flatten3(misc::struct3(nine))), nine);
    const std::vector<std::tuple<float, float, float>> tuples{{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(misc::toVector(misc::flatten3(tuples)), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(misc::toVector(misc::flatten3(std::vector<std::array<int, 3>>{})).empty());
    // On demand as well: the first members of an endless source.
    auto endless = std::views::iota(0) | std::views::transform([](int i) { return std::array<int, 3>{i, -i, 7}; });
    // The first triple gives 0, 0, 7, and two members of the second fill out take(5).
    EXPECT_EQ(misc::toVector(misc::flatten3(endless) | std::views::take(5)), (std::vector<int>{0, 0, 7, 1, -1}));
}

TEST(Misc, PairAndValueHelpers) {
    EXPECT_EQ(misc::swapPair(std::pair<int, std::string>{1, "a"}), (std::pair<std::string, int>{"a", 1}));
    EXPECT_EQ(misc::mapPair([](int x) { return x + 1; }, [](int x) { return x * 10; }, std::pair{1, 2}),
              (std::pair{2, 20}));
    EXPECT_EQ(misc::applyThird(std::tuple{1, 'x', [] { return 42; }}), 42);
    auto byAbs = [](int x) { return std::abs(x); };
    // Values are compared through the key: abs(3) and abs(-3) are equal.
    EXPECT_TRUE(misc::equating(std::equal_to<>{}, byAbs, 3, -3));
    EXPECT_FALSE(misc::equating(std::equal_to<>{}, byAbs, 3, 4));

    struct Case {
        std::pair<int, int> p, q;
        bool disjoint;
    };
    // The rows fit half-open ranges: {0,1} and {1,2} only touch, so they are disjoint, and the
    // empty range {2,2} is disjoint even from itself.
    const Case cases[] = {{{0, 1}, {1, 2}, true}, {{0, 2}, {1, 3}, false}, {{1, 3}, {0, 2}, false},
                          {{0, 5}, {2, 3}, false}, {{4, 5}, {0, 1}, true}, {{2, 2}, {2, 2}, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(misc::rangesDisjoint(c.p, c.q), c.disjoint) << c.p.first << " " << c.q.first;
        // For every row, overlap is exactly the negation of disjoint.
        EXPECT_EQ(misc::rangesOverlap(c.p, c.q), !c.disjoint) << c.p.first << " " << c.q.first;
    }
}

TEST(Misc, ReadWhole) {
    // Leading spaces are accepted. Trailing spaces, inner spaces, empty text, trailing characters
    // and a decimal for int all give nullopt.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {" 42", 42}, {"42", 42}, {"-7", -7}, {"42 ", std::nullopt}, {"4 2", std::nullopt},
        {"", std::nullopt}, {"x", std::nullopt}, {"42x", std::nullopt}, {"4.5", std::nullopt}};
    for (const auto& [text, want] : cases) EXPECT_EQ(misc::readWhole<int>(text), want) << '"' << text << '"';
    // The double overload follows the same rule: "2.5" parses, and a trailing space rejects it.
    EXPECT_EQ(misc::readWhole<double>("2.5"), 2.5);
    EXPECT_EQ(misc::readWhole<double>("2.5 "), std::nullopt);
}

TEST(Misc, UpdateCell) {
    static std::vector<int> cell{1, 2};
    // The function receives the vector and returns a new one, which replaces the cell's contents.
    misc::updateCell(cell, [](std::vector<int> v) {
        v.push_back(3);
        return v;
    });
    EXPECT_EQ(cell, (std::vector<int>{1, 2, 3}));
}

// Restores TZ after a test changes it.
class TimeZone : public testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Records whether TZ was set at all, so TearDown can tell whether to restore it or remove
        // it.
        had_ = tz != nullptr;
        // The value is copied, since a later setenv may overwrite the string that getenv returned.
        if (had_) saved_ = tz;
    }
    void TearDown() override {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        // tzset makes the C library reread TZ, so later tests see the restored zone.
        tzset();
    }
    static void use(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool had_ = false;
    std::string saved_;
};

TEST_F(TimeZone, StampIsUtcWhateverTheZone) {
    EXPECT_STREQ(misc::timeStampFormat, "_-_%Y_%m_%d_-_%H_%M_%S");
    // The zones include POSIX offsets, with odd minutes and both signs, and named zones. Each
    // epoch second must give one fixed string under all of them, so timeStampAt formats in UTC.
    for (const char* tz : {"UTC0", "XYZ-5:45", "ABC+11", "Europe/Berlin", "America/Los_Angeles"}) {
        use(tz);
        EXPECT_EQ(misc::timeStampAt(1338901447), "_-_2012_06_05_-_13_04_07") << tz;
        EXPECT_EQ(misc::timeStampAt(946684799), "_-_1999_12_31_-_23_59_59") << tz;
        EXPECT_EQ(misc::timeStampAt(0), "_-_1970_01_01_-_00_00_00") << tz;
    }
}

// Asks date for the same format in UTC and strips the trailing newline.
std::string utcNowFromDate() {
    std::string out = testsupport::run({"date", "-u", "+_-_%Y_%m_%d_-_%H_%M_%S"}).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST_F(TimeZone, CurrentStampMatchesTheSystemClockInUtc) {
    use("XYZ-5:45");
    // The clock can tick between calls, so the stamp must equal the date output taken just before
    // it or just after it.
    const std::string before = utcNowFromDate();
    const std::string stamp = misc::timeStamp();
    const std::string after = utcNowFromDate();
    // 24 characters is the length of the format's output.
    ASSERT_EQ(stamp.size(), 24u);
    EXPECT_TRUE(stamp == before || stamp == after) << before << " " << stamp << " " << after;
}

}  // namespace
