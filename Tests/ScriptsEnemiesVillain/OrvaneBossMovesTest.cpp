// The copy's action states, its path to the target and its steering.
#include "VillainBench.h"

#include <cmath>

namespace
{
using OrvaneBossMoves = VillainBench;

std::vector<AI_tdst_Message> Reports(OBJ_tdst_GameObject* c)
{
    return fix::ScriptBench::Messages(c);
}

TEST_F(OrvaneBossMoves, ApproachIsDoneOnlyStrictlyBetweenZeroAndNine)
{
    struct Case
    {
        float distance;
        bool done;
    };
    for (const Case k : {Case{0.0f, false}, Case{2.0f, true}, Case{2.999f, true}, Case{3.0f, false}})
    {
        Place(m_Hero, {k.distance, 0, 0});
        OBJ_tdst_GameObject* c = Copy();
        Int(c, "mi_ObstacleMask") = 0x100;
        Float(c, "mf_MaskTime") = 99.5f; // fresh: the line is clear
        Int(c, "mi_Step") = 2;
        Run(c, st_OrvaneBoss_Approach);
        const std::vector<AI_tdst_Message> box = Reports(c);
        const bool finished = !box.empty() && box.back().i_Type == 10002 && box.back().i_Id == 100003;
        EXPECT_EQ(finished, k.done) << k.distance;
        EXPECT_EQ(Int(c, "mi_Step"), k.done ? 2 : 3) << k.distance;
    }
}

TEST_F(OrvaneBossMoves, ApproachWithoutAClearLineAsksForThePath)
{
    Place(m_Hero, {6, 0, 0});
    Wall(2, -1, 3, 1);
    OBJ_tdst_GameObject* c = Copy();
    Int(c, "mi_Step") = 2;
    Run(c, st_OrvaneBoss_Approach);
    const std::vector<AI_tdst_Message> box = Reports(c);
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.back().i_Type, 10004);
    EXPECT_EQ(box.back().i_Id, 100004);
    // The destination of a standing target is the target itself.
    EXPECT_EQ(Vec(c, "mv_Destination").x, 6.0f);
}

TEST_F(OrvaneBossMoves, HoldIsQuietWhileTheTargetStandsAndAPlaceExists)
{
    Place(m_Hero, {5, 0, 0}); // beyond 4 m: the fall-back place 3.5 m from him
    OBJ_tdst_GameObject* c = Copy();
    Int(c, "mi_Step") = 2;
    Run(c, st_OrvaneBoss_Hold);
    EXPECT_TRUE(Reports(c).empty());
    EXPECT_EQ(Int(c, "mi_Step"), 2); // steps 2 and 3 in one frame
    EXPECT_NEAR(Vec(c, "mv_Destination").x, 1.5f, 1e-5f);

    // Between 3 and 4 m with the target standing there is no place.
    Place(m_Hero, {3.5f, 0, 0});
    Sense(c);
    Run(c, st_OrvaneBoss_Hold);
    ASSERT_EQ(Reports(c).size(), 1u);
    EXPECT_EQ(Reports(c).back().i_Id, 100006);

    Vec(c, "mv_TargetMotion") = {0.5f, 0, 0};
    Int(c, "mi_Step") = 2;
    Run(c, st_OrvaneBoss_Hold);
    EXPECT_EQ(Reports(c).back().i_Id, 100007);
}

TEST_F(OrvaneBossMoves, SwingTrailsStayOnWhenSwitchedAwayEarly)
{
    OBJ_tdst_GameObject* c = Copy();
    OBJ_tdst_GameObject* weapon = m_Bench->Plain(m_NextKey++);
    Obj(c, "mo_Weapon") = weapon;
    Run(c, st_OrvaneBoss_Swing);
    EXPECT_EQ(g_Villain.Trails[weapon], 1);
    EXPECT_EQ(LastAction(c), 35);
    Run(c, st_OrvaneBoss_Swing); // not run out yet
    EXPECT_EQ(g_Villain.Trails[weapon], 1);
    {
        SCR_tdst_ProcGuard guard(c);
        OB_Switch(fix::ScriptBench::Vars(c), Villain_C_Key_st_OrvaneBoss_Approach, 13);
    }
    Run(c, st_OrvaneBoss_Approach);
    EXPECT_EQ(g_Villain.Trails[weapon], 1);
}

