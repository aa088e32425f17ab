// The growing scene: a perspective view of growing structures drawn as boxes,
// a new shape and orientation on every beat.
#pragma once

#include <array>
#include <cstdint>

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

void renderGrowingScene(float tMain);

}  // namespace demo::growingscene
