// The grid presets: square grids, palette grids, random grids and the hue
// grid, with the noise entries each reads.
#include "effects/HueGrid.hpp"
#include "effects/PaletteGrids.hpp"
#include "effects/RandomGrids.hpp"
#include "effects/SquareGrids.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using data::colorspaces::hslToRgb;
using shapegrids::CellGrid16;
using shapegrids::RGB;
using shapegrids::Triple;

// Masking to 16 bits matches the wrap of the noise entries read by the grids.
float noiseAt(std::uint32_t i) { return noise::noiseTable()[i & 0xFFFFu]; }

class GridPresets : public testing::Test {
protected:
    // The noise table is initialised before every test in this suite.
    void SetUp() override { noise::initNoise(); }
};

// ------------------------------------------------------------ square grids

TEST_F(GridPresets, SquareGrid47SizesPulseInRingsAboutTheCentre) {
    // The centre cell (23, 23) of the 47 by 47 grid has size 0.6. Sizes vary by distance from it
    // and are the same with i and j swapped.
    EXPECT_EQ(squaregrids::squareSize47(23, 23, 0.0f), 0.6f);
    EXPECT_NEAR(squaregrids::squareSize47(23, 24, 0.0f), 0.89411f, 1e-5f);
    EXPECT_NEAR(squaregrids::squareSize47(23, 25, 0.0f), 0.99868f, 1e-5f);
    EXPECT_EQ(squaregrids::squareSize47(24, 23, 0.0f), squaregrids::squareSize47(23, 24, 0.0f));
    const auto grid = squaregrids::squareGrid47(0.0f);
    // ux and uy are the highest cell index, 46, and cells are stored row-major as 47i + j, giving
    // 2209 in all.
    EXPECT_EQ(grid.ux, 46);
    EXPECT_EQ(grid.uy, 46);
    ASSERT_EQ(grid.cells.size(), 2209u);
    const auto& palette = squaregrids::squarePalette47();
    ASSERT_EQ(palette.size(), 2209u);
    for (std::int32_t i : {0, 23, 46})
        for (std::int32_t j : {0, 24, 46}) {
            const auto& cell = grid.cells[static_cast<std::size_t>(47 * i + j)];
            EXPECT_EQ(cell.colour.unRGB, palette[static_cast<std::size_t>(47 * i + j)].unRGB);
            EXPECT_EQ(cell.size, squaregrids::squareSize47(i, j, 0.0f));
        }
    // 6.2831855f is the float nearest 2π, and one full turn of phase brings every size back within
    // 1e-5.
    const auto turned = squaregrids::squareGrid47(6.2831855f);
    for (std::size_t k = 0; k < 2209; k += 97) EXPECT_NEAR(turned.cells[k].size, grid.cells[k].size, 1e-5f) << k;
}

TEST_F(GridPresets, SquareGridsReadTheNoiseFromZeroInTheirOwnGroupings) {
    // Palette colour k from entries 3k .. 3k + 2.
    for (std::uint32_t k : {0u, 1u, 2208u}) {
        const float x0 = noiseAt(3 * k), x1 = noiseAt(3 * k + 1), x2 = noiseAt(3 * k + 2);
        EXPECT_EQ(squaregrids::squarePalette47()[k].unRGB,
                  hslToRgb(misc::frac((x0 - 0.5f) * 0.2f + 0.15f), 0.6f * x1 + 0.4f, 0.8f * x2 + 0.1f))
            << k;
    }
    // Grid 20 cell k from entries 4k .. 4k + 3, at (k div 20, k mod 20).
    const float phase = 0.7f;
    const auto grid = squaregrids::squareGrid20(phase);
    ASSERT_EQ(grid.cells.size(), 400u);
    EXPECT_EQ(grid.ux, 19);
    for (std::uint32_t k : {0u, 21u, 399u}) {
        const float q0 = noiseAt(4 * k), q1 = noiseAt(4 * k + 1), q2 = noiseAt(4 * k + 2), q3 = noiseAt(4 * k + 3);
        EXPECT_EQ(grid.cells[k].colour.unRGB,
                  hslToRgb(misc::frac((q0 - 0.5f) * 0.2f + 0.1f), 0.6f * q1 + 0.4f, 0.8f * q2 + 0.1f))
            << k;
        // Size is 0.38 cos(3 q3 + phase) + 0.6, so the fourth entry of each cell's group sets the
        // phase of its pulse.
        EXPECT_EQ(grid.cells[k].size, 0.38f * std::cos(3.0f * q3 + phase) + 0.6f) << k;
    }
}

