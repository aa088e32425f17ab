// Concentric colour rings around the picture centre, one annulus of quads per
// band, scrolled outward by an offset with wrap-around at band value 1.0.
// The geometry is computed apart from the thin layer that hands it to GL.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/Bands.hpp"
#include "util/Vectors.hpp"

namespace rings {

// sqrt(2), 512 pi and 2 pi as the nearest single-precision values.
inline constexpr float ringScale = 1.4142135f;
inline constexpr float circumferenceFactor = 1608.4955f;
inline constexpr float fullTurn = 6.2831855f;

// 16 + floor(((start + end) x 1608.4955 x 1.4142135) / 25), in single
// precision from left to right. A band whose count is NaN or beyond the
// 32-bit range has no geometry: 0.
std::int32_t ringSegmentCount(const bands::Band& band);

// One ring: the band's colour and its quads, four vertices per segment i:
// (Rs, angle i), (Rs, angle i+1), (Re, angle i+1), (Re, angle i) with
// Rs = start x sqrt 2, Re = end x sqrt 2, angle k = 2 pi k / n.
struct Ring {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    std::vector<vectors::Vec2> quads;
};

Ring ringGeometry(const bands::Band& band);

// The bands of the rings drawRings draws: the on-screen prefix of
// ringBandsAlternating (useAlternating) or ringBands, scrolled by offset.
std::vector<bands::Band> ringBandsFor(bool useAlternating, float offset);

// The rings drawRings draws: one ring per band of ringBandsFor.
std::vector<Ring> ringsFor(bool useAlternating, float offset);

// Draws the rings: every ring's quads in the colour (r, g, b, alpha), in
// order, as one GL_QUADS draw from vertex arrays. Changes no GL state but the
// current colour, left at the last ring's (client array state is restored),
// so the caller's projection, program and blending apply.
void emitRings(const std::vector<Ring>& rings, float alpha);

// emitRings(ringsFor(useAlternating, offset), alpha).
void drawRings(bool useAlternating, float offset, float alpha);

// drawRings under additive blending (source factor GL_SRC_ALPHA, destination
// factor GL_ONE), where a ring of colour (0, 0, 0) adds nothing to red, green
// and blue: those rings (every second one of the alternating set) are left
// out, only the destination's alpha channel differs. The current colour is
// left as drawRings leaves it.
void drawAddedRings(bool useAlternating, float offset, float alpha);

}  // namespace rings
