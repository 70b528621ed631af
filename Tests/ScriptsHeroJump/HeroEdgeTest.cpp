// The hero's hang points, hang types, edge joints, letting go and the edge
// searches, over fixtures of line events (EdgeDoubles.h). The hero stands
// at the origin looking along -Y.
#include "HeroJumpFixture.h"
#include "HeroRope.h"

namespace
{
using namespace jumpTest;
using HeroEdges = HeroJumpTest;

TEST_F(HeroEdges, HangTypeFollowsTheEdgeFlagsAndFacing)
{
    struct Case
    {
        int32_t Flags;
        MATH_tdst_Vector Direction;
        int32_t Type; // 0: no hang point
    };
    const Case cases[] = {
        {0x40000, {0, 1, 0}, 32},
        {0x40001, {0, 1, 0}, 1}, // the exact test fails, the bit test matches
        {0x400, {0, 1, 0}, 4},
        {0x4, {0, 1, 0}, 2},
        {0x4, {0, -1, 0}, 0},  // points along the sight: skipped
        {0x404, {0, -1, 0}, 2}, // reversible: taken whatever its direction
        {0x10, {0, 1, 0}, 0},  // no hang set for these flags
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Flags);
        g_Edges.Segments = {{{-1, -0.5f, 1.5f}, {1, -0.5f, 1.5f}, c.Direction, c.Flags}};
        At<int32_t>(m_Hero, "mi_HangType") = 0;
        const MATH_tdst_Vector position = {0, 0, 0};
        MATH_tdst_Vector p;
        fn_FindHangPoint(m_Hero, &p, &position, &Sight, 2.0f);
        if (c.Type == 0)
        {
            EXPECT_EQ(p.x, Hero_f_FarPoint);
            continue;
        }
        EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangType"), c.Type);
        EXPECT_NEAR(p.y, -0.5f, 1e-5f);
        EXPECT_NEAR(p.z, 1.5f, 1e-5f);
    }
    // Too high for the reach, or 3 m away horizontally: refused.
    g_Edges.Segments = {{{-1, -0.5f, 2.0f}, {1, -0.5f, 2.0f}, {0, 1, 0}, 0x1}};
    MATH_tdst_Vector p;
    const MATH_tdst_Vector position = {0, 0, 0};
    fn_FindHangPoint(m_Hero, &p, &position, &Sight, 2.0f);
    EXPECT_EQ(p.x, Hero_f_FarPoint);
}

TEST_F(HeroEdges, HangTypesLoadTheirActionSetAndOffset)
{
    fn_SetHangType(m_Hero, 4);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangActions", 0), 123);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangDropAction"), 131);
    EXPECT_FLOAT_EQ(At<MATH_tdst_Vector>(m_Hero, "mv_HandOffset").y, -0.65f);
    fn_SetHangType(m_Hero, 16);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangActions", 14), 172);
    EXPECT_FLOAT_EQ(At<MATH_tdst_Vector>(m_Hero, "mv_HandOffset").z, 2.4f);
    // An unknown type is stored and changes nothing else.
    fn_SetHangType(m_Hero, 5);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangType"), 5);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangActions", 0), 152);
    fn_SetClimbSubtype(m_Hero, 32);
    fn_SetClimbSubtype(m_Hero, 64);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_ClimbActions", 0), 253);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_ClimbActions", 6), 234); // the rope set leaves it
}

TEST_F(HeroEdges, EdgeJointsByTheSecondEdgesTurn)
{
    struct Case
    {
        MATH_tdst_Vector C1;
        int32_t Joint;
    };
    // The held edge runs from (0,0,0) to (1,0,0); the second starts at its end.
    const Case cases[] = {
        {{1, 1, 0}, 2},      // right angle: a corner
        {{2, 0, 0}, 3},      // straight on
        {{0, 0.05f, 0}, 1},  // back the way it came
        {{1.2f, 0, 1}, 1},   // steeper than the limit
        {{1, 0, 1}, 0},      // vertical
        {{1.5f, 0.3f, 0}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Joint);
        g_Edges.Segments = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1}, {{1, 0, 0}, c.C1, {0, 1, 0}, 1}};
        AI_COLLineEvtFindInSphere(m_Hero, 0, nullptr, 1.0f);
        int32_t joint = -5;
        EXPECT_EQ(fn_iClassifyEdgeJoint(m_Hero, &joint, 0, 0, 1), c.Joint);
        // The edge walk's corner test answers the same joint.
        EXPECT_EQ(fn_iTestLineConnection(m_Hero, 0, 0, 1), c.Joint);
    }
    int32_t joint = -5;
    EXPECT_EQ(fn_iClassifyEdgeJoint(m_Hero, &joint, 0, 0, -1), 0);
    EXPECT_EQ(fn_iTestLineConnection(m_Hero, 0, 0, -1), 0);
}

