#include "GridTestSupport.h"

#include "AIobject.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float Far = 1000.0f;

class GridPathTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        m_Object = OBJ_GameObject_Create(0);
        SetSight(0.0f, 0.0f);
    }
    void TearDown() override
    {
        AI_gapst_MainActors[1] = nullptr;
        OBJ_GameObject_Remove(m_Object, 0);
        GridTest::TearDown();
    }
    // The sight is the object's y axis reversed.
    void SetSight(float x, float y) { OBJ_pst_GetGlobalMatrix(m_Object)->st_Y = {-x, -y, 0.0f}; }

    static GridShape Square(int edge, int blocks)
    {
        GridShape s;
        s.Edge = edge;
        s.BlocksX = s.BlocksY = s.WindowWidth = s.WindowHeight = blocks;
        return s;
    }

    int Way(GRID_tdst_Grid* g, MATH_tdst_Vector from, MATH_tdst_Vector to, int radius = 100, int maxPoints = 500,
            float maxDistance = Far)
    {
        return GRID_ShortWay(m_Object, g, g, &from, &to, m_Way, 0, 0, maxDistance, radius, maxPoints);
    }

    static void ExpectAllWorkCellsUntouched(const GRID_tdst_Grid* g)
    {
        const int n = GRID_WindowCellsX(g) * GRID_WindowCellsY(g);
        int touched = 0;
        for (int i = 0; i < n; ++i)
            touched += g->pst_Work.Get()[i].uc_State != 0;
        EXPECT_EQ(touched, 0);
    }

    // Window cell of way point i.
    int X(int i) const { return static_cast<int>(std::floor(m_Way[i].x)); }
    int Y(int i) const { return static_cast<int>(std::floor(m_Way[i].y)); }

    OBJ_tdst_GameObject* m_Object = nullptr;
    MATH_tdst_Vector m_Way[2048];
};

TEST_F(GridPathTest, SameCellGivesOnePointEvenWithoutRoom)
{
    GridShape shape = Square(8, 4);
    shape.Height = 3.0f;
    GRID_tdst_Grid* g = Make(GridCells(shape));
    EXPECT_EQ(Way(g, At(3.2f, 3.2f), At(3.7f, 3.9f), 100, 0), 1);
    EXPECT_EQ(m_Way[0].x, 3.5f);
    EXPECT_EQ(m_Way[0].y, 3.5f);
    EXPECT_EQ(m_Way[0].z, 3.0f);
}

TEST_F(GridPathTest, StartsOffTheGridOrWindowAndZeroRadiusFindNothing)
{
    GridShape shape = Square(8, 4);
    shape.WindowWidth = 2; // cells 0 to 15 of 32
    GRID_tdst_Grid* g = Make(GridCells(shape));
    EXPECT_EQ(Way(g, At(-0.5f, 3.5f), At(3.5f, 3.5f)), 0);
    EXPECT_EQ(Way(g, At(20.5f, 3.5f), At(3.5f, 3.5f)), 0);
    EXPECT_EQ(Way(g, At(3.5f, 3.5f), At(5.5f, 3.5f), 0), 0);
    EXPECT_EQ(Way(g, At(3.5f, 3.5f), At(5.5f, 3.5f), 2), 3);
    ExpectAllWorkCellsUntouched(g);
}

TEST_F(GridPathTest, BlockedGoalMovesToItsFirstFreeNeighbour)
{
    GridCells cells(Square(8, 4));
    for (int y = 9; y <= 11; ++y)
        for (int x = 9; x <= 11; ++x)
            cells.At(x, y) = 0x20;
    cells.At(10, 9) = 0; // (0, -1) of the goal
    cells.At(11, 10) = 0;
    GRID_tdst_Grid* g = Make(cells);
    const int n = Way(g, At(10.5f, 2.5f), At(10.5f, 10.5f));
    ASSERT_GT(n, 0);
    EXPECT_EQ(X(0), 10);
    EXPECT_EQ(Y(0), 9);

    cells.At(10, 9) = cells.At(11, 10) = 0x20;
    GRID_tdst_Grid* walled = Make(cells);
    EXPECT_EQ(Way(walled, At(10.5f, 2.5f), At(10.5f, 10.5f)), 0);
    ExpectAllWorkCellsUntouched(walled);
}

TEST_F(GridPathTest, LongWaysKeepThePointsNearestTheStart)
{
    GridCells cells(Square(8, 4));
    for (int x = 0; x < 32; ++x)
        cells.At(x, 4) = cells.At(x, 6) = 0x20; // a corridor along row 5
    GRID_tdst_Grid* g = Make(cells);
    ASSERT_EQ(Way(g, At(1.5f, 5.5f), At(30.5f, 5.5f)), 30);
    EXPECT_EQ(X(0), 30);
    EXPECT_EQ(X(29), 1);
    ASSERT_EQ(Way(g, At(1.5f, 5.5f), At(30.5f, 5.5f), 100, 10), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(X(i), 10 - i);
        EXPECT_EQ(Y(i), 5);
    }
    ExpectAllWorkCellsUntouched(g);
}

