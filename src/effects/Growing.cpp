/*
 * Grows random branching trees from a noise table and draws them as they grow over time. A tree is
 * RelativeGrow segments, each with width, length, speed and children attached at a fraction of the
 * parent's length. Walking a tree turns each started segment into a quadrilateral sized to how far
 * it has grown at time now. These are drawn flat through client arrays, or extruded into boxes
 * whose heights are jittered from a shared seed cell that each box advances. initGrowing must
 * build the 64-structure table once before growTable, growingQuads or drawGrowing are used.
 */
#include "effects/Growing.hpp"

#include "util/Conversions.hpp"
#include "util/Failure.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include "framework/ClientArrays.hpp"

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>
#include <string>

namespace growing {

// randomGrowStart makes one start per offset in each of two directions; odd offsets are flipped.
const std::array<std::int32_t, 5> growOffsets = {-2, -1, 0, 1, 2};

// Seeds left out of growSeedList, which takes the first 64 positive integers not listed here.
const std::array<std::int32_t, 35> skippedGrowSeeds = {1,  2,  3,  4,  5,  6,  14, 15, 16, 17, 19, 20,
                                                       21, 24, 25, 26, 27, 29, 31, 32, 34, 35, 37, 41,
                                                       43, 48, 51, 52, 56, 57, 59, 61, 71, 75, 78};

// Plain values: constant-initialized, nothing to destroy at exit.
constinit util::cell::ValueCell<std::int32_t> growSeedCell{"growSeedCell", 777};
// Height jitter amplitudes (A, B) read by nextBoxHeights; at the initial (0, 0) boxes get no
// jitter.
constinit util::cell::ValueCell<std::pair<float, float>> growLineParams{"growLineParams", {0.0f, 0.0f}};

namespace {

// Seeds are 32-bit integers that wrap in two's complement.
std::int32_t seedAt(std::int32_t seed, std::int64_t offset) {
    // Adding in 64 bits and narrowing through uint32 wraps instead of overflowing: INT32_MAX + 1
    // gives INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(seed) + offset));
}

// A group of noise values of exactly the expected size.
std::vector<float> noiseGroup(std::int32_t start, std::int32_t count, const char* failure) {
    std::vector<float> v = noise::readNoiseList(start, count);
    // A short read from the noise table is fatal, with the caller's message.
    if (v.size() != static_cast<std::size_t>(count)) failure::fatalError(failure);
    return v;
}

// +1, -1 or 0 by the sign of x; NaN counts as negative.
float sideOf(float x) {
    // NaN fails both tests and falls through to -1.
    if (x > 0.0f) return 1.0f;
    if (x == 0.0f) return 0.0f;
    return -1.0f;
}

// The table of structures: filled once by initGrowing, read while drawing.
util::cell::SetOnceSlot<std::vector<GrowStructure>>& growTableSlot() {
    static util::cell::NeverDestroyed<util::cell::SetOnceSlot<std::vector<GrowStructure>>> slot("growTable");
    return *slot;
}

}  // namespace

bool operator==(const Grow& a, const Grow& b) {
    return a.grow_width == b.grow_width && a.grow_length == b.grow_length && a.grow_speed == b.grow_speed &&
           a.grow_children == b.grow_children;
}

bool operator==(const RelativeGrow& a, const RelativeGrow& b) {
    return a.relGrow_at == b.relGrow_at && a.relGrow_delay == b.relGrow_delay && a.relGrow_angle == b.relGrow_angle &&
           a.relGrow_grow == b.relGrow_grow;
}

bool operator==(const GrowState& a, const GrowState& b) {
    return a.growState_time == b.growState_time && a.growState_angle == b.growState_angle &&
           a.growState_pos == b.growState_pos;
}

// ---- segment geometry --------------------------------------------------------------

bool segmentCorners(float now, float startTime, float baseAngle, Vec2 startPos, const RelativeGrow& segment,
                    Quad& out) {
    // Written as a negation so a NaN time also counts as not started; an unstarted segment draws
    // nothing.
    if (!(startTime <= now)) return false;
    const Grow& g = segment.relGrow_grow;
    const float theta = baseAngle + segment.relGrow_angle;
    const float dx = std::cos(theta);
    const float dy = std::sin(theta);
    const float nx = dy;  // d turned by -90 degrees
    const float ny = -dx;
    // Worked case: length 0.3 and speed 0.001 take 300 time units; at 150 units past the start f =
    // 0.5 and the drawn length is 0.15.
    const float endTime = startTime + g.grow_length / g.grow_speed;
    const float f = (now - startTime) / (endTime - startTime);
    // A segment that needs no growth time, taken at its start, has no
    // defined length: 0/0. Nothing sensible can be drawn for it.
    if (std::isnan(f)) return false;
    // Past its end time a segment stays at full length.
    const float grown = f >= 1.0f ? g.grow_length : f * g.grow_length;
    const Vec2 end{startPos.x + grown * dx, startPos.y + grown * dy};
    const float w = g.grow_width;
    const Vec2 side{w * nx, w * ny};
    // w is applied to both sides of the centre line, so the drawn width is 2w; corners go start,
    // start, end, end around the outline.
    out.c1 = Vec2{startPos.x - side.x, startPos.y - side.y};
    out.c2 = Vec2{startPos.x + side.x, startPos.y + side.y};
    out.c3 = Vec2{end.x + side.x, end.y + side.y};
    out.c4 = Vec2{end.x - side.x, end.y - side.y};
    return true;
}

void segmentQuad(const DrawQuad& drawQuad, float now, float startTime, float baseAngle, Vec2 startPos,
                 const RelativeGrow& segment) {
    Quad q;
    if (segmentCorners(now, startTime, baseAngle, startPos, segment, q)) drawQuad(q.c1, q.c2, q.c3, q.c4);
}

Grow randomGrow(std::int32_t seed, float scale, std::vector<RelativeGrow> children) {
    const auto v = noiseGroup(seed, 3, "Pattern match failure in do expression at Growing:283:2-33");
    Grow g;
    // Width grows as scale to the power 1.5; the 0.0001 keeps it above zero when the noise term is
    // zero.
    g.grow_width = (0.02f * v[0] + 0.02f) * (std::sqrt(scale) * scale) + 0.0001f;
    g.grow_length = 2.0f * scale * v[1];
    g.grow_speed = 0.00075f * (v[2] + 1.0f);
    g.grow_children = std::move(children);
    return g;
}

float growDuration(const Grow& grow) { return grow.grow_length / grow.grow_speed; }

// ---- random trees ----------------------------------------------------------------------

RelativeGrow growStep(float at, float angle, float delay, float depth, std::int32_t seed) {
    // The segment's own parameters come from seed - 5; branches and the segment's Grow use other
    // offsets from the same seed.
    const auto v = noiseGroup(seedAt(seed, -5), 4, "Pattern match failure in do expression at Growing:258:2-39");
    const float a = v[0], b = v[1], c = v[2], d = v[3];
    // e = exp(-depth/4): depth 0 gives 1 and depth 8 about 0.135, so n = floor(e × (5.9d + 1))
    // drops to 0 once that product is below 1, and the recursion stops.
    const float e = std::exp(-(depth * 0.25f));
    const std::int32_t n = noise::floorToInt(e * (d * 5.9f + 1.0f));
    const float nf = static_cast<float>(n);

    const float x = misc::toSigned(a) * 3.1415927f * 0.3333f;
    float spread = 0.0f;
    // With more branches the spread is pushed further from zero on the side x already lies on; x =
    // 0 leaves it 0.
    if (x > 0.0f)
        spread = x + nf * 0.20943952f;
    else if (!(x == 0.0f))
        spread = x - nf * 0.20943952f;
    // The first branch attaches at base; each later branch sits 0.1 further along the parent, plus
    // a small jitter.
    const float base = b * (0.5f - nf * 0.1f) + 0.15f;
    const float baseDelay = c * 150.0f;

    std::vector<RelativeGrow> branches;
    if (n >= 1) branches.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        // Branch i reads its parameters from seed + 42i and builds its subtree from seed + 137i,
        // with wrap-around.
        const auto w = noiseGroup(seedAt(seed, 42 * static_cast<std::int64_t>(i)), 4,
                                  "Pattern match failure in do expression at Growing:265:4-35");
        const float atI = base + static_cast<float>(i - 1) * 0.1f + misc::toSigned(w[1]) * 0.02f;
        const float y = misc::toSigned(w[3]);
        const float jittered = spread + misc::toSigned(w[0]) * 0.075f;
        float angleI = 0.0f;
        // The sign of y mirrors the branch to either side; y = 0 or NaN-free zero gives angle 0.
        if (y > 0.0f)
            angleI = jittered;
        else if (!(y == 0.0f))
            angleI = -jittered;
        const float delayI = baseDelay + misc::toSigned(w[2]) * 150.0f;
        branches.push_back(growStep(atI, angleI, delayI, depth + 1.0f, seedAt(seed, 137 * static_cast<std::int64_t>(i))));
    }
    // The segment's Grow uses seed + 666 with scale e, so deeper segments are thinner and shorter.
    return RelativeGrow{at, delay, angle, randomGrow(seedAt(seed, 666), e, std::move(branches))};
}

