/*
 * Builds concentric square frames: layBands lays pieces of width 0.1 coloured from kept noise
 * quads, an optional flip-flop, the on-screen cut and a scroll choose the visible bands, and
 * squareFrame turns each band into four trapezoids. The noise quads are made once and reused,
 * while band colours are recomputed for every offset. The result goes to drawShapesEach as one
 * colour and one GL_QUADS primitive per band.
 */
#include "effects/SquareRings.hpp"

#include "util/ColorSpaces.hpp"
#include "util/Misc.hpp"

#include <epoxy/gl.h>

#include <cmath>

namespace squarerings {

using bands::Band;
using screenpatterns::Vec2;

const screenpatterns::KeptSequence<std::array<float, 4>>& squareRingNoiseQuads() {
    static const auto* quads = new screenpatterns::KeptSequence<std::array<float, 4>>(
        screenpatterns::keptNoiseGroups<4>(firstNoiseIndex));  // kept
    return *quads;
}

bands::BandSequence squareRingBands(float offset) {
    return bands::layBands([offset](std::size_t i) {
        const auto [q1, q2, q3, q4] = *squareRingNoiseQuads().at(i);
        (void)q1;  // read by nothing
        const float index = static_cast<float>(i);
        // With q2 = 0.5 and offset 0, band 0 gets 0.6 and then 0.9 after the even-band shift, and
        // band 1 gets 0.7, so neighbouring bands differ by about 0.2 to 0.4 in hue.
        float h = ((((q2 - 0.5f) * 0.15f) + 0.6f) + 0.15f * offset) + 0.1f * index;
        if (i % 2 == 0) h = h + 0.3f;
        const auto rgb = data::colorspaces::hslToRgb(misc::frac(h), 0.4f + 0.4f * q3, 0.1f + 0.8f * q4);
        return bands::BandPiece{bandWidth, rgb[0], rgb[1], rgb[2]};
    });
}

std::array<Vec2, 16> squareFrame(const Band& band) {
    // The 0.01 trim on both radii leaves a 0.02 gap between adjacent frames; band 0.1 .. 0.2 gives
    // Rin 0.15142 and Rout 0.27284.
    const float rin = radiusScale * band.start + gap;
    const float rout = radiusScale * band.end - gap;
    std::array<Vec2, 16> out{};
    for (std::size_t k = 0; k < 4; ++k) {
        // Angles start at 45 degrees and step by 90, so every vertex lies on a diagonal and the
        // radius is a corner distance; k = 0 spans pi / 4 to 3 pi / 4, the top side.
        const float a0 = (static_cast<float>(k) / 4.0f + 0.125f) * fullTurn;
        const float a1 = (static_cast<float>(k + 1) / 4.0f + 0.125f) * fullTurn;
        // Inner a0, inner a1, outer a1, outer a0 walk each trapezoid's outline in order, as a quad
        // needs.
        out[4 * k + 0] = Vec2(rin * std::cos(a0), rin * std::sin(a0));
        out[4 * k + 1] = Vec2(rin * std::cos(a1), rin * std::sin(a1));
        out[4 * k + 2] = Vec2(rout * std::cos(a1), rout * std::sin(a1));
        out[4 * k + 3] = Vec2(rout * std::cos(a0), rout * std::sin(a0));
    }
    return out;
}

std::vector<Band> squareRingsBandsFor(bool useAlternating, float offset) {
    bands::BandSequence list = squareRingBands(offset);
    if (useAlternating) list = bands::flipFlopBands(alternationFactor, list);
    return bands::scrollIt(offset, bands::onScreenBands(list));
}

ColouredShapes squareRingsFor(bool useAlternating, float offset) {
    const std::vector<Band> scrolled = squareRingsBandsFor(useAlternating, offset);
    ColouredShapes out;
    // Sixteen vertices are four quads that share the band's single colour.
    out.verticesPerShape = 16;
    for (const Band& band : scrolled) {
        out.colours.emplace_back(band.r, band.g, band.b);
        const std::array<Vec2, 16> frame = squareFrame(band);
        out.vertices.insert(out.vertices.end(), frame.begin(), frame.end());
    }
    return out;
}

void drawSquareRings(bool useAlternating, float offset) {
    screenpatterns::drawShapesEach(GL_QUADS, squareRingsFor(useAlternating, offset));
}

}  // namespace squarerings
