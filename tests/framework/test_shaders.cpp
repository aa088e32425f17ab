/*
 * Tests the shader registry: named vertex and fragment shaders compiled into separate registries,
 * programs linked from them by name, active uniforms and attributes recorded under derived keys,
 * and failures reported on stdout or thrown as failure::ErrorReport. The fixture builds "probe"
 * and "white" once per suite, and the registries persist across tests, so tests that add shaders
 * use their own name prefixes. A missing program fails as soon as it is looked up. A missing
 * uniform or attribute returns a Location that throws only when its value is read. The setters are
 * checked by reading uniforms and current generic attributes back from GL.
 */
#include <gtest/gtest.h>

#include <string>

#include "GlContext.hpp"
#include "framework/Shaders.hpp"
#include "util/Failure.hpp"

namespace sh = framework::opengl::shaders;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Every uniform is read in main so the compiler keeps it active. Between them they cover a plain
// float, an eight-element array, a one-element array and an array inside a struct, the shapes the
// key rules treat differently.
const char* probeVertex = R"(#version 120
attribute vec3 pos;
uniform float fade;
uniform float w[8];
uniform float one[1];
struct S { float a[4]; float b; };
uniform S s;
varying float v;
void main() {
    float t = fade + one[0] + s.b;
    for (int i = 0; i < 8; ++i) t += w[i];
    for (int i = 0; i < 4; ++i) t += s.a[i];
    v = t;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex + vec4(pos, 0.0);
}
)";
const char* plainVertex = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
const char* plainFragment = "#version 120\nvarying float v;\nvoid main() { gl_FragColor = vec4(v); }\n";
const char* whiteFragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
// Fails to compile, which drives the compile-error reports.
const char* brokenSource = "#version 120\nvoid main() { this is not glsl; }\n";
// Compiles but has no main, so only a link that uses it fails.
const char* noMainFragment = "#version 120\nvec4 helper() { return vec4(0.5); }\n";

class Shaders : public testing::Test {
protected:
    // Runs once for the whole suite, so later tests rely on "probe" and "white" already being
    // linked.
    static void SetUpTestSuite() {
        testsupport::ensureGlContext();
        sh::buildShaderPrograms({{"probe", probeVertex}, {"plain", plainVertex}},
                                {{"probe", plainFragment}, {"white", whiteFragment}});
        // Each program name maps to the vertex shader names and then the fragment shader names it
        // links.
        sh::linkShaderPrograms({{"probe", {{"probe"}, {"probe"}}}, {"white", {{"plain"}, {"white"}}}});
    }
    // Starts at -1 so a query that wrote nothing cannot pass as the unbound value 0.
    static GLint currentProgram() {
        GLint p = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &p);
        return p;
    }
};

TEST_F(Shaders, RecordsActiveVariablesUnderTheirKeys) {
    auto probe = sh::lookupProgram("probe");
    ASSERT_TRUE(probe);
    struct Want {
        const char* key;
        int size;
        const char* glName;  // the name the location is queried by
    };
    const Want uniforms[] = {
        {"fade", 1, "fade"},      // plain uniform: its reported name
        {"w[]", 8, "w[0]"},       // array of 8: identifier prefix + "[]"
        {"one[0]", 1, "one[0]"},  // one-element array keeps the reported name
        {"s[]", 4, "s.a[0]"},     // the prefix stops at the dot
        {"s.b", 1, "s.b"},
    };
    // Each recorded location must equal what GL reports for the element's own name and be valid,
    // not -1.
    for (const auto& w : uniforms) {
        auto it = probe->uniforms.find(w.key);
        ASSERT_NE(it, probe->uniforms.end()) << w.key;
        EXPECT_EQ(it->second.size, w.size) << w.key;
        EXPECT_EQ(it->second.type, static_cast<GLenum>(GL_FLOAT)) << w.key;
        EXPECT_EQ(it->second.location, glGetUniformLocation(probe->program, w.glName)) << w.key;
        EXPECT_GE(it->second.location, 0) << w.key;
    }
    std::size_t own = 0;  // built-in state such as gl_ModelViewProjectionMatrix may be listed too
    // Keys starting with gl_ are skipped, so only the five declared uniforms are counted.
    for (const auto& [key, v] : probe->uniforms) own += key.rfind("gl_", 0) == 0 ? 0 : 1;
    EXPECT_EQ(own, std::size(uniforms));
    // An array is recorded only under its [] key, never also under its first element's name.
    EXPECT_EQ(probe->uniforms.count("w[0]"), 0u);

    auto pos = probe->attributes.find("pos");
    ASSERT_NE(pos, probe->attributes.end());
    EXPECT_EQ(pos->second.type, static_cast<GLenum>(GL_FLOAT_VEC3));
    EXPECT_EQ(pos->second.location, glGetAttribLocation(probe->program, "pos"));
    // A built-in the driver lists keeps the location the GL gives it (-1).
    auto builtin = probe->attributes.find("gl_Vertex");
    // Drivers differ on listing built-in attributes, so it is checked only when present.
    if (builtin != probe->attributes.end()) {
        EXPECT_EQ(builtin->second.location, -1);
    }
}

