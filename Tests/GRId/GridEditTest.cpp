/*
 * Checks the functions that change cell costs on a registered grid and those that pick cells near
 * a position. Each test starts from an empty 32 x 32 window, passes world positions to the GRID
 * functions and then reads the raw window bytes or the returned points. The origin at x = 100
 * keeps world x and cell x apart, so mixing them up shows. The cost flags are global state shared
 * by the tests and are reset after each one.
 */
#include "GridTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class GridEditTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        GridShape shape;
        shape.Edge = 8;
        shape.BlocksX = shape.BlocksY = 4;
        shape.WindowWidth = shape.WindowHeight = 4;
        shape.OriginX = 100.0f;
        m_Grid = Make(GridCells(shape));
    }
    void TearDown() override
    {
        // The arithmetic test leaves its last case's flags in this global; a leftover 1 would let
        // later tests lower cells that hold 32.
        GRID_gul_CostFlags = 0;
        GridTest::TearDown();
    }
    // Gives the stored byte itself, row by row, so a test sees the flag bits and can plant values
    // without going through the cost functions.
    uint8_t& Cell(int x, int y) { return m_Grid->puc_Window.Get()[y * GRID_WindowCellsX(m_Grid) + x]; }
    static MATH_tdst_Vector Centre(int x, int y) { return {100.5f + x, 0.5f + y, 0.0f}; }

    GRID_tdst_Grid* m_Grid = nullptr;
};

TEST_F(GridEditTest, CostArithmeticClampsAndProtectsWallsAndStaticCells)
{
    struct Case
    {
        uint8_t before;
        int delta;
        uint32_t flags;
        uint8_t after;
    };
    // The cost is the low six bits, clamped to 0..63, with bit 0x40 carried over: 0x45 + 10 gives
    // 0x4F. Static cells (0x80) stay as they are. A cell of exactly 32 is a wall: it changes only
    // with flag 1 and only downwards, 32 - 5 = 27, while 33 is an ordinary cost. The delta counts
    // as a signed byte, so 0xF6 is -10 and takes 10 to 0.
    const Case cases[] = {
        {50, 20, 0, 63},  {5, -20, 0, 0},     {0, -1, 0, 0},      {0x85, 5, 0, 0x85},  {32, 5, 0, 32},
        {32, -5, 0, 32},  {32, -5, 1, 27},    {32, 5, 1, 32},     {0x45, 10, 0, 0x4F}, {0x45, -10, 0, 0x40},
        {10, 0xF6, 0, 0}, {10, 0x17F, 0, 63}, {0x7F, 1, 0, 0x7F}, {33, 5, 0, 38},
    };
    const MATH_tdst_Vector p = Centre(3, 4);
    for (const Case& c : cases)
    {
        Cell(3, 4) = c.before;
        GRID_gul_CostFlags = c.flags;
        EXPECT_EQ(GRID_AddCellCost(m_Grid, &p, c.delta), 1);
        EXPECT_EQ(Cell(3, 4), c.after) << int{c.before} << " + " << c.delta << " flags " << c.flags;
    }
    // One unit left of the origin, off the grid: the call still returns 1, just as it does for a
    // protected cell, so the result does not tell whether a cost changed.
    const MATH_tdst_Vector off{99.0f, 0.5f, 0.0f};
    EXPECT_EQ(GRID_AddCellCost(m_Grid, &off, 5), 1);
}

TEST_F(GridEditTest, RectanglesBelowTwoHundredCellsOnly)
{
    const MATH_tdst_Vector a = Centre(12, 1);
    const MATH_tdst_Vector b = Centre(3, 19); // 10 x 19, given corner to corner the other way round
    EXPECT_EQ(GRID_AddCostInRect(m_Grid, &a, &b, 7), 1);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (Cell(x, y))
            {
                ++changed;
                EXPECT_TRUE(x >= 3 && x <= 12 && y >= 1 && y <= 19) << x << "," << y;
                EXPECT_EQ(Cell(x, y), 7);
            }
    EXPECT_EQ(changed, 190);

    // Exactly 200 cells is already too many: the call returns 0 and both corners stay 0. The
    // columns 20 to 29 were not touched by the first rectangle.
    const MATH_tdst_Vector c = Centre(20, 0);
    const MATH_tdst_Vector d = Centre(29, 19); // 10 x 20
    EXPECT_EQ(GRID_AddCostInRect(m_Grid, &c, &d, 7), 0);
    EXPECT_EQ(Cell(20, 0), 0);
    EXPECT_EQ(Cell(29, 19), 0);
}

