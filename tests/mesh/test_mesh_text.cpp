/*
 * Checks the text form of meshes, texture sets and geometry objects: the exact strings toText,
 * writeText and writeTextList produce, and what readText, readTextList and textform::readWhole
 * accept, refuse or report. Read values are compared through bits(), which flattens each record
 * into 32-bit words so that NaN and signed zeros compare exactly. Refusals are expected to give an
 * empty result without raising. Arrays whose associations do not fit their bounds raise an
 * ErrorReport, but only once the surrounding text has read. The round-trip test writes and reads
 * back objects with extreme floats, bounds and name bytes.
 */
#include "mesh/MeshText.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Caught.hpp"
#include "util/Failure.hpp"

using namespace mesh;
using testsupport::messageOf;

namespace {

// Non-finite values whose written forms (-Infinity, NaN) and round trips are checked below.
const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// A one-face mesh with no texture set, whose face normal and three corner normals all point along
// +z; triangleText is its exact written form.
Mesh triangle() {
    const Vec3 up(0, 0, 1);
    return Mesh{BoundedArray<Vec3>({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}),
                BoundedArray<IndexTriple>({IndexTriple{0, 1, 2}}),
                BoundedArray<FaceNormals>({FaceNormals{up, {up, up, up}}}), std::nullopt};
}

// A texture set with one texel, whose negative y makes its written form show a parenthesised
// negative, and one face that refers to texel 0 three times.
MeshUV oneTexel() {
    return MeshUV{BoundedArray<Vec3>({Vec3(0.5f, -0.25f, 0)}), BoundedArray<IndexTriple>({IndexTriple{0, 0, 0}})};
}

Mesh texturedTriangle() {
    Mesh m = triangle();
    m.meshUVCoords = oneTexel();
    return m;
}

// Each array is written as its bounds followed by its (index,value) associations in index order;
// an absent texture set is written Nothing.
const std::string triangleText =
    "Mesh {meshVertices = array (0,2) [(0,Vec3 0.0 0.0 0.0),(1,Vec3 1.0 0.0 0.0),(2,Vec3 0.0 1.0 0.0)], "
    "meshFaces = array (0,0) [(0,(0,1,2))], meshNormals = array (0,0) [(0,(Vec3 0.0 0.0 1.0,(Vec3 0.0 0.0 "
    "1.0,Vec3 0.0 0.0 1.0,Vec3 0.0 0.0 1.0)))], meshUVCoords = Nothing}";
const std::string uvText =
    "MeshUV {meshTVertices = array (0,0) [(0,Vec3 0.5 (-0.25) 0.0)], meshTFaces = array (0,0) [(0,(0,0,0))]}";
const std::string identityText =
    "Mat4 (Vec4 1.0 0.0 0.0 0.0) (Vec4 0.0 1.0 0.0 0.0) (Vec4 0.0 0.0 1.0 0.0) (Vec4 0.0 0.0 0.0 1.0)";

// Cuts the last suffix.size() characters without checking that they equal suffix, so callers must
// pass a suffix the text really ends with.
std::string withoutSuffix(const std::string& s, std::string_view suffix) {
    return s.substr(0, s.size() - suffix.size());
}

// s with the first occurrence of from replaced by to.
std::string replaced(std::string s, std::string_view from, std::string_view to) {
    // A missing pattern fails the test but returns s unchanged, so the case that uses it still
    // runs and reports its own result.
    std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// ---- bitwise comparison: every float by its bits, every index and byte ----

using Bits = std::vector<std::uint32_t>;
// Floats go in by their bit pattern, so NaN equals NaN and -0.0 differs from 0.0, which float
// operator== would not give.
void bitsOf(Bits& b, float x) { b.push_back(std::bit_cast<std::uint32_t>(x)); }
void bitsOf(Bits& b, std::int32_t i) { b.push_back(static_cast<std::uint32_t>(i)); }
template <int N>
void bitsOf(Bits& b, const glm::vec<N, float>& v) {
    for (int i = 0; i < N; ++i) bitsOf(b, v[i]);
}
void bitsOf(Bits& b, const Mat4& m) {
    for (int i = 0; i < 4; ++i) bitsOf(b, m[i]);
}
template <class T, std::size_t N>
void bitsOf(Bits& b, const std::array<T, N>& a) {
    for (const T& x : a) bitsOf(b, x);
}
void bitsOf(Bits& b, const FaceNormals& n) {
    bitsOf(b, n.faceNormal);
    bitsOf(b, n.cornerNormals);
}
template <class T>
void bitsOf(Bits& b, const BoundedArray<T>& a) {
    bitsOf(b, a.lower());
    bitsOf(b, a.upper());
    for (const T& x : a.storage()) bitsOf(b, x);
}
void bitsOf(Bits& b, const MeshUV& uv) {
    bitsOf(b, uv.meshTVertices);
    bitsOf(b, uv.meshTFaces);
}
void bitsOf(Bits& b, const Mesh& m) {
    bitsOf(b, m.meshVertices);
    bitsOf(b, m.meshFaces);
    bitsOf(b, m.meshNormals);
    // The presence flag keeps an absent texture set apart from a present one whose arrays are
    // empty.
    b.push_back(m.meshUVCoords.has_value());
    if (m.meshUVCoords) bitsOf(b, *m.meshUVCoords);
}
void bitsOf(Bits& b, const GeomObject& g) {
    // The length goes first, so the bytes of one name can never be mistaken for the words that
    // follow it.
    b.push_back(static_cast<std::uint32_t>(g.geomObj_name.size()));
    for (unsigned char c : g.geomObj_name) b.push_back(c);
    bitsOf(b, g.geomObj_trafo);
    bitsOf(b, g.geomObj_mesh);
}
template <class T>
Bits bits(const T& value) {
    Bits b;
    bitsOf(b, value);
    return b;
}

template <class T>
T readOne(std::string_view text, int d = 0) {
    auto r = readText<T>(d, text);
    EXPECT_TRUE(r) << text;
    if (!r) return T{};
    EXPECT_EQ(r->end, text.size()) << text;
    return std::move(r->value);
}

std::string reportOf(std::string_view text) {
    // Gives the message of the ErrorReport raised while reading, or "no failure" when none is
    // raised; whether the text read is ignored.
    return messageOf<failure::ErrorReport>([&] { readText<Mesh>(0, text); });
}

// ---- the written forms ------------------------------------------------------

TEST(MeshText, WrittenForms) {
    // toText writes at precedence 0, so the top-level record has no parentheses.
    EXPECT_EQ(toText(triangle()), triangleText);
    // A present texture set is written as Just followed by the parenthesised MeshUV record.
    EXPECT_EQ(toText(texturedTriangle()),
              withoutSuffix(triangleText, "Nothing}") + "Just (" + uvText + ")}");
    EXPECT_EQ(toText(oneTexel()), uvText);
    EXPECT_EQ(toText(GeomObject{"box", Mat4(1.0f), triangle()}),
              "GeomObject {geomObj_name = \"box\", geomObj_trafo = " + identityText + ", geomObj_mesh = " +
                  triangleText + "}");

    // At precedence 11 a record is wrapped in parentheses and at 10 it is not; the last argument
    // is appended unchanged after the written text.
    EXPECT_EQ(writeText(triangle(), 11, " rest"), "(" + triangleText + ") rest");
    EXPECT_EQ(writeText(triangle(), 10, "!"), triangleText + "!");
    // A list is written in brackets with bare commas between items; the empty list is [].
    EXPECT_EQ(writeTextList(std::vector<MeshUV>{}, " x"), "[] x");
    EXPECT_EQ(writeTextList(std::vector<MeshUV>{oneTexel(), oneTexel()}), "[" + uvText + "," + uvText + "]");

    // Empty arrays, bounds away from 0, negative indices without and vector
    // components with parentheses.
    Mesh odd{BoundedArray<Vec3>(5, 6, {Vec3(-1, 2, -0.5f), Vec3(-0.0f, -inf, nan)}),
             BoundedArray<IndexTriple>(-1, -1, {IndexTriple{0, -1, 2}}), BoundedArray<FaceNormals>(), std::nullopt};
    // Bounds are written as given, even when upper is below lower, as in the default (0,-1) of an
    // empty array. Negative indices stand bare inside tuples, while negative vector components,
    // -0.0 and -Infinity get parentheses.
    EXPECT_EQ(toText(odd),
              "Mesh {meshVertices = array (5,6) [(5,Vec3 (-1.0) 2.0 (-0.5)),(6,Vec3 (-0.0) (-Infinity) NaN)], "
              "meshFaces = array (-1,-1) [(-1,(0,-1,2))], meshNormals = array (0,-1) [], meshUVCoords = Nothing}");
}

TEST(MeshText, RealsAndNames) {
    struct Case {
        float x;
        const char* text;
    };
    // Reals from 0.1 to just below 1e7 are written as plain decimals with at least one fractional
    // digit, and smaller or larger ones in exponent form. For example, 0.05 becomes 5.0e-2 and
    // 12345678 becomes 1.2345678e7, while 9999999 stays plain; 1/3 is written with eight digits.
    const Case reals[] = {{1, "1.0"},           {0.5f, "0.5"},          {0.1f, "0.1"},
                          {0.05f, "5.0e-2"},    {1234567, "1234567.0"}, {9999999, "9999999.0"},
                          {12345678, "1.2345678e7"}, {1e7f, "1.0e7"},   {1.0f / 3.0f, "0.33333334"},
                          {0, "0.0"},           {-0.0f, "(-0.0)"},      {-inf, "(-Infinity)"}};
    for (const Case& c : reals) {
        MeshUV uv{BoundedArray<Vec3>({Vec3(c.x, 0, 0)}), BoundedArray<IndexTriple>()};
        EXPECT_EQ(toText(uv), std::string("MeshUV {meshTVertices = array (0,0) [(0,Vec3 ") + c.text +
                                  " 0.0 0.0)], meshTFaces = array (0,-1) []}");
    }
    // The literal is split so that C++ does not take the 5 as part of the \xc8 hex escape; the
    // name holds a quote, a backslash, a newline, one high byte and the digit 5.
    GeomObject g{"\"\\\n\xc8"
                 "5",
                 Mat4(1.0f), Mesh{}};
    // Quote, backslash and newline get backslash escapes and the high byte a decimal escape; \&
    // ends that escape so the following 5 is not read as another of its digits.
    const std::string named = "GeomObject {geomObj_name = \"\\\"\\\\\\n\\200\\&5\", ";
    EXPECT_EQ(toText(g).substr(0, named.size()), named);
}

// ---- reading ------------------------------------------------------------------

TEST(MeshText, AcceptsTheWritersOutputAndItsVariants) {
    const std::string textured = toText(texturedTriangle());
    struct Case {
        const char* what;
        std::string text;
        int prec;
    };
    std::string spaced;
    // Puts a space, newline, tab and space after every comma, opening parenthesis, bracket, brace
    // and =, all of which the reader must skip as white space.
    for (char c : textured) {
        spaced += c;
        if (c == ',' || c == '(' || c == '[' || c == '{' || c == '=') spaced += " \n\t ";
    }
    std::string tight = textured;
    // Each pattern is replaced at every occurrence, so no space is left around = or after a comma
    // anywhere in the record.
    for (std::string from : {" = ", ", "})
        for (std::size_t at; (at = tight.find(from)) != std::string::npos;)
            tight.replace(at, from.size(), from == " = " ? "=" : ",");
    // The new list puts index 2 first and gives index 0 twice, with the 9.0 vertex before the
    // original one; reading must keep the later association, so the result still equals
    // texturedTriangle().
    std::string reordered =
        replaced(textured, "[(0,Vec3 0.0 0.0 0.0),(1,Vec3 1.0 0.0 0.0),(2,Vec3 0.0 1.0 0.0)]",
                 "[(2,Vec3 0.0 1.0 0.0),(0,Vec3 9.0 9.0 9.0),(1,Vec3 1.0 0.0 0.0),(0,Vec3 0.0 0.0 0.0)]");
    std::string bareJust = replaced(textured, "Just (MeshUV", "Just MeshUV");
    // Removes the closing parenthesis that belonged to Just (, which is the second-to-last
    // character, and keeps the final brace.
    bareJust.erase(bareJust.size() - 2, 1);
    std::string plainVector = replaced(textured, "Vec3 0.5 (-0.25) 0.0", "Vec3 0.5e0 -0.25 0");
    // Wraps the whole record, the faces array, its bounds, each bound, the association list, an
    // index and a face in extra parentheses.
    std::string extraParens = "((" +
                              replaced(textured, "array (0,0) [(0,(0,1,2))]",
                                       std::string("((") + "array " + "((0),(0))" + " " + "([((0),(((0)),1,2))])" + "))") +
                              "))";

    // Precedence 11 still reads an unparenthesised record, even though showing at 11 adds
    // parentheses; at 12 the parentheses are required.
    const Case cases[] = {
        {"as written", textured, 0},
        {"white space and line breaks between tokens", spaced, 0},
        {"no spaces around = and after ,", tight, 0},
        {"associations in any order, the last of an index wins", reordered, 0},
        {"Just MeshUV unparenthesised", bareJust, 0},
        {"negative component, integer and exponent", plainVector, 0},
        {"extra parentheses around values", extraParens, 0},
        {"at precedence 11 unparenthesised", textured, 11},
        {"at precedence 11 parenthesised", "(" + textured + ")", 11},
        {"at precedence 12 parenthesised", "(" + textured + ")", 12},
    };
    // Every variant must give exactly the same bits as the mesh it was written from.
    for (const Case& c : cases) EXPECT_EQ(bits(readOne<Mesh>(c.text, c.prec)), bits(texturedTriangle())) << c.what;

    // The remaining text and lists.
    auto r = readText<MeshUV>(0, uvText + " tail");
    ASSERT_TRUE(r);
    // end counts the characters consumed, so it stops before the unread tail.
    EXPECT_EQ(uvText.size(), r->end);
    // readTextList skips leading white space and one pair of parentheses around the list, and
    // leaves the text after it unread.
    auto list = readTextList<MeshUV>(" ( [" + uvText + " , " + uvText + "] ) rest");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value.size(), 2u);
    EXPECT_EQ(bits(list->value[1]), bits(oneTexel()));
    // An empty list reads as an empty vector, which is distinct from a refusal.
    auto empty = readTextList<Mesh>("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->value.empty());
    // The name as a list of characters.
    EXPECT_EQ(readOne<GeomObject>("GeomObject {geomObj_name = ['a','\\n'], geomObj_trafo = " + identityText +
                                  ", geomObj_mesh = " + triangleText + "}")
                  .geomObj_name,
              "a\n");
}

TEST(MeshText, RefusesWithoutAMessage) {
    const std::string uv = uvText;
    struct Case {
        const char* what;
        std::string text;
        int prec;
    };
    // Each of these must be refused with an empty result rather than an ErrorReport, since a
    // raised report would escape the loop and fail the test. The record needs its fields in
    // declared order, each exactly once, in record syntax.
    const Case cases[] = {
        {"fields reordered", "MeshUV {meshTFaces = array (0,0) [(0,(0,0,0))], meshTVertices = array (0,0) [(0,Vec3 0.5 (-0.25) 0.0)]}", 0},
        {"a field left out", "MeshUV {meshTVertices = array (0,0) [(0,Vec3 0.5 (-0.25) 0.0)]}", 0},
        {"a field repeated", replaced(uv, "}", ", meshTFaces = array (0,-1) []}"), 0},
        {"misspelt record name", replaced(uv, "MeshUV", "meshUV"), 0},
        {"misspelt field name", replaced(uv, "meshTFaces", "meshTfaces"), 0},
        {"positional form", "MeshUV (array (0,-1) []) (array (0,-1) [])", 0},
        {"missing brace", uv.substr(0, uv.size() - 1), 0},
        {"missing comma", replaced(uv, "], meshTFaces", "] meshTFaces"), 0},
        {"missing =", replaced(uv, "meshTFaces =", "meshTFaces"), 0},
        {"unbalanced parenthesis", "(" + uv, 0},
        {"a number where a tuple is expected", replaced(uv, "(0,(0,0,0))", "(0,0)"), 0},
        {"a pair where a triple is expected", replaced(uv, "(0,(0,0,0))", "(0,(0,0))"), 0},
        {"a real as an index", replaced(uv, "(0,(0,0,0))", "(0,(0,1.0,0))"), 0},
        {"an index beyond 32 bits", replaced(uv, "(0,(0,0,0))", "(0,(0,2147483648,0))"), 0},
        {"record at precedence 12 unparenthesised", uv, 12},
        {"empty text", "", 0},
    };
    for (const Case& c : cases) EXPECT_FALSE(readText<MeshUV>(c.prec, c.text)) << c.what;
    // A trailing comma before ] is refused.
    EXPECT_FALSE(readTextList<MeshUV>("[" + uv + ",]"));
    // An array reads unparenthesised only up to precedence 10.
    EXPECT_TRUE((textform::readPrefix<BoundedArray<Vec3>>("array (0,-1) []", 0, 10)));
    // An array counts as an application: at precedence 11 it needs parentheses, and shown writes
    // them at 11.
    EXPECT_FALSE((textform::readPrefix<BoundedArray<Vec3>>("array (0,-1) []", 0, 11)));
    EXPECT_TRUE((textform::readPrefix<BoundedArray<Vec3>>("(array (0,-1) [])", 0, 11)));
    EXPECT_EQ(textform::shown(BoundedArray<Vec3>(), 11), "(array (0,-1) [])");
    // Nesting beyond the engine's cap gives no reading instead of exhausting the stack.
    EXPECT_FALSE(readText<MeshUV>(0, std::string(5000, '(') + uv + std::string(5000, ')')));
}

TEST(MeshText, ArraysAreBuiltFromTheirAssociationsNotTheirBounds) {
    auto meshWithVertices = [](std::string_view array) {
        return replaced(triangleText, "array (0,2) [(0,Vec3 0.0 0.0 0.0),(1,Vec3 1.0 0.0 0.0),(2,Vec3 0.0 1.0 0.0)]",
                        array);
    };
    struct Case {
        const char* array;
        const char* report;
    };
    // Each case puts an array in place of triangleText's vertex array. A missing association for
    // an index within the bounds gives the undefined-element report, and an association outside
    // the bounds gives the index report. When one array has both faults, as in the (5,6) case with
    // index 4, the index report is raised. Reversed bounds with no associations read without
    // failure.
    const Case cases[] = {
        {"array (0,2147483647) []", "(Array.!): undefined array element"},
        {"array (-2147483648,2147483647) [(0,Vec3 0.0 0.0 0.0)]", "(Array.!): undefined array element"},
        {"array (0,2) [(0,Vec3 0.0 0.0 0.0),(2,Vec3 0.0 0.0 0.0)]", "(Array.!): undefined array element"},
        {"array (0,1) [(0,Vec3 0.0 0.0 0.0),(1,Vec3 0.0 0.0 0.0),(2,Vec3 0.0 0.0 0.0)]", "Error in array index"},
        {"array (0,-1) [(0,Vec3 0.0 0.0 0.0)]", "Error in array index"},
        {"array (5,6) [(6,Vec3 0.0 0.0 0.0),(4,Vec3 0.0 0.0 0.0)]", "Error in array index"},
        {"array (5,6) [(6,Vec3 0.0 0.0 0.0),(5,Vec3 0.0 0.0 0.0)]", "no failure"},
        {"array (7,2) []", "no failure"},
    };
    // The timer covers the cases whose bounds span up to the whole 32-bit range.
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) EXPECT_EQ(reportOf(meshWithVertices(c.array)), c.report) << c.array;
    // Nothing is allocated by the bounds: huge bounds fail at once.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // An empty array keeps its reversed bounds as read and holds no elements.
    Mesh m = readOne<Mesh>(meshWithVertices("array (7,2) []"));
    EXPECT_EQ(m.meshVertices.bounds(), std::make_pair(7, 2));
    EXPECT_EQ(m.meshVertices.count(), 0u);
}

// "a reading", "no reading", or the message of the report the read raises.
std::string outcome(const std::function<bool(std::string_view)>& read, const std::string& text) {
    // Starts from "no reading" and becomes "a reading" only if read returns true; the message of a
    // raised report replaces both.
    std::string got = "no reading";
    std::string report = messageOf<failure::ErrorReport>([&] {
        if (read(text)) got = "a reading";
    });
    return report == "no failure" ? got : report;
}

TEST(MeshText, ArrayReportsOnlyForTextsThatRead) {
    const std::string vertices =
        "array (0,2) [(0,Vec3 0.0 0.0 0.0),(1,Vec3 1.0 0.0 0.0),(2,Vec3 0.0 1.0 0.0)]";
    struct Array {
        const char* what;
        const char* text;
        const char* report;  // of a text that otherwise reads
    };
    // Each report is expected only where the surrounding text reads; everywhere else the expected
    // outcome is "no reading".
    const Array arrays[] = {
        {"a sound array", vertices.c_str(), "a reading"},
        {"an index outside the bounds",
         "array (0,1) [(0,Vec3 0.0 0.0 0.0),(1,Vec3 0.0 0.0 0.0),(2,Vec3 0.0 0.0 0.0)]", "Error in array index"},
        {"an index without an association", "array (0,2) [(0,Vec3 0.0 0.0 0.0),(2,Vec3 0.0 0.0 0.0)]",
         "(Array.!): undefined array element"},
        {"huge bounds without associations", "array (0,2147483647) []", "(Array.!): undefined array element"},
    };

    auto mesh = [](std::string_view t) { return readText<Mesh>(0, t).has_value(); };
    auto object = [](std::string_view t) { return readText<GeomObject>(0, t).has_value(); };
    auto objects = [](std::string_view t) { return readTextList<GeomObject>(t).has_value(); };
    // readWhole needs the whole text to be the record, unlike readText, which stops after a
    // prefix.
    auto wholeMesh = [](std::string_view t) { return textform::readWhole<Mesh>(t).value.has_value(); };
    auto meshWith = [&](const std::string& array) { return replaced(triangleText, vertices, array); };
    auto objectOf = [](const std::string& m) {
        return "GeomObject {geomObj_name = \"box\", geomObj_trafo = " + identityText + ", geomObj_mesh = " + m + "}";
    };
    auto textured = [&](const std::string& uv) { return replaced(triangleText, "Nothing", "Just (" + uv + ")"); };
    auto uvWith = [&](const std::string& array) {
        return replaced(uvText, "array (0,0) [(0,Vec3 0.5 (-0.25) 0.0)]", array);
    };

    // The array in some text, that text's reader and whether the rest of the
    // text reads (readText reads a prefix: text after the record is its rest).
    // With the sound array, each text reads or not by its context alone.
    struct Context {
        const char* what;
        std::function<std::string(const std::string&)> text;
        std::function<bool(std::string_view)> read;
        bool reads;
    };
    // The first six contexts read, so a faulty array raises its report there. In the rest, some
    // part before or after the array fails to read, and the faulty array then gives no report at
    // all, even when it comes before the fault.
    const Context contexts[] = {
        {"the mesh", meshWith, mesh, true},
        {"the mesh, more text after it", [&](auto& a) { return meshWith(a) + " junk"; }, mesh, true},
        {"the mesh read as a whole", meshWith, wholeMesh, true},
        {"an object's mesh", [&](auto& a) { return objectOf(meshWith(a)); }, object, true},
        {"a list of objects",
         [&](auto& a) { return "[" + objectOf(triangleText) + "," + objectOf(meshWith(a)) + "]"; }, objects, true},
        {"the texture set", [&](auto& a) { return textured(uvWith(a)); }, mesh, true},

        {"a misspelt later field", [&](auto& a) { return replaced(meshWith(a), "meshFaces", "meshfaces"); }, mesh,
         false},
        {"a misspelt last field", [&](auto& a) { return replaced(meshWith(a), "meshUVCoords", "meshUVcoords"); },
         mesh, false},
        {"a stray token after the array",
         [&](auto& a) { return replaced(meshWith(a), "], meshFaces", "] 0, meshFaces"); }, mesh, false},
        {"a bad later value", [&](auto& a) { return replaced(meshWith(a), "(0,(0,1,2))", "(0,(0,1.5,2))"); }, mesh,
         false},
        {"the closing brace left out", [&](auto& a) { return withoutSuffix(meshWith(a), "}"); }, mesh, false},
        {"junk after the record in its parentheses", [&](auto& a) { return "(" + meshWith(a) + " junk)"; }, mesh,
         false},
        {"junk after the record read as a whole", [&](auto& a) { return meshWith(a) + " junk"; }, wholeMesh, false},
        {"junk after an object's mesh", [&](auto& a) { return withoutSuffix(objectOf(meshWith(a)), "}") + " junk}"; },
         object, false},
        {"junk after the object in a list", [&](auto& a) { return "[" + objectOf(meshWith(a)) + " junk]"; }, objects,
         false},
        {"a list left open", [&](auto& a) { return "[" + objectOf(meshWith(a)) + ","; }, objects, false},
        {"a misspelt later field of the texture set",
         [&](auto& a) { return textured(replaced(uvWith(a), "meshTFaces", "meshTfaces")); }, mesh, false},
        {"junk after the texture set", [&](auto& a) { return replaced(textured(uvWith(a)), "})}", "} junk)}"); },
         mesh, false},
    };
    for (const Context& c : contexts)
        for (const Array& a : arrays)
            EXPECT_EQ(outcome(c.read, c.text(a.text)), c.reads ? a.report : "no reading") << a.what << " in " << c.what;

    // Of two arrays that cannot be built, the first in the text is reported.
    const std::string outside = arrays[1].text;
    // In textured(...), the mesh's vertex array comes before the texture set's vertex array in the
    // text.
    const std::string missing = arrays[2].text;
    // Here the missing association is in the mesh vertices, ahead of the out-of-bounds array in
    // the texture set, so its report wins; the next line swaps the two arrays.
    EXPECT_EQ(outcome(mesh, replaced(textured(uvWith(outside)), vertices, missing)),
              "(Array.!): undefined array element");
    EXPECT_EQ(outcome(mesh, replaced(textured(uvWith(missing)), vertices, outside)), "Error in array index");
}

TEST(MeshText, RoundTripsBitForBit) {
    // Denormal, maximum and negative values, both zeros, NaN and infinities, a name with all 256
    // byte values, bounds at both ends of int32 and the empty mesh must all come back bit for bit.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    std::string everyByte;
    for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
    Mat4 trafo(1.0f);
    trafo[0] = Vec4(-0.0f, nan, inf, -inf);
    trafo[3] = Vec4(tiny, -big, 0.1f, 1.0f / 3.0f);

    // Each BoundedArray here holds exactly upper - lower + 1 elements, which is zero for the (2,1)
    // texture faces.
    Mesh odd{BoundedArray<Vec3>(-3, -1, {Vec3(-0.0f, nan, tiny), Vec3(big, -tiny, 1e-40f), Vec3(16777217, 0.3f, -1e38f)}),
             BoundedArray<IndexTriple>(INT32_MAX, INT32_MAX, {IndexTriple{INT32_MIN, -1, INT32_MAX}}),
             BoundedArray<FaceNormals>(INT32_MIN, INT32_MIN, {FaceNormals{Vec3(-inf), {Vec3(1), Vec3(-0.0f), Vec3(nan)}}}),
             MeshUV{BoundedArray<Vec3>(), BoundedArray<IndexTriple>(2, 1, {})}};
    // The last name puts a control byte directly before the letter H, and the written escape must
    // keep the two apart.
    const GeomObject objects[] = {
        {"", Mat4(1.0f), Mesh{}},
        {"box", trafo, triangle()},
        {everyByte, trafo, odd},
        {"SO then H: \x0eH, \x7f", Mat4(0.0f), texturedTriangle()},
    };
    for (const GeomObject& g : objects) {
        const std::string text = toText(g);
        EXPECT_EQ(bits(readOne<GeomObject>(text)), bits(g)) << text;
        EXPECT_EQ(bits(readOne<Mesh>(toText(g.geomObj_mesh))), bits(g.geomObj_mesh));
        // Writing at precedence 11 adds parentheses, which a read at 11 must accept.
        EXPECT_EQ(bits(readOne<GeomObject>(writeText(g, 11), 11)), bits(g));
    }
    // All four objects go through one written and read list; the object with every byte and the
    // extreme values is compared in full.
    auto list = readTextList<GeomObject>(writeTextList(std::vector<GeomObject>(std::begin(objects), std::end(objects))));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->value.size(), 4u);
    EXPECT_EQ(bits(list->value[2]), bits(objects[2]));
}

}  // namespace
