// Random colours from the noise table written into the shared 16 x 16 grid:
// all cells at an offset given as a seed, or only when a time value changes;
// and the two grid cells, one of which the hue grid keeps its clock in.
#pragma once

#include "effects/ShapeGrids.hpp"
#include "state/Cells.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace randomgrids {

using shapegrids::CellGrid16;
using shapegrids::Triple;

// One float each, 0.0 at first use, replaced whole, never freed. A holds the
// time of the last refill by updateRandomGrid; B the hue grid's clock.
globalstate::ValueCell<float>& gridParamCellA();
globalstate::ValueCell<float>& gridParamCellB();

// The pairs (r, 0) .. (r, 15), (r + 1, 0) .. , ending with (15, 15); the
// column values are the indices 0 .. 15.
std::vector<std::pair<std::int32_t, std::int32_t>> gridIndices16(std::int32_t r);

// gridIndices16(0): the 256 cells in the order fillRandomGrid visits them.
// Computed once.
const std::vector<std::pair<std::int32_t, std::int32_t>>& randomGridCells();

// Cell (i, j) for the seed: with base = seed + 3 x (16 j + i) (wrapping 32-bit
// arithmetic) and a, b, c = noise[(base + 2 .. base + 4) AND 0xFFFF]:
// (frac((a - 0.5) x 0.2 + 0.3), b x 0.6 + 0.4, c x 0.8 + 0.2).
Triple randomGridColour(std::int32_t seed, std::int32_t i, std::int32_t j);

// Writes every cell of the grid (the cells of randomGridCells in order).
void fillRandomGridInto(CellGrid16& grid, std::int32_t seed);
// fillRandomGridInto(sharedCellGrid(), seed). No GL call.
void fillRandomGrid(std::int32_t seed);

// When t differs from gridParamCellA (a NaN t always does): both cells := t,
// then fillRandomGrid(seed). Otherwise nothing. No GL call.
void updateRandomGrid(std::int32_t seed, float t);

}  // namespace randomgrids