TEST_F(HeroEdges, AHitThatTakesTheLastLifeKillsTheHangingHero)
{
    At<int32_t>(m_Hero, "mi_LifePoints") = 30;
    fn_FallFromLedgeHit(m_Hero, 30.0f);
    ASSERT_EQ(Calls("fn_TransitionToDeath").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToDeath")[0].Args[1], 396);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_State"), 2101);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_LifePoints"), 0);
    EXPECT_TRUE(Calls("fn_TransitionToFall").empty());

    At<int32_t>(m_Hero, "mi_LifePoints") = 30;
    At<MATH_tdst_Vector>(m_Hero, "mv_HandOffset") = {0, -0.5f, 1.4f};
    fn_FallFromLedgeHit(m_Hero, 12.4f);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_LifePoints"), 18);
    ASSERT_EQ(Calls("fn_TransitionToFall").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToFall")[0].Args[0], 396);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_FallFromLedge"), 1);
    EXPECT_FLOAT_EQ(At<float>(m_Hero, "mf_FallStartHeight"), 1.4f);
}

TEST_F(HeroEdges, LettingGoPicksTheFallByTheLedgeBelow)
{
    struct Case
    {
        int32_t Type;
        std::vector<Segment> Below;
        int32_t Action;
    };
    // A ledge 3 m below, under the hero's hands.
    const Case cases[] = {
        {2, {}, 159},                                        // nothing below: fall away
        {2, {Across(0.0f, -3.0f, 0x8)}, 161},                // wall-backed below: the drop
        {2, {Across(0.0f, -3.0f, 0x4)}, 160},                // a bit of 0x8005
        {1, {Across(0.0f, -3.0f, 0x20000)}, 131},            // first set, any ledge: the drop
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Action);
        m_Bench->Calls.clear();
        g_Edges.Segments = c.Below;
        fn_SetHangType(m_Hero, c.Type);
        fn_LetGoOfLedge(m_Hero, -2);
        ASSERT_EQ(Calls("fn_TransitionToFall").size(), 1u);
        EXPECT_EQ(Calls("fn_TransitionToFall")[0].Args[0], c.Action);
    }
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_FallFromLedge"), 1);
    // The ledge-kind 4096 fall needs no search.
    m_Bench->Calls.clear();
    At<int32_t>(m_Hero, "mi_LedgeKind") = 4096;
    g_Edges.Queries = 0;
    fn_LetGoOfLedge(m_Hero, -2);
    EXPECT_EQ(g_Edges.Queries, 0);
    EXPECT_EQ(Calls("fn_TransitionToFall")[0].Args[0], 362);
}

TEST_F(HeroEdges, ScanReportsADirectionThatIsNotOfUnitLength)
{
    g_Edges.Segments = {Across(-2.0f, 0.0f, 0x40)};
    MATH_tdst_Vector out;
    const MATH_tdst_Vector scan = {0, -0.9f, 0};
    fn_vScanForNearbyAutoOrientObject(m_Hero, &out, &scan, 1.0f, 6.0f, 0.52359f, 0x40);
    ASSERT_EQ(m_Bench->Log.size(), 1u);
    EXPECT_NE(m_Bench->Log[0].find("v_ScanDirection is not normalized."), std::string::npos);
    // The scan still runs.
    EXPECT_NEAR(out.y, -1.0f, 1e-5f);
    m_Bench->Log.clear();
    fn_vScanForNearbyAutoOrientObject(m_Hero, &out, &Sight, 1.0f, 6.0f, 0.52359f, 0x40);
    EXPECT_TRUE(m_Bench->Log.empty());
    // Out of the cone, or a mask it lacks: nothing.
    fn_vScanForNearbyAutoOrientObject(m_Hero, &out, &Sight, 1.0f, 6.0f, 0.52359f, 0x20);
    EXPECT_EQ(out.y, 0.0f);
}

TEST_F(HeroEdges, JumpTargetAtTheMaximumDistanceIsTaken)
{
    MATH_tdst_Vector out;
    g_Edges.Segments = {Across(-1.5f, 3.0f, 0x1)};
    fn_vFindHangPointAhead(m_Hero, &out, -0.5f, 1.5f, 2.5f, 3.2f);
    EXPECT_NEAR(out.y, -1.5f, 1e-5f);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangType"), 1);
    EXPECT_NEAR(At<MATH_tdst_Vector>(m_Hero, "mv_HangPoint").z, 3.0f, 1e-5f);

    g_Edges.Segments = {Across(-1.51f, 3.0f, 0x1)};
    fn_vFindHangPointAhead(m_Hero, &out, -0.5f, 1.5f, 2.5f, 3.2f);
    EXPECT_EQ(out.x, Hero_f_FarPoint);
    // With no edge the hang point is the far point too.
    g_Edges.Segments.clear();
    fn_vFindHangPointAhead(m_Hero, &out, -0.5f, 1.5f, 2.5f, 3.2f);
    EXPECT_EQ(At<MATH_tdst_Vector>(m_Hero, "mv_HangPoint").z, Hero_f_FarPoint);
    // Types by flags; a wall edge facing away by 90 degrees is skipped.
    g_Edges.Segments = {Across(-1.0f, 3.0f, 0x8)};
    fn_vFindHangPointAhead(m_Hero, &out, -0.5f, 1.5f, 2.5f, 3.2f);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangType"), 2);
    g_Edges.Segments = {{{-2, -1, 3}, {2, -1, 3}, {1, 0, 0}, 0x1}};
    fn_vFindHangPointAhead(m_Hero, &out, -0.5f, 1.5f, 2.5f, 3.2f);
    EXPECT_EQ(out.x, Hero_f_FarPoint);
}

