/*
 * Tests loading shader sources from an installed pack. Base names get .vsh or .fsh appended, and
 * readShaderSource returns the entry under Shaders/ byte for byte. Loaded sources enter the same
 * registries that buildShaderPrograms fills and link like any other. A missing entry ends the
 * process with a fatal message. The suite installs its pack once in a temporary directory and
 * releases it at teardown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GlContext.hpp"
#include "framework/LoadShaders.hpp"
#include "framework/Shaders.hpp"
#include "PackFixture.hpp"

namespace ls = framework::opengl::loadshaders;
namespace sh = framework::opengl::shaders;

namespace {

// CR LF line endings, which must reach the compiler unchanged.
const std::string vertexText = "#version 120\r\nvoid main() { gl_Position = gl_Vertex; }\r\n";
const std::string fragmentText = "#version 120\nuniform float fade;\nvoid main() { gl_FragColor = vec4(fade); }\n";
// The explicit length of 12 keeps the embedded NUL and the bytes after it; the pointer alone would
// stop at the NUL.
const std::string rawText = std::string("a\0b\r\n\xff\x80 end", 12);

class LoadShaders : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ensureGlContext();
        packDir = packtest::installPack({{"Shaders/copy.vsh", vertexText},
                                         {"Shaders/copy.fsh", fragmentText},
                                         {"Shaders/raw.vsh", rawText},
                                         {"Shaders/vonly.vsh", vertexText},
                                         {"Shaders/fonly.fsh", fragmentText}});
    }
    static void TearDownTestSuite() { packDir.reset(); }
    // Owns the pack's temporary directory for the whole suite.
    static inline std::unique_ptr<testsupport::TempDir> packDir;
};

TEST_F(LoadShaders, SourceNames) {
    EXPECT_EQ(ls::vertexSourceName("trivial"), "trivial.vsh");
    EXPECT_EQ(ls::fragmentSourceName("trivial"), "trivial.fsh");
}

TEST_F(LoadShaders, SourceIsTheEntryByteForByte) {
    EXPECT_EQ(ls::readShaderSource("raw.vsh"), rawText);  // NUL, CR LF and high bytes kept
    EXPECT_EQ(ls::readShaderSource("copy.vsh"), vertexText);
}

TEST_F(LoadShaders, LoadedSourcesCompileAndLink) {
    ls::loadShaderPrograms({"copy"}, {"copy"});
    ASSERT_EQ(sh::vertexShaders().count("copy"), 1u);
    ASSERT_EQ(sh::fragmentShaders().count("copy"), 1u);
    sh::linkShaderPrograms({{"copy", {{"copy"}, {"copy"}}}});
    // A valid location for fade shows the loaded fragment source was compiled and linked.
    EXPECT_GE(sh::lookupUniform("copy", "fade").get(), 0);

    ls::loadVertexShaders({"vonly"});
    ls::loadFragmentShaders({"fonly"});
    EXPECT_EQ(sh::vertexShaders().count("vonly"), 1u);
    // "vonly" exists only as a vertex entry, so the fragment registry must not gain it.
    EXPECT_EQ(sh::fragmentShaders().count("vonly"), 0u);
    EXPECT_EQ(sh::fragmentShaders().count("fonly"), 1u);
}

TEST_F(LoadShaders, MissingSourceEndsTheProgram) {
    EXPECT_EXIT(
        {
            packtest::stdoutToStderr();
            ls::loadShaderPrograms({"copy"}, {"copy", "absent"});
        },
        testing::ExitedWithCode(1), "^fatal error: file not found: Shaders/absent.fsh\n$");
}

}  // namespace
