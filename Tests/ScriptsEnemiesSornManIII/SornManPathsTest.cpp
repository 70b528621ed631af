// Path thinning and search, the way out of wall cells, the delayed
// teleport request and the engagement of the nearest actor.
#include "SornManIIIBench.h"

#include "AIfunctions_ai.h"

#include <cmath>

namespace
{
class SornManPaths : public SornManIII
{
protected:
    void SetUp() override
    {
        SornManIII::SetUp();
        m_Global = m_Bench->Plain(SornMan_C_GlobalKey);
        AI_gul_WorldLoadCounter++;
    }
    // Gives a reference into the object's own mv_Path, so tests both lay out points and read the
    // result through it.
    static MATH_tdst_Vector& P(OBJ_tdst_GameObject* sm, uint32_t i) { return V<MATH_tdst_Vector>(sm, "mv_Path", i); }
    OBJ_tdst_GameObject* m_Global = nullptr;
};

TEST_F(SornManPaths, ThinningKeepsTheEndsAndEveryTurnIncludingTheLastCorner)
{
    struct Case
    {
        const char* Name;
        std::vector<MATH_tdst_Vector> In;
        std::vector<MATH_tdst_Vector> Kept;
    };
    const Case cases[] = {
        {"straight four", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {3, 0, 0}}},
        {"straight three", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
        // The corner at the point before the last is kept: cutting it would
        // lead from P1 straight to P3, through the wall inside the bend.
        {"corner before the end", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}},
        {"corner in three", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"one point", {{4, 4, 0}}, {{4, 4, 0}}},
    };
    OBJ_tdst_GameObject* sm = SornMan();
    for (const Case& c : cases)
    {
        // Points left by a longer earlier case stay behind the new ones, so the count passed in is
        // what bounds the path.
        for (uint32_t i = 0; i < c.In.size(); i++)
            P(sm, i) = c.In[i];
        // The result is the index of the last kept point, not a count: four points in a line keep
        // two and give 1.
        const int32_t last = fn_SimplifyPath(sm, static_cast<int32_t>(c.In.size()));
        ASSERT_EQ(last, static_cast<int32_t>(c.Kept.size()) - 1) << c.Name;
        for (uint32_t i = 0; i < c.Kept.size(); i++)
        {
            EXPECT_EQ(P(sm, i).x, c.Kept[i].x) << c.Name << " point " << i;
            EXPECT_EQ(P(sm, i).y, c.Kept[i].y) << c.Name << " point " << i;
        }
    }
    // A count below one comes back unchanged.
    EXPECT_EQ(fn_SimplifyPath(sm, -3), -3);
}

TEST_F(SornManPaths, SearchInTheOwnCellKeepsThePathAndAnUnreachableOneAsksForATeleport)
{
    // The goal cell (12, 5) walled in all round.
    MakeGrid({{11, 4, 0x20}, {12, 4, 0x20}, {13, 4, 0x20}, {11, 5, 0x20}, {13, 5, 0x20}, {11, 6, 0x20},
              {12, 6, 0x20}, {13, 6, 0x20}});
    OBJ_tdst_GameObject* sm = SornMan({9.2f, 5.4f, 0});
    Int(sm, "mi_PathIndex") = 3;
    P(sm, 0) = {1, 2, 0};
    // Start (9.2, 5.4) and goal (9.8, 5.9) both lie in cell (9, 5), so no search is made and the
    // index 3 and the old first point must survive.
    MATH_tdst_Vector dest = {9.8f, 5.9f, 0};
    fn_ComputePath(sm, &dest);
    EXPECT_EQ(Int(sm, "mi_PathIndex"), 3);
    EXPECT_EQ(P(sm, 0).x, 1.0f);

    // The teleport request is expected only with these set: the ability, presence 2 and the combat
    // move state on track 2.
    Int(sm, "mb_CanTeleport") = 1;
    Int(sm, "mi_Presence") = 2;
    fix::ScriptBench::SetTrack(sm, 2, SornMan_C_Key_st_SornMan_CombatMove);
    dest = {12.3f, 5.2f, 0};
    fn_ComputePath(sm, &dest);
    // No way was found, so the path is the goal alone at index 0, moved to its cell's centre:
    // (12.3, 5.2) becomes (12.5, 5.5).
    EXPECT_EQ(Int(sm, "mi_PathIndex"), 0);
    EXPECT_EQ(P(sm, 0).x, 12.5f);
    EXPECT_EQ(P(sm, 0).y, 5.5f);
    EXPECT_EQ(Int(sm, "mb_TeleportRequested"), 1);
    EXPECT_EQ(Float(sm, "mf_TeleportRequestTime"), 100.0f);
}

