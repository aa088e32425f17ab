/*
 * Checks that text forms print and read back: floats and doubles in their shortest round-tripping
 * digits, integers, escaped strings, lists, tuples, vectors, optionals and maps, with parentheses
 * chosen by a precedence argument. Float digits are judged against an exact reference built here
 * on Natural, a fixed-size big integer, so x·2^p and y·10^k compare without rounding. Readings go
 * through the tokenizer and the readers: a whole reading must consume all but whitespace and be
 * unique, a prefix reading reports where it ends, and deferred failures are raised only for a
 * chosen reading. Many cases print a value and require the reading to give back the same bits.
 */
#include "util/TextForm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Caught.hpp"
#include "util/Failure.hpp"

namespace {

using testsupport::messageOf;
using textform::Refusal;

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Floats are compared by bits so -0.0 differs from 0.0, which == treats as equal.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// Prints x into a fresh string at precedence prec.
std::string showAt(float x, int prec) {
    std::string out;
    textform::showFloat(out, x, prec);
    return out;
}

// Keeps only the value, so every refusal reads as nullopt.
template <class T>
std::optional<T> whole(std::string_view text) {
    return textform::readWhole<T>(text).value;
}

// ------------------------------------------------------------- printing

TEST(TextForm, FloatForms) {
    // Plain decimals run from 0.1 to below 1e7 and exponent form covers the rest, always with a
    // digit after the point: 0.09 gives "9.0e-2", 1e7 gives "1.0e7".
    struct Case {
        float x;
        const char* text;
    } cases[] = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {0.25f, "0.25"},
        {0.5f, "0.5"},
        {1.0f, "1.0"},
        {0.1f, "0.1"},
        {0.65f, "0.65"},
        {35.0f, "35.0"},
        {100.0f, "100.0"},
        {382.5f, "382.5"},
        {1.0f / 3.0f, "0.33333334"},
        {0.09f, "9.0e-2"},
        {0.01f, "1.0e-2"},
        {0.05f, "5.0e-2"},
        {0.0625f, "6.25e-2"},
        {1234567.0f, "1234567.0"},
        {9999999.0f, "9999999.0"},
        {1e7f, "1.0e7"},
        {12345678.0f, "1.2345678e7"},
        {-2.5f, "-2.5"},
        {0.95238097f, "0.95238096"},
        {3.5762787e-7f, "3.5762787e-7"},
        {0.099999994f, "9.9999994e-2"},
        {13913.044f, "13913.044"},
        {std::numeric_limits<float>::denorm_min(), "1.0e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e38"},
        {nan, "NaN"},
        {-nan, "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(textform::showFloat(c.x), c.text) << c.x;
}

// Negatives, -0.0 and -Infinity included, gain parentheses only at precedence 7 or more; NaN never
// does.
TEST(TextForm, NegativeNumbersAreParenthesisedAboveSix) {
    struct Case {
        float x;
        int prec;
        const char* text;
    } cases[] = {
        {-0.65f, 0, "-0.65"},       {-0.65f, 6, "-0.65"},    {-0.65f, 7, "(-0.65)"},
        {-0.65f, 11, "(-0.65)"},    {-0.0f, 11, "(-0.0)"},   {-inf, 11, "(-Infinity)"},
        {inf, 11, "Infinity"},      {-nan, 11, "NaN"},       {2.0f, 11, "2.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(showAt(c.x, c.prec), c.text) << c.x << " at " << c.prec;

    // showInteger appends, so the four calls build one string: "-1", "(-1)", "5", then INT32_MIN
    // bare at precedence 0.
    std::string out;
    textform::showInteger(out, -1, 0);
    textform::showInteger(out, -1, 7);
    textform::showInteger(out, 5, 11);
    textform::showInteger(out, std::numeric_limits<std::int32_t>::min(), 0);
    EXPECT_EQ(out, "-1(-1)5-2147483648");
}

// A double gets its own shortest digits: 0.1f widened is not 0.1, so 17 digits are needed.
TEST(TextForm, DoubleUsesItsOwnShortestDigits) {
    EXPECT_EQ(textform::showDouble(0.1), "0.1");
    EXPECT_EQ(textform::showDouble(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(textform::showDouble(1e-3), "1.0e-3");
    EXPECT_EQ(textform::showDouble(1e300), "1.0e300");
}

// An exact reference for the shortest digits: a natural number of 32-bit
// limbs, enough to compare x 2^a 5^b with y 2^c 5^d for the floats.
struct Natural {
    // Sixteen limbs hold 512 bits; at() throws rather than writing past them.
    std::array<std::uint32_t, 16> limbs{};  // least significant first
    std::size_t size = 0;

    // Zero gives size 0; a value of 2^32 or more takes two limbs.
    explicit Natural(std::uint64_t x) {
        for (; x != 0; x >>= 32) limbs.at(size++) = static_cast<std::uint32_t>(x);
    }
    // limb·f + carry stays below 2^64 since (2^32-1)^2 + (2^32-1) < 2^64; a nonzero f keeps the
    // top limb nonzero, which compare relies on.
    void multiply(std::uint32_t f) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            carry += std::uint64_t(limbs[i]) * f;
            limbs[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) limbs.at(size++) = static_cast<std::uint32_t>(carry);
    }
    // Multiplies by 2^twos·5^fives in factors that fit 32 bits, 5^13 = 1220703125 and 2^31: twos =
    // 40 is 2^31 then 2^9. Negative counts multiply by nothing.
    Natural& scaled(int twos, int fives) {
        for (; fives >= 13; fives -= 13) multiply(1220703125u);  // 5^13
        for (; fives > 0; --fives) multiply(5);
        for (; twos >= 31; twos -= 31) multiply(1u << 31);
        if (twos > 0) multiply(1u << twos);
        return *this;
    }
};

// With no leading zero limbs, more limbs means larger; equal sizes compare from the most
// significant limb down.
int compare(const Natural& a, const Natural& b) {
    if (a.size != b.size) return a.size < b.size ? -1 : 1;
    for (std::size_t i = a.size; i-- > 0;)
        if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

// Compares x 2^p with y 10^k exactly.
int compare(std::uint64_t x, int p, std::uint64_t y, int k) {
    // Both sides are divided by 2^min(p,k)·5^min(0,k) so no power is negative: p = -3, k = -1
    // compares 5x with 4y, that is x/8 and y/10 times 40.
    const int twos = std::min(p, k), fives = std::min(0, k);
    return compare(Natural(x).scaled(p - twos, -fives), Natural(y).scaled(k - twos, k - fives));
}

// The defaulted == compares digits and exponent as given, so decimalOf strips trailing zeros to
// give one form per value.
struct Decimal {
    std::uint64_t digits;
    int exponent;  // the value is digits x 10^exponent
    bool operator==(const Decimal&) const = default;
};

// Lets GoogleTest print a Decimal in failure messages, e.g. "25e-1".
void PrintTo(const Decimal& d, std::ostream* out) { *out << d.digits << "e" << d.exponent; }

struct Shortest {
    Decimal decimal;
    bool tie;  // two candidates were equally close
};

// The digits of a finite x > 0 as the printer must give them: among the
// decimals d x 10^k that round to x (the ends of the rounding interval count
// when x's significand is even) those with the fewest digits, that is with
// the largest k; of these the one closest to x, the upper one when two are
// equally close. With x = m 2^q, the interval is (4m - below, 4m + 2) 2^(q-2).
Shortest shortestReference(float x) {
    // x's bits split into significand m and exponent q with x = m·2^q.
    const std::uint32_t bits = bitsOf(x);
    const int biased = static_cast<int>(bits >> 23);
    // Normal numbers get the hidden bit 2^23; subnormals, with biased exponent 0, do not.
    const std::uint64_t m = (bits & 0x7fffffu) | (biased != 0 ? 0x800000u : 0u);
    // 150 is the bias 127 plus 23 fraction bits; subnormals use the exponent of biased exponent 1.
    const int q = std::max(biased, 1) - 150;
    // At a power of two above the smallest normal the gap below x is half the gap above, so the
    // lower end is 4m - 1, not 4m - 2.
    const std::uint64_t below = m == 0x800000u && biased > 1 ? 1 : 2;
    // Round-half-even sends the interval's ends to x only when its significand is even.
    const bool ends = m % 2 == 0;
    // Whether d·10^k lies in the rounding interval, both sides in units of 2^(q-2).
    auto reads = [&](std::uint64_t d, int k) {
        const int lo = compare(4 * m - below, q - 2, d, k), hi = compare(4 * m + 2, q - 2, d, k);
        return ends ? lo <= 0 && hi >= 0 : lo < 0 && hi > 0;
    };
    auto closest = [&](int k) -> std::optional<Shortest> {
        // f = floor(x / 10^k), found from an estimate and set right exactly.
        auto f = static_cast<std::uint64_t>(static_cast<double>(x) / std::pow(10.0, k));
        while (f > 0 && compare(m, q, f, k) < 0) --f;
        while (compare(m, q, f + 1, k) >= 0) ++f;
        // f and f + 1 bracket x at this k, so only they can round to it; f = 0 would be no digits
        // at all.
        const bool lower = f > 0 && reads(f, k), upper = reads(f + 1, k);
        if (!lower && !upper) return std::nullopt;
        // 2x against (2f + 1) 10^k: below the midpoint f is closer.
        const int side = lower && upper ? compare(2 * m, q, 2 * f + 1, k) : upper ? 1 : -1;
        // side 0 is an exact tie and takes the upper f + 1.
        return Shortest{{side < 0 ? f : f + 1, k}, side == 0};
    };
    // Nine digits always reach x; a decimal at k has one at every smaller k
    // too, so the largest k is found going up.
    int k = static_cast<int>(std::floor(std::log10(static_cast<double>(x)))) - 8;
    std::optional<Shortest> best = closest(k);
    // GoogleTest's ASSERT cannot be used in a function returning a value, so a missing candidate
    // is recorded with EXPECT.
    EXPECT_TRUE(best) << x;
    // Each larger k that still has a candidate replaces best; the first k without one ends the
    // search.
    while (std::optional<Shortest> up = closest(k + 1)) {
        best = up;
        ++k;
    }
    return best.value_or(Shortest{});
}

// The digits and exponent a printed magnitude stands for ("2097152.3",
// "1.2345678e7").
Decimal decimalOf(std::string_view text) {
    // "2097152.3" gives digits 20971523 at exponent -1; "1.2345678e7" gives 12345678 at 7 - 7 = 0.
    const std::size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    int exponent = e == std::string_view::npos ? 0 : std::stoi(std::string(text.substr(e + 1)));
    std::uint64_t digits = 0;
    bool fraction = false;
    for (char c : mantissa) {
        if (c == '.') {
            fraction = true;
            continue;
        }
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        if (fraction) --exponent;
    }
    // "1.0e-2" reads as 10 at -3 and becomes 1 at -2, matching the reference's fewest digits.
    for (; digits != 0 && digits % 10 == 0; digits /= 10) ++exponent;
    return {digits, exponent};
}

TEST(TextForm, ExactTiesTakeTheUpperDigits) {
    struct Case {
        std::uint32_t bits;
        const char* text;
    } cases[] = {
        {0x4a000001u, "2097152.3"},     // 2097152.25
        {0xca000001u, "-2097152.3"},
        {0x4a000003u, "2097152.8"},     // 2097152.75
        {0x4a000005u, "2097153.3"},     // 2097153.25
        {0x4a000002u, "2097152.5"},     // no tie
        {0x39800000u, "2.4414063e-4"},  // 2^-12 = 2.44140625e-4
        {0xb9800000u, "-2.4414063e-4"},
        {0x3d740000u, "5.9570313e-2"},  // 5.95703125e-2
        {0x50df8476u, "3.0e10"},        // 30000001024: 3e10 is the lower end of its rounding interval
    };
    // Each printed form must also read back to the exact bits, so rounding a tie up never lands on
    // a neighbour.
    for (const Case& c : cases) {
        const float x = std::bit_cast<float>(c.bits);
        EXPECT_EQ(textform::showFloat(x), c.text) << c.bits;
        const std::optional<float> back = whole<float>(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(bitsOf(*back), c.bits) << c.text;
    }
    // A negative tie at precedence 11 gains parentheses like any negative.
    EXPECT_EQ(showAt(std::bit_cast<float>(0xca000001u), 11), "(-2097152.3)");
    // Doubles follow the same rule, in both signs.
    EXPECT_EQ(textform::showDouble(0x1p50 + 0.25), "1.1258999068426243e15");
    EXPECT_EQ(textform::showDouble(-0x1p50 - 0.25), "-1.1258999068426243e15");
}

TEST(TextForm, RandomFloatsPrintTheReferenceDigits) {
    // A fixed seed keeps the sample, and its count of ties, the same on every run.
    std::mt19937 gen(7031u);
    int ties = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t bits = gen();
        const float x = std::bit_cast<float>(bits);
        // Infinities, NaNs and zeros have no digits to compare with the reference.
        if (!std::isfinite(x) || x == 0.0f) continue;
        const std::string text = textform::showFloat(x);
        const bool negative = bits >> 31 != 0;
        ASSERT_EQ(text.starts_with('-'), negative) << text;
        const Shortest want = shortestReference(std::fabs(x));
        // substr(negative) skips the '-' when the sign bit is set, since the reference takes |x|.
        ASSERT_EQ(decimalOf(std::string_view(text).substr(negative)), want.decimal) << bits << ": " << text;
        ties += want.tie;
    }
    EXPECT_GT(ties, 100);  // the sample holds exact ties of both signs
}

TEST(TextForm, StringEscapes) {
    // \& ends an escape that the next character would otherwise extend: \SO before H, since \SOH
    // names another byte, and a numeric escape before a digit; \DEL before 1 and \SO before h need
    // none. Bytes from 128 print as decimal escapes.
    struct Case {
        std::string text;
        const char* printed;
    } cases[] = {
        {"Rec/params.txt", R"("Rec/params.txt")"},
        {"", R"("")"},
        {"it's", R"("it's")"},
        {"\x0eH", R"("\SO\&H")"},
        {"\x0eh", R"("\SOh")"},
        {"\x0e", R"("\SO")"},
        {"\x01", R"("\SOH")"},
        {"\xe9", R"("\233")"},
        {"\xe9"
         "1",
         R"("\233\&1")"},
        {"\xe9x", R"("\233x")"},
        {"\x7f", R"("\DEL")"},
        {"\x7f"
         "1",
         R"("\DEL1")"},
        {"\"\\\n\xc8"
         "5",
         R"("\"\\\n\200\&5")"},
        {std::string("\0\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0f\x10\x1b\x1f", 13),
         R"("\NUL\ACK\a\b\t\n\v\f\r\SI\DLE\ESC\US")"},
        {"\xff\xe9", R"("\255\233")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textform::quoted(c.text), c.printed);
        // Each printed form must read back to the original bytes.
        EXPECT_EQ(whole<std::string>(c.printed), c.text) << c.printed;
    }
}

// ---------------------------------------------------------------- tokens

std::string tokensOf(std::string_view text) {
    std::string out;
    for (const textform::Token& t : textform::tokenize(text)) {
        // A kind's enumerator position picks its letter, so the end token shows as "E: " with
        // empty text.
        static const char kinds[] = "EIPSNQCX";
        out += kinds[static_cast<int>(t.kind)];
        out += ':';
        out += text.substr(t.begin, t.end - t.begin);
        out += ' ';
    }
    return out;
}

TEST(TextForm, Tokens) {
    // "=-" is one symbol, "0o78" splits into 0o7 and 8, "5e" leaves e an identifier, and a bad
    // string or character makes the rest of the input one error token.
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"scene_hatter=(True,x'1)", "I:scene_hatter S:= P:( I:True P:, I:x'1 P:) E: "},
        {"=-1.5", "S:=- N:1.5 E: "},
        {"5. .5", "N:5 S:. S:. N:5 E: "},
        {"0x1g 0x 0o78 0X1F", "N:0x1 I:g N:0 I:x N:0o7 N:8 N:0X1F E: "},
        {"5e 5e+3 5E-2 5e+", "N:5 I:e N:5e+3 N:5E-2 N:5 I:e S:+ E: "},
        {"\t\n\v\f\r \xa0;`{}[]", "P:; P:` P:{ P:} P:[ P:] E: "},
        {R"('x' '\'' "a\"b")", R"(C:'x' C:'\'' Q:"a\"b" E: )"},
        {"a \x01 b", "I:a X:\x01 b E: "},
        {R"("abc)", R"(X:"abc E: )"},
        {R"("\256" 1)", R"(X:"\256" 1 E: )"},
        {"'''", "X:''' E: "},
        {"", "E: "},
    };
    for (const Case& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

// The parenthesis holding the comma is the pair's; others around the pair or an element are extra,
// so "((1,2)" and "(1)" fail.
TEST(TextForm, TupleParenthesesAreToldFromExtraOnes) {
    using Pair = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(whole<Pair>("(1,2)"), Pair(1, 2));
    EXPECT_EQ(whole<Pair>("((1,2))"), Pair(1, 2));
    EXPECT_EQ(whole<Pair>("((1),2)"), Pair(1, 2));
    EXPECT_EQ(whole<Pair>(" ( ( ( 1 ) , ( ( 2 ) ) ) ) "), Pair(1, 2));
    EXPECT_EQ(whole<Pair>("((1,2)"), std::nullopt);
    EXPECT_EQ(whole<Pair>("(1,2,3)"), std::nullopt);
    EXPECT_EQ(whole<Pair>("(1)"), std::nullopt);
    using Nested = std::pair<Pair, std::int32_t>;
    EXPECT_EQ(whole<Nested>("(((1,2)),3)"), Nested(Pair(1, 2), 3));

    using Triple = std::array<bool, 3>;
    // Booleans read only as True and False, and neither a missing element nor a trailing comma is
    // accepted.
    EXPECT_EQ(whole<Triple>("((True),False,(((True))))"), (Triple{true, false, true}));
    EXPECT_EQ(whole<Triple>("(True,True)"), std::nullopt);
    EXPECT_EQ(whole<Triple>("(True,True,True,)"), std::nullopt);
    EXPECT_EQ(whole<Triple>("(True,true,True)"), std::nullopt);
}

TEST(TextForm, Lists) {
    using List = std::vector<std::int32_t>;
    // Lists print without parentheses at any precedence, and -2 inside stays bare.
    EXPECT_EQ(textform::shown(List{}), "[]");
    EXPECT_EQ(textform::shown(List{1, -2, 3}, 11), "[1,-2,3]");
    // Extra parentheses may wrap the list or its elements, but empty elements, a trailing comma, a
    // missing comma or bracket are refused.
    struct Case {
        const char* text;
        std::optional<List> list;
    } cases[] = {
        {"[]", List{}},          {" [ ] ", List{}},     {"([1,2])", List{1, 2}}, {"[(1),((-2))]", List{1, -2}},
        {"[,1]", std::nullopt},  {"[1,,2]", std::nullopt}, {"[1,]", std::nullopt}, {"[1 2]", std::nullopt},
        {"[1", std::nullopt},    {"1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(whole<List>(c.text), c.list) << c.text;
}

// -------------------------------------------------------------- numbers

TEST(TextForm, FloatReadings) {
    // minSub is about 1.4e-45, so half of it lies between 7e-46 and 7.1e-46: those read as 0 and
    // minSub.
    const float minSub = std::numeric_limits<float>::denorm_min();
    // Halfway past max is about 3.4028235678e38, so 3.40282356e38 stays max and 3.40282357e38
    // overflows; 0x1000001 is 16777217, a tie going to even 16777216, while 16777219 rounds up to
    // 16777220. Huge exponents and long digit runs still give 0, 1 or Infinity.
    struct Case {
        std::string text;
        float value;
    } cases[] = {
        {"5", 5.0f},
        {"0x5", 5.0f},
        {"0X10", 16.0f},
        {"0o17", 15.0f},
        {"2e0", 2.0f},
        {"1.5e-3", 1.5e-3f},
        {"1E3", 1000.0f},
        {"-0.65", -0.65f},
        {"- 0.65", -0.65f},
        {"(-0.65)", -0.65f},
        {"((35.0))", 35.0f},
        {"-0.0", -0.0f},
        {"Infinity", inf},
        {"-Infinity", -inf},
        {"(- Infinity)", -inf},
        {"0.33333334", 1.0f / 3.0f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"3.40282356e38", std::numeric_limits<float>::max()},
        {"3.40282357e38", inf},
        {"3.5e38", inf},
        {"1e39", inf},
        {"1.4e-45", minSub},
        {"7.1e-46", minSub},
        {"7e-46", 0.0f},
        {"1e-46", 0.0f},
        {"0.000000000000000000000000000000000000000000001401298464324817", minSub},
        {"1" + std::string(400, '0'), inf},
        {"0." + std::string(400, '0') + "1e401", 1.0f},
        {"1" + std::string(300, '0') + "e-300", 1.0f},
        {"0e99999999999999999999", 0.0f},
        {"1e99999999999999999999", inf},
        {"1e-99999999999999999999", 0.0f},
        {"0xffffff", 16777215.0f},
        {"0x1000001", 16777216.0f},  // a tie: to even
        {"0x1000003", 16777220.0f},
        {"0x1000001000000000000000001", std::ldexp(16777218.0f, 72)},  // just above a tie
        {"0x" + std::string(40, 'f'), inf},
        {"0x" + std::string(32, 'f'), inf},
        {"0x" + std::string(1000, '0') + "1", 1.0f},
        {"0o" + std::string(60, '7'), inf},
        {"0o777", 511.0f},
    };
    for (const Case& c : cases) {
        std::optional<float> got = whole<float>(c.text);
        ASSERT_TRUE(got) << c.text;
        // Bits again, so "-0.0" must give negative zero.
        EXPECT_EQ(bitsOf(*got), bitsOf(c.value)) << c.text << " gave " << *got;
    }
    // NaN has no ==, and "-NaN" need only read as some NaN.
    EXPECT_TRUE(std::isnan(whole<float>("NaN").value_or(0.0f)));
    EXPECT_TRUE(std::isnan(whole<float>("-NaN").value_or(0.0f)));

    // A sign is a leading '-' on a number or Infinity, never '+' and never on a parenthesis; both
    // sides of '.' need digits.
    for (const char* text : {"+5.0", ".5", "5.", "-(5)", "--5", "- -5", "five", "nan", "\"5\"", "", "(5",
                             "5)", "0x", "1e", "5 5", "-", "(-)", "'5'"})
        EXPECT_EQ(whole<float>(text), std::nullopt) << text;
}

TEST(TextForm, IntegerReadings) {
    // A non-negative exponent is accepted (3e2 is 300) but a negative one is refused, even 20e-1
    // and 0e-1; the range is int32's, so -0x80000000 reads while 0x80000000 does not.
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"2", 2},
        {"2e0", 2},
        {"3e2", 300},
        {"2E+1", 20},
        {"0x10", 16},
        {"0o17", 15},
        {"-1", -1},
        {"(-1)", -1},
        {"((-1))", -1},
        {"- 7", -7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"0x7fffffff", 2147483647},
        {"-0x80000000", std::numeric_limits<std::int32_t>::min()},
        {"0e99999999999999999999", 0},
        {std::string(300, '0') + "42", 42},
        {"2.0", std::nullopt},
        {"20e-1", std::nullopt},
        {"0e-1", std::nullopt},
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x80000000", std::nullopt},
        {"4294967298", std::nullopt},
        {"1e10", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"0x" + std::string(1000, 'f'), std::nullopt},
        {"+1", std::nullopt},
        {"-(1)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(whole<std::int32_t>(c.text), c.value) << c.text;
}

TEST(TextForm, RandomBitPatternsRoundTripExactly) {
    std::mt19937 gen(20240611u);
    // Fixed edge patterns come ahead of 300000 random ones.
    std::vector<std::uint32_t> patterns = {0x00000000u, 0x80000000u, 0x00000001u, 0x807fffffu, 0x00800000u,
                                           0x7f7fffffu, 0xff7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u,
                                           0xffc00001u, 0x4b000000u, 0x3dcccccdu, 0x3eaaaaabu};
    for (int i = 0; i < 300000; ++i) patterns.push_back(gen());
    for (std::uint32_t bits : patterns) {
        const float x = std::bit_cast<float>(bits);
        // Precedence 11 adds parentheses to negatives, which must read back too.
        for (int prec : {0, 11}) {
            const std::string text = showAt(x, prec);
            std::optional<float> back = whole<float>(text);
            ASSERT_TRUE(back) << text;
            // NaN is checked only as NaN, since "NaN" keeps neither sign nor payload.
            if (std::isnan(x))
                ASSERT_TRUE(std::isnan(*back)) << text;
            else
                ASSERT_EQ(bitsOf(*back), bits) << text;
        }
    }
}

// ------------------------------------------------------ strings and chars

TEST(TextForm, StringReadings) {
    // Escapes read by name, decimal, \x, \o and \^ forms up to 255; a
    // backslash-whitespace-backslash gap vanishes; a list of characters reads as a string. Values
    // above 255, unknown names, empty numeric escapes and a lone character are refused.
    struct Case {
        std::string text;
        std::optional<std::string> value;
    } cases[] = {
        {R"("\SOH")", std::string("\x01")},
        {R"("\SO\&H")", std::string("\x0eH")},
        {R"("\x41\o101\65\x6a")", std::string("AAAj")},
        {R"("\^A\^@\^_\^[")", std::string("\x01\0\x1f\x1b", 4)},
        {R"("\SP\DEL\BEL\BS\HT\LF\VT\FF\CR")", std::string(" \x7f\x07\x08\t\n\v\f\r")},
        {R"("\'\"\\")", std::string("'\"\\")},
        {R"("\255\0255\000")", std::string("\xff\xff\0", 3)},
        {"\"a\\   \\b\"", std::string("ab")},
        {"\"a\\\n\t\xa0\\b\"", std::string("ab")},
        {"\"\xe9\x01\n\"", std::string("\xe9\x01\n")},
        {R"(("x"))", std::string("x")},
        {R"(['a','\n',('b'),'\'','"'])", std::string("a\nb'\"")},
        {R"([])", std::string()},
        {R"(('\233'))", std::nullopt},  // a character where a string is due
        {R"("\256")", std::nullopt},
        {R"("\x100")", std::nullopt},
        {R"("\o400")", std::nullopt},
        {"\"\\" + std::string(100000, '9') + "\"", std::nullopt},
        {R"("\q")", std::nullopt},
        {R"("\^a")", std::nullopt},
        {R"("\o")", std::nullopt},
        {R"("\x")", std::nullopt},
        {R"("\Sx")", std::nullopt},
        {R"("a\ b")", std::nullopt},
        {R"("abc)", std::nullopt},
        {R"(['ab'])", std::nullopt},
        {R"(['\&'])", std::nullopt},
        {R"(['''])", std::nullopt},
        {R"(["a"])", std::nullopt},
        {R"(['a',])", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(whole<std::string>(c.text), c.value) << c.text;
}

TEST(TextForm, StringsOfEveryByteRoundTrip) {
    std::string all;
    // Each byte is followed by "1H", so every escape meets both a digit and an H after it.
    for (int c = 0; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
        all += "1H";
    }
    const std::string text = textform::quoted(all);
    // The printed form stays within printable ASCII.
    for (char c : text) EXPECT_TRUE(c >= 32 && c < 127) << static_cast<int>(static_cast<unsigned char>(c));
    EXPECT_EQ(whole<std::string>(text), all);
}

// ------------------------------------------------- nesting and big input

TEST(TextForm, NestingIsCappedAtOneThousand) {
    // depth opening and closing parentheses around inner.
    auto nested = [](int depth, const std::string& inner) {
        return std::string(static_cast<std::size_t>(depth), '(') + inner + std::string(static_cast<std::size_t>(depth), ')');
    };
    // Exactly maxNesting parentheses read; one more is refused.
    EXPECT_EQ(whole<float>(nested(textform::maxNesting, "1.5")), 1.5f);
    EXPECT_EQ(whole<float>(nested(textform::maxNesting + 1, "1.5")), std::nullopt);
    EXPECT_EQ(whole<float>(nested(100000, "1.5")), std::nullopt);
    // 100000 unclosed brackets must be refused.
    EXPECT_EQ(whole<std::vector<std::int32_t>>(std::string(100000, '[')), std::nullopt);
    EXPECT_EQ(whole<std::vector<std::int32_t>>(nested(100000, "[1]")), std::nullopt);
    using Pair = std::pair<float, float>;
    EXPECT_EQ(whole<Pair>(nested(100000, "(1,2)")), std::nullopt);
    EXPECT_EQ(whole<Pair>("(" + nested(100000, "1") + ",2)"), std::nullopt);
    // The 1 sits under 500 + 1 + 499 = 1000 parentheses, the pair's own included, and still reads.
    EXPECT_EQ(whole<Pair>(nested(500, "(" + nested(499, "1") + ",2)")), Pair(1.0f, 2.0f));
}

TEST(TextForm, LongTextsReadThroughTheStream) {
    // Lists long enough that the reader drops consumed tokens many times, once
    // with the whole list inside a parenthesis it must look across first.
    using Pair = std::pair<std::int32_t, std::int32_t>;
    std::vector<Pair> pairs;
    std::string text = "[";
    for (std::int32_t i = 0; i < 20000; ++i) {
        pairs.emplace_back(i, -i);
        // Each element is "((i,(-i)))": an extra parenthesis around the pair and one around the
        // second number.
        text += (i ? ",((" : "((") + std::to_string(i) + ",(" + std::to_string(-i) + ")))";
    }
    text += "]";
    EXPECT_EQ(whole<std::vector<Pair>>(text), pairs);
    EXPECT_EQ(whole<std::vector<Pair>>("(" + text + ")"), pairs);
    // The missing ')' shows only after the whole long list.
    EXPECT_EQ(whole<std::vector<Pair>>("(" + text), std::nullopt);
    std::vector<textform::Token> tokens = textform::tokenize("(" + text + ")");
    // tokens[0] wraps the list and is extra; tokens[1] is '[' and tokens[2] the extra one around
    // the first pair.
    EXPECT_EQ(tokens.front().flags & textform::tokenflag::tupleParen, 0);
    EXPECT_NE(tokens[3].flags & textform::tokenflag::tupleParen, 0);  // the first pair's own "("
}

// ------------------------------------------------------- vectors and more

TEST(TextForm, VectorsAndMatrices) {
    // Constructor arguments print at precedence 11, so negatives gain parentheses, and at 11 the
    // whole application does too.
    EXPECT_EQ(textform::shown(vectors::Mat4(1.0f)),
              "Mat4 (Vec4 1.0 0.0 0.0 0.0) (Vec4 0.0 1.0 0.0 0.0) (Vec4 0.0 0.0 1.0 0.0) (Vec4 0.0 0.0 0.0 1.0)");
    EXPECT_EQ(textform::shown(vectors::Vec3(-1.0f, 2.0f, -0.5f)), "Vec3 (-1.0) 2.0 (-0.5)");
    EXPECT_EQ(textform::shown(vectors::Vec2(0.0f, -0.65f)), "Vec2 0.0 (-0.65)");
    EXPECT_EQ(textform::shown(vectors::Vec2(0.0f, 1.0f), 11), "(Vec2 0.0 1.0)");
    // At 10 the Vec4 stays bare while its negative parts and -Infinity are parenthesised; NaN is
    // not.
    EXPECT_EQ(textform::shown(vectors::Vec4(0.0f, -0.0f, -inf, nan), 10), "Vec4 0.0 (-0.0) (-Infinity) NaN");

    vectors::Mat4 m(1.0f);
    m[3] = vectors::Vec4(1.5f, -2.0f, 0.25f, 1.0f);
    EXPECT_EQ(whole<vectors::Mat4>(textform::shown(m)), m);
    // Reading is looser than printing: -1.0 is accepted bare as an argument, and extra parentheses
    // anywhere.
    EXPECT_EQ(whole<vectors::Vec3>("Vec3 -1.0 2 3e0"), vectors::Vec3(-1.0f, 2.0f, 3.0f));
    EXPECT_EQ(whole<vectors::Vec2>("((Vec2 (1) ((-2))))"), vectors::Vec2(1.0f, -2.0f));
    EXPECT_EQ(whole<vectors::Vec2>("Vec2 0.0 0.0 0.0"), std::nullopt);
    EXPECT_EQ(whole<vectors::Vec2>("Vec3 0.0 0.0 0.0"), std::nullopt);
    EXPECT_EQ(whole<vectors::Vec2>("Vec2 0.0"), std::nullopt);
    // A Vec4 argument without parentheses is refused.
    EXPECT_EQ(whole<vectors::Mat4>("Mat4 Vec4 1 0 0 0 (Vec4 0 1 0 0) (Vec4 0 0 1 0) (Vec4 0 0 0 1)"), std::nullopt);
    // Constructor applications read unparenthesised only at precedence 10 or less.
    EXPECT_TRUE(textform::readPrefix<vectors::Vec2>("Vec2 1 2", 0, 10));
    EXPECT_FALSE(textform::readPrefix<vectors::Vec2>("Vec2 1 2", 0, 11));
    EXPECT_TRUE(textform::readPrefix<vectors::Vec2>("(Vec2 1 2)", 0, 11));
}

TEST(TextForm, OptionalsAndMaps) {
    using Opt = std::optional<std::int32_t>;
    // Just parenthesises a negative argument and, at 11, itself; Nothing has no argument and reads
    // bare even at 11.
    EXPECT_EQ(textform::shown(Opt{}), "Nothing");
    EXPECT_EQ(textform::shown(Opt{-5}), "Just (-5)");
    EXPECT_EQ(textform::shown(Opt{5}, 11), "(Just 5)");
    EXPECT_EQ(whole<Opt>("Just 5"), Opt{5});
    // Wrapped once more so a reading of Nothing differs from no reading.
    EXPECT_EQ(whole<Opt>("(Nothing)"), std::optional<Opt>(Opt{}));
    EXPECT_EQ(whole<Opt>("Just"), std::nullopt);
    EXPECT_FALSE(textform::readPrefix<Opt>("Just 5", 0, 11));
    EXPECT_TRUE(textform::readPrefix<Opt>("Nothing", 0, 11));

    using Map = std::map<std::string, std::int32_t>;
    // Maps print as fromList of pairs, sorted by key.
    EXPECT_EQ(textform::shown(Map{{"b", 1}, {"a", -2}}), R"(fromList [("a",-2),("b",1)])");
    EXPECT_EQ(textform::shown(Map{}, 11), "(fromList [])");
    EXPECT_EQ(textform::shown(Map{}, 10), "fromList []");
    // A repeated key keeps its last value.
    EXPECT_EQ(whole<Map>(R"(fromList [("a",1),("b",2),("a",3)])"), (Map{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(whole<Map>(R"((fromList ([])))"), Map{});
    EXPECT_FALSE(textform::readPrefix<Map>("fromList []", 0, 11));
    EXPECT_TRUE(textform::readPrefix<Map>("fromList []", 0, 10));
}

// ------------------------------------------------------- whole readings

TEST(TextForm, WholeReadings) {
    // Whitespace around the value, the \xa0 byte included, is allowed.
    EXPECT_EQ(whole<float>(" \t5\n\xa0"), 5.0f);
    textform::Whole<float> w = textform::readWhole<float>("5 x");
    EXPECT_FALSE(w.value);
    EXPECT_EQ(w.refusal, Refusal::NoReading);

    // A reader that gives several readings ending at the end is ambiguous.
    const std::string text = "ab  ";
    // Each candidate is a value and the offset where it ends: in "ab  " two end at 2, which only
    // spaces follow, so Ambiguous; with one of them it reads 1; ending at 1 leaves "b", so
    // NoReading.
    textform::Whole<int> two = textform::wholeOf<int>(text, {{1, 2}, {2, 2}, {3, 1}});
    EXPECT_FALSE(two.value);
    EXPECT_EQ(two.refusal, Refusal::Ambiguous);
    EXPECT_EQ(textform::wholeOf<int>(text, {{1, 2}, {3, 1}}).value, 1);
    EXPECT_EQ(textform::wholeOf<int>(text, {{3, 1}}).refusal, Refusal::NoReading);

    // readWholeOrReport throws failure::ErrorReport carrying the refusal's message.
    EXPECT_EQ(testsupport::messageOf<failure::ErrorReport>([] { textform::readWholeOrReport<float>("5 x"); }),
              textform::noReadingMessage);
    EXPECT_EQ(testsupport::messageOf<failure::ErrorReport>([] { textform::reportRefusal(Refusal::Ambiguous); }),
              textform::ambiguousMessage);
    EXPECT_EQ(textform::readWholeOrReport<float>("(2.5)"), 2.5f);

    // A prefix reading ends just after its last token.
    std::optional<textform::Parsed<float>> p = textform::readPrefix<float>("xx (1.5) rest", 2);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value, 1.5f);
    // From offset 2 the reading ends after ')' at offset 7, so end is 8, before the following
    // space.
    EXPECT_EQ(p->end, 8u);
}

TEST(TextForm, DeferredFailuresAreRaisedOnlyForAReading) {
    // A list of integers whose negative elements and zeros cannot be built.
    using List = std::vector<std::int32_t>;
    // The element reader records failures with defer instead of raising them.
    auto readList = [](textform::Reader& in, int prec, List& list) {
        return textform::readSequence(in, prec, [&](textform::Reader& r) {
            std::int32_t n = 0;
            if (!textform::readInt32(r, 0, n)) return false;
            // Deferred so an element outside a chosen reading raises nothing.
            if (n < 0) r.defer([] { failure::errorReport("negative"); });
            if (n == 0) r.defer([] { failure::errorReport("zero"); });
            list.push_back(n);
            return true;
        });
    };
    auto prefix = [&](std::string_view text) {
        return messageOf<failure::ErrorReport>([&] {
            if (!textform::readPrefix<List>(text, 0, 0, readList)) failure::errorReport("no reading");
        });
    };
    auto wholeRead = [&](std::string_view text) {
        return messageOf<failure::ErrorReport>([&] { textform::readWholeOrReport<List>(text, readList); });
    };
    struct Case {
        const char* text;
        const char* prefix;
        const char* whole;
    };
    // With a reading, the first deferred failure in element order is raised; "[1,-1] x" has a
    // prefix reading and raises, but as a whole fails first with noReadingMessage; without a
    // reading nothing deferred surfaces.
    const Case cases[] = {
        {"[1,2]", "no failure", "no failure"},
        {"[1,-1,0]", "negative", "negative"},
        {"[1,0,-1]", "zero", "zero"},
        {"[1,-1] x", "negative", textform::noReadingMessage},
        {"[1,-1", "no reading", textform::noReadingMessage},
        {"[1,-1,x]", "no reading", textform::noReadingMessage},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prefix(c.text), c.prefix) << c.text;
        EXPECT_EQ(wholeRead(c.text), c.whole) << c.text;
    }
}

}  // namespace
