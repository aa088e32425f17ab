/*
 * Checks the text form of parameter events, orbit frames, views, scenes and the scene store. Each
 * printer is compared with exact expected strings. Each reader is fed printed text, the same text
 * with its layout changed, and malformed text. Most readers return the value and its end offset,
 * or nothing; readParamEvents and readSceneStore instead throw an ErrorReport carrying
 * textform::noReadingMessage. Random bit patterns, NaNs and negative zero are passed through print
 * and read to show that floats survive exactly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Caught.hpp"
#include "state/Clock.hpp"
#include "state/RecordText.hpp"
#include "util/Failure.hpp"

namespace {

using namespace globalstate;
using testsupport::messageOf;

// Used to show that infinities print as "Infinity" with a sign and that NaN prints as "NaN".
const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Floats are compared by their bits, so 0.0 and -0.0 differ and any lost digit shows.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// Gives the message of the ErrorReport a reader throws, or "no failure" when it accepts the text,
// so an accepted bad text fails with a readable value.
std::string noReading(const std::function<void()>& f) { return testsupport::messageOf<failure::ErrorReport>(f); }

Scene defaultScene() {
    Scene s;
    s.scene_hatter = {true, true, true};
    s.scene_cam = defaultCamFrame;
    s.scene_uiview = defaultUiviewFrame;
    s.scene_light = defaultLightFrame;
    s.scene_light2 = defaultLight2Frame;
    s.scene_ojj_trafo = defaultOjjTrafoFrame;
    s.scene_hat_trafo = defaultHatTrafoFrame;
    s.scene_ojjekt = defaultOjjekt;
    return s;
}

// The pieces are pasted in verbatim, so callers can pass malformed parts such as "+5.0" or a
// three-number Vec2. Target and roll stay at zero.
std::string frameText(const char* rot, const char* dist, const char* fov) {
    return std::string("Targeted {targeted_rot = Vec2 ") + rot + ", targeted_dist = " + dist +
           ", targeted_tgt = Vec3 0.0 0.0 0.0, targeted_roll = 0.0, targeted_fov = " + fov + "}";
}

const std::string camText = frameText("0.0 0.0", "5.0", "35.0");
// A negative component prints in parentheses, as in "(-0.65)".
const std::string uiviewText = frameText("0.0 (-0.65)", "3.0", "50.0");
// The fields appear in declaration order; StoreRefusals shows that readers refuse any other order.
const std::string defaultSceneText =
    "Scene {scene_hatter = (True,True,True), scene_cam = " + camText + ", scene_uiview = " + uiviewText +
    ", scene_light = " + frameText("0.2 (-0.2)", "5.0", "30.0") +
    ", scene_light2 = " + frameText("(-0.2) (-0.2)", "5.0", "30.0") +
    ", scene_ojj_trafo = " + frameText("0.0 0.0", "0.0", "1.0") +
    ", scene_hat_trafo = " + frameText("0.0 0.0", "1.0", "0.0") + ", scene_ojjekt = \"ponek01\"}";

// The text with `gap` between every two tokens.
std::string spread(const std::string& text, const std::vector<std::string>& gaps) {
    // The gaps are used in turn, also before the first token and after the last. For "[]" with
    // gaps {" ", "\n"} the result is " [\n] ".
    std::string out;
    std::size_t k = 0;
    for (const textform::Token& t : textform::tokenize(text)) {
        if (t.kind == textform::TokenKind::End) break;
        out += gaps[k++ % gaps.size()];
        out += text.substr(t.begin, t.end - t.begin);
    }
    return out + gaps[k % gaps.size()];
}

// The text with no whitespace between tokens but where two tokens would run
// together.
std::string squeezed(const std::string& text) {
    // `last` starts as End, so the first token gets no space. Two identifier or number tokens are
    // kept apart so they don't fuse into one word. Two symbols are kept apart so "=" and "-" don't
    // become "=-", which the readers refuse.
    std::string out;
    textform::TokenKind last = textform::TokenKind::End;
    for (const textform::Token& t : textform::tokenize(text)) {
        using K = textform::TokenKind;
        auto wordy = [](K k) { return k == K::Identifier || k == K::Number; };
        if ((wordy(last) && wordy(t.kind)) || (last == K::Symbol && t.kind == K::Symbol)) out += ' ';
        out += text.substr(t.begin, t.end - t.begin);
        last = t.kind;
    }
    return out;
}

// ---------------------------------------------------------- parameter events

TEST(ParamEventText, PrintedForms) {
    const ParamSet events = {{0.0f, false, "size", 0, 1.5f}, {16.0f, true, "dummy", 7, -0.25f}};
    // Bools print as True/False, names are quoted, and the list has no spaces.
    EXPECT_EQ(showParamEvents(events), R"([(0.0,False,"size",0,1.5),(16.0,True,"dummy",7,-0.25)])");
    EXPECT_EQ(showParamEvents({}), "[]");
    EXPECT_EQ(showParamEvents({events[0]}), R"([(0.0,False,"size",0,1.5)])");
    // Negative numbers inside tuples get no parentheses, and negative zero keeps its sign.
    EXPECT_EQ(showParamEvents({{-2.5f, false, "a", -1, -0.0f}}), R"([(-2.5,False,"a",-1,-0.0)])");
    // 1/3 prints with enough digits to read back bit for bit. 0.09 and 1e7 switch to exponent
    // form, while 13913.044 does not.
    EXPECT_EQ(showParamEvents({{1.0f / 3.0f, false, "", 0, 0.09f}, {1e7f, false, "", 0, beatsToMs(32.0f)}}),
              R"([(0.33333334,False,"",0,9.0e-2),(1.0e7,False,"",0,13913.044)])");
    EXPECT_EQ(readParamEvents(showParamEvents(events)), events);
}

// Readers accept extra parentheses around any value, hex and exponent forms of integers, a char
// list for a string, and a space after the minus sign.
TEST(ParamEventText, Readings) {
    const ParamEvent a{1.0f, true, "a", 2, 3.0f};
    struct Case {
        const char* text;
        ParamSet events;
    } cases[] = {
        {"[]", {}},
        {" [ ] \n", {}},
        {R"([(1,True,"a",2,3)])", {a}},
        {R"([(1,True,"a",2e0,3)])", {a}},
        {R"([(1,True,"a",0x2,3)])", {a}},
        {R"(([((1),(True),(("a")),((2)),(3))]))", {a}},
        {R"([(1,True,['a'],2,3)])", {a}},
        {R"([((-2.5),False,"a",((-1)),- 3)])", {{-2.5f, false, "a", -1, -3.0f}}},
        {"[\n(1 ,True,\t\"a\",2,3) , (1,True,\"a\",2,3)]", {a, a}},
    };
    for (const Case& c : cases) EXPECT_EQ(readParamEvents(c.text), c.events) << c.text;

    // Checks bits, not ==, because 0.0 == -0.0 would hide a lost sign.
    const ParamSet back = readParamEvents(showParamEvents({{1.0f / 3.0f, false, "x", 0, -0.0f}}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(bitsOf(back[0].beat), bitsOf(1.0f / 3.0f));
    EXPECT_EQ(bitsOf(back[0].value), bitsOf(-0.0f));
}

TEST(ParamEventText, Refusals) {
    // Refused: unbalanced or trailing text, a non-bool flag, an unquoted name, a fractional or
    // out-of-range integer, stray or doubled commas, wrong tuple length, a leading plus, lowercase
    // true, and empty input.
    for (const char* text : {
             R"([(1,True,"a",2,3))",       R"([(1,True,"a",2,3)]x)",        R"((1,True,"a",2,3))",
             R"([(1,1,"a",2,3)])",          R"([(1,True,a,2,3)])",           R"([(1,True,"a",2.0,3)])",
             R"([(1,True,"a",20e-1,3)])",   R"([(1,True,"a",2147483648,3)])", R"([(1,True,"a",NaN,3)])",
             R"([,(1,True,"a",2,3)])",      R"([(1,True,"a",2,3),])",         R"([(1,True,"a",2,3),,(1,True,"a",2,3)])",
             R"([(1,True,"a",2,3,4)])",     R"([(1,True,"a",2)])",            R"([(+1,True,"a",2,3)])",
             R"([(1,true,"a",2,3)])",       R"([(1,True,"a",2,3)][])",        "",
         })
        EXPECT_EQ(noReading([&] { readParamEvents(text); }), textform::noReadingMessage) << text;
}

// --------------------------------------------------------------- orbit frames

TEST(TargetedText, PrintedForms) {
    // At precedence 10 the record prints bare; at 11 it is parenthesised, and the third argument
    // is appended after it.
    EXPECT_EQ(showTargeted(defaultCamFrame), camText);
    EXPECT_EQ(showTargeted(defaultUiviewFrame), uiviewText);
    EXPECT_EQ(showTargeted(defaultCamFrame, 10), camText);
    EXPECT_EQ(showTargeted(defaultCamFrame, 11, " rest"), "(" + camText + ") rest");
    Targeted t = defaultLight2Frame;
    t.targeted_dist = -1.5f;
    t.targeted_tgt = {1.5f, -2.0f, 0.0f};
    t.targeted_roll = -inf;
    t.targeted_fov = nan;
    EXPECT_EQ(showTargeted(t), "Targeted {targeted_rot = Vec2 (-0.2) (-0.2), targeted_dist = -1.5, targeted_tgt = "
                               "Vec3 1.5 (-2.0) 0.0, targeted_roll = -Infinity, targeted_fov = NaN}");
    // Lists join elements with a bare comma and no spaces.
    EXPECT_EQ(showTargetedList({}), "[]");
    EXPECT_EQ(showTargetedList({defaultCamFrame, defaultUiviewFrame}), "[" + camText + "," + uiviewText + "]");
}

TEST(TargetedText, Readings) {
    struct Case {
        std::string text;
        float dist;
    } cases[] = {
        {camText, 5.0f},
        {spread(camText, {"\n", "  ", "\t", "\r\n", "\xa0"}), 5.0f},
        {squeezed(camText), 5.0f},
        {"((" + camText + "))", 5.0f},
        {frameText("0.0 0.0", "5", "35.0"), 5.0f},
        {frameText("0.0 0.0", "0x5", "35.0"), 5.0f},
        {frameText("0.0 0.0", "((- 5))", "((35.0))"), -5.0f},
        {frameText("(0.0) ((0.0))", "5e0", "35"), 5.0f},
    };
    // Each case should read distance as given and fov as 35, whatever the layout.
    for (const Case& c : cases) {
        auto got = readTargeted(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(got->value.targeted_dist, c.dist) << c.text;
        EXPECT_EQ(got->value.targeted_fov, 35.0f) << c.text;
        // The end offset stops just after the closing brace, so trailing whitespace is left
        // unread; the byte 0xa0 counts as whitespace here.
        EXPECT_EQ(got->end, c.text.find_last_not_of("\n \t\r\xa0") + 1) << c.text;
    }
    // A bare "-0.65" is accepted as a Vec2 argument even though the printer parenthesises it.
    auto negative = readTargeted(frameText("0.0 -0.65", "3.0", "50.0"));
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->value, defaultUiviewFrame);

    // Refused: a leading plus or bare leading dot, wrong Vec2 arity, a lowercase constructor,
    // reordered or missing fields, a trailing comma, the positional form, "=-" written without a
    // space, and a missing closing brace.
    for (const std::string& text : {
             frameText("0.0 0.0", "+5.0", "35.0"),
             frameText("0.0 0.0", ".5", "35.0"),
             frameText("0.0 0.0 0.0", "5.0", "35.0"),
             frameText("0.0", "5.0", "35.0"),
             std::string("targeted {targeted_rot = Vec2 0.0 0.0, targeted_dist = 5.0, targeted_tgt = Vec3 0.0 0.0 0.0, "
                         "targeted_roll = 0.0, targeted_fov = 35.0}"),
             std::string("Targeted {targeted_dist = 5.0, targeted_rot = Vec2 0.0 0.0, targeted_tgt = Vec3 0.0 0.0 0.0, "
                         "targeted_roll = 0.0, targeted_fov = 35.0}"),
             std::string("Targeted {targeted_rot = Vec2 0.0 0.0, targeted_dist = 5.0, targeted_tgt = Vec3 0.0 0.0 0.0, "
                         "targeted_roll = 0.0}"),
             std::string("Targeted {targeted_rot = Vec2 0.0 0.0, targeted_dist = 5.0, targeted_tgt = Vec3 0.0 0.0 0.0, "
                         "targeted_roll = 0.0, targeted_fov = 35.0,}"),
             std::string("Targeted (Vec2 0.0 0.0) 5.0 (Vec3 0.0 0.0 0.0) 0.0 35.0"),
             std::string("Targeted {targeted_rot = Vec2 0.0 0.0, targeted_dist=-5.0, targeted_tgt = Vec3 0.0 0.0 0.0, "
                         "targeted_roll = 0.0, targeted_fov = 35.0}"),
             std::string("Targeted {targeted_rot = Vec2 0.0 0.0, targeted_dist = 5.0, targeted_tgt = Vec3 0.0 0.0 0.0, "
                         "targeted_roll = 0.0, targeted_fov = 35.0"),
         })
        EXPECT_FALSE(readTargeted(text)) << text;
}

TEST(TargetedText, PositionsAndPrecedence) {
    const std::string text = "xyz " + camText + ", more";
    // Reading starts at offset 3, skipping "xyz"; reading from 0 fails because "xyz" is no frame.
    // The reader does not require the input to end after the value.
    auto got = readTargeted(text, 3);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value, defaultCamFrame);
    EXPECT_EQ(text.substr(got->end), ", more");
    EXPECT_FALSE(readTargeted(text, 0));
    // Precedence 11 still accepts the bare record, while 12 needs parentheses.
    EXPECT_TRUE(readTargeted(camText, 0, 11));
    EXPECT_FALSE(readTargeted(camText, 0, 12));
    EXPECT_TRUE(readTargeted("(" + camText + ")", 0, 12));

    // Elements and the whole list may be parenthesised, with spaces anywhere between tokens.
    auto list = readTargetedList(" ( [" + camText + " , (" + uiviewText + ")] ) ");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value, (std::vector<Targeted>{defaultCamFrame, defaultUiviewFrame}));
    EXPECT_FALSE(readTargetedList("[" + camText + ",]"));
}

TEST(TargetedText, RandomFramesRoundTripBitForBit) {
    std::mt19937 gen(7u);
    // Reinterprets random 32-bit words, so infinities, NaNs, subnormals and negative zero all
    // occur.
    auto any = [&] { return std::bit_cast<float>(static_cast<std::uint32_t>(gen())); };
    for (int i = 0; i < 2000; ++i) {
        Targeted t{{any(), any()}, any(), {any(), any(), any()}, any(), any()};
        // Alternates bare and parenthesised output, so both forms are read back.
        const int p = i % 2 ? 11 : 0;
        const std::string text = showTargeted(t, p);
        auto back = readTargeted(text, 0, p);
        ASSERT_TRUE(back) << text;
        const float sent[] = {t.targeted_rot.x, t.targeted_rot.y, t.targeted_dist, t.targeted_tgt.x,
                              t.targeted_tgt.y, t.targeted_tgt.z, t.targeted_roll, t.targeted_fov};
        const Targeted& b = back->value;
        const float got[] = {b.targeted_rot.x, b.targeted_rot.y, b.targeted_dist, b.targeted_tgt.x,
                             b.targeted_tgt.y, b.targeted_tgt.z, b.targeted_roll, b.targeted_fov};
        for (int k = 0; k < 8; ++k) {
            // Only NaN-ness is checked for NaNs; every other value must come back with the same
            // bits.
            if (std::isnan(sent[k]))
                ASSERT_TRUE(std::isnan(got[k])) << text;
            else
                ASSERT_EQ(bitsOf(got[k]), bitsOf(sent[k])) << text;
        }
    }
}

TEST(ViewText, Forms) {
    EXPECT_EQ(showView(View::UIView), "UIView");
    EXPECT_EQ(showView(View::CamView, 11, "!"), "CamView!");
    EXPECT_EQ(showViewList({View::UIView, View::CamView}), "[UIView,CamView]");
    EXPECT_EQ(readView("(CamView)")->value, View::CamView);
    // A constructor with no fields reads at precedence 12 without parentheses.
    EXPECT_EQ(readView("   UIView", 0, 12)->value, View::UIView);
    // The end 10 lies after both closing parentheses.
    EXPECT_EQ(readView("((UIView))", 0, 11)->end, 10u);
    EXPECT_FALSE(readView("camview"));
    EXPECT_FALSE(readView("View"));
    EXPECT_EQ(readViewList("[UIView,(CamView)]")->value, (std::vector<View>{View::UIView, View::CamView}));
}

// ---------------------------------------------------------------- scenes

TEST(SceneText, PrintedForms) {
    EXPECT_EQ(showScene(defaultScene()), defaultSceneText);
    EXPECT_EQ(showScene(defaultScene(), 10), defaultSceneText);
    // Same precedence rule as for frames: parenthesised from 11, with the suffix appended after.
    EXPECT_EQ(showScene(defaultScene(), 11, "."), "(" + defaultSceneText + ").");
    EXPECT_EQ(showSceneList({defaultScene(), defaultScene()}), "[" + defaultSceneText + "," + defaultSceneText + "]");
    // The store prints as "fromList" and a list of (name, scene) pairs.
    EXPECT_EQ(showSceneStore({}), "fromList []");
    EXPECT_EQ(showSceneStore({{"ponek01", defaultScene()}}), "fromList [(\"ponek01\"," + defaultSceneText + ")]");

    SceneStore store;
    for (const char* name : {"abc", "B", "ab"}) store[name] = defaultScene();
    const std::string text = showSceneStore(store);
    // "B" comes before "ab" and "ab" before "abc": byte order, so capitals come first and a prefix
    // precedes longer names.
    EXPECT_LT(text.find("(\"B\","), text.find("(\"ab\","));
    EXPECT_LT(text.find("(\"ab\","), text.find("(\"abc\","));
}

TEST(SceneText, Readings) {
    EXPECT_EQ(readScene(defaultSceneText)->value, defaultScene());
    EXPECT_EQ(readScene("((" + defaultSceneText + "))")->value, defaultScene());
    EXPECT_TRUE(readScene(defaultSceneText, 0, 11));
    EXPECT_FALSE(readScene(defaultSceneText, 0, 12));

    Scene s = defaultScene();
    s.scene_hatter = {false, true, false};
    s.scene_ojjekt = "ab";
    std::string text = showScene(s);
    // Replaces the last five characters, `"ab"}`, with a char list. It reads back as the same
    // string and reprints in string form.
    const std::string asChars = text.substr(0, text.size() - 5) + "['a',('b')]}";
    EXPECT_EQ(readScene(asChars)->value, s);
    EXPECT_EQ(showScene(readScene(asChars)->value), text);
    EXPECT_EQ(readScene(spread(text, {" ", "\n\t"}))->value, s);
    EXPECT_EQ(readScene(squeezed(text))->value, s);
    // Shows where squeezed inserts no spaces at all.
    EXPECT_NE(squeezed(text).find("scene_hatter=(False,True,False)"), std::string::npos);
    EXPECT_EQ(readSceneList("[" + text + "]")->value, std::vector<Scene>{s});
}

TEST(SceneText, StoreReadings) {
    SceneStore store;
    Scene odd = defaultScene();
    // The object and key strings mix quotes, backslashes, the byte 0xe9, a control byte, and
    // digits right after escapes.
    odd.scene_ojjekt = "x\"y\\z\xe9\xe9"
                       "1\x0eH";
    odd.scene_cam.targeted_dist = -0.0f;
    store["plain"] = defaultScene();
    store["\"quoted\\\xe9"] = odd;
    store["\xe9"
          "1"] = defaultScene();
    const std::string text = showSceneStore(store);
    EXPECT_NE(text.find(R"("\"quoted\\\233")"), std::string::npos);
    // Non-ASCII bytes print as a decimal escape, here \233. The "\&" separates it from the
    // following digit, so "\2331" is not read as one number.
    EXPECT_NE(text.find(R"("\233\&1")"), std::string::npos);
    // The control byte prints by name, and "\&" keeps the following H from joining that escape.
    EXPECT_NE(text.find(R"("x\"y\\z\233\233\&1\SO\&H")"), std::string::npos);
    // Whatever the bytes in the names, the printed store is printable ASCII only.
    for (char c : text) ASSERT_TRUE(c >= 32 && c < 127);

    EXPECT_EQ(readSceneStore(text), store);
    EXPECT_EQ(bitsOf(readSceneStore(text).at("\"quoted\\\xe9").scene_cam.targeted_dist), bitsOf(-0.0f));
    // Newlines, tabs, CRLF, 0xa0, vertical tab and form feed between tokens are all skipped.
    EXPECT_EQ(readSceneStore(spread(text, {"\n", "\t", "  ", "\r\n", "\xa0\v\f"})), store);
    EXPECT_EQ(readSceneStore(squeezed(text)), store);
    EXPECT_EQ(readSceneStore(text + " \n\t"), store);
    EXPECT_EQ(readSceneStore("fromList []"), SceneStore{});
    EXPECT_EQ(readSceneStore("(fromList ([]))"), SceneStore{});
    EXPECT_EQ(readSceneStore("fromList [(\"a\",((" + defaultSceneText + ")))]"), (SceneStore{{"a", defaultScene()}}));

    // With a repeated name, the later entry wins.
    Scene later = defaultScene();
    later.scene_ojjekt = "later";
    EXPECT_EQ(readSceneStore("fromList [(\"a\"," + defaultSceneText + "),(\"a\"," + showScene(later) + ")]"),
              (SceneStore{{"a", later}}));
}

TEST(SceneText, StoreRefusals) {
    const std::string entry = "(\"a\"," + defaultSceneText + ")";
    std::string reordered = defaultSceneText;
    // 33 is the length of "scene_hatter = (True,True,True), "; the field is moved to the end, so
    // the order is wrong.
    reordered.replace(reordered.find("scene_hatter = (True,True,True), "), 33, "");
    reordered.insert(reordered.size() - 1, ", scene_hatter = (True,True,True)");
    std::string trailingComma = defaultSceneText;
    trailingComma.insert(trailingComma.size() - 1, ",");
    std::string equalsMinus = defaultSceneText;
    // 19 is the length of "targeted_dist = 5.0"; only the first occurrence, in scene_cam, is
    // changed.
    equalsMinus.replace(equalsMinus.find("targeted_dist = 5.0"), 19, "targeted_dist =-5.0");
    std::string misspelt = defaultSceneText;
    misspelt.replace(misspelt.find("scene_light2"), 12, "scene_Light2");
    std::string otherBool = defaultSceneText;
    otherBool.replace(otherBool.find("(True,True,True)"), 16, "(True,Yes,True)");
    // The same fields without braces and field names.
    const std::string positional = "Scene (True,True,True) " + camText + " " + camText + " " + camText + " " + camText +
                                   " " + camText + " " + camText + " \"ponek01\"";

    for (const std::string& text : {
             "fromList [" + entry + "]x",
             "fromList [" + entry + "] fromList []",
             "fromList [(\"a\"," + reordered + ")]",
             "fromList [(\"a\"," + trailingComma + ")]",
             "fromList [(\"a\"," + equalsMinus + ")]",
             "fromList [(\"a\"," + misspelt + ")]",
             "fromList [(\"a\"," + otherBool + ")]",
             "fromList [(\"a\"," + positional + ")]",
             "fromList [(a," + defaultSceneText + ")]",
             "fromList [" + entry + ",]",
             std::string("fromlist []"),
             std::string("fromList"),
             std::string("[]"),
             std::string(),
             "fromList [" + entry.substr(0, entry.size() / 2),
         })
        EXPECT_EQ(noReading([&] { readSceneStore(text); }), textform::noReadingMessage) << text;
}

TEST(SceneText, RandomStoresRoundTrip) {
    std::mt19937 gen(11u);
    auto any = [&] { return std::bit_cast<float>(static_cast<std::uint32_t>(gen())); };
    auto frame = [&] { return Targeted{{any(), any()}, any(), {any(), any(), any()}, any(), any()}; };
    SceneStore store;
    for (int i = 0; i < 50; ++i) {
        std::string name;
        // Six random bytes give arbitrary, possibly non-ASCII names. Repeats can replace an entry,
        // so sizes are compared rather than counted.
        for (int k = 0; k < 6; ++k) name.push_back(static_cast<char>(gen()));
        Scene s{{gen() % 2 == 0, gen() % 2 == 0, gen() % 2 == 0}, frame(), frame(), frame(), frame(), frame(), frame(),
                name + name};
        store[name] = s;
    }
    // Random frames hold NaNs, which make Scene equality fail, so the texts are compared instead
    // of the stores.
    const std::string text = showSceneStore(store);
    const SceneStore back = readSceneStore(text);
    EXPECT_EQ(back.size(), store.size());
    EXPECT_EQ(showSceneStore(back), text);  // the printer is exact, so equal texts are equal values
}

}  // namespace