TEST_F(SornManPaths, ALongWayIsThinnedAndItsIndexStaysInThePath)
{
    // A wall across the way with a gap at its top: the way bends there.
    std::initializer_list<Cost> wall = {{15, 2, 0x20}, {15, 3, 0x20}, {15, 4, 0x20}, {15, 5, 0x20}, {15, 6, 0x20},
                                        {15, 7, 0x20}, {15, 8, 0x20}, {15, 9, 0x20}};
    MakeGrid(wall);
    OBJ_tdst_GameObject* sm = SornMan({3.5f, 5.5f, 0});
    MATH_tdst_Vector dest = {28.5f, 5.5f, 0};
    fn_ComputePath(sm, &dest);
    const int32_t index = Int(sm, "mi_PathIndex");
    // An index of at least 1 means two points or more, so the loop below has a leg to test.
    ASSERT_GE(index, 1);
    EXPECT_LE(index, 99);
    // Every leg between kept points is free of walls.
    for (int32_t i = 0; i < index; i++)
    {
        const MATH_tdst_Vector a = P(sm, static_cast<uint32_t>(i)), b = P(sm, static_cast<uint32_t>(i + 1));
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            EXPECT_NE(CellCost(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t), 0x20) << "leg " << i << " at " << t;
    }
    // Point 0 is the goal, so the points run back from it and the highest index lies at the start.
    EXPECT_EQ(P(sm, 0).x, 28.5f);
}

TEST_F(SornManPaths, AnActorInAWallCellStepsOutOnItsOwnSide)
{
    MakeGrid({{10, 10, 0x20}});
    OBJ_tdst_GameObject* sm = SornMan({10.2f, 10.6f, 0});
    fn_KeepOffGridWalls(sm);
    MATH_tdst_Vector p{};
    AI_OBJGetPos(sm, &p);
    // d = centre - position = (0.3, -0.1): moved to centre - d x 0.50005 / 0.3.
    EXPECT_NEAR(p.x, 10.5f - 0.50005f, 1e-5f);
    // The scale is 0.50005 / 0.3, about 1.667, so x lands on 9.99995, just past the cell's border,
    // and y on about 10.667. Scaling by the larger part of d leaves by the nearest side and keeps
    // the direction.
    EXPECT_NEAR(p.y, 10.5f + 0.1f * 0.50005f / 0.3f, 1e-5f);
    EXPECT_EQ(Vec(sm, "mv_LastValidPos").x, p.x);
    EXPECT_NE(CellCost(p.x, p.y), 0x20);

    // On the centre itself there is no side to leave by: the probes find
    // the way out behind the sight, and nothing is divided by zero.
    const MATH_tdst_Vector centre = {10.5f, 10.5f, 0};
    AI_OBJSetPos(sm, &centre);
    fn_KeepOffGridWalls(sm);
    AI_OBJGetPos(sm, &p);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(p.x, 10.5f);
    EXPECT_NE(CellCost(p.x, p.y), 0x20);
    // The bound is just over half the diagonal of a unit cell, about 0.7071, so the step ends
    // close to the cell it left.
    EXPECT_LT(p.y - 10.5f, 0.7073f);
}