// ----------------------------------------------------------- palette grids

TEST_F(GridPresets, PaletteGridsTakeTheirColoursFromNoiseTriples) {
    struct Case {
        bool disk;
        std::int32_t i, j;
        std::uint32_t entry;
    };
    // The disk grid's triple for cell (i, j) starts at entry 3(16i + j): (1, 0) gives 48 and (15,
    // 15) gives 765. The triangle grid uses 3(25i + j): (1, 0) gives 75 and (24, 24) gives 1872.
    const Case cases[] = {{true, 0, 0, 0},   {true, 0, 1, 3},   {true, 1, 0, 48},   {true, 15, 15, 765},
                          {false, 0, 0, 0},  {false, 0, 1, 3},  {false, 1, 0, 75},  {false, 24, 24, 1872}};
    const auto disks = palettegrids::diskGrid16(0.8f);
    const auto triangles = palettegrids::triangleGrid25(-0.5f);
    ASSERT_EQ(disks.cells.size(), 256u);
    ASSERT_EQ(triangles.cells.size(), 625u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.disk ? "disk " : "triangle ") << c.i << "," << c.j);
        const float a = noiseAt(c.entry), b = noiseAt(c.entry + 1), cc = noiseAt(c.entry + 2);
        const auto& cell = c.disk ? disks.cells[static_cast<std::size_t>(16 * c.i + c.j)]
                                  : triangles.cells[static_cast<std::size_t>(25 * c.i + c.j)];
        const Triple want = c.disk ? hslToRgb(misc::frac((a - 0.5f) * 0.2f + 0.3f), b * 0.6f + 0.4f, cc * 0.8f)
                                   : hslToRgb(misc::frac((a - 0.5f) * 0.2f), b * 0.6f + 0.4f, cc * 0.8f + 0.1f);
        EXPECT_EQ(cell.colour.unRGB, want);
        // The cell size is simply the argument passed to the grid.
        EXPECT_EQ(cell.size, c.disk ? 0.8f : -0.5f);
    }
    // The same triple, different colours; each palette is made once.
    EXPECT_NE(palettegrids::diskPalette16()[0].unRGB, palettegrids::trianglePalette25()[0].unRGB);
    EXPECT_EQ(&palettegrids::diskPalette16(), &palettegrids::diskPalette16());
}

// ------------------------------------------------------------ random grids

TEST_F(GridPresets, RandomGridCellsReadTransposedNoiseTriples) {
    struct Case {
        std::int32_t seed, i, j;
        std::uint32_t entry;
    };
    // The entry is seed + 2 + 3i + 48j, masked to 16 bits, so the i and j steps are swapped
    // against the palette grids. Seed -2 gives 0 at (0, 0), and 65534 + 2 wraps to 0.
    const Case cases[] = {{0, 0, 0, 2},   {0, 1, 0, 5},       {0, 0, 1, 50},     {0, 15, 15, 767},
                          {-2, 0, 0, 0},  {65534, 0, 0, 0},
                          {INT32_MAX, 15, 15, 766}};  // (2^31 - 1 + 767) AND 0xFFFF, wrapping
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seed << ": " << c.i << "," << c.j);
        const float a = noiseAt(c.entry), b = noiseAt(c.entry + 1), cc = noiseAt(c.entry + 2);
        EXPECT_EQ(randomgrids::randomGridColour(c.seed, c.i, c.j),
                  (Triple{misc::frac((a - 0.5f) * 0.2f + 0.3f), b * 0.6f + 0.4f, cc * 0.8f + 0.2f}));
    }
    const auto& order = randomgrids::randomGridCells();
    ASSERT_EQ(order.size(), 256u);
    // Cells are listed with j varying fastest, so (1, 0) is 16th.
    EXPECT_EQ(order[1], (std::pair<std::int32_t, std::int32_t>{0, 1}));
    EXPECT_EQ(order[16], (std::pair<std::int32_t, std::int32_t>{1, 0}));
    EXPECT_EQ(order.back(), (std::pair<std::int32_t, std::int32_t>{15, 15}));
    EXPECT_EQ(randomgrids::gridIndices16(14).size(), 32u);
    CellGrid16 grid;
    randomgrids::fillRandomGridInto(grid, 0);
    // read(x, y) holds the colour made for (x, y) with the seed used to fill.
    EXPECT_EQ(grid.read(15, 15), randomgrids::randomGridColour(0, 15, 15));
    EXPECT_EQ(grid.read(0, 1), randomgrids::randomGridColour(0, 0, 1));
}

