// The shape grids' geometry: cell centres and half-sizes, the three shapes,
// the visiting order, the colour forms, the index check and the working grid.
#include "effects/ShapeGrids.hpp"
#include "util/Failure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using shapegrids::HSL;
using shapegrids::RGB;
using shapegrids::ShapeCell;
using shapegrids::ShapeGrid;
using shapegrids::SmallShape;
using shapegrids::Vec2;
using shapegrids::Vec3;

// A grid of columns x rows cells from (lx, ly), cell k coloured (k, 0, 0).
ShapeGrid<RGB> numberedGrid(std::int32_t lx, std::int32_t ly, std::int32_t columns, std::int32_t rows, float size) {
    // The bounds are inclusive, so hx = lx + columns − 1. Cells are pushed in index order with red
    // set to the index, so a colour shows which cell a shape came from.
    ShapeGrid<RGB> g{lx, ly, lx + columns - 1, ly + rows - 1, {}};
    for (std::int32_t k = 0; k < columns * rows; ++k) g.cells.push_back({RGB{{static_cast<float>(k), 0.0f, 0.0f}}, size});
    return g;
}

// Only failure::ErrorReport is caught and turned into its message; any other exception escapes to
// the test.
std::string errorReportText(const std::function<void()>& f) {
    try {
        f();
    } catch (const failure::ErrorReport& e) {
        return e.what();
    }
    return "(no error report)";
}

