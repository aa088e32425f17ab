#include "util/TextForm.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Caught.hpp"
#include "util/Failure.hpp"

namespace {

using testsupport::messageOf;
using textform::Refusal;

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

std::string showAt(float x, int prec) {
    std::string out;
    textform::showFloat(out, x, prec);
    return out;
}

template <class T>
std::optional<T> whole(std::string_view text) {
    return textform::readWhole<T>(text).value;
}

// ------------------------------------------------------------- printing

TEST(TextForm, FloatForms) {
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

    std::string out;
    textform::showInteger(out, -1, 0);
    textform::showInteger(out, -1, 7);
    textform::showInteger(out, 5, 11);
    textform::showInteger(out, std::numeric_limits<std::int32_t>::min(), 0);
    EXPECT_EQ(out, "-1(-1)5-2147483648");
}

TEST(TextForm, DoubleUsesItsOwnShortestDigits) {
    EXPECT_EQ(textform::showDouble(0.1), "0.1");
    EXPECT_EQ(textform::showDouble(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(textform::showDouble(1e-3), "1.0e-3");
    EXPECT_EQ(textform::showDouble(1e300), "1.0e300");
}

TEST(TextForm, StringEscapes) {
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
        EXPECT_EQ(whole<std::string>(c.printed), c.text) << c.printed;
    }
}

// ---------------------------------------------------------------- tokens

std::string tokensOf(std::string_view text) {
    std::string out;
    for (const textform::Token& t : textform::tokenize(text)) {
        static const char kinds[] = "EIPSNQCX";
        out += kinds[static_cast<int>(t.kind)];
        out += ':';
        out += text.substr(t.begin, t.end - t.begin);
        out += ' ';
    }
    return out;
}

TEST(TextForm, Tokens) {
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
    EXPECT_EQ(whole<Triple>("((True),False,(((True))))"), (Triple{true, false, true}));
    EXPECT_EQ(whole<Triple>("(True,True)"), std::nullopt);
    EXPECT_EQ(whole<Triple>("(True,True,True,)"), std::nullopt);
    EXPECT_EQ(whole<Triple>("(True,true,True)"), std::nullopt);
}

TEST(TextForm, Lists) {
    using List = std::vector<std::int32_t>;
    EXPECT_EQ(textform::shown(List{}), "[]");
    EXPECT_EQ(textform::shown(List{1, -2, 3}, 11), "[1,-2,3]");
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
    const float minSub = std::numeric_limits<float>::denorm_min();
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
        EXPECT_EQ(bitsOf(*got), bitsOf(c.value)) << c.text << " gave " << *got;
    }
    EXPECT_TRUE(std::isnan(whole<float>("NaN").value_or(0.0f)));
    EXPECT_TRUE(std::isnan(whole<float>("-NaN").value_or(0.0f)));

    for (const char* text : {"+5.0", ".5", "5.", "-(5)", "--5", "- -5", "five", "nan", "\"5\"", "", "(5",
                             "5)", "0x", "1e", "5 5", "-", "(-)", "'5'"})
        EXPECT_EQ(whole<float>(text), std::nullopt) << text;
}

TEST(TextForm, IntegerReadings) {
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
    std::vector<std::uint32_t> patterns = {0x00000000u, 0x80000000u, 0x00000001u, 0x807fffffu, 0x00800000u,
                                           0x7f7fffffu, 0xff7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u,
                                           0xffc00001u, 0x4b000000u, 0x3dcccccdu, 0x3eaaaaabu};
    for (int i = 0; i < 300000; ++i) patterns.push_back(gen());
    for (std::uint32_t bits : patterns) {
        const float x = std::bit_cast<float>(bits);
        for (int prec : {0, 11}) {
            const std::string text = showAt(x, prec);
            std::optional<float> back = whole<float>(text);
            ASSERT_TRUE(back) << text;
            if (std::isnan(x))
                ASSERT_TRUE(std::isnan(*back)) << text;
            else
                ASSERT_EQ(bitsOf(*back), bits) << text;
        }
    }
}

// ------------------------------------------------------ strings and chars

TEST(TextForm, StringReadings) {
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
    for (int c = 0; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
        all += "1H";
    }
    const std::string text = textform::quoted(all);
    for (char c : text) EXPECT_TRUE(c >= 32 && c < 127) << static_cast<int>(static_cast<unsigned char>(c));
    EXPECT_EQ(whole<std::string>(text), all);
}

// ------------------------------------------------- nesting and big input

TEST(TextForm, NestingIsCappedAtOneThousand) {
    auto nested = [](int depth, const std::string& inner) {
        return std::string(static_cast<std::size_t>(depth), '(') + inner + std::string(static_cast<std::size_t>(depth), ')');
    };
    EXPECT_EQ(whole<float>(nested(textform::maxNesting, "1.5")), 1.5f);
    EXPECT_EQ(whole<float>(nested(textform::maxNesting + 1, "1.5")), std::nullopt);
    EXPECT_EQ(whole<float>(nested(100000, "1.5")), std::nullopt);
    EXPECT_EQ(whole<std::vector<std::int32_t>>(std::string(100000, '[')), std::nullopt);
    EXPECT_EQ(whole<std::vector<std::int32_t>>(nested(100000, "[1]")), std::nullopt);
    using Pair = std::pair<float, float>;
    EXPECT_EQ(whole<Pair>(nested(100000, "(1,2)")), std::nullopt);
    EXPECT_EQ(whole<Pair>("(" + nested(100000, "1") + ",2)"), std::nullopt);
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
        text += (i ? ",((" : "((") + std::to_string(i) + ",(" + std::to_string(-i) + ")))";
    }
    text += "]";
    EXPECT_EQ(whole<std::vector<Pair>>(text), pairs);
    EXPECT_EQ(whole<std::vector<Pair>>("(" + text + ")"), pairs);
    EXPECT_EQ(whole<std::vector<Pair>>("(" + text), std::nullopt);
    std::vector<textform::Token> tokens = textform::tokenize("(" + text + ")");
    EXPECT_EQ(tokens.front().flags & textform::tokenflag::tupleParen, 0);
    EXPECT_NE(tokens[3].flags & textform::tokenflag::tupleParen, 0);  // the first pair's own "("
}

