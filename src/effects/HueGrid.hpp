// A 16 x 16 grid of disks in which single cells flash up in yellow-green on
// a fixed rhythm, 64 flashes per beat, and fade out exponentially. The cell
// colours live in the shared working grid and the beat of the previous call
// in gridParamCellB, so every call advances the picture to the music
// position and draws it.
#pragma once

#include "effects/ShapeGrids.hpp"

#include <cstdint>
#include <optional>

namespace huegrid {

using shapegrids::CellGrid16;

inline constexpr float ticksPerBeat = 64.0f;
inline constexpr float gridScale = 16.0f;
inline constexpr std::uint32_t noiseStride = 5;
inline constexpr float flashLightness = 1.05f;
inline constexpr float fadeRate = 0.01f;
inline constexpr float diskSize = 0.97f;
// Ticks 65536 apart read the same noise and light the same cell with the same
// colour, the later one brighter; so of a longer run only the last 65536
// ticks can show.
inline constexpr std::int64_t distinctTicks = 65536;

// The ticks a call from beat prev to beat processes: ceil(64 prev) ..
// floor(64 beat), but none when either beat is not finite (or its tick lies
// beyond +-2^62), none when first > last, and from no earlier than
// last - 65535.
struct TickRange {
    std::int64_t first = 0;
    std::int64_t last = -1;
};
std::optional<TickRange> ticksBetween(float prevBeat, float beat);

// Steps 4 to 7 of a call: each tick i of ticksBetween lights cell
// (floor(16 a), floor(16 b)) with (frac((c - 0.5) x 0.2 + 0.3), 0.6 d + 0.4,
// 1.05 exp(-(64 prev - i) x 0.01)), a .. d = noise[(5i + 0 .. 3) AND 0xFFFF];
// then every lightness is multiplied by exp(-(64 beat - 64 prev) x 0.01).
// Where one of those lightnesses overflows to infinity or the decay
// underflows to zero (from a whole tick, a jump of 8868 ticks or more), the
// call lights its cells with 1.05 exp(-(64 beat - i) x 0.01) and fades only
// the others: the same picture, where the order above would give infinity
// and NaN.
void advanceHueGrid(CellGrid16& cells, float prevBeat, float beat);

// The grid drawn: bounds (0, 0) to (15, 15), cell (x, y) the HSL triple of
// the working cell with size 0.97.
shapegrids::ShapeGrid<shapegrids::HSL> hueGridShapes(const CellGrid16& cells);

// Reads gridParamCellB as the previous beat, stores the beat of the music
// position in it, advances sharedCellGrid and draws it as HSL disks.
void drawHueGrid();

}  // namespace huegrid
