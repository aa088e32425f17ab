/*
 * Checks the pure judgements made about a driver, with no GL context needed. The judgements are:
 * parsing its version string, splitting its extension list and matching it against two groups of
 * required names, finding the ATI switch among lower-cased arguments, and building messages.
 * judgeDriver takes the version string, extension string and arguments and returns a verdict. The
 * tests compare its optional error strings and flags.
 */
#include "framework/Checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace framework::opengl::checks;

// The twelve required names, in the order missing names are reported. The first four form a group
// reported on its own whenever any of them is missing.
const std::string allRequired =
    "GL_ARB_texture_cube_map GL_ARB_multitexture GL_EXT_multi_draw_arrays GL_ARB_vertex_buffer_object "
    "GL_ARB_shader_objects GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_vertex_shader "
    "GL_ARB_fragment_shader GL_ARB_shading_language_100 GL_EXT_framebuffer_object GL_ARB_shadow";

const std::string head = "The following OpenGL extensions are required but not supported: \n";

// allRequired with the given names removed.
std::string without(std::vector<std::string> names) {
    // Padding both ends lets find match whole names only. Erasing the name plus one space leaves
    // single spaces, so " a b c " without b becomes " a c ".
    std::string s = " " + allRequired + " ";
    for (const auto& n : names) {
        auto pos = s.find(" " + n + " ");
        EXPECT_NE(pos, std::string::npos) << n;
        s.erase(pos, n.size() + 1);
    }
    return s;
}

TEST(Checks, DisplayModeIsRgbaAlphaDepthDouble) { EXPECT_EQ(initialDisplayMode(), 26u); }

