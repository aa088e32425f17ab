// Two grids of small shapes in fixed palettes from the noise table: 16 x 16
// disks in yellow-green and 25 x 25 triangles on both sides of red. The
// caller chooses only the shapes' size.
#pragma once

#include "effects/ScreenPatterns.hpp"
#include "effects/ShapeGrids.hpp"

#include <array>
#include <vector>

namespace palettegrids {

using shapegrids::RGB;
using shapegrids::ShapeGrid;

// struct3 of noiseFrom(0), one copy per palette. Kept.
const screenpatterns::KeptSequence<std::array<float, 3>>& diskGrid16NoiseTriples();
const screenpatterns::KeptSequence<std::array<float, 3>>& triangleGrid25NoiseTriples();

// Colour k from triple k = (a, b, c); computed once.
// Disks (256): hslToRgb(frac((a - 0.5) x 0.2 + 0.3), b x 0.6 + 0.4, c x 0.8).
const std::vector<RGB>& diskPalette16();
// Triangles (625): hslToRgb(frac((a - 0.5) x 0.2), b x 0.6 + 0.4, c x 0.8 + 0.1).
const std::vector<RGB>& trianglePalette25();

// N x N cells (bounds (0, 0) to (N - 1, N - 1)), cell (i, j) = (palette
// colour N i + j, size).
ShapeGrid<RGB> diskGrid16(float size);
ShapeGrid<RGB> triangleGrid25(float size);

// renderSmallShapes (RGB form) with SmallDisk and SmallTriangle.
void drawDiskGrid16(float size);
void drawTriangleGrid25(float size);

}  // namespace palettegrids
