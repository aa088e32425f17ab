/*
 * Turns kept noise triples into two fixed RGB palettes, one for a 16-wide disk grid and one for a
 * 25-wide triangle grid. Each palette is built on its first call and then kept. The grid functions
 * wrap every palette colour in a shape cell of the caller's size and lay the cells out as a square
 * grid. The draw functions hand those grids to the small-shape renderer.
 */
#include "effects/PaletteGrids.hpp"

#include "util/Misc.hpp"

#include <ranges>

namespace palettegrids {

using data::colorspaces::hslToRgb;
using shapegrids::ShapeCell;

const screenpatterns::KeptSequence<std::array<float, 3>>& diskGrid16NoiseTriples() {
    static const auto* triples =
        new screenpatterns::KeptSequence<std::array<float, 3>>(screenpatterns::keptNoiseGroups<3>(0));  // kept
    return *triples;
}

const screenpatterns::KeptSequence<std::array<float, 3>>& triangleGrid25NoiseTriples() {
    static const auto* triples =
        new screenpatterns::KeptSequence<std::array<float, 3>>(screenpatterns::keptNoiseGroups<3>(0));  // kept
    return *triples;
}

const std::vector<RGB>& diskPalette16() {
    static const auto* palette = new std::vector<RGB>(misc::toVector(screenpatterns::takeOneOrMore(
        [](const std::array<float, 3>& t) {
            // Maps a triple to HSL. For example, (0.5, 1, 1) gives hue 0.3, saturation 1.0 and
            // lightness 0.8.
            return RGB{hslToRgb(misc::frac((t[0] - 0.5f) * 0.2f + 0.3f), t[1] * 0.6f + 0.4f, t[2] * 0.8f)};
        },
        diskGrid16NoiseTriples(), 256)));  // kept
    return *palette;
}

const std::vector<RGB>& trianglePalette25() {
    static const auto* palette = new std::vector<RGB>(misc::toVector(screenpatterns::takeOneOrMore(
        [](const std::array<float, 3>& t) {
            // The same triple (0.5, 1, 1) gives hue 0, saturation 1.0 and lightness 0.9, because
            // of the +0.1 lightness floor.
            return RGB{hslToRgb(misc::frac((t[0] - 0.5f) * 0.2f), t[1] * 0.6f + 0.4f, t[2] * 0.8f + 0.1f)};
        },
        triangleGrid25NoiseTriples(), 625)));  // kept
    return *palette;
}

namespace {

// Every cell gets the same size.
ShapeGrid<RGB> paletteGrid(std::int32_t side, const std::vector<RGB>& palette, float size) {
    return shapegrids::squareGridFrom<RGB>(
        side, palette | std::views::transform([size](const RGB& c) { return ShapeCell<RGB>{c, size}; }));
}

}  // namespace

ShapeGrid<RGB> diskGrid16(float size) { return paletteGrid(16, diskPalette16(), size); }
ShapeGrid<RGB> triangleGrid25(float size) { return paletteGrid(25, trianglePalette25(), size); }

void drawDiskGrid16(float size) { shapegrids::renderSmallShapesRgb(shapegrids::SmallShape::SmallDisk, diskGrid16(size)); }

void drawTriangleGrid25(float size) {
    shapegrids::renderSmallShapesRgb(shapegrids::SmallShape::SmallTriangle, triangleGrid25(size));
}

}  // namespace palettegrids
