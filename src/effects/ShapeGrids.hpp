// Grids of small shapes over the drawn square (x and y from -1 to 1): one
// disk, right triangle or square per cell, each with its own colour and size,
// and the one mutable 16 x 16 working grid that two grid patterns share.
//
// A call computes every cell's colour and vertices first (reading each cell
// with its index check), then hands them to GL, so a bad cell read raises its
// error before any primitive is begun.
#pragma once

#include "effects/ScreenPatterns.hpp"
#include "state/Cells.hpp"
#include "util/ColorSpaces.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <vector>

namespace shapegrids {

using data::colorspaces::ColorSpace;
using data::colorspaces::HSL;
using data::colorspaces::RGB;
using data::colorspaces::Triple;
using screenpatterns::ColouredShapes;
using screenpatterns::Vec2;
using screenpatterns::Vec3;

enum class SmallShape { SmallDisk, SmallTriangle, SmallSquare };

// A cell's colour in the grid's colour space and the shape's size relative to
// the cell (1.0 makes a disk or square touch the cell's edges).
template <class Colour>
struct ShapeCell {
    Colour colour;
    float size = 0.0f;
};

// Cells indexed (i, j) with inclusive bounds (lx, ly) to (ux, uy), i along x
// and j along y; cell (i, j) is cells[(i - lx) x (uy - ly + 1) + (j - ly)].
// Empty when lx > ux or ly > uy.
template <class Colour>
struct ShapeGrid {
    std::int32_t lx = 0;
    std::int32_t ly = 0;
    std::int32_t ux = -1;
    std::int32_t uy = -1;
    std::vector<ShapeCell<Colour>> cells;
};

// A side x side grid with bounds (0, 0) to (side - 1, side - 1) whose flat
// positions 0, 1, ... are filled from cells in order, stopping after the last
// position or where cells end (a shorter grid fails its first missing read).
template <class Colour, std::ranges::input_range R>
ShapeGrid<Colour> squareGridFrom(std::int32_t side, R&& cells) {
    ShapeGrid<Colour> grid{0, 0, side - 1, side - 1, {}};
    const std::size_t n = side > 0 ? static_cast<std::size_t>(side) * static_cast<std::size_t>(side) : 0;
    grid.cells.reserve(n);
    for (auto it = std::ranges::begin(cells); grid.cells.size() < n && it != std::ranges::end(cells); ++it)
        grid.cells.push_back(*it);
    return grid;
}

// pi / 16 in single precision: the angle between a disk's rim points.
inline constexpr float diskStep = 0.19634955f;
// A disk is its centre and 33 rim points (the last closes the fan).
inline constexpr std::size_t diskVertices = 34;

// What one call draws: the shapes in visiting order (i from lx up, then j
// from ly up), colours already in RGB.
struct ShapeGridGeometry {
    SmallShape shape = SmallShape::SmallDisk;
    ColouredShapes shapes;
};

namespace detail {

// Cell sizes of a grid: width 2 / columns and height 2 / rows.
struct CellFrame {
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    float cellW = 0.0f;
    float cellH = 0.0f;
    float halfW = 0.0f;
    float halfH = 0.0f;
};
CellFrame cellFrame(std::int32_t lx, std::int32_t ly, std::int32_t ux, std::int32_t uy);
float cellCentre(float cellSize, std::int64_t offset);
std::size_t verticesPerShape(SmallShape shape);
// Appends the shape's vertices about the centre (cx, cy).
void appendShape(SmallShape shape, const CellFrame& frame, float cx, float cy, float size, std::vector<Vec2>& out);

}  // namespace detail

// The geometry of a grid in any colour space (toRGB per cell). A cell whose
// flat position lies outside the grid's cells raises "Error in array index".
template <ColorSpace C>
ShapeGridGeometry smallShapesGeometry(SmallShape shape, const ShapeGrid<C>& grid) {
    const detail::CellFrame frame = detail::cellFrame(grid.lx, grid.ly, grid.ux, grid.uy);
    ShapeGridGeometry out;
    out.shape = shape;
    out.shapes.verticesPerShape = detail::verticesPerShape(shape);
    out.shapes.colours.reserve(grid.cells.size());
    out.shapes.vertices.reserve(grid.cells.size() * out.shapes.verticesPerShape);
    for (std::int64_t i = 0; i < frame.columns; ++i) {
        const float cx = detail::cellCentre(frame.cellW, i);
        for (std::int64_t j = 0; j < frame.rows; ++j) {
            const std::int64_t k = i * frame.rows + j;
            globalstate::checkArrayIndex(k, static_cast<std::int64_t>(grid.cells.size()));
            const ShapeCell<C>& cell = grid.cells[static_cast<std::size_t>(k)];
            const Triple rgb = toRGB(cell.colour).unRGB;
            out.shapes.colours.emplace_back(rgb[0], rgb[1], rgb[2]);
            detail::appendShape(shape, frame, cx, detail::cellCentre(frame.cellH, j), cell.size, out.shapes.vertices);
        }
    }
    return out;
}

// Disks: per cell glColor3f and its own GL_TRIANGLE_FAN (no call at all for
// an empty grid). Triangles and squares: one GL_TRIANGLES or GL_QUADS
// primitive around all cells, each cell's glColor3f inside it.
void drawSmallShapes(const ShapeGridGeometry& geometry);

// Draws the grid in the current GL state; changes nothing but the current
// colour, which stays at the last cell's. The generic form takes any colour
// space; the RGB and HSL forms are its two uses.
template <ColorSpace C>
void renderSmallShapes(SmallShape shape, const ShapeGrid<C>& grid) {
    drawSmallShapes(smallShapesGeometry(shape, grid));
}
void renderSmallShapesRgb(SmallShape shape, const ShapeGrid<RGB>& grid);
void renderSmallShapesHsl(SmallShape shape, const ShapeGrid<HSL>& grid);

// A 16 x 16 grid of float triples, bounds (0, 0) to (15, 15). Every read and
// write checks the flat position 16 x + y against 0 .. 255 ("Error in array
// index").
class CellGrid16 {
public:
    static constexpr std::int32_t side = 16;

    const Triple& read(std::int32_t x, std::int32_t y) const;
    void write(std::int32_t x, std::int32_t y, const Triple& value);

private:
    static std::size_t position(std::int32_t x, std::int32_t y);
    std::array<Triple, 256> cells_{};
};

// The module's working grid: created on first use with every cell
// (0, 0, 0), the same grid afterwards, never freed.
CellGrid16& sharedCellGrid();

}  // namespace shapegrids
