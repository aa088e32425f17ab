#include "effects/HueGrid.hpp"

#include "effects/RandomGrids.hpp"
#include "music/DemoClock.hpp"
#include "state/MusicLink.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace huegrid {

namespace {

// The whole number x as a tick, when it is one of +-2^62.
std::optional<std::int64_t> tickOf(float x) {
    constexpr float limit = 4.6116860184273879e18f;  // 2^62
    if (!(x >= -limit && x <= limit)) return std::nullopt;
    return static_cast<std::int64_t>(x);
}

// Lights the cell of every tick i of the range with lightness
// 1.05 exp(-(from - i) x 0.01) and marks it in lit; false, with the cells
// partly written, as soon as a lightness is not finite.
bool lightTicks(CellGrid16& cells, const TickRange& ticks, float from, std::array<bool, 256>& lit) {
    const float* t = noise::noiseTable();
    for (std::int64_t i = ticks.first; i <= ticks.last; ++i) {
        // 5i in wrapping arithmetic, as the 32-bit positions masked to 16 bits.
        const std::uint64_t position = noiseStride * static_cast<std::uint64_t>(i);
        const float a = t[position & 0xFFFFu];
        const float b = t[(position + 1u) & 0xFFFFu];
        const float c = t[(position + 2u) & 0xFFFFu];
        const float d = t[(position + 3u) & 0xFFFFu];
        const std::int32_t x = noise::floorToInt(gridScale * a);
        const std::int32_t y = noise::floorToInt(gridScale * b);
        const float h = misc::frac((c - 0.5f) * 0.2f + 0.3f);
        const float s = 0.6f * d + 0.4f;
        const float l = flashLightness * std::exp(-(from - static_cast<float>(i)) * fadeRate);
        if (!std::isfinite(l)) return false;
        cells.write(x, y, {h, s, l});
        lit[static_cast<std::size_t>(CellGrid16::side * x + y)] = true;
    }
    return true;
}

}  // namespace

std::optional<TickRange> ticksBetween(float prevBeat, float beat) {
    const float p64 = ticksPerBeat * prevBeat;
    const float b64 = ticksPerBeat * beat;
    const std::optional<std::int64_t> first = tickOf(std::ceil(p64));
    const std::optional<std::int64_t> last = tickOf(std::floor(b64));
    if (!first || !last || *first > *last) return std::nullopt;
    return TickRange{std::max(*first, *last - (distinctTicks - 1)), *last};
}

void advanceHueGrid(CellGrid16& cells, float prevBeat, float beat) {
    const float p64 = ticksPerBeat * prevBeat;
    const float b64 = ticksPerBeat * beat;
    const float decay = std::exp(-(b64 - p64) * fadeRate);
    std::array<bool, 256> unfaded{};
    if (const std::optional<TickRange> ticks = ticksBetween(prevBeat, beat)) {
        CellGrid16 lit = cells;
        std::array<bool, 256> litCells{};
        if (decay > 0.0f && lightTicks(lit, *ticks, p64, litCells)) {
            cells = lit;
        } else {
            // e^(0.01 (i - p64)) overflows or the decay reaches zero: the
            // cells are lit at their faded value and the fade skips them.
            lightTicks(cells, *ticks, b64, unfaded);
        }
    }
    for (std::int32_t x = 0; x < CellGrid16::side; ++x)
        for (std::int32_t y = 0; y < CellGrid16::side; ++y) {
            if (unfaded[static_cast<std::size_t>(CellGrid16::side * x + y)]) continue;
            const shapegrids::Triple c = cells.read(x, y);
            cells.write(x, y, {c[0], c[1], c[2] * decay});
        }
}

shapegrids::ShapeGrid<shapegrids::HSL> hueGridShapes(const CellGrid16& cells) {
    shapegrids::ShapeGrid<shapegrids::HSL> grid{0, 0, CellGrid16::side - 1, CellGrid16::side - 1, {}};
    grid.cells.reserve(CellGrid16::side * CellGrid16::side);
    for (std::int32_t x = 0; x < CellGrid16::side; ++x)
        for (std::int32_t y = 0; y < CellGrid16::side; ++y)
            grid.cells.push_back({shapegrids::HSL{cells.read(x, y)}, diskSize});
    return grid;
}

void drawHueGrid() {
    const float prev = randomgrids::gridParamCellB().read();
    const float beat = democlock::demoBeat(globalstate::musicLink().positionMs());
    randomgrids::gridParamCellB().replace(beat);
    CellGrid16& cells = shapegrids::sharedCellGrid();
    advanceHueGrid(cells, prev, beat);
    shapegrids::renderSmallShapesHsl(shapegrids::SmallShape::SmallDisk, hueGridShapes(cells));
}

}  // namespace huegrid
