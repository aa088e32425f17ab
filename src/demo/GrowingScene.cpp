/*
 * Draws a perspective view of grown box structures that change on every beat. growingSceneParams
 * turns main-part time into the beat n, its fraction fb, the program, the texture scale, seven
 * noise values, four angles and a box seed. keptSceneBoxes builds the box vertices once per parity
 * and seed and reuses them on later frames. renderGrowingScene applies the angles to the modelview
 * matrix and emits the kept boxes. growSeedCell and growLineParams are shared cells; they are set
 * on every frame, so every frame leaves them in the same state.
 */
#include "demo/GrowingScene.hpp"

#include "demo/DemoCommon.hpp"
#include "music/DemoClock.hpp"
#include "util/Cell.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <cmath>
#include <optional>
#include <utility>

namespace demo::growingscene {

GrowingSceneParams growingSceneParams(float tMain) {
    GrowingSceneParams p{};
    p.b = democlock::mainPartBeat(tMain);
    p.n = noise::floorToInt(p.b);
    p.fb = misc::frac(p.b);
    p.k = noise::floorToInt(democlock::mainPartBeat(tMain) * 0.5f);
    const bool nEven = (p.n & 1) == 0;
    const bool kEven = (p.k & 1) == 0;
    const float s = nEven ? -1.0f : 1.0f;
    const float s2 = kEven ? -1.0f : 1.0f;
    p.program = nEven ? "ojjekt" : "ojjekt_inverse";
    // With n odd (s = 1) the scale climbs from 0.35 - 0.125 = 0.225 at the start of the beat
    // toward 0.35; with n even it falls from 0.475.
    p.texscaling = 0.35f - ((s * 0.125f) * (1.0f - p.fb));
    // The product is taken in unsigned arithmetic, so it wraps instead of overflowing a signed
    // int.
    std::vector<float> r = noise::readNoiseList(static_cast<std::int32_t>(static_cast<std::uint32_t>(p.n) * 731u), 7);
    for (int i = 0; i < 7; ++i) p.r[static_cast<std::size_t>(i)] = r[static_cast<std::size_t>(i)];
    const auto& R = p.r;
    p.translateZ = ((R[3] * 2.0f) - 1.0f) * 0.2f + (-2.4f);
    p.a1 = (static_cast<float>(p.n) * 2.0f * 3.14159265f) / 3.0f + ((R[6] * 2.0f) - 1.0f) * 0.1f;
    p.a2 = ((p.fb * 0.1f) + 2.5132742f) + ((R[0] * 2.0f) - 1.0f) * 0.1f;
    p.a3 = (((R[4] * 0.1f) + 0.4f) * p.fb) * s + ((R[1] * 2.0f) - 1.0f) * 0.1f;
    p.a4 = (((R[5] * 0.4f) + 0.3f) * p.fb) * s2 + ((R[2] * 2.0f) - 1.0f) * 0.1f;
    p.oddBeat = !nEven;
    // Example: n = 4 gives 7*4 + 666 = 694, and n = 5 gives 9666 - 35 = 9631.
    p.seed = nEven ? static_cast<std::int32_t>(7u * static_cast<std::uint32_t>(p.n) + 666u)
                   : static_cast<std::int32_t>(9666u - 7u * static_cast<std::uint32_t>(p.n));
    return p;
}

namespace {
// The box cells the scene starts its boxes from: the seed, and the jitter of
// the two heights.
constexpr std::int32_t sceneBoxSeed = 771;
constexpr std::pair<float, float> sceneLineParams{0.03f, 0.03f};

// The boxes of the beat drawn last, with the beat's parity and seed.
struct KeptBoxes {
    std::optional<std::pair<bool, std::int32_t>> beat;
    SceneBoxes boxes;
};
}  // namespace

SceneBoxes growingSceneBoxes(bool oddBeat, std::int32_t seed) {
    // Both cells are reset first, so the same parity and seed always give the same vertices.
    growing::growSeedCell.replace(sceneBoxSeed);
    growing::growLineParams.replace(sceneLineParams);
    const std::vector<growing::GrowStructure> growers =
        oddBeat ? std::vector<growing::GrowStructure>{growing::growPreset(seed)} : growing::randomGrowStart(seed);
    const growing::BoxColours colours = {growing::Vec3{1.0f, 1.0f, 1.0f}, growing::Vec3{0.85f, 0.85f, 0.9f},
                                         growing::Vec3{0.35f, 0.35f, 0.65f}, growing::Vec3{0.35f, 0.35f, 0.6f}};
    SceneBoxes boxes;
    boxes.vertices = growing::growerBoxVertices({-0.035f, 0.035f}, colours, growers, 50000.0f);
    boxes.seedAfter = growing::growSeedCell.read();
    return boxes;
}

const SceneBoxes& keptSceneBoxes(const GrowingSceneParams& p) {
    static util::cell::NeverDestroyed<KeptBoxes> kept;
    KeptBoxes& k = *kept;
    const std::pair<bool, std::int32_t> beat{p.oddBeat, p.seed};
    // The key is empty before the first call, so the first frame always builds the boxes.
    if (k.beat != beat) {
        k.boxes = growingSceneBoxes(p.oddBeat, p.seed);
        k.beat = beat;
    }
    // Restores the cells to the state that building leaves, so a cached frame leaves them as a
    // rebuilt frame would.
    growing::growSeedCell.replace(k.boxes.seedAfter);
    growing::growLineParams.replace(sceneLineParams);
    return k.boxes;
}

}  // namespace demo::growingscene

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "framework/Shaders.hpp"

namespace demo::growingscene {

namespace shaders = framework::opengl::shaders;

void renderGrowingScene(float tMain) {
    GrowingSceneParams p = growingSceneParams(tMain);
    shaders::usePictureProgram(common::textureObject("saturalt_textura_2048-1.jpg"), p.program);
    shaders::setUniformValue(p.program, "texscaling", p.texscaling);
    glClear(GL_DEPTH_BUFFER_BIT);
    common::perspectiveSetup(45.0f, {0.5f, 9.0f});
    // Converts radians to degrees, since glRotatef takes degrees.
    const float K = 57.29577951308232f;
    glTranslatef(0.0f, 0.0f, p.translateZ);
    glRotatef(p.a1 * K, 0.0f, 0.0f, 1.0f);
    glRotatef(p.a2 * K, 1.0f, 0.0f, 0.0f);
    glRotatef(p.a3 * K, 0.0f, 1.0f, 0.0f);
    glRotatef(p.a4 * K, 0.0f, 0.0f, 1.0f);
    growing::emitBoxes(keptSceneBoxes(p).vertices);
    shaders::noShader();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace demo::growingscene