TEST_F(GridPathTest, FarTargetsAreCutAtTheMaximumDistance)
{
    GRID_tdst_Grid* g = Make(GridCells(Square(8, 4)));
    const int n = Way(g, At(2.5f, 2.5f), At(62.5f, 82.5f), 100, 500, 10.0f);
    ASSERT_GT(n, 0);
    EXPECT_EQ(X(0), 8); // 10 units along (0.6, 0.8)
    EXPECT_EQ(Y(0), 10);
    EXPECT_EQ(X(n - 1), 2);
}

TEST_F(GridPathTest, NoDiagonalSlipsBetweenTwoBlockedCells)
{
    GridCells cells(Square(8, 4));
    cells.At(6, 5) = cells.At(5, 6) = 0x20;
    GRID_tdst_Grid* g = Make(cells);
    const int n = Way(g, At(5.5f, 5.5f), At(6.5f, 6.5f));
    ASSERT_GT(n, 2);
    for (int i = 0; i + 1 < n; ++i)
        if (X(i) != X(i + 1) && Y(i) != Y(i + 1))
        {
            EXPECT_FALSE(GRID_GetWindowCell(g, X(i), Y(i + 1)) & 0x20) << i;
            EXPECT_FALSE(GRID_GetWindowCell(g, X(i + 1), Y(i)) & 0x20) << i;
        }
}

// A wall cell between start and goal, no sight: the ways round either side
// cost the same at every step. The right side's (1, 0) enters the open list
// before the left side's (-1, 0) and wins each tie, so the goal gets its
// parent from the right.
TEST_F(GridPathTest, EqualCostsTakeTheEarlierOpenEntry)
{
    GridCells cells(Square(8, 4));
    cells.At(10, 11) = 0x20;
    GRID_tdst_Grid* g = Make(cells);
    ASSERT_EQ(Way(g, At(10.5f, 10.5f), At(10.5f, 12.5f)), 5);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(X(i), 11) << i;
}

// A goal 495 cells away down a wide hall: the search closes its 2000 cells
// first, gives up, and leaves every record untouched.
TEST_F(GridPathTest, SearchLimitsStopCleanly)
{
    GridShape shape = Square(16, 2);
    shape.BlocksX = shape.WindowWidth = 32;
    GRID_tdst_Grid* g = Make(GridCells(shape));
    EXPECT_EQ(Way(g, At(5.5f, 16.5f), At(500.5f, 16.5f), 1000, 1000), 0);
    ExpectAllWorkCellsUntouched(g);
    EXPECT_EQ(Way(g, At(5.5f, 16.5f), At(25.5f, 16.5f), 1000, 1000), 21);
    ExpectAllWorkCellsUntouched(g);
}

TEST_F(GridPathTest, TrimDropsEndPointsInOpenSpace)
{
    GridCells cells(Square(8, 4));
    cells.At(6, 11) = 0x20;
    GRID_tdst_Grid* g = Make(cells);
    MATH_tdst_Vector way[6];
    for (int i = 0; i < 6; ++i)
        way[i] = At(5.5f, 5.5f + static_cast<float>(i));
    // The last point (cell y 10) touches the wall at (6, 11): nothing goes.
    EXPECT_EQ(GRID_TrimWay(g, g, way, 6), 6);
    // A wall at (6, 6) touches points 0 to 2: the last three go.
    cells.At(6, 11) = 0;
    cells.At(6, 6) = 0x20;
    GRID_tdst_Grid* h = Make(cells);
    EXPECT_EQ(GRID_TrimWay(h, h, way, 6), 3);
    MATH_tdst_Vector edge[1] = {At(0.5f, 5.5f)}; // a neighbour outside the window
    EXPECT_EQ(GRID_TrimWay(h, h, edge, 1), 1);
}