TEST_F(HeroEdges, EdgeWalkJumpTargetIsAnEdgeOverhead)
{
    // The edge walk looks from 1 m behind to 1 m ahead, 2 to 3.2 m up.
    MATH_tdst_Vector out;
    g_Edges.Segments = {Across(-0.8f, 2.5f, 0x400)};
    fn_vFindJumpTargetEdge(m_Hero, &out, -1.0f, 1.0f, 2.0f, 3.2f);
    EXPECT_NEAR(out.y, -0.8f, 1e-5f);
    EXPECT_NEAR(out.z, 2.5f, 1e-5f);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_HangType"), 4);
    const MATH_tdst_Vector d = At<MATH_tdst_Vector>(m_Hero, "mv_GrabLineDirection");
    EXPECT_NEAR(d.y, 1.0f, 1e-5f);
    // Too low, or beyond the reach ahead: none, and the direction is kept.
    At<MATH_tdst_Vector>(m_Hero, "mv_GrabLineDirection") = {0, 0, 0};
    for (const Segment& s : {Across(-0.8f, 1.9f, 0x400), Across(-1.1f, 2.5f, 0x400)})
    {
        g_Edges.Segments = {s};
        fn_vFindJumpTargetEdge(m_Hero, &out, -1.0f, 1.0f, 2.0f, 3.2f);
        EXPECT_EQ(out.x, Hero_f_FarPoint);
        EXPECT_EQ(At<MATH_tdst_Vector>(m_Hero, "mv_GrabLineDirection").y, 0.0f);
    }
}

TEST_F(HeroEdges, CornerSearchAndTransferPoint)
{
    int32_t next = 0;
    // Only the held edge at the end: -1.
    g_Edges.Segments = {{{-1, -0.5f, 1}, {1, -0.5f, 1}, {0, 1, 0}, 0x1}};
    AI_COLLineEvtFindInSphere(m_Hero, 0, nullptr, 1.0f);
    EXPECT_EQ(fn_iGetConnectedEdge(m_Hero, &next, 0, 0), -1);
    // A second edge turning away at the end is found.
    g_Edges.Segments.push_back({{1, -2.5f, 1}, {1, -0.5f, 1}, {-1, 0, 0}, 0x1});
    AI_COLLineEvtFindInSphere(m_Hero, 0, nullptr, 1.0f);
    EXPECT_EQ(fn_iGetConnectedEdge(m_Hero, &next, 0, 0), 1);

    const MATH_tdst_Vector a = {0, 0, 1}, b = {2, 0, 1}, c = {0, 1, 1}, d = {2, 1, 1}, from = {1, 0.5f, 0},
                           side = {0, 1, 0};
    MATH_tdst_Vector p;
    fn_GetCornerPoint(m_Hero, &p, &a, &b, &c, &d, &from, &side, 0.5f);
    EXPECT_EQ(p.x, b.x);
    EXPECT_EQ(p.y, b.y);
    // A square corner: the point on the held edge across from the next one, moved by the offset.
    const MATH_tdst_Vector c2 = {2, 0, 1}, d2 = {2, -2, 1}, from2 = {0.5f, 0, 1}, side2 = {1, 0, 0};
    fn_GetCornerPoint(m_Hero, &p, &a, &b, &c2, &d2, &from2, &side2, 0.5f);
    EXPECT_NEAR(p.x, 1.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
}

TEST_F(HeroEdges, TheLedgeBelowMustLieUnderTheHandsAndFaceTheHero)
{
    int32_t flags = 0;
    g_Edges.Segments = {Across(0.2f, -2.0f, 0x8)};
    EXPECT_EQ(fn_iFindLedgeBelow(m_Hero, &flags), 0x8);
    EXPECT_NEAR(At<MATH_tdst_Vector>(m_Hero, "mv_HangPoint").z, -2.0f, 1e-5f);
    // 0.5 m ahead: only with a flag of 0x3003.
    g_Edges.Segments = {Across(-0.5f, -2.0f, 0x8)};
    EXPECT_EQ(fn_iFindLedgeBelow(m_Hero, &flags), 0);
    g_Edges.Segments = {Across(-0.5f, -2.0f, 0x2)};
    EXPECT_EQ(fn_iFindLedgeBelow(m_Hero, &flags), 0x2);
    // 0.35 m behind: never.
    g_Edges.Segments = {Across(0.35f, -2.0f, 0x2)};
    EXPECT_EQ(fn_iFindLedgeBelow(m_Hero, &flags), 0);
    // Below the floor the ray found: not reachable.
    g_Edges.RayHits = true;
    g_Edges.RayPoint = {0, 0.1f, -1.0f};
    g_Edges.Segments = {Across(0.0f, -2.0f, 0x8)};
    EXPECT_EQ(fn_iFindLedgeBelow(m_Hero, &flags), 0);
}
} // namespace