// Example: size 4 with "s.a[0]" gives "s[]", since the identifier prefix stops at the dot. "[0]"
// has an empty prefix and gives "[]". A size of 1 keeps the reported name, even "w[0]".
TEST(ShaderKeys, VariableKeyAndIdentifierPrefix) {
    struct Case {
        int size;
        const char* reported;
        const char* key;
    };
    const Case cases[] = {{1, "fade", "fade"},        {8, "w[0]", "w[]"},         {1, "w[0]", "w[0]"},
                          {4, "s.a[0]", "s[]"},       {2, "light_pos[0]", "light_pos[]"},
                          {3, "a1b2[0]", "a1b2[]"},   {5, "[0]", "[]"},           {1, "", ""}};
    for (const auto& c : cases) EXPECT_EQ(sh::variableKey(c.size, c.reported), c.key) << c.reported;
    EXPECT_EQ(sh::identifierPrefix("abc_9.x"), "abc_9");
    EXPECT_EQ(sh::identifierPrefix(".x"), "");
}

TEST_F(Shaders, CompileErrorPrintsItsHeaderAndLogAndOthersStillCompile) {
    // Capture starts before building so both compile reports land in out.
    CaptureStdout();
    sh::buildShaderPrograms({{"ce_a", plainVertex}, {"ce_bad", brokenSource}, {"ce_z", plainVertex}},
                            {{"ce_bad", whiteFragment}, {"ce_frag_bad", brokenSource}});
    std::string out = GetCapturedStdout();

    const std::string vertexHeader = "compile error @ vertex shader \"ce_bad\":\n";
    const std::string fragmentHeader = "compile error @ fragment shader \"ce_frag_bad\":\n";
    // rfind with position 0 tests for a prefix: the output must start with the vertex header.
    ASSERT_EQ(out.rfind(vertexHeader, 0), 0u) << out;  // the vertex failure comes first
    auto fragmentAt = out.find(fragmentHeader);
    ASSERT_NE(fragmentAt, std::string::npos) << out;
    // Each header is followed by a non-empty log and a newline.
    EXPECT_GT(fragmentAt, vertexHeader.size() + 1);
    EXPECT_GT(out.size(), fragmentAt + fragmentHeader.size() + 1);
    EXPECT_EQ(out.back(), '\n');
    // Searching from 1 skips the first header; the next "compile error" must be the fragment
    // header, so no third report sits between them.
    EXPECT_EQ(out.find("compile error", 1), fragmentAt);  // exactly two failures reported

    const auto& vs = sh::vertexShaders();
    const auto& fs = sh::fragmentShaders();
    EXPECT_EQ(vs.count("ce_a"), 1u);
    EXPECT_EQ(vs.count("ce_z"), 1u);
    EXPECT_EQ(vs.count("ce_bad"), 0u);
    EXPECT_EQ(fs.count("ce_bad"), 1u);  // same name, other registry, compiled on its own
    EXPECT_EQ(fs.count("ce_frag_bad"), 0u);
    GLint type = 0;
    // GL_SHADER_TYPE shows the fragment registry's "ce_bad" is a fragment object, not the failed
    // vertex one.
    glGetShaderiv(fs.at("ce_bad"), GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_FRAGMENT_SHADER);
}