// Anyone but the companion searches the start grid with the second grid's
// walls as well; the start grid's walls give way at its link cells.
TEST_F(GridPathTest, ASecondGridBlocksAndLinkCellsPassTheFirstGridsWalls)
{
    GridCells open(Square(8, 4));
    GridCells wall(Square(8, 4)), linkWall(Square(8, 4)), goalWall(Square(8, 4));
    for (int y = 0; y < 32; ++y)
    {
        wall.At(8, y) = 0x20;
        linkWall.At(8, y) = 0x20 | 0x04;
    }
    goalWall.At(14, 5) = 0x20;
    GRID_tdst_Grid* free = Make(open);
    GRID_tdst_Grid* walled = Make(wall);
    GRID_tdst_Grid* linked = Make(linkWall);
    GRID_tdst_Grid* goalBlocked = Make(goalWall);
    const struct
    {
        const char* what;
        GRID_tdst_Grid *grid, *second;
        int points, goalX, goalY;
    } cases[] = {
        {"one grid", free, free, 13, 14, 5},
        {"the second grid's wall", free, walled, 0, 0, 0},
        {"link cells in the grid's wall", linked, free, 13, 14, 5},
        {"link cells with one grid", linked, linked, 0, 0, 0},
        {"a goal blocked in the second grid", free, goalBlocked, 13, 14, 4},
    };
    const MATH_tdst_Vector from = At(2.5f, 5.5f), to = At(14.5f, 5.5f);
    for (const auto& c : cases)
    {
        const int n = GRID_ShortWay(m_Object, c.grid, c.second, &from, &to, m_Way, 0, 0, Far, 100, 500);
        EXPECT_EQ(n, c.points) << c.what;
        if (n > 0)
        {
            EXPECT_EQ(X(0), c.goalX) << c.what;
            EXPECT_EQ(Y(0), c.goalY) << c.what;
        }
        ExpectAllWorkCellsUntouched(c.grid);
    }
}

// Two grids over the same cells, joined by a link cell on each.
class GridLinkTest : public GridPathTest
{
protected:
    void SetUp() override
    {
        GridPathTest::SetUp();
        GridShape upper = Square(8, 4);
        upper.Height = 2.0f;
        GridCells a(upper);
        a.At(10, 5) = 0x04; // static, code 4: the higher grid's link
        GridCells b(Square(8, 4));
        b.At(11, 5) = 0x02;
        m_A = Make(a);
        m_B = Make(b);
        AI_gapst_MainActors[1] = m_Object;
    }
    int Way2(MATH_tdst_Vector from, MATH_tdst_Vector to, int radius, int maxPoints, float maxDistance = 30.0f)
    {
        return GRID_ShortWay(m_Object, m_A, m_B, &from, &to, m_Way, 0, 0, maxDistance, radius, maxPoints);
    }
    GRID_tdst_Grid* m_A = nullptr;
    GRID_tdst_Grid* m_B = nullptr;
};

TEST_F(GridLinkTest, CompanionWaysJoinTheTwoGridsAtTheirLinks)
{
    // The second leg searches within what the first left of the radius:
    // 20 - 10 covers its 8 cells.
    ASSERT_EQ(Way2(At(2.5f, 5.5f, 2.0f), At(20.5f, 5.5f), 20, 100), 19);
    EXPECT_EQ(X(0), 20);
    EXPECT_EQ(m_Way[0].z, 0.0f);
    EXPECT_EQ(X(9), 11);
    EXPECT_EQ(X(10), 10);
    EXPECT_EQ(m_Way[10].z, 2.0f);
    EXPECT_EQ(X(18), 2);
    ExpectAllWorkCellsUntouched(m_A);
    ExpectAllWorkCellsUntouched(m_B);

    // Points left for the start grid's leg: 15 - 10.
    ASSERT_EQ(Way2(At(2.5f, 5.5f, 2.0f), At(20.5f, 5.5f), 20, 15), 15);
    EXPECT_EQ(X(10), 6);
    EXPECT_EQ(X(14), 2);

    // A distance of 15 leaves the second leg 5 of the 8 to its link: it
    // stops 5 from the start.
    ASSERT_EQ(Way2(At(2.5f, 5.5f, 2.0f), At(20.5f, 5.5f), 20, 100, 15.0f), 16);
    EXPECT_EQ(X(9), 11);
    EXPECT_EQ(X(10), 7);
    EXPECT_EQ(X(15), 2);

    // Anyone else searches the start grid alone.
    AI_gapst_MainActors[1] = nullptr;
    EXPECT_EQ(Way2(At(2.5f, 5.5f, 2.0f), At(20.5f, 5.5f), 20, 100), 19);
    EXPECT_EQ(m_Way[0].z, 2.0f);
}

TEST_F(GridLinkTest, WithoutLinkPairsTheLongerSingleGridWayIsKept)
{
    GridCells a(Square(8, 4));
    for (int y = 0; y < 20; ++y)
        a.At(8, y) = 0x20; // the start grid's way goes round a wall
    GRID_tdst_Grid* detour = Make(a);
    MATH_tdst_Vector from = At(2.5f, 5.5f);
    MATH_tdst_Vector to = At(14.5f, 5.5f);
    const int alone = GRID_ShortWay(m_Object, detour, detour, &from, &to, m_Way, 0, 0, Far, 100, 500);
    const int straight = GRID_ShortWay(m_Object, m_B, m_B, &from, &to, m_Way, 0, 0, Far, 100, 500);
    ASSERT_GT(alone, straight);
    EXPECT_EQ(GRID_ShortWay(m_Object, detour, m_B, &from, &to, m_Way, 0, 0, Far, 100, 500), alone);
    EXPECT_EQ(GRID_ShortWay(m_Object, m_B, detour, &from, &to, m_Way, 0, 0, Far, 100, 500), alone);
}
} // namespace
