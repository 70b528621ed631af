// Path requests and the checks on the way: arrival distances, ladders and
// gap cells on a fixture grid, and the path-following step.
#include "CompanionBench.h"

#include "CompanionProcs.h"

namespace
{
using CompanionPaths = CompanionTest;

// Asks for a way from where she stands to the given point. The output starts at 1 so that the 0
// must have been written. It is 0 even when no way exists, as the walled case below shows, so
// callers have to read mi_NoPath to learn whether the search succeeded.
void Request(OBJ_tdst_GameObject* her, MATH_tdst_Vector to)
{
    float out = 1.0f;
    fn_RequestPath(her, &out, &to);
    EXPECT_EQ(out, 0.0f);
}

TEST_F(CompanionPaths, ATwoPointWayWalksToItsDestinationEnd)
{
    MakeGrid();
    // The request lies off centre in cell (3, 5), and the way ends at the cell's centre, (3.5,
    // 5.5).
    Request(m_Her, {3.7f, 5.2f, 0.0f});
    ASSERT_EQ(Int("mi_PathLength"), 2);
    // A way is stored from its end: point 0 is the destination, the last point is her own cell,
    // and the index counts down. With two points she already stands on point 1, so 0 is the next
    // one to reach.
    EXPECT_EQ(Int("mi_PathIndex"), 0);
    EXPECT_EQ(Int("mi_NoPath"), 0);
    EXPECT_VEC_NEAR(Vec("mv_PathTarget"), Vec("mv_Path", 0), 0.0f);
    EXPECT_VEC_NEAR(Vec("mv_Path", 0), (MATH_tdst_Vector{3.5f, 5.5f, 0.0f}), 1e-6f);
    EXPECT_VEC_NEAR(Vec("mv_PathStart"), (MATH_tdst_Vector{2.5f, 5.5f, 0.0f}), 1e-6f);
}

// The distance is chosen after the search, from two conditions together: the follow flag and a way
// that reaches the goal. A follow without a way therefore falls back to 0.5, the same as a plain
// go-to.
TEST_F(CompanionPaths, ArrivalDistanceIsTwoAndAHalfOnlyWhenAFollowedWayReachesItsGoal)
{
    struct Case
    {
        const char* Name;
        bool Follow;
        bool Walled;
        float Arrival;
        int32_t NoPath;
    };
    for (const Case& c : {Case{"follow", true, false, 2.5f, 0}, Case{"go to", false, false, 0.5f, 0},
                          Case{"follow, no way", true, true, 0.5f, 1}})
    {
        std::vector<Cost> walls;
        if (c.Walled)
            for (int y = 8; y <= 12; y++)
                for (int x = 8; x <= 12; x++)
                    if (y == 8 || y == 12 || x == 8 || x == 12)
                        walls.push_back({x, y, 0x20});
        GridShape shape;
        shape.Edge = 8;
        // Four blocks of 8 cells a side give 32 by 32 cells, with the window as large as the grid,
        // so both her cell and the whole ring lie inside it.
        shape.BlocksX = shape.BlocksY = shape.WindowWidth = shape.WindowHeight = 4;
        GridCells cells(shape);
        for (const Cost& w : walls)
            cells.At(w.X, w.Y) = w.Value;
        Make(cells);
        Int("mi_Flags") = c.Follow ? Companion_C_FlagFollow : 0;
        // A leftover index from an earlier way. The -1 expected below shows that a failed search
        // resets it, so she does not walk on along old points.
        Int("mi_PathIndex") = 5;
        Request(m_Her, {10.5f, 10.5f, 0.0f});
        EXPECT_EQ(Float("mf_ArrivalDistance"), c.Arrival) << c.Name;
        EXPECT_EQ(Int("mi_NoPath"), c.NoPath) << c.Name;
        if (c.NoPath)
        {
            EXPECT_EQ(Int("mi_PathIndex"), -1) << c.Name;
        }
        // The grid is taken out of use before it is freed, and then dropped from the list, so the
        // list holds no freed pointer when the next case makes its own.
        GRID_RemoveGrid(m_Grids.back(), 0);
        GRID_Free(m_Grids.back());
        m_Grids.pop_back();
    }
}

// Path points 0..5 over cells (1..6, 5) with the costs given.
class CompanionPathCells : public CompanionTest
{
protected:
    // Point i lies at the centre of cell (i + 1, 5), so a cost given for cell (3, 5) belongs to
    // point 2. Point 0 is the destination end, and walking runs from point 5 down to it.
    void Lay(std::initializer_list<Cost> costs)
    {
        MakeGrid(costs);
        for (uint32_t i = 0; i < 6; i++)
            Vec("mv_Path", i) = {1.5f + static_cast<float>(i), 5.5f, 0.0f};
        Int("mi_PathLength") = 6;
    }
};

TEST_F(CompanionPathCells, SkipGapPointsPassesOnlyExactGapCells)
{
    struct Case
    {
        const char* Name;
        uint8_t Cost1, Cost2;
        int32_t N;
        int32_t Expected;
    };
    // Looks down from the point below n for the first that is not a gap. Costs 1 and 2 belong to
    // points 1 and 2. With n = 3 and both at 16 it passes both and gives 0; with 17 at point 2 it
    // stops there, because only a cost of exactly 16 is passed. When n is 0 or 1 the answer is 0.
    for (const Case& c : {Case{"both gaps", 16, 16, 3, 0}, Case{"gap and more", 16, 17, 3, 2},
                          Case{"plain", 0, 0, 3, 2}, Case{"n is 0", 0, 0, 0, 0}, Case{"only point 0 below", 0, 0, 1, 0}})
    {
        Lay({{2, 5, c.Cost1}, {3, 5, c.Cost2}});
        // A value no case expects, so an output that was not written would fail.
        int32_t out = -5;
        fn_iSkipGapPoints(m_Her, &out, c.N);
        EXPECT_EQ(out, c.Expected) << c.Name;
        GRID_RemoveGrid(m_Grids.back(), 0);
        GRID_Free(m_Grids.back());
        m_Grids.pop_back();
    }
}

TEST_F(CompanionPathCells, LaddersJoinTheTwoSideBitsAndGapsCarryBitSixteen)
{
    struct Case
    {
        const char* Name;
        uint8_t Cost2, Cost3;
        int32_t Index;
        int32_t Ladder, Gap;
    };
    // The segment runs from the point at the index to the one below it, here 3 to 2. One end must
    // carry 2 and the other 4, in either order; the same bit twice is no ladder. For gaps, bit 16
    // of the point ahead is enough, so 17 counts here although the skip test above stops at it.
    // Index 0 and -1 have no segment left and give 0.
    for (const Case& c : {Case{"2 then 4", 4, 2, 3, 1, 0}, Case{"4 then 2", 2, 4, 3, 1, 0},
                          Case{"same side", 2, 2, 3, 0, 0}, Case{"index 0", 4, 2, 0, 0, 0},
                          Case{"gap ahead", 17, 0, 3, 0, 1}, Case{"no way", 4, 2, -1, 0, 0}})
    {
        Lay({{3, 5, c.Cost2}, {4, 5, c.Cost3}});
        Int("mi_PathIndex") = c.Index;
        int32_t ladder = -1, gap = -1;
        fn_bIsLadderOnSegment(m_Her, &ladder);
        fn_bIsGapOnSegment(m_Her, &gap);
        EXPECT_EQ(ladder, c.Ladder) << c.Name;
        EXPECT_EQ(gap, c.Gap) << c.Name;
        GRID_RemoveGrid(m_Grids.back(), 0);
        GRID_Free(m_Grids.back());
        m_Grids.pop_back();
    }
}

TEST_F(CompanionPathCells, FollowingRenewsTheWayAtEachPointExceptBeforeALadder)
{
    // Point 1 gets 2 and point 0 gets 4, so the last segment is a ladder.
    Lay({{2, 5, 2}, {1, 5, 4}});
    Obj("mo_GoToTarget") = m_Hero;
    Float("mf_ArrivalDistance") = 0.5f;
    Int("mi_Flags") = Companion_C_FlagFollow;
    Int("mi_PathIndex") = 2; // at (3.5, 5.5); the next segment, 1 to 0, is a ladder
    Vec("mv_Position") = {3.4f, 5.5f, 0.0f};
    fn_FollowPath(m_Her, 0);
    EXPECT_EQ(Int("mi_PathIndex"), 1) << "stepped on, no new way";
    // The length of 6 is the laid way, which proves that no search ran. A new way here could
    // replace the ladder segment just as she is about to climb it.
    EXPECT_EQ(Int("mi_PathLength"), 6);

    Int("mi_PathIndex") = 4;
    Vec("mv_Position") = {5.6f, 5.5f, 0.0f};
    fn_FollowPath(m_Her, 0);
    // Cells 2 to 20 make 19 points. The search starts at the cell where she was placed, not at the
    // mv_Position set above, which only serves the check for reaching a point.
    EXPECT_EQ(Int("mi_PathLength"), 19) << "a new way from (2, 5) to the hero at (20, 5)";
}

TEST_F(CompanionPathCells, ArrivalIsMeasuredAtThePointHeightToTheDestinationEnd)
{
    Lay({});
    Obj("mo_GoToTarget") = m_Hero;
    Float("mf_ArrivalDistance") = 0.5f;
    Int("mi_PathIndex") = 1;
    // Point 1, the next one, is 0.6 away and out of reach, while the destination is within 0.5.
    // She arrives without touching point 1, and the 3.0 of height does not count.
    Vec("mv_Position") = {1.9f, 5.5f, 3.0f}; // 0.4 from point 0 horizontally, far above
    fn_FollowPath(m_Her, 0);
    EXPECT_EQ(Int("mi_PathIndex"), -1);
    EXPECT_TRUE(Int("mi_Flags") & Companion_C_FlagArrived);

    Int("mi_Flags") = 0;
    // She is still within the arrival distance, so only this flag keeps the arrived bit from being
    // set again.
    Int("mi_NoPath") = 1;
    fn_FollowPath(m_Her, 0);
    EXPECT_EQ(Int("mi_Flags"), 0) << "no way: nothing changes";
}
} // namespace
