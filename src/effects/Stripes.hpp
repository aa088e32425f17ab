// Stripe patterns: horizontal stripes scrolled up the drawn square with
// wrap-around, one stripe per band, and the rotated pair of layers, warm
// horizontal stripes under cool vertical ones that are turned by an angle,
// scaled by sqrt 2 and added on top.
#pragma once

#include "effects/Bands.hpp"
#include "effects/ScreenPatterns.hpp"

#include <array>
#include <span>

namespace stripes {

using screenpatterns::ColouredShapes;

// flipFlopBands(0.4, stripeBands()): every second stripe at 40 %. Created on
// first use and kept.
const bands::BandSequence& stripeBandsAlternating();

// One quad per band across the full width: (-1, yb), (1, yb), (1, yt),
// (-1, yt) with yb = start x 2 - 1 and yt = end x 2 - 1, so band values 0..1
// cover y = -1..1.
ColouredShapes horizontalStripeQuads(std::span<const bands::Band> bands);
// One quad per band across the full height: (xl, -1), (xl, 1), (xr, 1),
// (xr, -1) with xl = start x 2 - 1 and xr = end x 2 - 1.
ColouredShapes verticalStripeQuads(std::span<const bands::Band> bands);

// The on-screen prefix of the list, scrolled by offset.
std::vector<bands::Band> scrolledOnScreen(const bands::BandSequence& list, float offset);

// The stripes drawStripes draws: stripeBandsAlternating (useAlternating) or
// stripeBands, on-screen prefix, scrolled by offset.
ColouredShapes stripesFor(bool useAlternating, float offset);

// Per stripe glColor3f and one GL_QUADS primitive. Changes no GL state but
// the current colour.
void drawStripes(bool useAlternating, float offset);

// ---- rotated stripes

// struct4 of noiseFrom(1): quad k = noise[1 + 4k] .. noise[4 + 4k]. Kept.
const screenpatterns::KeptSequence<std::array<float, 4>>& stripeNoiseQuads();

// Widths 0.01 + q1 x 0.04 from stripeNoiseQuads, colours hslToRgb of hue
// frac((q2 - 0.5) x 0.2 + 0.1) (horizontal) or + 0.5 (vertical), saturation
// 0.6 + 0.4 x q3, lightness 0.6 x q4, laid end to end from 0.0. Both lists
// share their boundaries. The alternating lists dim every second band to 20 %.
// Each is created on first use and kept.
const bands::BandSequence& horizontalStripeBands();
const bands::BandSequence& verticalStripeBands();
const bands::BandSequence& horizontalStripeBandsAlternating();
const bands::BandSequence& verticalStripeBandsAlternating();

// 180 / pi in single precision.
inline constexpr float degreesPerRadian = 57.29578f;

struct RotatedStripes {
    ColouredShapes horizontal;  // drawn first, under the caller's blending and matrices
    ColouredShapes vertical;    // drawn added on top, turned and scaled
    float degrees = 0.0f;       // angle x 57.29578
    float scale = 0.0f;         // sqrt(2.0)
};

RotatedStripes rotatedStripesFor(bool useAlternating, float offset, float angle);

// The horizontal layer; then blending on with (GL_ONE, GL_ONE), matrix mode
// GL_MODELVIEW, the model-view matrix pushed, rotated by the angle about z and
// scaled by sqrt 2; the vertical layer; the matrix popped; blending off.
// Leaves blending off with the function (GL_ONE, GL_ONE), matrix mode
// GL_MODELVIEW with the model-view matrix as it was, and the last vertical
// stripe's colour.
void drawRotatedStripes(bool useAlternating, float offset, float angle);

}  // namespace stripes
