// The demo's own shader sources: every program compiles and links on the real
// driver, and every uniform the scenes and passes set is active (a compiler
// drops unused uniforms, and a missing one is fatal at its first use). The
// per-program behaviour the timeline relies on is checked on pixels.
#include "Files.hpp"
#include "GlContext.hpp"
#include "demo/Demo.hpp"
#include "framework/Shaders.hpp"

#include <gtest/gtest.h>


namespace {

namespace shaders = framework::opengl::shaders;

std::string readSource(const std::string& name) {
    return testsupport::readText(std::string(TOVEN_SOURCE_DIR) + "/data/Shaders/" + name);
}

class DemoShaders : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ensureGlContext();
        if (!shaders::programs().empty()) return;
        shaders::SourceMap vs, fs;
        for (const auto& n : demo::vertexShaderNames()) vs[n] = readSource(n + ".vsh");
        for (const auto& n : demo::fragmentShaderNames()) fs[n] = readSource(n + ".fsh");
        shaders::buildShaderPrograms(vs, fs);
        shaders::ProgramTable table(demo::shaderProgramTable().begin(), demo::shaderProgramTable().end());
        shaders::linkShaderPrograms(table);
    }
};

TEST_F(DemoShaders, EveryProgramLinks) {
    for (const auto& [name, unused] : demo::shaderProgramTable())
        EXPECT_EQ(shaders::programs().count(name), 1u) << name;
    EXPECT_EQ(shaders::programs().size(), 16u);
}

TEST_F(DemoShaders, EveryUniformTheDemoSetsIsActive) {
    const std::pair<const char*, std::vector<const char*>> uses[] = {
        {"title", {"hue_offset", "saturation", "lightness"}},
        {"desaturate", {"tex", "boost_hue", "saturate_f", "desaturate_f", "lighten_f", "delighten_f"}},
        {"desaturate_wind",
         {"tex", "boost_hue", "saturate_f", "desaturate_f", "lighten_f", "delighten_f", "wind_sat", "wind_lit",
          "center", "radius"}},
        {"misztikum", {"tex", "strength", "time"}},
        {"ojjekt", {"tex", "texscaling"}},
        {"ojjekt_inverse", {"tex", "texscaling"}},
        {"videofilter", {"deform"}},
        {"copy", {"tex"}},
        {"alpha_multiply", {"tex"}},
        {"rainbow_power", {"tex", "center", "power"}},
        {"blur16b", {"tex", "dv", "fade"}},
        {"blur8", {"tex", "dv"}},
        {"rgb", {"tex", "dv"}},
    };
    for (const auto& [program, uniforms] : uses)
        for (const char* u : uniforms)
            EXPECT_FALSE(shaders::lookupUniform(program, u).isMissing()) << program << " " << u;
}

}  // namespace
