// The hero's other holds: swinging by the hands from a ledge and on a
// swing pole, walking a narrow edge, lying knocked down, the jump across a
// column and the attacks from a hang.
#include "HeroRopeFixture.h"

namespace
{
using namespace ropeTest;

using HeroHolds = HeroRopeTest;

TEST_F(HeroHolds, LettingGoOfASwingIsRefusedWhilePumpingOrSwingingAway)
{
    struct Case
    {
        int32_t Pumping;
        int32_t Action;
        float BoneTurn; // degrees the body is turned from the hero
        int32_t Drop;   // -1: no let-go
    };
    const Case cases[] = {
        {1, 152, 0, -1}, {0, 355, 0, -1}, {0, 152, 0, 362}, {0, 349, 40, 363}, {0, 349, -40, 364}, {0, 349, 20, 362},
    };
    OBJ_tdst_GameObject* bone = Object(BoneKey, {0, 0, 1});
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_Bone3") = bone;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Pumping << " " << c.Action << " " << c.BoneTurn);
        m_Bench->Calls.clear();
        // The body's bone faces the other way round from the hero.
        const MATH_tdst_Vector sight = {-std::sin(c.BoneTurn * Deg), std::cos(c.BoneTurn * Deg), 0};
        AI_OBJSetSight(bone, &sight);
        g_Edges.CurrentAction = c.Action;
        Int("mi_SwingPressSeen") = c.Pumping;
        g_Pad.Held = c.Pumping ? std::set<int32_t>{5} : std::set<int32_t>{};
        g_Pad.JustPressed = {1};
        Run(Hero_C_Key_Varek_HangSwing);
        EXPECT_EQ(FallAction(), c.Drop);
    }
}

TEST_F(HeroHolds, TheJumpAwayIsShortOnlyWithALedgeNear)
{
    struct Case
    {
        float LedgeY; // 0: no ledge
        int32_t Jump;
    };
    const Case cases[] = {{0.0f, 356}, {-3.0f, 357}, {-5.0f, 356}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.LedgeY);
        m_Bench->Calls.clear();
        Place({0, 0, 0});
        g_Edges.Segments.clear();
        if (c.LedgeY != 0.0f)
            g_Edges.Segments.push_back(jumpTest::Across(c.LedgeY, 2.0f, 0x4));
        Var<MATH_tdst_Vector>("mv_HandOffset") = {0, 0, 2.0f};
        Int("mi_SwingJumpHeld") = 1;
        Int("mi_SwingLastItem") = 0;
        g_Edges.Item = 1;
        g_Edges.ItemFlags = 8 | 4; // the body follows the hands' height only
        g_Edges.CurrentAction = 348;
        Run(Hero_C_Key_Varek_HangSwing);
        EXPECT_EQ(FallAction(), c.Jump);
    }
}

TEST_F(HeroHolds, ReleasingAPoleThrowsTheHeroWithHisBody)
{
    OBJ_tdst_GameObject* bone = Object(BoneKey, {0, 0.1f, 0});
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_Bone3") = bone;
    Int("mi_SwingMode") = -1;
    // An item with flag 4 prepares the long jump instead.
    g_Edges.ItemFlags = 4;
    PressedAgo(0, 0.1f);
    Run(Hero_C_Key_Varek_PoleSwing);
    EXPECT_EQ(Int("mi_SwingMode"), 1);
    EXPECT_EQ(FallAction(), -1);

    Int("mi_SwingMode") = -1;
    g_Edges.ItemFlags = 0;
    Var<MATH_tdst_Vector>("mv_SwingBonePosition") = {0, 0, 0};
    Run(Hero_C_Key_Varek_PoleSwing);
    EXPECT_EQ(FallAction(), 59);
    // 0.1 m in a frame of 1/60 s: 1000 x frame x distance along the move.
    EXPECT_NEAR(g_Edges.Speed.y, 1000.0f / 60.0f * 0.1f, 1e-3f);
    EXPECT_NEAR(g_Edges.Speed.x, 0.0f, 1e-6f);
}

class HeroEdgeWalk : public HeroRopeTest
{
protected:
    // Walking the edge along X through the hero, its ends `half` each side;
    // joined lines of the flags at both ends when asked.
    void OnEdge(float half, int32_t joinedFlags = 0)
    {
        Place({0, 0, 0});
        g_Edges.Segments = {{{-half, 0, 0}, {half, 0, 0}, {0, 1, 0}, 0x2}};
        if (joinedFlags)
        {
            g_Edges.Segments.push_back({{half, 0, 0}, {half + 2.0f, 0, 0}, {0, 1, 0}, joinedFlags});
            g_Edges.Segments.push_back({{-half - 2.0f, 0, 0}, {-half, 0, 0}, {0, 1, 0}, joinedFlags});
        }
        Int("mi_BehaviourClass") = 8;
        Int("mi_State") = 1081;
        Int("mi_MoveMode") = 199;
        g_Edges.CurrentAction = 199;
        g_Edges.MainDone = true;
        Float("mf_StickRatio") = Float("mf_StickMagnitudeCopy") = 1.0f;
        Float("mf_StickAngle") = -0.5f;
        m_Bench->Calls.clear();
    }
};

