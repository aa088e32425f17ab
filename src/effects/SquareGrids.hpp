// Square grids of small squares coloured from the noise table and sized by a
// wave that a phase moves: 47 x 47 in a fixed warm palette, pulsing in rings
// about the centre cell, and 20 x 20 in red to yellow, each square with its
// own offset. Both are pure functions of the phase.
#pragma once

#include "effects/ScreenPatterns.hpp"
#include "effects/ShapeGrids.hpp"

#include <array>
#include <vector>

namespace squaregrids {

using shapegrids::RGB;
using shapegrids::ShapeGrid;

inline constexpr float centre47 = 23.0f;
// The nearest single-precision value to 19 / 23.
inline constexpr float ringFrequency47 = 0.82608694f;

// struct3 and struct4 of noiseFrom(0). Kept.
const screenpatterns::KeptSequence<std::array<float, 3>>& squareGrid47NoiseTriples();
const screenpatterns::KeptSequence<std::array<float, 4>>& squareGrid20NoiseQuads();

// 2209 colours hslToRgb(frac((x0 - 0.5) x 0.2 + 0.15), 0.6 x1 + 0.4,
// 0.8 x2 + 0.1) of the first 2209 triples. Computed once.
const std::vector<RGB>& squarePalette47();

// 0.4 x sin(0.82608694 x dist + phase) + 0.6 with dist the distance of cell
// (i, j) from cell (23, 23).
float squareSize47(std::int32_t i, std::int32_t j, float phase);

// Bounds (0, 0) to (46, 46); cell (i, j) = (palette colour 47 i + j,
// squareSize47(i, j, phase)).
ShapeGrid<RGB> squareGrid47(float phase);

// Bounds (0, 0) to (19, 19); cell k = (k div 20, k mod 20) from quad k:
// (hslToRgb(frac((q0 - 0.5) x 0.2 + 0.1), 0.6 q1 + 0.4, 0.8 q2 + 0.1),
// 0.38 x cos(3 q3 + phase) + 0.6).
ShapeGrid<RGB> squareGrid20(float phase);

// renderSmallShapes (RGB form) with SmallSquare.
void drawSquareGrid47(float phase);
void drawSquareGrid20(float phase);

}  // namespace squaregrids