TEST(Checks, VersionParsingAndAcceptance) {
    struct Case {
        const char* version;
        int major, minor;
        bool accepted;
    };
    // A version needs digits, a dot and digits at the start, and later text is ignored. Unparsable
    // strings give (-1, -1) and are refused. Minor numbers compare as numbers, so 1.10 passes. A
    // major too large for int is expected as 1000000000.
    const Case cases[] = {
        {"1.1", 1, 1, false},
        {"1.2", 1, 2, true},
        {"2.0", 2, 0, true},
        {"1.10", 1, 10, true},
        {"2.1.2 NVIDIA 190.00", 2, 1, true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, true},
        {"0.9", 0, 9, false},
        {"12", -1, -1, false},
        {"v2.1", -1, -1, false},
        {"2.", -1, -1, false},
        {".5", -1, -1, false},
        {"", -1, -1, false},
        {"99999999999999999999.1", 1000000000, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(parseGLVersion(c.version), std::make_pair(c.major, c.minor));
        // Every required extension is supplied, so only the version decides.
        auto v = judgeDriver(c.version, allRequired, {});
        if (c.accepted) {
            EXPECT_FALSE(v.versionError.has_value());
        } else {
            ASSERT_TRUE(v.versionError.has_value());
            EXPECT_EQ(*v.versionError, "OpenGL 1.2 required.");
            EXPECT_FALSE(v.extensionError.has_value());
        }
    }
}

TEST(Checks, ExtensionVerdicts) {
    struct Case {
        const char* what;
        std::string extensions;
        std::vector<std::string> args;
        bool npot, multisample;
        std::optional<std::string> error;
    };
    const std::string npot = " GL_ARB_texture_non_power_of_two";
    const std::string ms = " GL_ARB_multisample";
    // npotNotice is always expected to be the opposite of npot. Non-power-of-two needs its
    // extension and no ATI switch. An argument is the switch only when its lower-cased form is
    // exactly --i-have-a-stupid-ati-card, --ati or ati, in any position. Names match whole and
    // case-sensitively. A name missing from the first group hides any missing from the second.
    const Case cases[] = {
        {"everything, no switches", allRequired + npot + ms, {}, true, true, std::nullopt},
        {"no optional extensions", allRequired, {}, false, false, std::nullopt},
        {"switch in mixed case", allRequired + npot, {"--I-Have-A-Stupid-ATI-Card"}, false, false, std::nullopt},
        {"first switch", allRequired + npot, {"x", "--ati"}, false, false, std::nullopt},
        {"upper-case bare switch", allRequired + npot + ms, {"ATI"}, false, true, std::nullopt},
        {"switch with appended text", allRequired + npot, {"--ati=1"}, true, false, std::nullopt},
        {"switch with one dash", allRequired + npot, {"-ati"}, true, false, std::nullopt},
        {"switch inside an argument", allRequired + npot, {"--atix", "nati"}, true, false, std::nullopt},
        {"dotted capital I lower-cases to i", allRequired + npot, {"AT\xC4\xB0"}, false, false, std::nullopt},
        {"white-space runs, tabs, trailing blank",
         "  GL_ARB_texture_cube_map\t\tGL_ARB_multitexture \n GL_EXT_multi_draw_arrays   GL_ARB_vertex_buffer_object "
         "GL_ARB_shader_objects GL_ARB_vertex_program\tGL_ARB_fragment_program GL_ARB_vertex_shader "
         "GL_ARB_fragment_shader GL_ARB_shading_language_100 GL_EXT_framebuffer_object GL_ARB_shadow "
         "GL_ARB_texture_non_power_of_two\t",
         {}, true, false, std::nullopt},
        {"only shadow missing", without({"GL_ARB_shadow"}) + npot, {}, true, false, head + "GL_ARB_shadow."},
        {"longer name is not the name", without({"GL_ARB_shadow"}) + " GL_ARB_shadow_ambient", {}, false, false,
         head + "GL_ARB_shadow."},
        {"prefix of a name is not the name", without({"GL_ARB_multitexture"}) + " GL_ARB_multi", {}, false, false,
         head + "GL_ARB_multitexture."},
        {"case matters", without({"GL_ARB_shadow"}) + " gl_arb_shadow", {}, false, false, head + "GL_ARB_shadow."},
        {"second and fourth of the first list",
         without({"GL_ARB_multitexture", "GL_ARB_vertex_buffer_object"}), {}, false, false,
         head + "GL_ARB_multitexture, GL_ARB_vertex_buffer_object."},
        {"two adjacent in order", without({"GL_EXT_multi_draw_arrays", "GL_ARB_multitexture"}), {}, false, false,
         head + "GL_ARB_multitexture, GL_EXT_multi_draw_arrays."},
        {"first list fails first", without({"GL_ARB_multitexture", "GL_EXT_framebuffer_object"}), {}, false, false,
         head + "GL_ARB_multitexture."},
        {"second list in order", without({"GL_ARB_shadow", "GL_ARB_shader_objects", "GL_ARB_vertex_shader"}), {},
         false, false, head + "GL_ARB_shader_objects, GL_ARB_vertex_shader, GL_ARB_shadow."},
        {"empty string", "", {}, false, false,
         head + "GL_ARB_texture_cube_map, GL_ARB_multitexture, GL_EXT_multi_draw_arrays, "
                "GL_ARB_vertex_buffer_object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A version every case accepts, so only the extensions and arguments vary.
        auto v = judgeDriver("2.1", c.extensions, c.args);
        EXPECT_FALSE(v.versionError.has_value());
        EXPECT_EQ(v.npot, c.npot);
        EXPECT_EQ(v.npotNotice, !c.npot);
        EXPECT_EQ(v.multisample, c.multisample);
        EXPECT_EQ(v.extensionError, c.error);
    }
}

TEST(Checks, SplitAtWhiteSpaceRuns) {
    // Any run of spaces, tabs or newlines separates names, and no empty names come out, even for
    // blank input.
    EXPECT_EQ(splitExtensions(" a  b\tc \n"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(splitExtensions("").empty());
    EXPECT_TRUE(splitExtensions(" \t ").empty());
}

TEST(Checks, LowerCaseString) {
    // Lower-cases whole UTF-8 characters, so a three-byte sign can become one byte; bytes that
    // form no valid character are copied unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"--ATI", "--ati"},
        {"MiXeD 123 _-", "mixed 123 _-"},
        {"\xC3\x84PFEL", "\xC3\xA4pfel"},          // Ä -> ä
        {"\xE2\x84\xAA", "k"},                     // KELVIN SIGN -> k
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // DESERET CAPITAL LONG I -> small
        {"\xFF" "AB\xC3", "\xFF" "ab\xC3"},         // invalid bytes stay
        {"\xC0\x81Z", "\xC0\x81z"},                 // overlong form stays as bytes
    };
    for (auto [in, out] : cases) EXPECT_EQ(lowerCaseString(in), out) << in;
}

TEST(Checks, ConcatWithPeriod) {
    // Pieces are joined as given with no separator added, then a period is appended; no pieces
    // gives just the period.
    EXPECT_EQ(concatWithPeriod({}), ".");
    EXPECT_EQ(concatWithPeriod({"a", ", ", "b"}), "a, b.");
}

}  // namespace
