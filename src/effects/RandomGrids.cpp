/*
 * Fills the shared 16 x 16 grid with colours from the noise table, each cell from three
 * consecutive entries at an offset set by the seed and the cell; updateRandomGrid refills only
 * when its time value changes, keeping it in cell A.
 */
#include "effects/RandomGrids.hpp"

#include "effects/ScreenPatterns.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

namespace randomgrids {

globalstate::ValueCell<float>& gridParamCellA() {
    static auto* cell = new globalstate::ValueCell<float>(0.0f);  // kept for the life of the process
    return *cell;
}

globalstate::ValueCell<float>& gridParamCellB() {
    static auto* cell = new globalstate::ValueCell<float>(0.0f);  // kept for the life of the process
    return *cell;
}

std::vector<std::pair<std::int32_t, std::int32_t>> gridIndices16(std::int32_t r) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::int32_t row = r; row <= 15; ++row)
        for (std::int32_t column : screenpatterns::indices16) out.emplace_back(row, column);
    return out;
}

const std::vector<std::pair<std::int32_t, std::int32_t>>& randomGridCells() {
    static const auto* cells = new std::vector<std::pair<std::int32_t, std::int32_t>>(gridIndices16(0));  // kept
    return *cells;
}

Triple randomGridColour(std::int32_t seed, std::int32_t i, std::int32_t j) {
    // Example: seed 0, cell (1, 2) gives base 3 x 33 = 99 and reads entries 101, 102 and 103;
    // neighbouring cells' triples never overlap.
    const std::uint32_t base =
        static_cast<std::uint32_t>(seed) + 3u * (16u * static_cast<std::uint32_t>(j) + static_cast<std::uint32_t>(i));
    const float* table = noise::noiseTable();
    const float a = table[(base + 2u) & 0xFFFFu];
    const float b = table[(base + 3u) & 0xFFFFu];
    const float c = table[(base + 4u) & 0xFFFFu];
    return {misc::frac((a - 0.5f) * 0.2f + 0.3f), b * 0.6f + 0.4f, c * 0.8f + 0.2f};
}

void fillRandomGridInto(CellGrid16& grid, std::int32_t seed) {
    for (const auto& [i, j] : randomGridCells()) grid.write(i, j, randomGridColour(seed, i, j));
}

void fillRandomGrid(std::int32_t seed) { fillRandomGridInto(shapegrids::sharedCellGrid(), seed); }

void updateRandomGrid(std::int32_t seed, float t) {
    // Exact comparison: an equal time returns without writing, while a NaN never compares equal
    // and refills on every call.
    if (gridParamCellA().read() == t) return;
    gridParamCellA().replace(t);
    gridParamCellB().replace(t);
    fillRandomGrid(seed);
}

}  // namespace randomgrids