// The only test that uses the two cells and the shared grid.
TEST_F(GridPresets, UpdateRandomGridRefillsOnlyWhenTheTimeChanges) {
    // Both cells start at 0.0, so the first update with t = 0.0 finds nothing changed.
    randomgrids::gridParamCellA().replace(0.0f);
    randomgrids::gridParamCellB().replace(0.0f);
    CellGrid16& shared = shapegrids::sharedCellGrid();
    for (std::int32_t x = 0; x < 16; ++x)
        for (std::int32_t y = 0; y < 16; ++y) shared.write(x, y, {0.0f, 0.0f, 0.0f});

    randomgrids::updateRandomGrid(5, 0.0f);  // t equals the initial 0.0: nothing
    EXPECT_EQ(shared.read(0, 0), (Triple{0.0f, 0.0f, 0.0f}));
    randomgrids::updateRandomGrid(5, 2.5f);
    EXPECT_EQ(shared.read(0, 0), randomgrids::randomGridColour(5, 0, 0));
    EXPECT_EQ(randomgrids::gridParamCellA().read(), 2.5f);
    // A refill records t in both cells.
    EXPECT_EQ(randomgrids::gridParamCellB().read(), 2.5f);
    randomgrids::updateRandomGrid(9, 2.5f);  // a new seed alone changes nothing
    EXPECT_EQ(shared.read(0, 0), randomgrids::randomGridColour(5, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The earlier cells hold 2.5, so a NaN t refills with the new seed.
    randomgrids::updateRandomGrid(9, nan);
    EXPECT_EQ(shared.read(0, 0), randomgrids::randomGridColour(9, 0, 0));
    randomgrids::updateRandomGrid(11, nan);  // NaN never equals: refills again
    EXPECT_EQ(shared.read(3, 7), randomgrids::randomGridColour(11, 3, 7));
    EXPECT_TRUE(std::isnan(randomgrids::gridParamCellA().read()));
    EXPECT_TRUE(std::isnan(randomgrids::gridParamCellB().read()));
    // Puts the cells back to 0.0 so that a repeated run starts from the same state.
    randomgrids::gridParamCellA().replace(0.0f);
    randomgrids::gridParamCellB().replace(0.0f);
}

// --------------------------------------------------------------- hue grid

TEST_F(GridPresets, HueGridTickRanges) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float prev, beat;
        bool any;
        std::int64_t first, last;
    };
    // The ticks run 64 to a beat, from ceil(64 prev) to floor(64 beat) inclusive. For example,
    // 2.01 gives ceil(128.64) = 129, which is past floor = 128, so there is no tick.
    const Case cases[] = {
        {0.0f, 10.0f, true, 0, 640},
        {0.0f, -1.0f, false, 0, 0},                    // a negative beat on a fresh grid
        {2.0f, 2.0f, true, 128, 128},                  // a whole tick processed again
        {2.01f, 2.01f, false, 0, 0},
        {3.0f, 2.0f, false, 0, 0},                     // backwards
        {-1.0f, -0.5f, true, -64, -32},
        {nan, 1.0f, false, 0, 0},
        {0.0f, nan, false, 0, 0},
        {0.0f, inf, false, 0, 0},
        {-inf, 1.0f, false, 0, 0},
        {0.0f, 1.0e9f, true, 64000000000 - 65535, 64000000000},  // only the last 65536 ticks can show
        {0.0f, 1.0e30f, false, 0, 0},                  // ticks beyond +-2^62
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prev << " -> " << c.beat);
        const auto ticks = huegrid::ticksBetween(c.prev, c.beat);
        ASSERT_EQ(ticks.has_value(), c.any);
        if (!ticks) continue;
        EXPECT_EQ(ticks->first, c.first);
        EXPECT_EQ(ticks->last, c.last);
    }
}

