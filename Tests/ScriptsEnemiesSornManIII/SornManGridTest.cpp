// The SornMan's own grid cell, the best place for a target and the free
// place on the way between two points.
#include "SornManIIIBench.h"

#include <cmath>

namespace
{
using SornManGrid = SornManIII;

TEST_F(SornManGrid, OwnCellIsMarkedAndGivenBackButAWallCellIsNeverMarked)
{
    MakeGrid({{9, 5, 0x20}});
    OBJ_tdst_GameObject* sm = SornMan({5.3f, 5.6f, 0});
    Int(sm, "mb_UseGrid") = 1;
    fn_UpdateOwnGridCell(sm);
    EXPECT_EQ(CellCost(5.5f, 5.5f), 32);
    EXPECT_EQ(Int(sm, "mi_MarkedCellCost"), 0);
    EXPECT_EQ(Int(sm, "mb_CellMarked"), 1);
    EXPECT_EQ(Vec(sm, "mv_MarkedCell").x, 5.5f);

    // Unmarked for a search, marked again after it.
    fn_UnmarkOwnGridCell(sm);
    EXPECT_EQ(CellCost(5.5f, 5.5f), 0);
    fn_MarkOwnGridCell(sm);
    EXPECT_EQ(CellCost(5.5f, 5.5f), 32);

    // Moving on gives the old cell back; standing in a wall marks nothing.
    Vec(sm, "mv_Pos") = {9.5f, 5.5f, 0};
    fn_UpdateOwnGridCell(sm);
    EXPECT_EQ(CellCost(5.5f, 5.5f), 0);
    EXPECT_EQ(CellCost(9.5f, 5.5f), 0x20);
    EXPECT_EQ(Int(sm, "mb_CellMarked"), 0);
    fn_MarkOwnGridCell(sm);
    EXPECT_EQ(CellCost(9.5f, 5.5f), 0x20);
}

TEST_F(SornManGrid, FreeWayEndsShortOfTheGoalAndABlockedWaySearchesSideRows)
{
    MakeGrid({{10, 12, 0x20}, {10, 8, 16}, {10, 11, 0x18}});
    OBJ_tdst_GameObject* sm = SornMan({2.5f, 2.5f, 0});

    // Free all along: the last sample before the goal, within 0.9 of it.
    MATH_tdst_Vector from = {2.5f, 2.5f, 0}, to = {2.5f, 8.5f, 0};
    MATH_tdst_Vector p = fn_FindFreePlaceToward(sm, 25.0f, &from, &to);
    const float left = to.y - p.y;
    EXPECT_GT(left, 0.0f);
    EXPECT_LE(left, 0.9f);
    EXPECT_EQ(p.x, 2.5f);

    // Blocked by a cost of 16 on the way: row 0 yields nothing (the goal
    // itself, a wall), row 1 gives to - d + s (d along the way, s = d x z):
    // of the two farthest candidates the one with the lowest k.
    from = {10.5f, 4.5f, 0};
    to = {10.5f, 12.5f, 0};
    p = fn_FindFreePlaceToward(sm, 25.0f, &from, &to);
    // d = (0, 1, 0), s = (1, 0, 0): k = -1 gives to - d + s.
    EXPECT_NEAR(p.x, 11.5f, 1e-5f);
    EXPECT_NEAR(p.y, 11.5f, 1e-5f);

    // The same point twice: one sample, no division by a zero way.
    from = to = {3.5f, 3.5f, 0};
    p = fn_FindFreePlaceToward(sm, 25.0f, &from, &to);
    EXPECT_EQ(p.x, 3.5f);
    EXPECT_EQ(p.y, 3.5f);
}
TEST_F(SornManGrid, ABestPlaceOnAWallTakesTheFirstFreeNeighbourInOrder)
{
    // Walled on its four sides: the first diagonal, (1, 1), is taken.
    MakeGrid({{10, 10, 0x20}, {10, 11, 0x20}, {10, 9, 0x20}, {11, 10, 0x20}, {9, 10, 0x20}, {20, 20, 0x20},
              {20, 21, 0x20}, {20, 19, 0x20}, {21, 20, 0x20}, {19, 20, 0x20}, {21, 21, 0x20}, {19, 19, 0x20},
              {19, 21, 0x20}, {21, 19, 0x20}});
    OBJ_tdst_GameObject* sm = SornMan({2.5f, 2.5f, 0});
    OBJ_tdst_GameObject* post = m_Bench->Plain(m_NextKey++);
    const MATH_tdst_Vector at = {10.5f, 10.5f, 0};
    AI_OBJSetPos(post, &at);
    MATH_tdst_Vector p = fn_GetBestTargetPosition(sm, post);
    EXPECT_EQ(p.x, 11.5f);
    EXPECT_EQ(p.y, 11.5f);

    // Walled all round: reported, and the place kept.
    const MATH_tdst_Vector shut = {20.5f, 20.5f, 0};
    AI_OBJSetPos(post, &shut);
    p = fn_GetBestTargetPosition(sm, post);
    EXPECT_EQ(p.x, 20.5f);
    EXPECT_TRUE(Logged("AI Error: Cannot find anyplace Where to place the actor"));

    // With a target the formation place wins, without any wall test.
    Aim(sm, m_Hero, {5, 5, 0});
    Vec(sm, "mv_SlotPoint") = {10.5f, 10.5f, 0};
    p = fn_GetBestTargetPosition(sm, nullptr);
    EXPECT_EQ(p.x, 10.5f);
}
} // namespace