std::int32_t growSceneSeed(float seedValue) {
    const float scaled = seedValue * 137.01f;
    if (!std::isfinite(scaled)) failure::fatalError("initGrowScene: seed value out of range");
    // Worked case: 1111 × 137.01 is about 152218.1, floor 152218, and 152218 - 2 × 65536 leaves
    // 21146.
    return static_cast<std::int32_t>(conversions::wholeModulo(std::floor(scaled), 65536.0));
}

GrowStructure initGrowScene(float seedValue) {
    const std::int32_t s = growSceneSeed(seedValue);
    const auto v = noiseGroup(seedAt(s, -55), 4, "Pattern match failure in do expression at Growing:241:2-25");
    // The root heads along angle and starts r behind a centre near the origin, so it grows towards
    // and through that centre.
    const float angle = v[0] * 2.0f * 3.1415927f;
    RelativeGrow root = growStep(0.0f, angle, 0.0f, 0.0f, s);
    const float r = v[3] * 0.5f + 0.35f;
    const Vec2 centre{misc::toSigned(v[1]) * 0.1f, misc::toSigned(v[2]) * 0.1f};
    const Vec2 start{centre.x - r * std::cos(angle), centre.y - r * std::sin(angle)};
    // The state carries angle 0; the root's own relGrow_angle supplies the direction.
    return {GrowState{0.0f, 0.0f, start}, std::move(root)};
}