TEST_F(GridPresets, HueGridLightsCellsAndFadesFromTheirOwnTick) {
    CellGrid16 cells;
    huegrid::advanceHueGrid(cells, 0.0f, 1.0f / 64.0f);  // ticks 0 and 1
    // Tick 1 reads entries 5 .. 8.
    const float a = noiseAt(5), b = noiseAt(6), c = noiseAt(7), d = noiseAt(8);
    const Triple lit = cells.read(noise::floorToInt(16.0f * a), noise::floorToInt(16.0f * b));
    EXPECT_EQ(lit[0], misc::frac((c - 0.5f) * 0.2f + 0.3f));
    EXPECT_EQ(lit[1], 0.6f * d + 0.4f);
    // Tick 1 is the current beat, so the cell shows its fresh, unfaded lightness of 1.05.
    EXPECT_NEAR(lit[2], 1.05f, 1e-6f);
    // Half a beat later the tick is 32 ticks old.
    huegrid::advanceHueGrid(cells, 1.0f / 64.0f, 33.0f / 64.0f);
    const Triple older = cells.read(noise::floorToInt(16.0f * a), noise::floorToInt(16.0f * b));
    // A later tick may have relit this cell with a new colour. The fade check runs only if the
    // colour is still tick 1's.
    if (older[0] == lit[0] && older[1] == lit[1]) {
        // A tick 32 ticks old decays by e^(-0.01 × 32) = e^(-0.32).
        EXPECT_NEAR(older[2], 1.05f * std::exp(-0.32f), 1e-5f);
    }
    // The draw: every cell a disk of size 0.97 in its HSL colour.
    const auto grid = huegrid::hueGridShapes(cells);
    ASSERT_EQ(grid.cells.size(), 256u);
    // Cell 17 is (1, 1) at 16x + y. Its colour is the stored triple, taken as HSL without
    // conversion.
    EXPECT_EQ(grid.cells[17].colour.unHSL, cells.read(1, 1));
    EXPECT_EQ(grid.cells[17].size, 0.97f);
}

TEST_F(GridPresets, HueGridLongJumpsLightInTheirOrderWhileItStaysFinite) {
    // 1.05 e^(0.01 (i - 64 prev)) of the last tick is finite while
    // i - 64 prev is at most 8867.4043 (8867 + 414/1024) and infinite from
    // the next float on; beyond, the cells are lit at
    // 1.05 e^(-0.01 (64 beat - i)) and left unfaded. 8867.9 ticks fade by a
    // subnormal decay.
    struct Case {
        float p64, b64;
        bool inOrder;
    };
    const Case cases[] = {
        {0.0f, 8867.0f, true},
        {0.0f, 8867.9f, true},
        {0.0f, 8868.0f, false},
        {0.5f, 8867.0f, true},
        {0.5f, 8868.0f, false},
        {-414.0f / 1024.0f, 8867.0f, true},
        {-415.0f / 1024.0f, 8867.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p64 << " -> " << c.b64);
        const float prev = c.p64 / 64.0f, beat = c.b64 / 64.0f;
        // The divisions by 64 must be exact, so that each case's numbers are the tick counts
        // actually processed.
        ASSERT_EQ(64.0f * prev, c.p64);
        ASSERT_EQ(64.0f * beat, c.b64);
        CellGrid16 cells;
        randomgrids::fillRandomGridInto(cells, 3);
        const CellGrid16 before = cells;
        huegrid::advanceHueGrid(cells, prev, beat);

        // The last tick to hit each cell.
        std::vector<std::int64_t> lastTick(256, std::numeric_limits<std::int64_t>::min());
        // This replays the ticks in order with their noise entries 5i and 5i + 1, keeping only the
        // last tick that lands on each cell.
        const auto first = static_cast<std::int64_t>(std::ceil(c.p64));
        const auto last = static_cast<std::int64_t>(std::floor(c.b64));
        for (std::int64_t i = first; i <= last; ++i) {
            const auto k = static_cast<std::uint32_t>(5 * i);
            lastTick[static_cast<std::size_t>(16 * noise::floorToInt(16.0f * noiseAt(k)) +
                                              noise::floorToInt(16.0f * noiseAt(k + 1)))] = i;
        }
        // A tick's lightness measured from the previous call's tick count. Times the span's decay,
        // it equals the stable form mathematically, but not always in floats.
        const auto inOrder = [&](std::int64_t i) {
            return 1.05f * std::exp(-(c.p64 - static_cast<float>(i)) * 0.01f);
        };
        // The case's flag must agree with whether the last tick's in-order value is still finite.
        ASSERT_EQ(std::isfinite(inOrder(last)), c.inOrder);
        // Cells that no tick hit keep their colour and fade by the decay of the whole span.
        const float decay = std::exp(-(c.b64 - c.p64) * 0.01f);
        int lit = 0, apart = 0;
        for (std::int32_t x = 0; x < 16; ++x)
            for (std::int32_t y = 0; y < 16; ++y) {
                const std::int64_t i = lastTick[static_cast<std::size_t>(16 * x + y)];
                const float stable = 1.05f * std::exp(-(c.b64 - static_cast<float>(i)) * 0.01f);
                float expected = before.read(x, y)[2] * decay;
                if (i != std::numeric_limits<std::int64_t>::min()) {
                    ++lit;
                    expected = c.inOrder ? inOrder(i) * decay : stable;
                    // This counts the cells where the two equal forms round apart, which proves
                    // the in-order path is the one being checked.
                    apart += expected != stable;
                }
                EXPECT_EQ(cells.read(x, y)[2], expected) << x << "," << y;
            }
        // Most of the 256 cells must be hit, so the comparison covers lit cells and not just faded
        // ones.
        EXPECT_GT(lit, 200);
        if (c.inOrder) {
            EXPECT_GT(apart, 0);  // the two forms part here
        }
    }
}