TEST_F(HeroEdgeWalk, TheWalkStopsShortOfTheEndsOrStepsOff)
{
    struct Case
    {
        float Half;
        int32_t Joined;
        bool RayHits;
        int32_t Action; // 197 stopped, 199 walking on, 3 stepping off
    };
    const Case cases[] = {
        {0.8f, 0, false, 197},   {0.9f, 0, false, 199},   // no line joined: 0.84 m
        {0.5f, 0x1, true, 197},  {0.5f, 0x1, false, 3},   // free space ahead: the ray decides
        {0.7f, 0x1, true, 199},  {0.5f, 0x2000, false, 197}, // a wall-less joint stops at 0.6 m
        {0.5f, 0x2, false, 199}, // the edge goes on
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Half << " " << c.Joined << " " << c.RayHits);
        OnEdge(c.Half, c.Joined);
        g_Edges.RayHits = c.RayHits;
        Run(Hero_C_Key_Varek_EdgeWalk);
        EXPECT_EQ(g_Edges.CurrentAction, c.Action);
        if (c.Action == 3)
        {
            EXPECT_EQ(Int("mi_State"), 1031);
            EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_MainState));
        }
        else
            EXPECT_EQ(Int("mi_MoveMode"), c.Action);
    }
}

TEST_F(HeroEdgeWalk, TheFacingBetweenTwoPointsIsTheirFlatWayTurnedAQuarterClockwise)
{
    struct Case
    {
        MATH_tdst_Vector From, To, Facing;
    };
    const Case cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {0, -1, 0}},
        {{1, 1, 0}, {1, 4, 0}, {1, 0, 0}},
        {{0, 0, 5}, {0, -3, -2}, {-1, 0, 0}}, // heights play no part
        {{0, 0, 0}, {1, 1, 3}, {0.707107f, -0.707107f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.To.x << " " << c.To.y);
        const MATH_tdst_Vector from = c.From, to = c.To;
        MATH_tdst_Vector facing = {9, 9, 9};
        EXPECT_EQ(fn_vGetFacingBetweenPoints(m_Hero, &facing, &from, &to), &facing);
        EXPECT_NEAR(facing.x, c.Facing.x, 1e-5f);
        EXPECT_NEAR(facing.y, c.Facing.y, 1e-5f);
        EXPECT_NEAR(facing.z, 0.0f, 1e-6f);
        // The older name flattens its caller's points; this one leaves them.
        EXPECT_EQ(from.z, c.From.z);
        EXPECT_EQ(to.z, c.To.z);
    }
}

TEST_F(HeroEdgeWalk, AJumpWithTheStickAwayFromTheWallGoesBackward)
{
    struct Case
    {
        float Angle;
        int32_t Action;
        uint32_t Track;
    };
    const Case cases[] = {{2.2f, 218, Hero_C_Key_Varek_Jump}, {-2.2f, 218, Hero_C_Key_Varek_Jump},
                          {1.9f, 206, Hero_C_Key_Varek_EdgeWalkHop}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Angle);
        OnEdge(3.0f);
        Float("mf_StickAngle") = c.Angle;
        g_Pad.Held = {0};
        Run(Hero_C_Key_Varek_EdgeWalk);
        EXPECT_EQ(g_Edges.CurrentAction, c.Action);
        EXPECT_TRUE(OnTrack(c.Track));
    }
    // The hop lands and returns to the edge.
    g_Edges.MainDone = true;
    Run(Hero_C_Key_Varek_EdgeWalkHop);
    EXPECT_EQ(g_Edges.CurrentAction, 207);
    Run(Hero_C_Key_Varek_EdgeWalkHop);
    EXPECT_EQ(g_Edges.CurrentAction, 197);
    EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_EdgeWalk));
}