TEST_F(SornManPaths, ATeleportWaitsForTheScriptedPathToEnd)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mb_CanTeleport") = 1;
    Int(sm, "mi_Presence") = 2;
    W().ScriptedPath = true;
    fn_RequestTeleport(sm);
    EXPECT_EQ(Int(sm, "mb_TeleportRequested"), 0) << "refused during a scripted path";

    W().ScriptedPath = false;
    fn_RequestTeleport(sm);
    ASSERT_EQ(Int(sm, "mb_TeleportRequested"), 1);
    W().ScriptedPath = true;
    // The request was made at 100 s, so 11 s have passed and the wait of 10 s is over; only the
    // scripted path holds the teleport back.
    SetClock(111.0f, 1.0f / 60.0f);
    fn_UpdateTeleportRequest(sm);
    EXPECT_TRUE(W().Requests.empty());
    EXPECT_EQ(Float(sm, "mf_TeleportRequestTime"), 111.0f) << "the wait starts again";

    W().ScriptedPath = false;
    SetClock(120.0f, 1.0f / 60.0f);
    fn_UpdateTeleportRequest(sm);
    EXPECT_TRUE(W().Requests.empty()) << "10 s without a target, 9 s passed";
    // Counted from the restart at 111 s, 121 is exactly 10 s, and the limit is inclusive.
    SetClock(121.0f, 1.0f / 60.0f);
    fn_UpdateTeleportRequest(sm);
    ASSERT_EQ(W().Requests.size(), 1u);
    // Code 94, with restart and isId both set. Once sent, the request is cleared so that it is not
    // sent again.
    EXPECT_EQ(W().Requests[0], (std::vector<int32_t>{94, 1, 1}));
    EXPECT_EQ(Int(sm, "mb_TeleportRequested"), 0);
    EXPECT_EQ(Float(sm, "mf_TeleportRequestTime"), 0.0f);
}

TEST_F(SornManPaths, EngagingTheNearestActorAnswersWhetherItWasEngaged)
{
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* other = SornMan({3, 0, 0});
    Float(sm, "mf_HoldRange") = 5.0f;
    W().Nearest = other;
    // The refused registration comes first, while track 4 is still empty, so the null checked
    // below shows that a failed engagement starts nothing there.
    W().Registers = 0;
    EXPECT_EQ(fn_bEngageNearestActor(sm, nullptr), 0) << "the attacker list is full";
    EXPECT_EQ(fix::ScriptBench::Instance(sm)->apst_Tracks[4].Get(), nullptr);
    W().Registers = 1;
    // The double still names this actor as the nearest and registration would succeed, so the 0
    // comes from the exclusion.
    EXPECT_EQ(fn_bEngageNearestActor(sm, other), 0) << "the object given is left out";
    EXPECT_EQ(fn_bEngageNearestActor(sm, nullptr), 1);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_OrderTarget").Get(), other);
    // The other actor stands at x 3: a hold range of 5 takes it in, and 2 does not.
    Float(sm, "mf_HoldRange") = 2.0f;
    EXPECT_EQ(fn_bEngageNearestActor(sm, nullptr), 0) << "beyond the hold range";
}
TEST_F(SornManPaths, AWalledWayAheadStrafesToTheFreeSideOnce)
{
    // The walls fill the cell ahead, (10, 9), and the one on the left, (11, 10), which leaves the
    // right side as the free one.
    MakeGrid({{10, 9, 0x20}, {11, 10, 0x20}});
    OBJ_tdst_GameObject* sm = SornMan({10.5f, 10.5f, 0});
    Aim(sm, m_Hero, {10.5f, 8.5f, 0});
    Vec(sm, "mv_SlotPoint") = {10.5f, 8.0f, 0};
    fn_UpdatePositionAndCells(sm);
    ASSERT_EQ(Int(sm, "mi_CellAhead"), 0x20);
    ASSERT_EQ(Int(sm, "mi_CellLeft"), 0x20); // +x is the left of a sight along -y
    // The double refuses by default, and the side step below is asked for with engagement allowed.
    W().CanEngage = true;
    fn_UpdateSideStep(sm);
    EXPECT_TRUE(Logged("AI Action Request: Strafe Right"));
    EXPECT_EQ(Int(sm, "mi_ForcedStep"), 1);
    const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(sm);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, 9345);
    EXPECT_EQ(box[0].i_Id, 6235);
    // The goal of the step is one cell to the right, from x 10.5 to 9.5, while the second vector
    // keeps the sight along -y, toward the hero.
    EXPECT_NEAR(box[0].st_VectorA.x, 9.5f, 1e-5f);
    EXPECT_NEAR(box[0].st_VectorB.y, -1.0f, 1e-5f);

    // Stepping already: no second request until the path is used up.
    fn_UpdateSideStep(sm);
    EXPECT_EQ(fix::ScriptBench::Messages(sm).size(), 1u);
}
} // namespace