// ------------------------------------------------------- vectors and more

TEST(TextForm, VectorsAndMatrices) {
    EXPECT_EQ(textform::shown(vectors::Mat4(1.0f)),
              "Mat4 (Vec4 1.0 0.0 0.0 0.0) (Vec4 0.0 1.0 0.0 0.0) (Vec4 0.0 0.0 1.0 0.0) (Vec4 0.0 0.0 0.0 1.0)");
    EXPECT_EQ(textform::shown(vectors::Vec3(-1.0f, 2.0f, -0.5f)), "Vec3 (-1.0) 2.0 (-0.5)");
    EXPECT_EQ(textform::shown(vectors::Vec2(0.0f, -0.65f)), "Vec2 0.0 (-0.65)");
    EXPECT_EQ(textform::shown(vectors::Vec2(0.0f, 1.0f), 11), "(Vec2 0.0 1.0)");
    EXPECT_EQ(textform::shown(vectors::Vec4(0.0f, -0.0f, -inf, nan), 10), "Vec4 0.0 (-0.0) (-Infinity) NaN");

    vectors::Mat4 m(1.0f);
    m[3] = vectors::Vec4(1.5f, -2.0f, 0.25f, 1.0f);
    EXPECT_EQ(whole<vectors::Mat4>(textform::shown(m)), m);
    EXPECT_EQ(whole<vectors::Vec3>("Vec3 -1.0 2 3e0"), vectors::Vec3(-1.0f, 2.0f, 3.0f));
    EXPECT_EQ(whole<vectors::Vec2>("((Vec2 (1) ((-2))))"), vectors::Vec2(1.0f, -2.0f));
    EXPECT_EQ(whole<vectors::Vec2>("Vec2 0.0 0.0 0.0"), std::nullopt);
    EXPECT_EQ(whole<vectors::Vec2>("Vec3 0.0 0.0 0.0"), std::nullopt);
    EXPECT_EQ(whole<vectors::Vec2>("Vec2 0.0"), std::nullopt);
    EXPECT_EQ(whole<vectors::Mat4>("Mat4 Vec4 1 0 0 0 (Vec4 0 1 0 0) (Vec4 0 0 1 0) (Vec4 0 0 0 1)"), std::nullopt);
    // Constructor applications read unparenthesised only at precedence 10 or less.
    EXPECT_TRUE(textform::readPrefix<vectors::Vec2>("Vec2 1 2", 0, 10));
    EXPECT_FALSE(textform::readPrefix<vectors::Vec2>("Vec2 1 2", 0, 11));
    EXPECT_TRUE(textform::readPrefix<vectors::Vec2>("(Vec2 1 2)", 0, 11));
}