// ---- presets ---------------------------------------------------------------------------

namespace {

const char* const zigzagShootFailure = "Growing:161:4-47: Irrefutable pattern failed for pattern [p, q, r, s, t, u, w]";
const char* const spiralShootFailure = "Growing:107:4-47: Irrefutable pattern failed for pattern [p, q, r, s, t, u, w]";

RelativeGrow shootFrom(std::int32_t start, float base, const char* failure) {
    const auto v = noiseGroup(start, 7, failure);
    const float p = v[0], q = v[1], r = v[2], s = v[3], t = v[4], u = v[5], w = v[6];
    // The ±halfPi term, chosen by the sign of w, sends the shoot off to one side, with a jitter of
    // up to pi/5 around it.
    const float turn = misc::toSigned(u) * pi / 5.0f + sideOf(misc::toSigned(w)) * halfPi;
    // Fields in order: width, length, speed, no children; shoots never branch further.
    Grow g{0.004f * p + 0.013f, base + 0.15f * r, 0.0001f * q + 0.001f, {}};
    // The shoot attaches at fraction s of its parent and waits 100t time units after reaching that
    // point.
    return RelativeGrow{s, 100.0f * t, turn, std::move(g)};
}

// One stem segment of either preset from its group [b, e, f, g, h]: the
// stem continuation first, then the side shoots.
RelativeGrow stemSegment(float width, float length, float speed, float turn, float atFactor,
                         std::vector<RelativeGrow> children) {
    // Attaches near the parent's end: width 0.02, length 0.31, factor 0.89 gives 0.999 - 0.0574 =
    // 0.9416.
    const float at = 0.999f - atFactor * width / length;
    return RelativeGrow{at, 0.0f, turn, Grow{width, length, speed, std::move(children)}};
}

void appendSideShoots(std::vector<RelativeGrow>& children, std::int32_t seed, std::int32_t count, float base,
                      const char* failure) {
    // Shoot k reads the noise group at seed + 888k.
    for (std::int32_t k = 1; k <= count; ++k)
        children.push_back(shootFrom(seedAt(seed, 888 * static_cast<std::int64_t>(k)), base, failure));
}

}  // namespace

RelativeGrow sideShoot(std::int32_t start, float base) { return shootFrom(start, base, zigzagShootFailure); }

