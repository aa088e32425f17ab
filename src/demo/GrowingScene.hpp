// The growing scene: a perspective view of growing structures drawn as boxes,
// a new shape and orientation on every beat.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effects/Growing.hpp"

namespace demo::growingscene {

struct GrowingSceneParams {
    float b, fb;
    std::int32_t n, k;
    const char* program;  // "ojjekt" on even beats, "ojjekt_inverse" on odd
    float texscaling;
    std::array<float, 7> r;  // noise values from index n * 731
    float translateZ;
    float a1, a2, a3, a4;  // radians
    bool oddBeat;          // one preset structure instead of ten random ones
    std::int32_t seed;     // growPreset(9666 - 7n) or randomGrowStart(7n + 666)
};

GrowingSceneParams growingSceneParams(float tMain);

// The boxes of a beat's structures, fully grown (time 50000), heights
// -0.035 and 0.035 with jitter 0.03, the box seed starting at 771; and the
// box seed as drawing them leaves it (771 + 2 per box). They depend on the
// beat's parity and seed only. Leaves growSeedCell and growLineParams as
// drawing the boxes leaves them.
struct SceneBoxes {
    std::vector<growing::BoxVertex> vertices;
    std::int32_t seedAfter = 0;
};
SceneBoxes growingSceneBoxes(bool oddBeat, std::int32_t seed);

// The scene's boxes for the beat: built at the beat's first frame, kept for
// its later frames. Leaves the box cells as growingSceneBoxes does.
const SceneBoxes& keptSceneBoxes(const GrowingSceneParams& p);

void renderGrowingScene(float tMain);

}  // namespace demo::growingscene
