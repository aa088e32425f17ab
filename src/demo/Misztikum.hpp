// The misztikum overlay: a slowly turning texture window blended over the
// finished picture in the first four beats of every 16-beat phrase.
#pragma once

#include <array>

namespace demo::misztikum {

struct MisztikumParams {
    float strength;
    float time;
    // Texture coordinates of the vertices at (-1,-1), (-1,1), (1,1), (1,-1).
    std::array<std::array<float, 2>, 4> texCoords;
};

// t: main-part time in ms; x: position in the four-beat bar.
MisztikumParams misztikumParams(float t, float x);

void renderMisztikum(float t, float x);

}  // namespace demo::misztikum