TEST_F(GridPresets, HueGridOneJumpEqualsManySteps) {
    // From the first call (prev 0) to beats 10 (640 ticks), 135 (8640 ticks,
    // lit in order), 300 (lit at the faded value) and 2000 (beyond 65536
    // ticks), against a call every 1/60 of a beat.
    for (const float target : {10.0f, 135.0f, 300.0f, 2000.0f}) {
        SCOPED_TRACE(target);
        CellGrid16 jump, steps;
        huegrid::advanceHueGrid(jump, 0.0f, target);
        float prev = 0.0f;
        for (int k = 1; prev < target; ++k) {
            // Steps of 1/60 of a beat are clamped to the target, so the last call ends exactly
            // where the single jump does.
            const float beat = std::min(target, static_cast<float>(k) / 60.0f);
            huegrid::advanceHueGrid(steps, prev, beat);
            prev = beat;
        }
        int lit = 0;
        for (std::int32_t x = 0; x < 16; ++x)
            for (std::int32_t y = 0; y < 16; ++y) {
                const Triple j = jump.read(x, y), s = steps.read(x, y);
                EXPECT_EQ(j[0], s[0]) << x << "," << y;
                EXPECT_EQ(j[1], s[1]) << x << "," << y;
                ASSERT_TRUE(std::isfinite(j[2])) << x << "," << y;
                // The tolerance is relative, since many small fades round differently from one
                // large fade.
                EXPECT_NEAR(j[2], s[2], 1e-3f * s[2] + 1e-6f) << x << "," << y;
                lit += j[2] > 0.1f;
            }
        // More than ten cells must still be bright, so the grids compared are not all dark.
        EXPECT_GT(lit, 10);
    }
}

TEST_F(GridPresets, HueGridSkipsTheTicksOfNonFiniteBeats) {
    CellGrid16 cells;
    randomgrids::fillRandomGridInto(cells, 0);
    huegrid::advanceHueGrid(cells, std::numeric_limits<float>::quiet_NaN(), 3.0f);
    // A NaN start lights nothing and leaves the hue as filled.
    EXPECT_EQ(cells.read(4, 4)[0], randomgrids::randomGridColour(0, 4, 4)[0]);
    EXPECT_TRUE(std::isnan(cells.read(4, 4)[2]));  // the fade of a NaN span
    randomgrids::fillRandomGridInto(cells, 0);
    // An infinite end lights nothing and fades every lightness to 0.
    huegrid::advanceHueGrid(cells, 0.0f, std::numeric_limits<float>::infinity());
    for (std::int32_t x = 0; x < 16; ++x) {
        EXPECT_EQ(cells.read(x, 2)[1], randomgrids::randomGridColour(0, x, 2)[1]);
        EXPECT_EQ(cells.read(x, 2)[2], 0.0f);  // faded out
    }
    // Backwards: nothing lit, every lightness grows by e^(0.01 x 64).
    randomgrids::fillRandomGridInto(cells, 0);
    huegrid::advanceHueGrid(cells, 2.0f, 1.0f);
    // Going back one beat is 64 ticks, so the lightness grows by e^(0.64).
    EXPECT_NEAR(cells.read(7, 9)[2], randomgrids::randomGridColour(0, 7, 9)[2] * std::exp(0.64f), 1e-5f);
}

}  // namespace
