/*
 * Turns a grid's bounds into cell sizes and centres inside the -1 .. 1 square, emits each cell's
 * disk, triangle or square vertices, and passes the finished geometry to the shared drawing
 * helpers. smallShapesGeometry in the header calls cellFrame once per grid, then cellCentre and
 * appendShape once per cell. Disk rim directions are computed on first use and shared by every
 * disk. The 16 x 16 working grid checks each flat position before any read or write.
 */
#include "effects/ShapeGrids.hpp"

#include <epoxy/gl.h>

#include <cmath>

namespace shapegrids {

namespace detail {

namespace {

// Counts the inclusive range in 64 bits, so even the full int32 range cannot overflow; reversed
// bounds give 0, e.g. (0, 46) gives 47 and the default bounds (0, -1) give 0.
std::int64_t span(std::int32_t lower, std::int32_t upper) {
    const std::int64_t n = std::int64_t{upper} - std::int64_t{lower} + 1;
    return n > 0 ? n : 0;
}

// cos and sin of m x pi/16 for the rim points m = 0 .. 32.
struct RimDirections {
    std::array<Vec2, screenpatterns::diskOutlineIndices.size()> d{};
    RimDirections() {
        for (std::size_t k = 0; k < d.size(); ++k) {
            // Rim point k lies at angle diskOutlineIndices[k] x pi / 16.
            const float theta = static_cast<float>(screenpatterns::diskOutlineIndices[k]) * diskStep;
            d[k] = Vec2(std::cos(theta), std::sin(theta));
        }
    }
};

const RimDirections& rimDirections() {
    // Built on the first call and reused, so cos and sin run once for all disks drawn afterwards.
    static const RimDirections* directions = new RimDirections();  // kept
    return *directions;
}

}  // namespace

CellFrame cellFrame(std::int32_t lx, std::int32_t ly, std::int32_t ux, std::int32_t uy) {
    CellFrame f;
    f.columns = span(lx, ux);
    f.rows = span(ly, uy);
    // An empty axis yields an all-zero frame, so the geometry loops run no iterations instead of
    // dividing by zero.
    if (f.columns == 0 || f.rows == 0) return CellFrame{};
    // The square is 2 wide, so 20 columns give cellW 0.1 and halfW 0.05.
    f.cellW = 2.0f / static_cast<float>(f.columns);
    f.cellH = 2.0f / static_cast<float>(f.rows);
    f.halfW = 0.5f * f.cellW;
    f.halfH = 0.5f * f.cellH;
    return f;
}

float cellCentre(float cellSize, std::int64_t offset) {
    // Centre of the cell at that offset from the lower bound, e.g. cellSize 0.1 gives -0.95 for
    // offset 0 and 0.95 for offset 19.
    return cellSize * (static_cast<float>(offset) + 0.5f) + -1.0f;
}

std::size_t verticesPerShape(SmallShape shape) {
    switch (shape) {
        case SmallShape::SmallDisk: return diskVertices;
        case SmallShape::SmallTriangle: return 3;
        case SmallShape::SmallSquare: return 4;
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

void appendShape(SmallShape shape, const CellFrame& frame, float cx, float cy, float size, std::vector<Vec2>& out) {
    switch (shape) {
        case SmallShape::SmallDisk: {
            // The centre comes first so the triangle fan radiates from it to the rim points.
            out.emplace_back(cx, cy);
            // Radii scale by half the cell width and height separately, so size 1.0 touches all
            // four cell edges.
            const float rx = frame.halfW * size;
            const float ry = frame.halfH * size;
            for (const Vec2& d : rimDirections().d) out.emplace_back(cx + rx * d.x, cy + ry * d.y);
            return;
        }
        case SmallShape::SmallTriangle: {
            // Both axes use the half width; the right angle sits at (cx - d, cy - d).
            const float d = frame.halfW * size;
            out.emplace_back(cx - d, cy - d);
            out.emplace_back(cx - d, cy + d);
            out.emplace_back(cx + d, cy - d);
            return;
        }
        case SmallShape::SmallSquare: {
            // Also sized by the half width on both axes; corners run counter-clockwise from the
            // lower left.
            const float d = frame.halfW * size;
            out.emplace_back(cx - d, cy - d);
            out.emplace_back(cx - d, cy + d);
            out.emplace_back(cx + d, cy + d);
            out.emplace_back(cx + d, cy - d);
            return;
        }
    }
}

}  // namespace detail

void drawSmallShapes(const ShapeGridGeometry& geometry) {
    switch (geometry.shape) {
        // Disks need one fan per cell, while separate triangles and quads can share one primitive.
        case SmallShape::SmallDisk: screenpatterns::drawShapesEach(GL_TRIANGLE_FAN, geometry.shapes); return;
        case SmallShape::SmallTriangle: screenpatterns::drawShapesTogether(GL_TRIANGLES, geometry.shapes); return;
        case SmallShape::SmallSquare: screenpatterns::drawShapesTogether(GL_QUADS, geometry.shapes); return;
    }
}

// These two wrappers instantiate the template for the two colour spaces in use.
void renderSmallShapesRgb(SmallShape shape, const ShapeGrid<RGB>& grid) { renderSmallShapes(shape, grid); }
void renderSmallShapesHsl(SmallShape shape, const ShapeGrid<HSL>& grid) { renderSmallShapes(shape, grid); }

std::size_t CellGrid16::position(std::int32_t x, std::int32_t y) {
    // Row-major by x, e.g. (1, 2) gives 18; computed in 64 bits and checked before the conversion,
    // so a negative or too large position raises the index error instead of wrapping.
    const std::int64_t k = std::int64_t{side} * x + y;
    globalstate::checkArrayIndex(k, std::int64_t{side} * side);
    return static_cast<std::size_t>(k);
}

const Triple& CellGrid16::read(std::int32_t x, std::int32_t y) const { return cells_[position(x, y)]; }
void CellGrid16::write(std::int32_t x, std::int32_t y, const Triple& value) { cells_[position(x, y)] = value; }

CellGrid16& sharedCellGrid() {
    static CellGrid16* grid = new CellGrid16();  // kept for the life of the process
    return *grid;
}

}  // namespace shapegrids
