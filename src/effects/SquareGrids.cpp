/*
 * Builds the two square grids as ShapeGrid<RGB> values and draws them as small squares. The noise
 * groups and the 47 x 47 palette are made on first call and reused, so for that grid only the
 * sizes follow the phase. The 20 x 20 grid recomputes its colours and sizes from the kept quads on
 * each call, with squareGridFrom placing them in flat order.
 */
#include "effects/SquareGrids.hpp"

#include "util/Misc.hpp"

#include <cmath>
#include <utility>

namespace squaregrids {

using data::colorspaces::hslToRgb;
using shapegrids::ShapeCell;

const screenpatterns::KeptSequence<std::array<float, 3>>& squareGrid47NoiseTriples() {
    static const auto* triples =
        new screenpatterns::KeptSequence<std::array<float, 3>>(screenpatterns::keptNoiseGroups<3>(0));  // kept
    return *triples;
}

const screenpatterns::KeptSequence<std::array<float, 4>>& squareGrid20NoiseQuads() {
    static const auto* quads =
        new screenpatterns::KeptSequence<std::array<float, 4>>(screenpatterns::keptNoiseGroups<4>(0));  // kept
    return *quads;
}

const std::vector<RGB>& squarePalette47() {
    static const auto* palette = new std::vector<RGB>(misc::toVector(screenpatterns::takeOneOrMore(
        [](const std::array<float, 3>& x) {
            // frac wraps the hue into 0 .. 1; for example x0 = 0.5 gives hue 0.15.
            return RGB{hslToRgb(misc::frac((x[0] - 0.5f) * 0.2f + 0.15f), 0.6f * x[1] + 0.4f, 0.8f * x[2] + 0.1f)};
        },
        squareGrid47NoiseTriples(), 2209)));  // kept
    return *palette;
}

namespace {

// Squared distance along one axis from the centre, e.g. n = 20 gives 9.
float distanceSquared47(std::int32_t n) { return misc::square(static_cast<float>(n) - centre47); }

// dy2 arrives precomputed so each row computes it once. The size stays within 0.2 .. 1.0; the
// centre cell at phase 0 gets 0.6.
float size47(float dy2, std::int32_t j, float phase) {
    const float dist = std::sqrt(distanceSquared47(j) + dy2);
    return 0.4f * std::sin(ringFrequency47 * dist + phase) + 0.6f;
}

}  // namespace

float squareSize47(std::int32_t i, std::int32_t j, float phase) { return size47(distanceSquared47(i), j, phase); }

ShapeGrid<RGB> squareGrid47(float phase) {
    const std::vector<RGB>& palette = squarePalette47();
    std::vector<ShapeCell<RGB>> cells;
    cells.reserve(palette.size());
    std::size_t k = 0;
    for (std::int32_t i : screenpatterns::indices47) {
        const float dy2 = distanceSquared47(i);
        for (std::int32_t j : screenpatterns::indices47) {
            // A palette shorter than 2209 leaves the grid short, and the first missing cell then
            // raises the index error when its geometry is built.
            if (k == palette.size()) break;
            cells.push_back({palette[k++], size47(dy2, j, phase)});
        }
    }
    // The bounds match the visiting order, so palette entry k lands at flat position 47 i + j.
    return ShapeGrid<RGB>{0, 0, 46, 46, std::move(cells)};
}

ShapeGrid<RGB> squareGrid20(float phase) {
    return shapegrids::squareGridFrom<RGB>(
        20, screenpatterns::takeOneOrMore(
                [phase](const std::array<float, 4>& q) {
                    const RGB colour{
                        hslToRgb(misc::frac((q[0] - 0.5f) * 0.2f + 0.1f), 0.6f * q[1] + 0.4f, 0.8f * q[2] + 0.1f)};
                    // The size stays within 0.22 .. 0.98; q3 shifts each square's point in the
                    // cycle.
                    return ShapeCell<RGB>{colour, 0.38f * std::cos(3.0f * q[3] + phase) + 0.6f};
                },
                squareGrid20NoiseQuads(), 400));
}

void drawSquareGrid47(float phase) {
    shapegrids::renderSmallShapesRgb(shapegrids::SmallShape::SmallSquare, squareGrid47(phase));
}

void drawSquareGrid20(float phase) {
    shapegrids::renderSmallShapesRgb(shapegrids::SmallShape::SmallSquare, squareGrid20(phase));
}

}  // namespace squaregrids