TEST_F(HeroEdgeWalk, TheStickLatchIsKeptWhileItKeepsItsPadDirection)
{
    OnEdge(3.0f);
    Float("mf_StickAngleFromForward") = 1.0f;
    Run(Hero_C_Key_Varek_EdgeWalk);
    EXPECT_FLOAT_EQ(Float("mf_EdgeStickAngle"), -0.5f);
    // The hero turned (his angle changed), the pad direction did not.
    Float("mf_StickAngle") = 0.7f;
    Float("mf_StickAngleFromForward") = 1.1f;
    Run(Hero_C_Key_Varek_EdgeWalk);
    EXPECT_FLOAT_EQ(Float("mf_EdgeStickAngle"), -0.5f);
    Float("mf_StickAngleFromForward") = 1.3f;
    Run(Hero_C_Key_Varek_EdgeWalk);
    EXPECT_FLOAT_EQ(Float("mf_EdgeStickAngle"), 0.7f);
    // Released: the walk stops at once in the facing stance.
    Float("mf_StickRatio") = Float("mf_StickMagnitudeCopy") = 0.0f;
    g_Edges.ItemFlags = 0x10;
    Run(Hero_C_Key_Varek_EdgeWalk);
    EXPECT_FLOAT_EQ(Float("mf_EdgeStickAngle"), 0.0f);
    EXPECT_EQ(Int("mi_MoveMode"), 198);
    EXPECT_EQ(g_Edges.CurrentAction, 198);
}

TEST_F(HeroHolds, KnockedDownTheHeroStaysDownUntilJumpOrAttack)
{
    struct Case
    {
        int32_t InHand, SwordEnabled, Press; // press -1: none
        int32_t State;
        const char* Transition; // the call that takes him up, or none
        int32_t Action;         // started, 0 none
    };
    const Case cases[] = {
        {0, 0, -1, 1804, nullptr, 422},
        {0, 0, 0, 1804, "fn_TransitionToMovement", 0},
        {0, 0, 2, 1804, "fn_TransitionToMovement", 0},
        {0, 1, 2, 1804, nullptr, 442}, // the sword drawn lying down
        {1, 1, 2, 1808, nullptr, 551}, // a strike from the ground
        {1, 1, 0, 1804, "fn_TransitionToAttack", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.InHand << c.SwordEnabled << " press " << c.Press);
        m_Bench->Calls.clear();
        g_Edges.Started.clear();
        g_Edges.MainDone = true;
        Int("mi_BehaviourClass") = 18;
        Int("mi_State") = 1804;
        Int("mi_SwordInHand") = c.InHand;
        Int("mi_SwordEnabled") = c.SwordEnabled;
        for (int32_t a : {0, 2, 3})
            PressedAgo(a, 5.0f);
        if (c.Press >= 0)
            PressedAgo(c.Press);
        Run(Hero_C_Key_Varek_KnockedDown);
        EXPECT_EQ(Int("mi_State"), c.State);
        for (const char* call : {"fn_TransitionToMovement", "fn_TransitionToAttack"})
        {
            const bool expected = c.Transition && std::string(call) == c.Transition;
            EXPECT_EQ(Calls(call).size(), expected ? 1u : 0u) << call;
        }
        EXPECT_TRUE(c.Action == 0 || Started(c.Action));
    }
}

TEST_F(HeroHolds, AJumpAcrossAColumnEndsOnTheNearestHalfMetre)
{
    OBJ_tdst_GameObject* column = Object(CarrierKey, {0, 0, 0});
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = column;
    for (const auto& [height, step] : {std::pair{1.3f, 1.5f}, {1.2f, 1.0f}, {2.74f, 2.5f}})
    {
        SCOPED_TRACE(height);
        Place({0, 0.55f, height});
        g_Edges.MainDone = true;
        Run(Hero_C_Key_Varek_ColumnJumpAcross);
        EXPECT_NEAR(Position().z, step, 1e-4f);
        EXPECT_NEAR(Position().y, 0.55f, 1e-4f);
        EXPECT_EQ(g_Edges.CurrentAction, 285);
        EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_Column));
    }
}

TEST_F(HeroHolds, AHangAttackReturnsToTheHangOnlyThroughTheSidesOrAPress)
{
    struct Case
    {
        int32_t Quadrant;
        int32_t Moved;
        int32_t Press; // -1 none
        bool BackToHang;
    };
    const Case cases[] = {{3, 1, -1, true}, {4, 1, -1, true}, {3, 0, -1, false}, {1, 1, -1, false},
                          {0, 0, -1, false}, {1, 0, 1, true}, {1, 0, 0, true}};
    fn_SetHangType(m_Hero, 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Quadrant << c.Moved << " press " << c.Press);
        fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_HangAttack);
        g_Edges.MainDone = true;
        g_Edges.CurrentAction = 173;
        Int("mi_StickHeroQuadrant") = c.Quadrant;
        Int("mi_StickMoved") = c.Moved;
        Int("mi_AttackRequest") = 0;
        for (int32_t a : {0, 1, 2})
            PressedAgo(a, 5.0f);
        if (c.Press >= 0)
            PressedAgo(c.Press);
        Advance(1.0f / 60.0f);
        m_Bench->Frame(1.0f / 60.0f);
        EXPECT_EQ(OnTrack(Hero_C_Key_Varek_Hang), c.BackToHang);
        // Otherwise he keeps the hold pose.
        EXPECT_EQ(g_Edges.CurrentAction, c.BackToHang ? 152 : 171);
    }
}
} // namespace
