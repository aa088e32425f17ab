/*
 * Builds horizontal and vertical stripe quads from band lists and draws them, as one layer or as
 * two blended layers with the vertical layer turned. Each band list is made on first call and
 * reused: the plain stripe list with its 0.4 flip-flop form, and the noise-coloured horizontal and
 * vertical lists with their 0.2 flip-flop forms. On each call a list is cut to its on-screen
 * bands, scrolled by the offset, mapped from band units to -1 .. 1 and turned into one quad per
 * band.
 */
#include "effects/Stripes.hpp"

#include "util/ColorSpaces.hpp"
#include "util/Misc.hpp"

#include <epoxy/gl.h>

#include <cmath>

namespace stripes {

using bands::Band;
using bands::BandSequence;
using screenpatterns::Vec2;
using screenpatterns::Vec3;

const BandSequence& stripeBandsAlternating() {
    static const BandSequence* list = new BandSequence(bands::flipFlopBands(0.4f, bands::stripeBands()));  // kept
    return *list;
}

namespace {

// One quad per band, corners from the band's mapped start a and end b.
template <class Corners>
ColouredShapes stripeQuads(std::span<const Band> bands, Corners corners) {
    ColouredShapes out;
    out.verticesPerShape = 4;
    out.colours.reserve(bands.size());
    out.vertices.reserve(4 * bands.size());
    for (const Band& band : bands) {
        out.colours.emplace_back(band.r, band.g, band.b);
        // Band units 0 .. 1 map to -1 .. 1, e.g. start 0.25 gives -0.5 and end 0.75 gives 0.5.
        const std::array<Vec2, 4> c = corners(band.start * 2.0f + -1.0f, band.end * 2.0f + -1.0f);
        out.vertices.insert(out.vertices.end(), c.begin(), c.end());
    }
    return out;
}

}  // namespace

ColouredShapes horizontalStripeQuads(std::span<const Band> bands) {
    return stripeQuads(bands, [](float yb, float yt) {
        // Each horizontal stripe spans the full width, bottom edge first.
        return std::array<Vec2, 4>{Vec2(-1.0f, yb), Vec2(1.0f, yb), Vec2(1.0f, yt), Vec2(-1.0f, yt)};
    });
}

ColouredShapes verticalStripeQuads(std::span<const Band> bands) {
    return stripeQuads(bands, [](float xl, float xr) {
        // Each vertical stripe spans the full height, left edge first.
        return std::array<Vec2, 4>{Vec2(xl, -1.0f), Vec2(xl, 1.0f), Vec2(xr, 1.0f), Vec2(xr, -1.0f)};
    });
}

std::vector<Band> scrolledOnScreen(const BandSequence& list, float offset) {
    // The cut to on-screen bands comes before the scroll, which then moves only those bands.
    return bands::scrollIt(offset, bands::onScreenBands(list));
}

ColouredShapes stripesFor(bool useAlternating, float offset) {
    return horizontalStripeQuads(
        scrolledOnScreen(useAlternating ? stripeBandsAlternating() : bands::stripeBands(), offset));
}

void drawStripes(bool useAlternating, float offset) {
    screenpatterns::drawShapesEach(GL_QUADS, stripesFor(useAlternating, offset));
}

const screenpatterns::KeptSequence<std::array<float, 4>>& stripeNoiseQuads() {
    static const auto* quads = new screenpatterns::KeptSequence<std::array<float, 4>>(
        screenpatterns::keptNoiseGroups<4>(1));  // kept
    return *quads;
}

namespace {

BandSequence rotatedStripeBands(float hueBase) {
    return bands::layBands([hueBase](std::size_t k) {
        const auto [q1, q2, q3, q4] = *stripeNoiseQuads().at(k);
        // The hue centres on hueBase (0.1 horizontal, 0.5 vertical) and q2 shifts it by up to 0.1
        // either way; lightness is at most 0.6 q4.
        const auto rgb = data::colorspaces::hslToRgb(misc::frac(((q2 - 0.5f) * 0.2f) + hueBase), 0.6f + 0.4f * q3,
                                                     0.6f * q4);
        // Width 0.01 + 0.04 q1, e.g. q1 = 0.5 gives 0.03.
        return bands::BandPiece{0.01f + q1 * 0.04f, rgb[0], rgb[1], rgb[2]};
    });
}

}  // namespace

const BandSequence& horizontalStripeBands() {
    static const BandSequence* list = new BandSequence(rotatedStripeBands(0.1f));  // kept
    return *list;
}

const BandSequence& verticalStripeBands() {
    static const BandSequence* list = new BandSequence(rotatedStripeBands(0.5f));  // kept
    return *list;
}

const BandSequence& horizontalStripeBandsAlternating() {
    static const BandSequence* list = new BandSequence(bands::flipFlopBands(0.2f, horizontalStripeBands()));  // kept
    return *list;
}

const BandSequence& verticalStripeBandsAlternating() {
    static const BandSequence* list = new BandSequence(bands::flipFlopBands(0.2f, verticalStripeBands()));  // kept
    return *list;
}

RotatedStripes rotatedStripesFor(bool useAlternating, float offset, float angle) {
    RotatedStripes out;
    out.horizontal = horizontalStripeQuads(
        scrolledOnScreen(useAlternating ? horizontalStripeBandsAlternating() : horizontalStripeBands(), offset));
    out.vertical = verticalStripeQuads(
        scrolledOnScreen(useAlternating ? verticalStripeBandsAlternating() : verticalStripeBands(), offset));
    // glRotatef takes degrees, while angle is in radians.
    out.degrees = angle * degreesPerRadian;
    // A square of half side sqrt 2 contains the circle of radius sqrt 2, which holds the whole -1
    // .. 1 square, so the turned vertical layer covers every corner at any angle.
    out.scale = std::sqrt(2.0f);
    return out;
}

void drawRotatedStripes(bool useAlternating, float offset, float angle) {
    const RotatedStripes s = rotatedStripesFor(useAlternating, offset, angle);
    // The horizontal layer goes down first, unblended, as the base that the vertical layer is
    // added onto.
    screenpatterns::drawShapesEach(GL_QUADS, s.horizontal);
    screenpatterns::blendOn();
    // Additive blending sums each vertical stripe's colour with the horizontal colour beneath it.
    glBlendFunc(GL_ONE, GL_ONE);
    // Selects the modelview matrix so the push, turn, scale and pop below act on it.
    glMatrixMode(GL_MODELVIEW);
    // The turn and the scale apply to the vertical layer only.
    glPushMatrix();
    glRotatef(s.degrees, 0.0f, 0.0f, 1.0f);
    glScalef(s.scale, s.scale, s.scale);
    screenpatterns::drawShapesEach(GL_QUADS, s.vertical);
    // Restoring the matrix keeps the turn and scale off any later drawing.
    glPopMatrix();
    screenpatterns::blendOff();
}

}  // namespace stripes