// A walk starts with the walk action and the move direction along the
// copy's sight; the obstacle probe is due at once and, taken, sees the wall
// across the line to the target. The frame's hit is forgotten by name.
TEST_F(OrvaneBossMoves, AWalkStartsAlongItsSightAndItsProbeIsDue)
{
    Place(m_Hero, {6, 0, 0});
    Wall(2, -1, 3, 1);
    OBJ_tdst_GameObject* c = Copy();
    Vec(c, "mv_Sight") = {0, 1, 0};
    Float(c, "mf_MaskTime") = 99.5f;
    fn_DroneStartMove(c);
    EXPECT_EQ(Int(c, "mi_StateFlags"), 32);
    EXPECT_EQ(LastAction(c), 54);
    EXPECT_EQ(Vec(c, "mv_MoveDir").y, 1.0f);
    EXPECT_EQ(Float(c, "mf_MaskTime"), 0.0f);

    Int(c, "mi_ObstacleMask") = 0x100;
    int32_t mask = -1;
    fn_DroneProbeSurroundings(c, &mask);
    EXPECT_EQ(mask & 0x100, 0) << "the wall hides the target";
    EXPECT_EQ(mask, Int(c, "mi_ObstacleMask"));

    Int(c, "mb_Staggered") = 1;
    fn_DroneClearHitFlag(c);
    EXPECT_EQ(Int(c, "mb_Staggered"), 0);
}

TEST_F(OrvaneBossMoves, TurnAtRateZeroNeverTurns)
{
    Place(m_Hero, {5, 0, 0});
    OBJ_tdst_GameObject* c = Copy(); // looks along +y
    int32_t done = 1;
    const MATH_tdst_Vector target{5, 0, 0};
    fni_Turn_To_Point(c, &done, &target, 0.0f);
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(VL_st_Sight(c).y, 1.0f, 1e-5f);
    const MATH_tdst_Vector ahead{0, 5, 0};
    fni_Turn_To_Point(c, &done, &ahead, 0.0f);
    EXPECT_EQ(done, 1);
    fni_Turn_To_Point(c, &done, &target, 1.0f); // a part of the way
    EXPECT_EQ(done, 0);
    EXPECT_GT(VL_st_Sight(c).x, 0.0f);
    EXPECT_GT(VL_st_Sight(c).y, 0.5f);
}

TEST_F(OrvaneBossMoves, ArrivalCountsOnlyOnceTheDistanceGrows)
{
    OBJ_tdst_GameObject* c = Copy({0, 0, 0});
    Vec(c, "mv_Path", 0) = {1, 0, 0};
    Int(c, "mi_PathIndex") = 0;
    Float(c, "mf_WaypointDist") = 1000000000.0f;
    int32_t arrived = 0;
    for (const float x : {0.0f, 0.5f, 1.0f})
    {
        Vec(c, "mv_Pos") = {x, 0, 0};
        fni_Follow_Path(c, &arrived);
        EXPECT_EQ(arrived, 0) << x;
    }
    Vec(c, "mv_Pos") = {1.2f, 0, 0};
    fni_Follow_Path(c, &arrived);
    EXPECT_EQ(arrived, 1);
}

TEST_F(OrvaneBossMoves, CorridorHittingOnlyTheIgnoredObjectIsClear)
{
    OBJ_tdst_GameObject* c = Copy();
    OBJ_tdst_GameObject* post = Wall(2, -1, 3, 1);
    const MATH_tdst_Vector from{0, 0, 0}, to{5, 0, 0};
    int32_t clear = 1;
    fni_Corridor_Clear(c, &clear, &from, &to, nullptr);
    EXPECT_EQ(clear, 0);
    fni_Corridor_Clear(c, &clear, &from, &to, post);
    EXPECT_EQ(clear, 1);
    Wall(4, -1, 4.5f, 1);
    fni_Corridor_Clear(c, &clear, &from, &to, post);
    EXPECT_EQ(clear, 0);
}