RelativeGrow zigzagGrow(std::int32_t depth, std::int32_t seed) {
    const auto v = noiseGroup(seed, 5, "Growing:176:4-43: Irrefutable pattern failed for pattern [b, e, f, g, h]");
    const float b = v[0], e = v[1], f = v[2], g = v[3], h = v[4];
    const float width = 0.007f * e + 0.019f;
    const float length = 0.02f * f + 0.3f;
    const float speed = 0.0001f * g + 0.001f;
    const bool even = (static_cast<std::uint32_t>(depth) & 1u) == 0u;
    // The ±0.3 bias changes sign with depth parity, so successive stem segments turn alternately
    // one way and the other.
    const float turn = even ? 0.4f * misc::toSigned(h) + 0.3f : 0.4f * misc::toSigned(h) - 0.3f;
    std::vector<RelativeGrow> children;
    // The stem ends at depth 12; a deeper start ends at once instead of
    // recursing without end.
    if (depth < 12) {
        // floor(2.3b) + 1 side shoots, at least one for b ≥ 0.
        const std::int32_t n = noise::floorToInt(2.3f * b) + 1;
        children.reserve(static_cast<std::size_t>(n) + 1);
        // The continuation goes first, at children[0], from seed + 67; the side shoots follow it.
        children.push_back(zigzagGrow(depth + 1, seedAt(seed, 67)));
        appendSideShoots(children, seed, n, 0.2f, zigzagShootFailure);
    }
    return stemSegment(width, length, speed, turn, 0.89f, std::move(children));
}

RelativeGrow spiralGrow(float depth, std::int32_t seed) {
    const auto v = noiseGroup(seed, 5, "Growing:122:4-43: Irrefutable pattern failed for pattern [b, e, f, g, h]");
    const float b = v[0], e = v[1], f = v[2], g = v[3], h = v[4];
    const float width = 0.007f * e + 0.019f;
    // Segments lengthen and turn less with depth, so the stem curls in a widening spiral.
    const float length = 0.3f * std::exp(0.03f * depth) + 0.02f * f;
    const float speed = 0.0001f * g + 0.001f;
    const float turn = 1.2566371f * std::exp(-0.027f * depth) + 0.1f * misc::toSigned(h);
    std::vector<RelativeGrow> children;
    // The stem ends at depth 52; a depth that never meets 52 exactly
    // (fractional, beyond it, NaN) ends at or past it instead.
    if (depth < 52.0f) {
        const std::int32_t n = noise::floorToInt(1.3f * b * std::exp(0.025f * depth)) + 1;
        children.reserve(static_cast<std::size_t>(n) + 1);
        children.push_back(spiralGrow(depth + 1.0f, seedAt(seed, 67)));
        appendSideShoots(children, seed, n, 0.1f * std::exp(0.075f * depth), spiralShootFailure);
    }
    return stemSegment(width, length, speed, turn, 0.85f, std::move(children));
}

GrowStructure growPreset(std::int32_t seed) {
    const auto v = noiseGroup(seed, 4, "Growing:97:2-39: Irrefutable pattern failed for pattern [a, b, c, d]");
    const float a = v[0], b = v[1], c = v[2], d = v[3];
    const float theta = c * 2.0f * pi;
    const float phi = theta + 0.1f * misc::toSigned(d);
    const float radius = 0.2f * a + 0.5f;
    // Starts on a circle of radius 0.2a + 0.5 at angle phi, heading near theta + halfPi, roughly
    // along the circle.
    GrowState state{0.0f, theta + halfPi + 0.1f * misc::toSigned(b), Vec2{radius * std::cos(phi), radius * std::sin(phi)}};
    return {state, spiralGrow(0.0f, seedAt(seed, 17))};
}

GrowStructure zigzagStart(std::int32_t seed, float angle, float offset, bool flip) {
    // flip reverses the outward direction by pi.
    const float v0 = flip ? angle + pi : angle;
    const auto v = noiseGroup(seed, 5, "Growing:150:2-41: Irrefutable pattern failed for pattern [a, b, c, d, e]");
    const float a = v[0], b = v[1], d = v[3], e = v[4];
    const float m = offset + 0.05f * e;
    const float reach = 0.2f * a + 0.7f;
    const float sideways = angle + halfPi;
    const float out = v0 + 0.1f * misc::toSigned(d);
    // Placed m to the side of angle and reach out along out, heading back by pi, towards the
    // origin.
    GrowState state{0.0f, (v0 + pi) + 0.1f * misc::toSigned(b),
                    Vec2{m * std::cos(sideways) + reach * std::cos(out), m * std::sin(sideways) + reach * std::sin(out)}};
    return {state, zigzagGrow(0, seedAt(seed, 17))};
}