TEST_F(Shaders, LinkErrorPrintsItsHeaderAndLeavesOnlyThatProgramOut) {
    sh::buildShaderPrograms({{"le_v", plainVertex}}, {{"le_nomain", noMainFragment}, {"le_f", whiteFragment}});
    ASSERT_EQ(sh::fragmentShaders().count("le_nomain"), 1u);  // it compiles; only the link fails
    CaptureStdout();
    // The failing program sits between two good ones in name order, so the check shows a link
    // failure does not stop the programs after it.
    sh::linkShaderPrograms({{"le_a_fine", {{"le_v"}, {"le_f"}}},
                            {"le_broken", {{"le_v"}, {"le_nomain"}}},
                            {"le_z_fine", {{"le_v"}, {"le_f"}}}});
    std::string out = GetCapturedStdout();
    const std::string header = "link error @ shader program \"le_broken\":\n";
    ASSERT_EQ(out.rfind(header, 0), 0u) << out;
    EXPECT_GT(out.size(), header.size() + 1);  // the driver's log, then a newline
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(sh::programs().count("le_broken"), 0u);
    EXPECT_EQ(sh::programs().count("le_a_fine"), 1u);
    EXPECT_EQ(sh::programs().count("le_z_fine"), 1u);
    // The shader named by two programs is attached to both.
    for (const char* name : {"le_a_fine", "le_z_fine"}) {
        GLint attached = 0;
        glGetProgramiv(sh::programs().at(name)->program, GL_ATTACHED_SHADERS, &attached);
        EXPECT_EQ(attached, 2) << name;
    }
    // A program whose link failed is a missing program afterwards.
    CaptureStdout();
    // A program dropped after a failed link is reported as not found and leaves no program bound.
    sh::useShader("le_broken");
    EXPECT_EQ(GetCapturedStdout(), "shader program \"le_broken\" not found!\n");
    EXPECT_EQ(currentProgram(), 0);
}

TEST_F(Shaders, ProgramNamingAnUncompiledShaderRaisesAReport) {
    sh::buildShaderPrograms({{"ms_v", plainVertex}}, {{"ms_f", whiteFragment}});
    // "ms_absent" was never built, so linking "ms_b" throws.
    EXPECT_THROW(sh::linkShaderPrograms({{"ms_a", {{"ms_v"}, {"ms_f"}}}, {"ms_b", {{"ms_absent"}, {"ms_f"}}},
                                         {"ms_c", {{"ms_v"}, {"ms_f"}}}}),
                 failure::ErrorReport);
    EXPECT_EQ(sh::programs().count("ms_a"), 1u);  // earlier in name order: linked
    EXPECT_EQ(sh::programs().count("ms_b"), 0u);
    // "ms_c" follows "ms_b" in name order and is never reached after the throw.
    EXPECT_EQ(sh::programs().count("ms_c"), 0u);
}

TEST_F(Shaders, EmptyInputsCreateNothing) {
    const auto vertexBefore = sh::vertexShaders().size();
    const auto programsBefore = sh::programs().size();
    GLuint probe = glCreateShader(GL_VERTEX_SHADER);  // names are handed out in order
    sh::buildShaderPrograms({}, {});
    sh::linkShaderPrograms({});
    GLuint next = glCreateShader(GL_VERTEX_SHADER);
    // Consecutive names show that the empty build and link created no GL shader object in between.
    EXPECT_EQ(next, probe + 1);
    EXPECT_EQ(sh::vertexShaders().size(), vertexBefore);
    EXPECT_EQ(sh::programs().size(), programsBefore);
}