TEST(TextForm, OptionalsAndMaps) {
    using Opt = std::optional<std::int32_t>;
    EXPECT_EQ(textform::shown(Opt{}), "Nothing");
    EXPECT_EQ(textform::shown(Opt{-5}), "Just (-5)");
    EXPECT_EQ(textform::shown(Opt{5}, 11), "(Just 5)");
    EXPECT_EQ(whole<Opt>("Just 5"), Opt{5});
    EXPECT_EQ(whole<Opt>("(Nothing)"), std::optional<Opt>(Opt{}));
    EXPECT_EQ(whole<Opt>("Just"), std::nullopt);
    EXPECT_FALSE(textform::readPrefix<Opt>("Just 5", 0, 11));
    EXPECT_TRUE(textform::readPrefix<Opt>("Nothing", 0, 11));

    using Map = std::map<std::string, std::int32_t>;
    EXPECT_EQ(textform::shown(Map{{"b", 1}, {"a", -2}}), R"(fromList [("a",-2),("b",1)])");
    EXPECT_EQ(textform::shown(Map{}, 11), "(fromList [])");
    EXPECT_EQ(textform::shown(Map{}, 10), "fromList []");
    EXPECT_EQ(whole<Map>(R"(fromList [("a",1),("b",2),("a",3)])"), (Map{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(whole<Map>(R"((fromList ([])))"), Map{});
    EXPECT_FALSE(textform::readPrefix<Map>("fromList []", 0, 11));
    EXPECT_TRUE(textform::readPrefix<Map>("fromList []", 0, 10));
}

// ------------------------------------------------------- whole readings

TEST(TextForm, WholeReadings) {
    EXPECT_EQ(whole<float>(" \t5\n\xa0"), 5.0f);
    textform::Whole<float> w = textform::readWhole<float>("5 x");
    EXPECT_FALSE(w.value);
    EXPECT_EQ(w.refusal, Refusal::NoReading);

    // A reader that gives several readings ending at the end is ambiguous.
    const std::string text = "ab  ";
    textform::Whole<int> two = textform::wholeOf<int>(text, {{1, 2}, {2, 2}, {3, 1}});
    EXPECT_FALSE(two.value);
    EXPECT_EQ(two.refusal, Refusal::Ambiguous);
    EXPECT_EQ(textform::wholeOf<int>(text, {{1, 2}, {3, 1}}).value, 1);
    EXPECT_EQ(textform::wholeOf<int>(text, {{3, 1}}).refusal, Refusal::NoReading);

    EXPECT_EQ(testsupport::messageOf<failure::ErrorReport>([] { textform::readWholeOrReport<float>("5 x"); }),
              textform::noReadingMessage);
    EXPECT_EQ(testsupport::messageOf<failure::ErrorReport>([] { textform::reportRefusal(Refusal::Ambiguous); }),
              textform::ambiguousMessage);
    EXPECT_EQ(textform::readWholeOrReport<float>("(2.5)"), 2.5f);

    // A prefix reading ends just after its last token.
    std::optional<textform::Parsed<float>> p = textform::readPrefix<float>("xx (1.5) rest", 2);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value, 1.5f);
    EXPECT_EQ(p->end, 8u);
}

TEST(TextForm, DeferredFailuresAreRaisedOnlyForAReading) {
    // A list of integers whose negative elements and zeros cannot be built.
    using List = std::vector<std::int32_t>;
    auto readList = [](textform::Reader& in, int prec, List& list) {
        return textform::readSequence(in, prec, [&](textform::Reader& r) {
            std::int32_t n = 0;
            if (!textform::readInt32(r, 0, n)) return false;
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