TEST_F(OrvaneBossMoves, FreeLineGivesOnePointAndTheWalkStopsAtSixteen)
{
    Place(m_Hero, {8, 0, 0});
    OBJ_tdst_GameObject* c = Copy();
    int32_t n = 0;
    const MATH_tdst_Vector goal = Vec(c, "mv_TargetPos");
    fni_Find_Path(c, &n, &goal);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Int(c, "mi_PathFlags"), 1);
    EXPECT_EQ(Vec(c, "mv_Path", 0).x, 8.0f);

    Int(c, "mi_Step") = 1;
    for (int i = 0; i < 4; i++)
        Run(c, st_OrvaneBoss_Navigate);
    EXPECT_EQ(Int(c, "mi_Step"), 4);
    Vec(c, "mv_Pos") = {3.9f, 0, 0}; // squared 16.8: walking on
    Run(c, st_OrvaneBoss_Navigate);
    EXPECT_EQ(Int(c, "mi_Step"), 4);
    Vec(c, "mv_Pos") = {4.1f, 0, 0};
    Run(c, st_OrvaneBoss_Navigate);
    EXPECT_EQ(Int(c, "mi_Step"), 5);
}

TEST_F(OrvaneBossMoves, GridPathsAreThinnedToTheirCorners)
{
    struct Case
    {
        std::vector<MATH_tdst_Vector> way;
        std::vector<MATH_tdst_Vector> kept;
    };
    const Case cases[] = {
        // A straight run keeps its target end only.
        {{{5, 0, 0}, {4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {{5, 0, 0}}},
        // Two points: the target end, no visibility pass.
        {{{5, 0, 0}, {4, 0, 0}}, {{5, 0, 0}}},
        // An L: the target end and the corner.
        {{{2, 4, 0}, {2, 3, 0}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}, {{2, 4, 0}, {2, 1, 0}}},
    };
    for (const Case& k : cases)
    {
        Place(m_Hero, k.way.front());
        OBJ_tdst_GameObject* c = Copy({0, 1, 0});
        g_Villain.Walls.clear();
        Wall(0.8f, -2, 1.2f, 6); // blocks the straight line
        g_Villain.Way = k.way;
        int32_t n = 0;
        const MATH_tdst_Vector goal = k.way.front();
        fni_Find_Path(c, &n, &goal);
        ASSERT_EQ(n, static_cast<int32_t>(k.kept.size())) << k.way.size();
        for (int32_t i = 0; i < n; i++)
        {
            EXPECT_EQ(Vec(c, "mv_Path", i).x, k.kept[i].x) << i;
            EXPECT_EQ(Vec(c, "mv_Path", i).y, k.kept[i].y) << i;
        }
        for (uint32_t i = 0; i < OrvaneBoss_C_PathPoints; i++)
            EXPECT_EQ(Int(c, "mb_PathKeep", i), 0);
    }
}

TEST_F(OrvaneBossMoves, VisibilityDropsCornersSeenFromEarlierPoints)
{
    // A staircase: the direction changes at every point, so the first pass
    // keeps every point but the copy's own end; with nothing in the way the
    // target end sees the last corner, and the one between drops out.
    OBJ_tdst_GameObject* c = Copy();
    const std::vector<MATH_tdst_Vector> corners = {{4, 4, 0}, {4, 3, 0}, {3, 3, 0}, {3, 2, 0}};
    for (uint32_t i = 0; i < corners.size(); i++)
        Vec(c, "mv_Path", i) = corners[i];
    int32_t n = 0;
    fni_Simplify_Path(c, &n, 4, nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(Vec(c, "mv_Path", 0).y, 4.0f);
    EXPECT_EQ(Vec(c, "mv_Path", 1).x, 3.0f);
    EXPECT_EQ(Vec(c, "mv_Path", 1).y, 3.0f);

    // A wall between the target end and the last corner keeps the middle.
    for (uint32_t i = 0; i < corners.size(); i++)
        Vec(c, "mv_Path", i) = corners[i];
    Wall(3.1f, 3.8f, 3.2f, 3.9f);
    fni_Simplify_Path(c, &n, 4, nullptr);
    EXPECT_EQ(n, 3);
}

TEST_F(OrvaneBossMoves, GridFailuresAreNoPath)
{
    Place(m_Hero, {6, 0, 0});
    Wall(2, -1, 3, 1);
    struct Case
    {
        int32_t grid, result;
    };
    for (const Case k : {Case{-7, -7}, Case{0, -100}})
    {
        OBJ_tdst_GameObject* c = Copy();
        g_Villain.Way.clear();
        g_Villain.WayResult = k.grid;
        int32_t n = 0;
        const MATH_tdst_Vector goal = Vec(c, "mv_TargetPos");
        fni_Find_Path(c, &n, &goal);
        EXPECT_EQ(n, k.result);
        // The navigate state aims 1.5 m short and searches again.
        Int(c, "mi_Step") = 3;
        Vec(c, "mv_NavGoal") = goal;
        Run(c, st_OrvaneBoss_Navigate);
        EXPECT_EQ(Int(c, "mi_Step"), 3);
        EXPECT_NEAR(Vec(c, "mv_NavGoal").x, 4.5f, 1e-5f);
    }
    EXPECT_TRUE(Logged("AI Error: GRID_ShortWay returned a NEGATIVE value!!!   WTF!"));
}

TEST_F(OrvaneBossMoves, OwnCellCostComesBackExactly)
{
    Place(m_Hero, {6, 0, 0});
    Wall(2, -1, 3, 1);
    g_Villain.Grid = true;
    for (const int32_t cost : {0, 1, 2, 40, 63})
    {
        OBJ_tdst_GameObject* c = Copy();
        g_Villain.CellCost = cost;
        int32_t n = 0;
        const MATH_tdst_Vector goal{6, 0.7f, 0}; // not the target: no cost-32 test
        fni_Find_Path(c, &n, &goal);
        EXPECT_EQ(g_Villain.CellCost, cost);
    }
}

TEST_F(OrvaneBossMoves, NavigationGoalIsTheRingPlaceWithAManager)
{
    Place(m_Hero, {0, 0, 0});
    OBJ_tdst_GameObject* manager = Manager();
    OBJ_tdst_GameObject* c = Copy({5, 0, 0}, manager);
    fnv_Register_Drone(manager, c);
    MVec(manager, "mv_DronePositions", 0) = {5, 0, 0};
    MATH_tdst_Vector goal{};
    fnv_Get_Nav_Goal(c, &goal);
    EXPECT_NEAR(goal.x, 2.5f, 1e-5f);

    OBJ_tdst_GameObject* alone = Copy({5, 0, 0});
    fnv_Get_Nav_Goal(alone, &goal);
    EXPECT_EQ(goal.x, 0.0f);
}
} // namespace

namespace
{
TEST_F(OrvaneBossMoves, LoneCopyStrafingStandsStillThreeToFourMetresAway)
{
    struct Case
    {
        float distance;
        bool done;
        float destination;
    };
    // With one drone the place comes from the fall-back (mode 4): none
    // between 3 and 4 m, 3 m from the hero beyond 4 m.
    for (const Case k : {Case{3.5f, true, 0.0f}, Case{6.0f, false, 3.0f}})
    {
        Place(m_Hero, {0, 0, 0});
        OBJ_tdst_GameObject* manager = Manager();
        OBJ_tdst_GameObject* c = Copy({k.distance, 0, 0}, manager);
        fnv_Register_Drone(manager, c);
        Int(c, "mi_Step") = 2;
        Run(c, st_OrvaneBoss_Strafe);
        const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(c);
        EXPECT_EQ(!box.empty() && box.back().i_Id == 100003, k.done) << k.distance;
        EXPECT_NEAR(Vec(c, "mv_Destination").x, k.destination, 1e-5f);
    }
}

// A body without blend channels walks by its own place: along the blended
// direction at the walk speed scaled by the factor.
TEST_F(OrvaneBossMoves, ABodyWithoutChannelsIsCarriedTowardItsDestination)
{
    OBJ_tdst_GameObject* c = Copy({0, 0, 0});
    Vec(c, "mv_Destination") = {10, 0, 0};
    Vec(c, "mv_MoveDir") = {1, 0, 0};
    fnv_Blend_Move(c, 0.5f);
    const MATH_tdst_Vector at = VL_st_Pos(c);
    EXPECT_NEAR(at.x, 2.5f * 0.5f / 60.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-6f);
    EXPECT_NEAR(at.z, 0.0f, 1e-6f);
    // A factor of zero leaves it where it is.
    fnv_Blend_Move(c, 0.0f);
    EXPECT_NEAR(VL_st_Pos(c).x, at.x, 1e-6f);
}

} // namespace