TEST_F(Shaders, UseShaderSelectsOrUnbindsAndRemembersTheName) {
    // Binds the program in GL and records its name as current.
    sh::useShader("white");
    EXPECT_EQ(currentProgram(), static_cast<GLint>(sh::programs().at("white")->program));
    EXPECT_EQ(sh::getCurrentShader(), "white");

    CaptureStdout();
    sh::useShader("nope");
    sh::useShader("nope");  // printed again on every call
    EXPECT_EQ(GetCapturedStdout(), "shader program \"nope\" not found!\nshader program \"nope\" not found!\n");
    EXPECT_EQ(currentProgram(), 0);
    // The name is recorded as current even though no program was found.
    EXPECT_EQ(sh::getCurrentShader(), "nope");

    sh::useShader("white");
    // Returns the previous name and forgets it.
    EXPECT_EQ(sh::clearCurrentShader(), "white");
    EXPECT_EQ(sh::getCurrentShader(), std::nullopt);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(sh::programs().at("white")->program));  // no GL call
    // Unbinds in GL, and with nothing current as well.
    sh::noShader();
    EXPECT_EQ(currentProgram(), 0);
    sh::noShader();  // also with nothing current
    EXPECT_EQ(currentProgram(), 0);
    EXPECT_EQ(sh::getCurrentShader(), std::nullopt);
}

TEST_F(Shaders, LookupUniformDefersAMissingUniformToItsUse) {
    auto probe = sh::programs().at("probe");
    // get() reads the location; for keys that exist it equals GL's own query, and an array answers
    // to its [] key.
    EXPECT_EQ(sh::lookupUniform("probe", "fade").get(), glGetUniformLocation(probe->program, "fade"));
    EXPECT_EQ(sh::lookupUniform("probe", "w[]").get(), glGetUniformLocation(probe->program, "w[0]"));

    struct Missing {
        const char* key;
        const char* message;
    };
    const Missing missing[] = {
        {"fade2", "uniform variable 'fade2' in program 'probe' not found!"},
        {"w[0]", "uniform variable 'w[0]' in program 'probe' not found!"},  // an array needs its [] key
        {"w", "uniform variable 'w' in program 'probe' not found!"},
    };
    for (const auto& m : missing) {
        sh::Location unused = sh::lookupUniform("probe", m.key);  // never used: no failure
        sh::Location loc = sh::lookupUniform("probe", m.key);
        try {
            // Converting the Location to GLint is the read that throws for a missing key; the
            // ADD_FAILURE line is reached only if it does not.
            GLint l = loc;
            ADD_FAILURE() << m.key << " gave " << l;
        } catch (const failure::ErrorReport& e) {
            EXPECT_STREQ(e.what(), m.message);
        }
    }

    try {
        (void)sh::lookupAttribute("probe", "nope").get();
        ADD_FAILURE() << "missing attribute accepted";
    } catch (const failure::ErrorReport& e) {
        EXPECT_STREQ(e.what(), "vertex attribute 'nope' in program 'probe' not found!");
    }
    EXPECT_EQ(sh::lookupAttribute("probe", "pos").get(), glGetAttribLocation(probe->program, "pos"));
}

TEST_F(Shaders, MissingProgramFailsAtOnceInLookups) {
    CaptureStdout();
    // Unlike a missing uniform, a missing program throws during the lookup itself.
    EXPECT_THROW((void)sh::lookupUniform("absent", "fade"), failure::ErrorReport);
    EXPECT_THROW((void)sh::lookupAttribute("absent", "pos"), failure::ErrorReport);
    EXPECT_THROW(sh::setUniformValue("absent", "fade", 1.0f), failure::ErrorReport);
    EXPECT_EQ(sh::lookupProgramObject("absent"), std::nullopt);
    auto deferred = sh::getProgram("absent");  // fails only when used
    EXPECT_THROW((void)deferred.get(), failure::ErrorReport);
    std::string out = GetCapturedStdout();
    const std::string line = "shader program \"absent\" not found!\n";
    std::string expected;
    // Six calls name "absent" but five lines are expected, in line with getProgram printing
    // nothing until get().
    for (int i = 0; i < 5; ++i) expected += line;
    EXPECT_EQ(out, expected);
    EXPECT_EQ(sh::getProgram("white").get(), sh::programs().at("white")->program);
    EXPECT_EQ(sh::lookupProgramObject("white"), sh::programs().at("white")->program);
}