GrowStructure growPresetPair(std::int32_t seed) { return growPreset(seed); }

std::vector<GrowStructure> growPresetList(std::int32_t seed) { return {growPresetPair(seed)}; }

GrowStructure zigzagStartPair(std::int32_t seed, float angle, float offset, bool flip) {
    return zigzagStart(seed, angle, offset, flip);
}

// Tests the low bit, so negative odd values such as -1 count as odd.
bool isOdd(std::int32_t k) { return (static_cast<std::uint32_t>(k) & 1u) != 0u; }

std::vector<GrowStructure> randomGrowStart(std::int32_t seed) {
    const auto c = noise::noiseList(seed, 1);
    if (c.size() != 1) failure::fatalError("Growing:144:2-33: Irrefutable pattern failed for pattern [c]");
    const float a = c[0] * 2.0f * pi;
    std::vector<GrowStructure> out;
    out.reserve(2 * growOffsets.size());
    // Five starts along a from seed + 541x, offsets -0.9 to 0.9 in steps of 0.45; odd x (±1) are
    // flipped.
    for (std::int32_t x : growOffsets)
        out.push_back(zigzagStart(seedAt(seed, 541 * static_cast<std::int64_t>(x)), a, 0.45f * static_cast<float>(x),
                                  isOdd(x)));
    // Five more at a right angle, from seed + 1231 + 341x.
    for (std::int32_t x : growOffsets)
        out.push_back(zigzagStart(seedAt(seedAt(seed, 1231), 341 * static_cast<std::int64_t>(x)), a + halfPi,
                                  0.45f * static_cast<float>(x), isOdd(x)));
    return out;
}

// ---- walk ------------------------------------------------------------------------------

void walkGrowTree(const DrawQuad& drawQuad, float now, float startTime, float baseAngle, Vec2 startPos,
                  const RelativeGrow& segment) {
    segmentQuad(drawQuad, now, startTime, baseAngle, startPos, segment);
    const Grow& g = segment.relGrow_grow;
    const float theta = baseAngle + segment.relGrow_angle;
    const float dx = std::cos(theta);
    const float dy = std::sin(theta);
    for (const RelativeGrow& child : g.grow_children) {
        // The child starts once the parent has grown to its attach point, plus its own delay: at
        // 0.5 of length 0.3 with speed 0.001 is 150 units after the parent's start.
        const float k = child.relGrow_at * g.grow_length;
        const float childStart = (startTime + k / g.grow_speed) + child.relGrow_delay;
        // Child angles are relative to the parent's absolute heading; the whole tree is visited on
        // every call, and unstarted segments simply draw nothing.
        walkGrowTree(drawQuad, now, childStart, theta, Vec2{startPos.x + k * dx, startPos.y + k * dy}, child);
    }
}

void walkStructure(const DrawQuad& drawQuad, float now, const GrowState& state, const RelativeGrow& root) {
    walkGrowTree(drawQuad, now, state.growState_time, state.growState_angle, state.growState_pos, root);
}

void walkStructurePair(const DrawQuad& drawQuad, const GrowStructure& structure, float now) {
    walkStructure(drawQuad, now, structure.first, structure.second);
}

void drawRootSegment(const DrawQuad& draw, float now, const GrowState& state, const RelativeGrow& root) {
    segmentQuad(draw, now, state.growState_time, state.growState_angle, state.growState_pos, root);
}

namespace {

// The quadrilaterals of walkStructure, in order.
std::vector<Quad> walkedQuads(float now, const GrowState& state, const RelativeGrow& root) {
    std::vector<Quad> out;
    // Quads come out parent first, then each child's subtree in order.
    walkStructure([&out](Vec2 a, Vec2 b, Vec2 c, Vec2 d) { out.push_back(Quad{a, b, c, d}); }, now, state, root);
    return out;
}

}  // namespace

std::vector<Quad> structureQuads(const GrowStructure& structure, float now) {
    return walkedQuads(now, structure.first, structure.second);
}

// ---- boxes -----------------------------------------------------------------------------