TEST_F(GridEditTest, FootprintsCoverTheCellsNearThePosition)
{
    MATH_tdst_Vector points[9];
    MATH_tdst_Vector centre = Centre(5, 5);
    EXPECT_EQ(GRID_SquareFootprint(m_Grid, &centre, 0.3f, points), 1);
    // Only 0.1 from the cell edges at x = 106 and y = 5, within the 0.3 given, so both neighbours
    // and the diagonal join in. The position's own cell comes first, then the x neighbour, and z
    // is not taken from the position.
    MATH_tdst_Vector corner{105.9f, 5.1f, 2.0f};
    ASSERT_EQ(GRID_SquareFootprint(m_Grid, &corner, 0.3f, points), 4);
    EXPECT_EQ(points[1].x, 106.5f);
    EXPECT_EQ(points[1].y, 5.5f);
    EXPECT_EQ(points[2].y, 4.5f);
    EXPECT_EQ(points[3].z, 0.0f);
    MATH_tdst_Vector side{105.5f, 5.9f, 0.0f};
    ASSERT_EQ(GRID_SquareFootprint(m_Grid, &side, 0.3f, points), 2);
    EXPECT_EQ(points[1].x, 105.5f);
    EXPECT_EQ(points[1].y, 6.5f);

    GRID_AddCostPattern(m_Grid, &centre, 2, 3);
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            EXPECT_EQ(Cell(x, y), 3);
    GRID_AddCostPattern(m_Grid, &centre, 2, -3);
    EXPECT_EQ(Cell(4, 4), 0);

    const MATH_tdst_Vector alongX{1.0f, 0.2f, 0.0f};
    GRID_AddCostAxis(m_Grid, &corner, 0, 4, &alongX); // 0.9 past the lower edge: the next cell
    EXPECT_EQ(Cell(5, 5), 4);
    EXPECT_EQ(Cell(6, 5), 4);
    EXPECT_EQ(Cell(4, 5), 0);
}

TEST_F(GridEditTest, SnapFindsTheFirstFreeNeighbour)
{
    MATH_tdst_Vector p{103.2f, 3.7f, 9.0f};
    EXPECT_EQ(GRID_SnapToFreeCell(m_Grid, &p), 1);
    EXPECT_EQ(p.x, 103.5f);
    EXPECT_EQ(p.y, 3.5f);
    EXPECT_EQ(p.z, 9.0f);

    // The first snap left p at the centre of cell (3, 3), so this blocks that cell and all eight
    // round it.
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            Cell(x, y) = 0x20;
    Cell(4, 2) = 0x1F; // (1, -1), the fourth tried
    EXPECT_EQ(GRID_SnapToFreeCell(m_Grid, &p), 1);
    EXPECT_EQ(p.x, 104.5f);
    EXPECT_EQ(p.y, 2.5f);
    Cell(4, 2) = 0x20;
    // The last snap moved p to cell (4, 2), so it has to be put back in the middle of the blocked
    // square.
    p = Centre(3, 3);
    EXPECT_EQ(GRID_SnapToFreeCell(m_Grid, &p), 0);

    // At the window's corner the neighbours outside are not taken.
    Cell(0, 0) = Cell(1, 0) = Cell(0, 1) = Cell(1, 1) = 0x20;
    p = Centre(0, 0);
    EXPECT_EQ(GRID_SnapToFreeCell(m_Grid, &p), 0);
}
} // namespace
