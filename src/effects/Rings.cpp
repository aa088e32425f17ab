/*
 * Turns the on-screen bands, scrolled by an offset, into rings of quads and draws them.
 * ringBandsFor picks the band set, ringGeometry builds each annulus from ringSegmentCount
 * segments, and emitRings packs every ring into one vertex-array draw. drawAddedRings leaves black
 * bands out before drawing.
 */
#include "effects/Rings.hpp"

#include <epoxy/gl.h>

#include <cmath>
#include <optional>

#include "framework/ClientArrays.hpp"
#include "util/Conversions.hpp"

namespace rings {

std::int32_t ringSegmentCount(const bands::Band& band) {
    const float q = ((band.start + band.end) * circumferenceFactor * ringScale) / 25.0f;
    const std::optional<std::int32_t> f = conversions::floorToInt32InRange(q);
    if (!f) return 0;
    // Counted in 64 bits so adding 16 near the 32-bit top cannot overflow. Example: start 0.1, end
    // 0.2 gives 0.3 x 1608.4955 x 1.4142135 / 25, about 27.3, floor 27, so 43 segments.
    const std::int64_t n = 16 + static_cast<std::int64_t>(*f);
    return n <= INT32_MAX ? static_cast<std::int32_t>(n) : 0;
}

Ring ringGeometry(const bands::Band& band) {
    Ring ring{band.r, band.g, band.b, {}};
    const std::int32_t n = ringSegmentCount(band);
    // A zero or negative count, from a failed conversion or a large negative band sum, keeps the
    // colour with no quads.
    if (n < 1) return ring;
    const float rs = band.start * ringScale;
    const float re = band.end * ringScale;
    const auto count = static_cast<std::size_t>(n);
    // n + 1 directions let segment i read i and i + 1 without wrapping; the last is computed at
    // the full turn, not reused from direction 0.
    std::vector<vectors::Vec2> direction(count + 1);
    for (std::size_t k = 0; k <= count; ++k) {
        const float angle = fullTurn * static_cast<float>(k) / static_cast<float>(n);
        direction[k] = vectors::Vec2(std::cos(angle), std::sin(angle));
    }
    ring.quads.reserve(4 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const vectors::Vec2 a = direction[i];
        const vectors::Vec2 b = direction[i + 1];
        // Inner start, inner next, outer next, outer start: the quad's corners in order around the
        // segment.
        ring.quads.emplace_back(rs * a.x, rs * a.y);
        ring.quads.emplace_back(rs * b.x, rs * b.y);
        ring.quads.emplace_back(re * b.x, re * b.y);
        ring.quads.emplace_back(re * a.x, re * a.y);
    }
    return ring;
}

std::vector<bands::Band> ringBandsFor(bool useAlternating, float offset) {
    const bands::BandSequence& source = useAlternating ? bands::ringBandsAlternating() : bands::ringBands();
    return bands::scrollIt(offset, bands::onScreenBands(source));
}

std::vector<Ring> ringsFor(bool useAlternating, float offset) {
    const std::vector<bands::Band> scrolled = ringBandsFor(useAlternating, offset);
    std::vector<Ring> out;
    out.reserve(scrolled.size());
    for (const bands::Band& band : scrolled) out.push_back(ringGeometry(band));
    return out;
}

void emitRings(const std::vector<Ring>& drawn, float alpha) {
    // Every ring's quads in one draw, each vertex carrying its ring's colour:
    // the same primitives and colours as one GL_QUADS primitive per ring.
    if (drawn.empty()) return;
    std::size_t count = 0;
    for (const Ring& ring : drawn) count += ring.quads.size();
    std::vector<GLfloat> positions, colours;
    positions.reserve(2 * count);
    colours.reserve(4 * count);
    for (const Ring& ring : drawn)
        for (const vectors::Vec2& v : ring.quads) {
            positions.insert(positions.end(), {v.x, v.y});
            colours.insert(colours.end(), {ring.r, ring.g, ring.b, alpha});
        }
    framework::opengl::clientarrays::drawFloatArrays(GL_QUADS, static_cast<GLsizei>(count), {2, 0, positions.data()},
                                                     {4, 0, colours.data()});
    // The current colour as the last ring's colour call leaves it.
    const Ring& last = drawn.back();
    glColor4f(last.r, last.g, last.b, alpha);
}

void drawRings(bool useAlternating, float offset, float alpha) { emitRings(ringsFor(useAlternating, offset), alpha); }

void drawAddedRings(bool useAlternating, float offset, float alpha) {
    const std::vector<bands::Band> all = ringBandsFor(useAlternating, offset);
    std::vector<Ring> adding;
    adding.reserve(all.size());
    for (const bands::Band& band : all)
        if (!(band.r == 0.0f && band.g == 0.0f && band.b == 0.0f)) adding.push_back(ringGeometry(band));
    emitRings(adding, alpha);
    // The colour comes from the last band of the full list, even a black one or when nothing was
    // drawn, so the current colour ends as drawRings would leave it.
    if (!all.empty()) glColor4f(all.back().r, all.back().g, all.back().b, alpha);
}

}  // namespace rings