BoxHeights nextBoxHeights(BoxHeights heights) {
    // Each box moves the shared seed on by 2, so the jitter depends on how many boxes were made
    // before and in what order.
    const std::int32_t s = growSeedCell.read();
    growSeedCell.replace(seedAt(s, 2));
    const auto [jA, jB] = growLineParams.read();
    const auto v = noiseGroup(s, 2, "Pattern match failure in do expression at Growing:365:2-8");
    // Each height gets its own amplitude and noise value.
    return {heights.first + jA * misc::toSigned(v[0]), heights.second + jB * misc::toSigned(v[1])};
}

std::array<BoxVertex, boxVertexCount> boxVertices(BoxHeights jittered, const BoxColours& colours, Vec2 q1, Vec2 q2,
                                                  Vec2 q3, Vec2 q4) {
    // colours[0] and [3] colour the two faces, [1] and [2] the side edges at heights A and B.
    const auto [zA, zB] = jittered;
    const Vec3& faceA = colours[0];
    const Vec3& sideA = colours[1];
    const Vec3& sideB = colours[2];
    const Vec3& faceB = colours[3];
    const std::array<Vec2, 4> q = {q1, q2, q3, q4};
    std::array<BoxVertex, boxVertexCount> v;
    std::size_t k = 0;
    auto put = [&](const Vec3& colour, Vec2 p, float z) { v[k++] = BoxVertex{colour, Vec3{p.x, p.y, z}}; };
    // Layout: four face-A corners, four face-B corners, then four side quads of four vertices
    // each.
    for (Vec2 p : q) put(faceA, p, zA);
    for (Vec2 p : q) put(faceB, p, zB);
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 qi = q[i];
        const Vec2 qj = q[(i + 1) % 4];
        // Each side quad runs along edge i to i + 1 at height B and back at height A, so the side
        // shades from one colour to the other.
        put(sideB, qi, zB);
        put(sideB, qj, zB);
        put(sideA, qj, zA);
        put(sideA, qi, zA);
    }
    return v;
}

void appendGrowBox(std::vector<BoxVertex>& out, BoxHeights heights, const BoxColours& colours, Vec2 q1, Vec2 q2,
                   Vec2 q3, Vec2 q4) {
    const auto box = boxVertices(nextBoxHeights(heights), colours, q1, q2, q3, q4);
    out.insert(out.end(), box.begin(), box.end());
}

namespace {

DrawQuad boxAppender(std::vector<BoxVertex>& out, BoxHeights heights, const BoxColours& colours) {
    // Holds out and colours by reference; the returned DrawQuad must not outlive them.
    return [&out, heights, &colours](Vec2 a, Vec2 b, Vec2 c, Vec2 d) { appendGrowBox(out, heights, colours, a, b, c, d); };
}

}  // namespace

std::vector<BoxVertex> growerBoxVertices(BoxHeights heights, const BoxColours& colours,
                                         const std::vector<GrowStructure>& structures, float now) {
    std::vector<BoxVertex> out;
    const DrawQuad box = boxAppender(out, heights, colours);
    for (const GrowStructure& s : structures) walkStructurePair(box, s, now);
    return out;
}

std::vector<BoxVertex> structureBoxVertices(BoxHeights heights, const BoxColours& colours, float now,
                                            const GrowState& state, const RelativeGrow& root) {
    std::vector<BoxVertex> out;
    walkStructure(boxAppender(out, heights, colours), now, state, root);
    return out;
}

// ---- structure table -------------------------------------------------------------------

const std::array<std::int32_t, 64>& growSeedList() {
    static const std::array<std::int32_t, 64> list = [] {
        std::array<std::int32_t, 64> l{};
        std::size_t filled = 0;
        // 35 seeds, all at most 78, are skipped, so the list is 1..99 without them and ends at 99.
        for (std::int32_t k = 1; filled < l.size(); ++k) {
            bool skipped = false;
            for (std::int32_t s : skippedGrowSeeds) skipped = skipped || s == k;
            if (!skipped) l[filled++] = k;
        }
        return l;
    }();
    return list;
}

std::vector<GrowStructure> buildGrowTable() {
    std::vector<GrowStructure> built;
    built.reserve(growSeedList().size());
    // Structure k is grown from seed value 1111k.
    for (std::int32_t k : growSeedList()) built.push_back(initGrowScene(1111.0f * static_cast<float>(k)));
    return built;
}

void initGrowing() {
    // Building the table a second time is fatal.
    if (growTableSlot().isFilled()) failure::fatalError("initGrowing: the structure table is already built");
    growTableSlot().store(buildGrowTable());
}