TEST_F(Shaders, MissingUniformInACallbackEndsTheProgram) {
    // EXPECT_EXIT runs this in a child process. The Location's conversion inside glUniform1f
    // throws, and guardCallback must end the process with code 1 and print the message.
    EXPECT_EXIT(failure::guardCallback([] { glUniform1f(sh::lookupUniform("probe", "fade2"), 1.0f); }),
                testing::ExitedWithCode(1), ": uniform variable 'fade2' in program 'probe' not found!\n");
}

TEST_F(Shaders, UniformSettersReachTheCurrentProgram) {
    const char* vs = R"(#version 120
uniform float f; uniform int i; uniform int u; uniform vec2 v2; uniform vec3 v3; uniform vec4 v4;
uniform float fa[3]; uniform int ia[2]; uniform vec3 va[3]; uniform float idx[2];
varying vec4 c;
void main() {
    c = vec4(f + float(i + u) + v2.x + v3.y + v4.w + fa[0] + fa[1] + fa[2] + float(ia[0] + ia[1])
             + va[0].x + va[1].y + va[2].z + idx[0] + idx[1]);
    gl_Position = gl_Vertex;
})";
    const char* fs = "#version 120\nvarying vec4 c;\nvoid main() { gl_FragColor = c; }\n";
    sh::buildShaderPrograms({{"us_v", vs}}, {{"us_f", fs}});
    sh::linkShaderPrograms({{"setters", {{"us_v"}, {"us_f"}}}});
    sh::useShader("setters");
    GLuint p = sh::programs().at("setters")->program;
    // Reads n floats from the named uniform of "setters", which is bound above.
    auto floats = [&](const char* name, int n) {
        std::vector<GLfloat> out(static_cast<std::size_t>(n));
        glGetUniformfv(p, glGetUniformLocation(p, name), out.data());
        return out;
    };
    auto integer = [&](const char* name) {
        GLint out = 0;
        glGetUniformiv(p, glGetUniformLocation(p, name), &out);
        return out;
    };
    namespace gh = framework::opengl::glhacks;

    sh::setUniformValue("setters", "f", 0.25f);
    sh::setUniformValue("setters", "i", std::int32_t{-7});
    // The expected -2 shows the unsigned value reaches an int uniform with its 32 bits unchanged.
    sh::setUniformValue("setters", "u", std::uint32_t{0xFFFFFFFEu});  // same 32 bits: -2
    sh::setUniformValue("setters", "v2", glm::vec2(1.5f, -2.5f));
    sh::setUniformValue("setters", "v3", glm::vec3(1.0f, 2.0f, 3.0f));
    sh::setUniformValue("setters", "v4", glm::vec4(4.0f, 5.0f, 6.0f, 7.0f));
    EXPECT_EQ(floats("f", 1), std::vector<GLfloat>{0.25f});
    EXPECT_EQ(integer("i"), -7);
    EXPECT_EQ(integer("u"), -2);
    EXPECT_EQ(floats("v2", 2), (std::vector<GLfloat>{1.5f, -2.5f}));
    EXPECT_EQ(floats("v3", 3), (std::vector<GLfloat>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(floats("v4", 4), (std::vector<GLfloat>{4.0f, 5.0f, 6.0f, 7.0f}));

    // A list under a [] key fills the array from its first element upward.
    sh::setUniformList("setters", "fa[]", std::vector<float>{0.5f, 1.5f, 2.5f});
    // 0x80000000u reads back as INT32_MIN, the same 32 bits as a signed int.
    sh::setUniformList("setters", "ia[]", std::vector<std::uint32_t>{3u, 0x80000000u});
    sh::setUniformList("setters", "va[]", std::vector<glm::vec3>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Two Idx1<float> values land in idx[0] and idx[1].
    sh::setUniformList("setters", "idx[]", std::vector<gh::Idx1<float>>{{-1.0f}, {9.0f}});
    EXPECT_EQ(floats("fa[2]", 1), std::vector<GLfloat>{2.5f});
    EXPECT_EQ(floats("fa[0]", 1), std::vector<GLfloat>{0.5f});
    EXPECT_EQ(integer("ia[1]"), INT32_MIN);
    EXPECT_EQ(floats("va[1]", 3), (std::vector<GLfloat>{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(floats("va[2]", 3), (std::vector<GLfloat>{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(floats("idx[1]", 1), std::vector<GLfloat>{9.0f});

    // An empty list sets nothing.
    sh::setUniformList("setters", "fa[]", std::vector<float>{});
    // fa[0] still holds the 0.5 set before the empty list.
    EXPECT_EQ(floats("fa[0]", 1), std::vector<GLfloat>{0.5f});
    // Operation 2 from memory, and the Idx1 of an integer.
    const glm::vec4 one{0.0f, 0.0f, 0.0f, -3.0f};
    // A count of 1 with a pointer to one vec4 overwrites all four components of v4.
    gh::Unifrm<glm::vec4>::setArray(sh::lookupUniform("setters", "v4"), 1, &one);
    EXPECT_EQ(floats("v4", 4), (std::vector<GLfloat>{0.0f, 0.0f, 0.0f, -3.0f}));
    gh::Unifrm<gh::Idx1<std::int32_t>>::set(sh::lookupUniform("setters", "i"), {42});
    EXPECT_EQ(integer("i"), 42);
    // Unbinds so later tests do not start with "setters" current.
    sh::noShader();
}

TEST_F(Shaders, AttributeSettersSetTheCurrentGenericAttribute) {
    // A valid location is required, since get() throws for a missing attribute.
    const GLuint loc = static_cast<GLuint>(sh::lookupAttribute("probe", "pos").get());
    auto current = [&] {
        std::vector<GLfloat> v(4);
        glGetVertexAttribfv(loc, GL_CURRENT_VERTEX_ATTRIB, v.data());
        return v;
    };
    struct Case {
        const char* what;
        std::function<void()> set;
        std::vector<GLfloat> expected;
    };
    const Case cases[] = {
        {"1f", [] { sh::setAttrib1f("probe", "pos", 2.0f); }, {2, 0, 0, 1}},
        {"2f", [] { sh::setAttrib2f("probe", "pos", 2.0f, 3.0f); }, {2, 3, 0, 1}},
        {"3f", [] { sh::setAttrib3f("probe", "pos", 2.0f, 3.0f, 4.0f); }, {2, 3, 4, 1}},
        {"4f", [] { sh::setAttrib4f("probe", "pos", 2.0f, 3.0f, 4.0f, 5.0f); }, {2, 3, 4, 5}},
        {"vec2", [] { sh::setAttribVec2("probe", "pos", {6.0f, 7.0f}); }, {6, 7, 0, 1}},
        {"vec3", [] { sh::setAttribVec3("probe", "pos", {6.0f, 7.0f, 8.0f}); }, {6, 7, 8, 1}},
        {"vec4", [] { sh::setAttribVec4("probe", "pos", {6.0f, 7.0f, 8.0f, 9.0f}); }, {6, 7, 8, 9}},
        {"3s", [] { sh::setAttrib3<GLshort>("probe", "pos", 10, -20, 30); }, {10, -20, 30, 1}},
        {"2d", [] { sh::setAttrib2<GLdouble>("probe", "pos", 0.5, 0.25); }, {0.5f, 0.25f, 0, 1}},
        {"4s", [] { sh::setAttrib4<GLshort>("probe", "pos", 1, 2, 3, 4); }, {1, 2, 3, 4}},
        {"1d", [] { sh::setAttrib1<GLdouble>("probe", "pos", -8.0); }, {-8, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // Resets to (0, 0, 0, 1) before each case, so components a setter omits must read back as
        // y = z = 0 and w = 1.
        glVertexAttrib4f(loc, 0, 0, 0, 1);
        c.set();
        EXPECT_EQ(current(), c.expected) << c.what;
    }
}

}  // namespace
