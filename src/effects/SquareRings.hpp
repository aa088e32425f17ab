// Concentric square frames about the centre of the drawn square, one frame of
// four trapezoids per band of width 0.1, scrolled outward by an offset with
// wrap-around; the hues come from the noise table, the band's position and
// the offset.
#pragma once

#include "effects/Bands.hpp"
#include "effects/ScreenPatterns.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace squarerings {

using screenpatterns::ColouredShapes;

inline constexpr std::int32_t firstNoiseIndex = 53;
inline constexpr float bandWidth = 0.1f;
inline constexpr float alternationFactor = 0.15f;
// Band units to corner radius: 1.4142 (four decimals, not sqrt 2).
inline constexpr float radiusScale = 1.4142f;
inline constexpr float gap = 0.01f;
inline constexpr float fullTurn = 6.2831855f;

// struct4 of noiseFrom(53): quad i = noise[53 + 4i] .. noise[56 + 4i]. Kept.
const screenpatterns::KeptSequence<std::array<float, 4>>& squareRingNoiseQuads();

// The unbounded band list for offset t: band i spans 0.1 from the end of
// band i - 1 (0.0 for i = 0), coloured hslToRgb(h, 0.4 + 0.4 q3, 0.1 + 0.8 q4)
// with h = frac(((((q2 - 0.5) x 0.15) + 0.6) + 0.15 t) + 0.1 i), 0.3 added
// before frac for even i.
bands::BandSequence squareRingBands(float offset);

// The sixteen vertices of one band's frame: for the sides k = 0 .. 3 (top,
// left, bottom, right) with a0 = (k / 4 + 0.125) x 2 pi and
// a1 = ((k + 1) / 4 + 0.125) x 2 pi: (Rin, a0), (Rin, a1), (Rout, a1),
// (Rout, a0) in polar form, Rin = 1.4142 start + 0.01, Rout = 1.4142 end - 0.01.
std::array<screenpatterns::Vec2, 16> squareFrame(const bands::Band& band);

// The bands drawSquareRings draws: squareRingBands(offset), every second
// band at 15 % when useAlternating, the on-screen prefix (10 bands), scrolled
// by offset.
std::vector<bands::Band> squareRingsBandsFor(bool useAlternating, float offset);

// One 16-vertex frame per band of squareRingsBandsFor.
ColouredShapes squareRingsFor(bool useAlternating, float offset);

// Per band glColor3f and one GL_QUADS primitive. Changes no GL state but the
// current colour.
void drawSquareRings(bool useAlternating, float offset);

}  // namespace squarerings