bool growTableReady() { return growTableSlot().isFilled(); }

const std::vector<GrowStructure>& growTable() {
    if (!growTableSlot().isFilled())
        failure::fatalError("drawGrowing: the structure table is not built (initGrowing)");
    return growTableSlot().read();
}

std::int32_t growTableIndex(std::int32_t index) {
    // Floored modulo by a power of two: the low six bits of the two's complement.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) & 63u);
}

// phase 0.5 with timeScale 2 gives time 1500.
float growingTime(float timeScale, float phase) { return (phase * 1500.0f) * timeScale; }

std::vector<Quad> growingQuads(float timeScale, std::int32_t index, float phase) {
    return structureQuads(growTable()[static_cast<std::size_t>(growTableIndex(index))], growingTime(timeScale, phase));
}

// ---- GL --------------------------------------------------------------------------------

namespace clientarrays = framework::opengl::clientarrays;

void drawQuad2D(Vec2 c1, Vec2 c2, Vec2 c3, Vec2 c4) {
    // Immediate mode, one quad per begin and end pair.
    glBegin(GL_QUADS);
    glVertex2f(c1.x, c1.y);
    glVertex2f(c2.x, c2.y);
    glVertex2f(c3.x, c3.y);
    glVertex2f(c4.x, c4.y);
    glEnd();
}

void drawStructureQuads(float now, const GrowState& state, const RelativeGrow& root) {
    drawQuads2D(walkedQuads(now, state, root));
}

void drawStructurePairQuads(const GrowStructure& structure, float now) {
    drawQuads2D(structureQuads(structure, now));
}

void drawGrowing(float timeScale, std::int32_t index, float phase) { drawQuads2D(growingQuads(timeScale, index, phase)); }

void drawQuads2D(const std::vector<Quad>& quads) {
    static_assert(sizeof(Quad) == 4 * sizeof(Vec2) && sizeof(Vec2) == 2 * sizeof(GLfloat),
                  "a quad's four corners lie in one run of eight floats");
    // An empty list returns early, before front() is read.
    if (quads.empty()) return;
    // Two floats per vertex with stride 0 reads the packed corners in order: c1, c2, c3, c4 of
    // each quad.
    clientarrays::drawFloatArrays(GL_QUADS, static_cast<GLsizei>(4 * quads.size()), {2, 0, &quads.front().c1.x});
}

void emitBoxes(const std::vector<BoxVertex>& vertices) {
    static_assert(sizeof(BoxVertex) == 6 * sizeof(GLfloat) && offsetof(BoxVertex, pos) == 3 * sizeof(GLfloat),
                  "a box vertex is its colour and its position, three floats each");
    // Only whole boxes are drawn: 50 vertices with 24 per box (the layout above) gives 48.
    const std::size_t count = vertices.size() / boxVertexCount * boxVertexCount;
    if (count == 0) return;
    constexpr GLsizei stride = sizeof(BoxVertex);
    clientarrays::drawFloatArrays(GL_QUADS, static_cast<GLsizei>(count), {3, stride, &vertices.front().pos.x},
                                  {3, stride, &vertices.front().colour.r});
    // A colour array leaves the current colour undefined; per-vertex colours
    // leave it at the last vertex's.
    const Vec3& last = vertices[count - 1].colour;
    glColor3f(last.r, last.g, last.b);
}

void renderGrowBox(BoxHeights heights, const BoxColours& colours, Vec2 q1, Vec2 q2, Vec2 q3, Vec2 q4) {
    std::vector<BoxVertex> box;
    box.reserve(boxVertexCount);
    appendGrowBox(box, heights, colours, q1, q2, q3, q4);
    emitBoxes(box);
}

void drawStructureBoxes(BoxHeights heights, const BoxColours& colours, float now, const GrowState& state,
                        const RelativeGrow& root) {
    emitBoxes(structureBoxVertices(heights, colours, now, state, root));
}

void drawStructurePairBoxes(BoxHeights heights, const BoxColours& colours, const GrowStructure& structure, float now) {
    drawStructureBoxes(heights, colours, now, structure.first, structure.second);
}

void drawGrowerBoxes(BoxHeights heights, const BoxColours& colours, const std::vector<GrowStructure>& structures,
                     float now) {
    emitBoxes(growerBoxVertices(heights, colours, structures, now));
}

}  // namespace growing