TEST(ShapeGrids, OneCellCoversTheWholeSquare) {
    // One cell spans the whole −1..1 square, so at size 1 the half-size is 1 both ways and the
    // corners run lower-left, upper-left, upper-right, lower-right.
    const auto square = shapegrids::smallShapesGeometry(SmallShape::SmallSquare, numberedGrid(0, 0, 1, 1, 1.0f));
    EXPECT_EQ(square.shapes.vertices,
              (std::vector<Vec2>{Vec2(-1.0f, -1.0f), Vec2(-1.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(1.0f, -1.0f)}));
    const auto disk = shapegrids::smallShapesGeometry(SmallShape::SmallDisk, numberedGrid(0, 0, 1, 1, 1.0f));
    // A disk is a fan of 34 vertices: the centre plus 33 rim points for 32 steps, the last
    // repeating angle 0. Vertex 9 is 8 steps of 2π/32 = π/2.
    ASSERT_EQ(disk.shapes.vertices.size(), 34u);
    EXPECT_EQ(disk.shapes.vertices[0], Vec2(0.0f, 0.0f));
    EXPECT_EQ(disk.shapes.vertices[1], Vec2(1.0f, 0.0f));                 // angle 0 first
    EXPECT_NEAR(disk.shapes.vertices[9].x, 0.0f, 1e-6f);                  // then towards +y
    EXPECT_FLOAT_EQ(disk.shapes.vertices[9].y, 1.0f);
    EXPECT_NEAR(disk.shapes.vertices[33].x, 1.0f, 1e-6f);                 // m = 32 closes the fan
    EXPECT_NEAR(disk.shapes.vertices[33].y, 0.0f, 1e-6f);
    const auto triangle = shapegrids::smallShapesGeometry(SmallShape::SmallTriangle, numberedGrid(0, 0, 1, 1, 1.0f));
    // The triangle reuses the square's corners 0, 1 and 3, putting its right angle at the lower
    // left.
    EXPECT_EQ(triangle.shapes.vertices, (std::vector<Vec2>{Vec2(-1.0f, -1.0f), Vec2(-1.0f, 1.0f), Vec2(1.0f, -1.0f)}));
}

TEST(ShapeGrids, FourByTwoGridCentresAndHalfSizes) {
    const float size = 0.8f;
    const auto grid = numberedGrid(0, 0, 4, 2, size);
    // Four columns split the width 2 into cells 0.5 wide, with centres at −1 + 0.5 × (c + 0.5).
    // Two rows give cells 1 high, with centres at ±0.5.
    const float centresX[] = {-0.75f, -0.25f, 0.25f, 0.75f};
    const float centresY[] = {-0.5f, 0.5f};
    const auto disks = shapegrids::smallShapesGeometry(SmallShape::SmallDisk, grid);
    const auto squares = shapegrids::smallShapesGeometry(SmallShape::SmallSquare, grid);
    const auto triangles = shapegrids::smallShapesGeometry(SmallShape::SmallTriangle, grid);
    ASSERT_EQ(disks.shapes.vertices.size(), 8u * 34u);
    for (std::size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // Visiting order: columns outside, rows inside.
        const float cx = centresX[k / 2], cy = centresY[k % 2];
        EXPECT_EQ(disks.shapes.colours[k], Vec3(static_cast<float>(k), 0.0f, 0.0f));
        const Vec2* d = &disks.shapes.vertices[34 * k];
        EXPECT_EQ(d[0], Vec2(cx, cy));
        // Disks: 0.25 x size across, 0.5 x size up (ellipses sized to the cells).
        EXPECT_FLOAT_EQ(d[1].x - cx, 0.25f * size);
        // Disk vertex 1 is at angle 0 and vertex 9 at π/2, so the two checks read the horizontal
        // and vertical half-sizes.
        EXPECT_FLOAT_EQ(d[9].y - cy, 0.5f * size);
        // Squares and triangles: 0.25 x size both ways.
        const Vec2* s = &squares.shapes.vertices[4 * k];
        // Corner 2 is upper-right and corner 0 lower-left, so both must lie 0.25 × size from the
        // centre.
        EXPECT_FLOAT_EQ(s[2].x - cx, 0.25f * size);
        EXPECT_FLOAT_EQ(s[2].y - cy, 0.25f * size);
        EXPECT_FLOAT_EQ(cx - s[0].x, 0.25f * size);
        const Vec2* t = &triangles.shapes.vertices[3 * k];
        // The triangle's corners match square corners 0, 1 and 3 cell by cell.
        EXPECT_EQ(t[0], s[0]);
        EXPECT_EQ(t[1], s[1]);
        EXPECT_EQ(t[2], s[3]);
    }
}

TEST(ShapeGrids, BoundsAwayFromZeroDrawTheSame) {
    for (SmallShape shape : {SmallShape::SmallDisk, SmallShape::SmallTriangle, SmallShape::SmallSquare}) {
        // Only the bounds' extents matter: a 3 × 3 grid from (5, −7) must give the same vertices
        // and colours as one from (0, 0).
        const auto a = shapegrids::smallShapesGeometry(shape, numberedGrid(5, -7, 3, 3, 0.9f));
        const auto b = shapegrids::smallShapesGeometry(shape, numberedGrid(0, 0, 3, 3, 0.9f));
        EXPECT_EQ(a.shapes.vertices, b.shapes.vertices);
        EXPECT_EQ(a.shapes.colours, b.shapes.colours);
    }
}

TEST(ShapeGrids, SizeZeroAndNegativeSizes) {
    const auto zero = shapegrids::smallShapesGeometry(SmallShape::SmallDisk, numberedGrid(0, 0, 2, 2, 0.0f));
    ASSERT_EQ(zero.shapes.vertices.size(), 4u * 34u);
    // At size 0 all 34 disk vertices collapse onto the first cell's centre, (−0.5, −0.5) in a 2 ×
    // 2 grid.
    for (std::size_t v = 0; v < 34; ++v) EXPECT_EQ(zero.shapes.vertices[v], Vec2(-0.5f, -0.5f));
    // A negative size mirrors the triangle: its right angle moves to the upper right.
    const auto t = shapegrids::smallShapesGeometry(SmallShape::SmallTriangle, numberedGrid(0, 0, 1, 1, -1.0f));
    // Size −1 negates each offset, so the lower-left corner (−1, −1) becomes (1, 1).
    EXPECT_EQ(t.shapes.vertices[0], Vec2(1.0f, 1.0f));
}

TEST(ShapeGrids, EmptyGridsHaveNoShapes) {
    for (SmallShape shape : {SmallShape::SmallDisk, SmallShape::SmallTriangle, SmallShape::SmallSquare}) {
        // lx 3 > hx 2 gives zero columns, so no shape is made.
        const ShapeGrid<RGB> empty{3, 0, 2, 5, {}};
        const auto g = shapegrids::smallShapesGeometry(shape, empty);
        EXPECT_TRUE(g.shapes.colours.empty());
        EXPECT_TRUE(g.shapes.vertices.empty());
        // Extreme bounds neither overflow nor loop.
        const ShapeGrid<RGB> backwards{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, {}};
        EXPECT_TRUE(shapegrids::smallShapesGeometry(shape, backwards).shapes.colours.empty());
    }
}

TEST(ShapeGrids, ColourFormsConvertEachCell) {
    // A single column of two rows (bounds 0, 0 to 0, 1) needs two cells.
    const ShapeGrid<HSL> hsl{0, 0, 0, 1, {{HSL{{0.0f, 1.0f, 0.5f}}, 1.0f}, {HSL{{1.0f / 3.0f, 1.0f, 1.25f}}, 1.0f}}};
    const auto g = shapegrids::smallShapesGeometry(SmallShape::SmallSquare, hsl);
    const auto red = data::colorspaces::hslToRgb(0.0f, 1.0f, 0.5f);
    EXPECT_EQ(g.shapes.colours[0], Vec3(red[0], red[1], red[2]));
    EXPECT_EQ(g.shapes.colours[1], Vec3(1.0f, 1.0f, 1.0f));  // lightness clamped: white
    const ShapeGrid<data::colorspaces::HSV> hsv{0, 0, 0, 0, {{data::colorspaces::HSV{{2.0f / 3.0f, 1.0f, 1.0f}}, 1.0f}}};
    const auto blue = data::colorspaces::hsvToRgb(2.0f / 3.0f, 1.0f, 1.0f);
    EXPECT_EQ(shapegrids::smallShapesGeometry(SmallShape::SmallDisk, hsv).shapes.colours[0],
              Vec3(blue[0], blue[1], blue[2]));
}

TEST(ShapeGrids, ACellOutsideTheGridsCellsIsAnArrayIndexError) {
    ShapeGrid<RGB> short3x3 = numberedGrid(0, 0, 3, 3, 1.0f);
    // A 3 × 3 grid needs nine cells; cutting it to seven makes the visit reach a missing cell.
    short3x3.cells.resize(7);
    for (SmallShape shape : {SmallShape::SmallDisk, SmallShape::SmallTriangle, SmallShape::SmallSquare})
        EXPECT_EQ(errorReportText([&] { shapegrids::smallShapesGeometry(shape, short3x3); }), "Error in array index");
}

TEST(ShapeGrids, WorkingGridChecksTheFlatPosition) {
    shapegrids::CellGrid16 grid;
    // A new grid reads as zero, here at its last cell (15, 15).
    EXPECT_EQ(grid.read(15, 15), (shapegrids::Triple{0.0f, 0.0f, 0.0f}));
    grid.write(3, 4, {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(grid.read(3, 4), (shapegrids::Triple{0.1f, 0.2f, 0.3f}));
    // Each pair is outside 0..15 in x or y, including INT32_MAX, and every one must raise the same
    // index error instead of writing.
    for (auto [x, y] : {std::pair{16, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{15, 16}, std::pair{INT32_MAX, 1}})
        EXPECT_EQ(errorReportText([&, x = x, y = y] { grid.write(x, y, {}); }), "Error in array index") << x << "," << y;
    // sharedCellGrid returns the same object on every call.
    EXPECT_EQ(&shapegrids::sharedCellGrid(), &shapegrids::sharedCellGrid());
}

}  // namespace
