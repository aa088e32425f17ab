// Growing structures: flat branching trees of straight segments that grow
// over time, their random and ready-made shapes, the walk that turns a tree
// at one moment into quadrilaterals, the box renderer and the table of 64
// structures built at start-up.
//
// Every drawing operation comes in two layers: a geometry function that
// returns the corners or vertices it would draw (no GL needed), and a thin
// drawing function that hands exactly those to GL.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "util/Cell.hpp"
#include "util/Vectors.hpp"

namespace growing {

using vectors::Vec2;
using vectors::Vec3;

struct RelativeGrow;

// One segment. grow_width is the half-width of its quadrilateral.
struct Grow {
    float grow_width = 0.0f;
    float grow_length = 0.0f;
    float grow_speed = 0.0f;
    std::vector<RelativeGrow> grow_children;
};

// A segment placed on its parent: branch point as a fraction of the parent's
// full length, extra start delay, direction relative to the parent's.
struct RelativeGrow {
    float relGrow_at = 0.0f;
    float relGrow_delay = 0.0f;
    float relGrow_angle = 0.0f;
    Grow relGrow_grow;
};

// Where and when the root of a structure starts.
struct GrowState {
    float growState_time = 0.0f;
    float growState_angle = 0.0f;
    Vec2 growState_pos{0.0f, 0.0f};
};

bool operator==(const Grow& a, const Grow& b);
bool operator==(const RelativeGrow& a, const RelativeGrow& b);
bool operator==(const GrowState& a, const GrowState& b);

// A growing structure: its start state and its root segment.
using GrowStructure = std::pair<GrowState, RelativeGrow>;

// Four corners of one segment's quadrilateral, in drawing order.
struct Quad {
    Vec2 c1, c2, c3, c4;
};

using DrawQuad = std::function<void(Vec2, Vec2, Vec2, Vec2)>;

constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;

// The whole numbers -2 .. 2 that place the five structures of a group.
extern const std::array<std::int32_t, 5> growOffsets;

// ---- segment geometry ------------------------------------------------------

// The segment's quadrilateral as grown at `now`, when it has started
// (startTime <= now). A segment whose growth fraction is undefined (zero
// growth time at its very start) yields no quadrilateral.
bool segmentCorners(float now, float startTime, float baseAngle, Vec2 startPos, const RelativeGrow& segment,
                    Quad& out);
void segmentQuad(const DrawQuad& drawQuad, float now, float startTime, float baseAngle, Vec2 startPos,
                 const RelativeGrow& segment);

// One segment record from the noise entries seed .. seed + 2.
Grow randomGrow(std::int32_t seed, float scale, std::vector<RelativeGrow> children);

float growDuration(const Grow& grow);

// ---- random trees ------------------------------------------------------------

RelativeGrow growStep(float at, float angle, float delay, float depth, std::int32_t seed);

// The noise seed initGrowScene derives from a seed value: floor(v * 137.01)
// in single precision, floored modulo 65536.
std::int32_t growSceneSeed(float seedValue);
GrowStructure initGrowScene(float seedValue);

// ---- presets -------------------------------------------------------------------

RelativeGrow sideShoot(std::int32_t start, float base);
RelativeGrow zigzagGrow(std::int32_t depth, std::int32_t seed);
RelativeGrow spiralGrow(float depth, std::int32_t seed);
GrowStructure growPreset(std::int32_t seed);
GrowStructure zigzagStart(std::int32_t seed, float angle, float offset, bool flip);
GrowStructure growPresetPair(std::int32_t seed);
std::vector<GrowStructure> growPresetList(std::int32_t seed);
GrowStructure zigzagStartPair(std::int32_t seed, float angle, float offset, bool flip);

bool isOdd(std::int32_t k);
std::vector<GrowStructure> randomGrowStart(std::int32_t seed);

// ---- walk ----------------------------------------------------------------------

// Every segment of the tree, depth first, handed to segmentQuad.
void walkGrowTree(const DrawQuad& drawQuad, float now, float startTime, float baseAngle, Vec2 startPos,
                  const RelativeGrow& segment);
void walkStructure(const DrawQuad& drawQuad, float now, const GrowState& state, const RelativeGrow& root);
void walkStructurePair(const DrawQuad& drawQuad, const GrowStructure& structure, float now);
void drawRootSegment(const DrawQuad& draw, float now, const GrowState& state, const RelativeGrow& root);

// The quadrilaterals a walk of the structure at `now` produces, in order.
std::vector<Quad> structureQuads(const GrowStructure& structure, float now);

// ---- boxes -------------------------------------------------------------------------

struct BoxVertex {
    Vec3 colour;
    Vec3 pos;
};

constexpr std::size_t boxVertexCount = 24;
using BoxHeights = std::pair<float, float>;
// Face colour A, side colour A, side colour B, face colour B.
using BoxColours = std::array<Vec3, 4>;

// Noise position of the next box's two height jitters; every box adds 2
// (initially 777).
extern util::cell::ValueCell<std::int32_t> growSeedCell;
// Jitter amplitudes of height A and height B (initially 0, 0).
extern util::cell::ValueCell<std::pair<float, float>> growLineParams;

// Reads growSeedCell, advances it by 2 and returns the jittered heights.
BoxHeights nextBoxHeights(BoxHeights heights);
// The 24 vertices of one box at the given (already jittered) heights.
std::array<BoxVertex, boxVertexCount> boxVertices(BoxHeights jittered, const BoxColours& colours, Vec2 q1, Vec2 q2,
                                                  Vec2 q3, Vec2 q4);
// One box as renderGrowBox draws it: advances growSeedCell, appends 24 vertices.
void appendGrowBox(std::vector<BoxVertex>& out, BoxHeights heights, const BoxColours& colours, Vec2 q1, Vec2 q2,
                   Vec2 q3, Vec2 q4);
// Every box of the structures at `now`, 24 vertices each, in drawing order.
std::vector<BoxVertex> growerBoxVertices(BoxHeights heights, const BoxColours& colours,
                                         const std::vector<GrowStructure>& structures, float now);
std::vector<BoxVertex> structureBoxVertices(BoxHeights heights, const BoxColours& colours, float now,
                                            const GrowState& state, const RelativeGrow& root);

// ---- structure table -----------------------------------------------------------

extern const std::array<std::int32_t, 35> skippedGrowSeeds;
// 1, 2, 3, ... without the skipped seeds, the first 64.
const std::array<std::int32_t, 64>& growSeedList();

// The 64 structures, entry j from seed value 1111 * growSeedList()[j].
std::vector<GrowStructure> buildGrowTable();
// Builds the table once; a second call is a fatal error.
void initGrowing();
bool growTableReady();
// The table; fatal before initGrowing.
const std::vector<GrowStructure>& growTable();

// Index into the table, floored modulo 64.
std::int32_t growTableIndex(std::int32_t index);
// The time drawGrowing walks at: (phase * 1500) * timeScale.
float growingTime(float timeScale, float phase);
std::vector<Quad> growingQuads(float timeScale, std::int32_t index, float phase);

// ---- GL ----------------------------------------------------------------------------

// One GL_QUADS block of four glVertex2f, no other state.
void drawQuad2D(Vec2 c1, Vec2 c2, Vec2 c3, Vec2 c4);
void drawStructureQuads(float now, const GrowState& state, const RelativeGrow& root);
void drawStructurePairQuads(const GrowStructure& structure, float now);
// The table entry's quadrilaterals in one GL_QUADS draw (drawQuads2D).
void drawGrowing(float timeScale, std::int32_t index, float phase);
// The quadrilaterals, in order, as one GL_QUADS draw from a vertex array: the
// same primitives as one drawQuad2D each. Client array state is restored.
void drawQuads2D(const std::vector<Quad>& quads);

// Emits whole boxes (24 vertices each, a colour and a position per vertex) in
// order as one GL_QUADS draw from vertex arrays: the same primitives as one
// GL_QUADS block per box. Client array state is restored, and the current
// colour is left at the last vertex's, as per-vertex colours leave it.
void emitBoxes(const std::vector<BoxVertex>& vertices);
void renderGrowBox(BoxHeights heights, const BoxColours& colours, Vec2 q1, Vec2 q2, Vec2 q3, Vec2 q4);
void drawStructureBoxes(BoxHeights heights, const BoxColours& colours, float now, const GrowState& state,
                        const RelativeGrow& root);
void drawStructurePairBoxes(BoxHeights heights, const BoxColours& colours, const GrowStructure& structure, float now);
void drawGrowerBoxes(BoxHeights heights, const BoxColours& colours, const std::vector<GrowStructure>& structures,
                     float now);

}  // namespace growing
