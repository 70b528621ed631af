// The hero in the air and at edges: landings by fall height, wall kicks,
// the take-off's jump counter, the ledge entry, hanging and swinging,
// settling, the alternate fall, the grab from the air, edge moves from the
// ground, bumps and unsupported falls, and the jump target search.
#include "HeroAir.h"
#include "HeroJumpFixture.h"
#include "SCRresolve.h"

namespace
{
using namespace jumpTest;

constexpr float Deg = 3.14159265f / 180.0f;

class HeroAir : public HeroJumpTest
{
protected:
    // Falling from the height onto ground, the stick at the angle.
    void Falling(float height, float stickAngle = 180.0f * Deg, float stickRatio = 1.0f)
    {
        Int("mi_State") = 1042;
        Int("mi_BehaviourClass") = 4;
        Int("mi_FallFromLedge") = 1;
        Float("mf_FallStartHeight") = height;
        Float("mt_SlideOff") = -100.0f;
        Int("mi_LifePoints") = 100;
        Float("mf_StickRatio") = stickRatio;
        Float("mf_StickAngle") = stickAngle;
        g_Edges.Ground = true;
    }
    bool Started(int32_t action) const
    {
        return std::find(g_Edges.Started.begin(), g_Edges.Started.end(), action) != g_Edges.Started.end();
    }
    void PressedNow(int32_t action)
    {
        // Pad row 0: the press times of the game actions on the Global.
        OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey);
        *SCR_pVar<float>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mf_PressTimes"),
                         static_cast<uint32_t>(action)) = AI_TIMEGetTime();
    }
};

TEST_F(HeroAir, LandingsByFallHeightStickAndBlow)
{
    struct Case
    {
        float Height;
        float Stick; // degrees off the sight
        bool Knocked;
        int32_t Life;
        int32_t Action; // started, 0 none
        int32_t LifeAfter;
        bool Dies;
    };
    const Case cases[] = {
        {6.25f, 180, false, 100, 0, 100, false},  // no damage, no roll test
        {7.0f, 50, false, 100, 60, 100, false},   // roll
        {7.0f, 70, false, 100, 61, 90, false},    // hard landing
        {8.75f, 180, false, 100, 61, 90, false},  // not yet fatal
        {8.76f, 180, false, 100, 0, 100, true},   // fatal
        {7.0f, 180, false, 10, 0, 0, true},       // the last life points
        {7.0f, 50, true, 100, 400, 90, false},    // knocked back: no roll, knocked down
        {5.0f, 180, true, 100, 400, 100, false},  // knocked back from low: knocked down unhurt
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Height);
        SCOPED_TRACE(c.Stick);
        m_Bench->Calls.clear();
        g_Edges.Started.clear();
        Falling(c.Height, c.Stick * Deg);
        Int("mi_LifePoints") = c.Life;
        g_Edges.NextItemFlags = c.Knocked ? 0x1000 : 0;
        Run(Hero_C_Key_Varek_Jump);
        EXPECT_EQ(Int("mi_LifePoints"), c.LifeAfter);
        EXPECT_EQ(Calls("fn_TransitionToDeath").size(), c.Dies ? 1u : 0u);
        if (c.Action)
        {
            EXPECT_TRUE(Started(c.Action));
        }
        EXPECT_EQ(Started(60), c.Action == 60);
        if (c.Knocked)
        {
            EXPECT_EQ(Int("mi_BehaviourClass"), 18);
            EXPECT_EQ(Int("mi_State"), 1804);
        }
        else if (!c.Dies)
        {
            EXPECT_EQ(Calls("fn_TransitionToMovement").size(), 1u);
        }
    }
}

TEST_F(HeroAir, ALandingJustAfterASlideOffIsIgnored)
{
    Falling(8.0f);
    Float("mt_SlideOff") = AI_TIMEGetTime();
    Run(Hero_C_Key_Varek_Jump);
    EXPECT_EQ(Int("mi_LifePoints"), 100);
    EXPECT_TRUE(g_Edges.Started.empty());
    EXPECT_TRUE(Calls("fn_TransitionToMovement").empty());
}

TEST_F(HeroAir, ALandingJustAfterABumpOrADeadSlideIsIgnored)
{
    // The bump and the slide stamp their time; the landing that follows
    // within half a second must not hurt or end the fall.
    g_Edges.Wall = true;
    g_Edges.WallNormal = {1, 0, 0};
    for (const bool dead : {false, true})
    {
        SCOPED_TRACE(dead);
        Falling(8.0f);
        g_Edges.Segments = {Across(-0.3f, 0, 0x1)};
        int32_t out = 0;
        ASSERT_EQ(dead ? fn_bDeadSlideOffEdge(m_Hero) : fn_bBumpAndFall(m_Hero, &out), 1);
        g_Edges.Segments.clear();
        // Back to falling from 8 m onto ground, the slide's time untouched.
        Int("mi_State") = 1042;
        Int("mi_BehaviourClass") = 4;
        Int("mi_FallFromLedge") = 1;
        Float("mf_FallStartHeight") = 8.0f;
        m_Bench->Calls.clear();
        g_Edges.Started.clear();
        Run(Hero_C_Key_Varek_Jump);
        EXPECT_EQ(Int("mi_LifePoints"), 100);
        EXPECT_TRUE(Calls("fn_TransitionToMovement").empty());
    }
}

TEST_F(HeroAir, ChainedWallKicksAlternateAndTurnAround)
{
    g_Edges.CurrentAction = 217;
    g_Edges.ItemFlags = 0x40;
    for (int32_t action : {215, 216, 215})
    {
        Int("mi_State") = 1043;
        const MATH_tdst_Vector before = Sight;
        MATH_tdst_Vector s0;
        AI_OBJGetSight(m_Hero, &s0);
        Run(Hero_C_Key_Varek_Jump);
        EXPECT_EQ(g_Edges.Started.back(), action);
        EXPECT_EQ(Int("mi_State"), 1042);
        MATH_tdst_Vector s1;
        AI_OBJGetSight(m_Hero, &s1);
        EXPECT_NEAR(s1.y, -s0.y, 1e-5f);
        (void)before;
    }
}

TEST_F(HeroAir, BelowTheWorldTheDeathMenuOpensEvenInAWallKick)
{
    Int("mi_State") = 1043;
    Place({0, 0, -200.5f});
    Run(Hero_C_Key_Varek_Jump);
    EXPECT_EQ(Calls("fn_OpenDeathMenu").size(), 1u);
    m_Bench->Calls.clear();
    Place({0, 0, -199.5f});
    Run(Hero_C_Key_Varek_Jump);
    EXPECT_TRUE(Calls("fn_OpenDeathMenu").empty());
}

TEST_F(HeroAir, FiveQuickJumpsMakeTheCompanionRemarkOnce)
{
    Float("mt_LastJump") = -100.0f;
    for (int32_t jump = 0; jump < 7; jump++)
    {
        Run(Hero_C_Key_Varek_JumpToTarget);
        Advance(1.9f);
    }
    // The first jump is slow; five quick ones follow, then one more.
    ASSERT_EQ(Calls("fn_SendCompanionMessage").size(), 1u);
    EXPECT_EQ(Calls("fn_SendCompanionMessage")[0].Args[0], 333);
    EXPECT_EQ(Int("mi_State"), 1042);
    // A slow jump resets the count.
    Advance(2.5f);
    Run(Hero_C_Key_Varek_JumpToTarget);
    EXPECT_EQ(Int("mi_JumpCounter"), 0);
}

TEST_F(HeroAir, AJumpToAHangTurnsToTheLedgeBeforeTheAirRoutine)
{
    Float("mt_LastJump") = -100.0f;
    Int("mi_JumpTargetPending") = 1;
    Var<MATH_tdst_Vector>("mv_LedgeDirection") = {0, 1, 0};
    Run(Hero_C_Key_Varek_JumpToTarget);
    ASSERT_EQ(Calls("fn_TransitionToBhv_OrientToObject").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToBhv_OrientToObject")[0].Args[4], 0.1f);
    EXPECT_EQ(Int("mi_State"), 1042);
    // The jump counter waits for the air routine's own take-off.
    EXPECT_EQ(Float("mt_LastJump"), -100.0f);
}

TEST_F(HeroAir, TheLedgeEntryNeedsTheStickAndAnAngleBelowEightyDegrees)
{
    const MATH_tdst_Vector a = {0, -0.3f, 0};
    auto narrowAt = [&](float degrees)
    {
        const MATH_tdst_Vector u = {std::sin(degrees * Deg), -std::cos(degrees * Deg), 0};
        g_Edges.Segments = {{a, {a.x + 2 * u.x, a.y + 2 * u.y, 0}, {1, 0, 0}, 0x2}};
    };
    Int("mi_BehaviourClass") = 3;
    narrowAt(0);
    Float("mf_StickRatio") = 0.2f;
    Run(Hero_C_Key_Varek_LedgeEntry);
    EXPECT_EQ(Int("mi_BehaviourClass"), 3);
    Float("mf_StickRatio") = 1.0f;
    narrowAt(80);
    Run(Hero_C_Key_Varek_LedgeEntry);
    EXPECT_EQ(Int("mi_BehaviourClass"), 3);
    narrowAt(70);
    Run(Hero_C_Key_Varek_LedgeEntry);
    EXPECT_EQ(Int("mi_BehaviourClass"), 8);
    EXPECT_EQ(Int("mi_State"), 1081);
}

class HeroHanging : public HeroAir
{
protected:
    void SetUp() override
    {
        HeroAir::SetUp();
        Advance(10.0f); // no press is recent
        fn_SetHangType(m_Hero, 1);
        Int("mi_BehaviourClass") = 7;
        Int("mi_State") = 1073;
        // The hands' edge: 0.5 ahead at 1.4 up.
        g_Edges.Segments = {Across(-0.5f, 1.4f, 0x1)};
    }
};

TEST_F(HeroHanging, GroundEndsTheHangOnlyAfterBothStampsAndNeverIn372)
{
    g_Edges.Ground = true;
    Float("mt_HangEntryStamps") = AI_TIMEGetTime();
    At<float>(m_Hero, "mt_HangEntryStamps", 1) = AI_TIMEGetTime();
    Run(Hero_C_Key_Varek_Hang);
    EXPECT_TRUE(Calls("fn_TransitionToFall").empty());
    Advance(0.6f);
    Run(Hero_C_Key_Varek_Hang);
    EXPECT_TRUE(Calls("fn_TransitionToFall").empty());
    Int("mi_RecordedAction") = 372;
    Advance(0.3f);
    Run(Hero_C_Key_Varek_Hang);
    EXPECT_TRUE(Calls("fn_TransitionToFall").empty());
    Int("mi_RecordedAction") = 0;
    Run(Hero_C_Key_Varek_Hang);
    EXPECT_EQ(Calls("fn_TransitionToFall").size(), 1u);
}

TEST_F(HeroHanging, TheStickHalfARadianAlongTheWallStartsAShimmy)
{
    g_Edges.MainDone = true;
    Float("mf_StickRatio") = Float("mf_SmoothStickRatio") = 0.8f;
    Float("mf_StickAngle") = 0.45f;
    Run(Hero_C_Key_Varek_Hang);
    EXPECT_EQ(Int("mi_ShimmyDirection"), 0);
    EXPECT_EQ(g_Edges.Started.back(), 123);
    Float("mf_StoredCameraAngle") = -1000.0f;
    Float("mf_StickAngle") = 0.5f;
    Run(Hero_C_Key_Varek_Hang);
    EXPECT_EQ(Int("mi_ShimmyDirection"), 1);
    EXPECT_EQ(g_Edges.Started.back(), 125);
    // The hands lose the edge: he lets go.
    g_Edges.Segments.clear();
    Run(Hero_C_Key_Varek_Hang);
    EXPECT_EQ(Calls("fn_TransitionToFall").size(), 1u);
}

TEST_F(HeroHanging, AShimmyTurnsRoundARightAngledCornerButStopsAtASteepOne)
{
    struct Case
    {
        MATH_tdst_Vector JoinedEnd; // the joined edge runs from (2, -0.5, 1.4) to it
        int32_t Action;             // started by the shimmy's last step
    };
    const Case cases[] = {
        {{2.0f, -2.5f, 1.4f}, 134}, // level, round the wall's outer corner: the turn to his left
        {{2.3f, -1.5f, 3.4f}, 123}, // rising at 60 degrees: he stops and hangs
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Action);
        // His hands 0.1 short of the held edge's end, the stick to his left.
        g_Edges.Segments = {Across(-0.5f, 1.4f, 0x1), {{2.0f, -0.5f, 1.4f}, c.JoinedEnd, {1, 0, 0}, 0x1}};
        g_Edges.Started.clear();
        g_Edges.MainDone = true;
        Place({1.9f, 0.0f, 0.0f});
        Float("mf_StickRatio") = Float("mf_SmoothStickRatio") = 0.8f;
        Float("mf_StickAngle") = -1.57f;
        Float("mf_StoredCameraAngle") = -1000.0f;
        Run(Hero_C_Key_Varek_Hang);
        ASSERT_FALSE(g_Edges.Started.empty());
        EXPECT_EQ(g_Edges.Started.back(), c.Action);
    }
    // The turn starts with his hands half a metre short of the corner, his
    // body the hang offset out from and below them.
    MATH_tdst_Vector at;
    AI_OBJGetPos(m_Hero, &at);
    g_Edges.Segments[1].B = {2.0f, -2.5f, 1.4f};
    Place({1.9f, 0.0f, 0.0f});
    Float("mf_StoredCameraAngle") = -1000.0f;
    Run(Hero_C_Key_Varek_Hang);
    AI_OBJGetPos(m_Hero, &at);
    EXPECT_NEAR(at.x, 1.5f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
}

// The stick drops below the dead zone for a frame while the shimmy's step
// carries his hands to within reach of a right-angled corner: he stops
// where he is. Put back half a metre he stood farther from the corner than
// the reach, shimmied up to it again and went back and forth there. The
// next frame held to that side turns him.
TEST_F(HeroHanging, AFrameWithoutTheStickAtACornerStopsHimWithoutAStepBack)
{
    g_Edges.Segments = {Across(-0.5f, 1.4f, 0x1), {{2.0f, -0.5f, 1.4f}, {2.0f, -2.5f, 1.4f}, {1, 0, 0}, 0x1}};
    const int32_t hang = At<int32_t>(m_Hero, "mi_HangActions", 0);
    const int32_t shimmyLeft = At<int32_t>(m_Hero, "mi_HangActions", 1);
    // Mid-step (the item's flag 1, the player not done): the side is kept.
    g_Edges.CurrentAction = shimmyLeft;
    g_Edges.ItemFlags = 1;
    g_Edges.MainDone = false;
    Int("mi_ShimmyDirection") = -1;
    Float("mf_StickRatio") = Float("mf_SmoothStickRatio") = 0.1f;
    Float("mf_StickAngle") = -1.57f;
    Place({1.9f, 0.0f, 0.0f});
    Run(Hero_C_Key_Varek_Hang);
    MATH_tdst_Vector at;
    AI_OBJGetPos(m_Hero, &at);
    EXPECT_NEAR(at.x, 1.9f, 1e-4f) << "he was moved back from the corner";
    ASSERT_FALSE(g_Edges.Started.empty());
    EXPECT_EQ(g_Edges.Started.back(), hang);
    // Held again: the turn, from his hands half a metre short of it.
    g_Edges.Started.clear();
    g_Edges.CurrentAction = hang;
    g_Edges.ItemFlags = 0;
    g_Edges.MainDone = true;
    Float("mf_StickRatio") = Float("mf_SmoothStickRatio") = 0.8f;
    Float("mf_StoredCameraAngle") = -1000.0f;
    Run(Hero_C_Key_Varek_Hang);
    ASSERT_FALSE(g_Edges.Started.empty());
    EXPECT_EQ(g_Edges.Started.back(), 134);
    AI_OBJGetPos(m_Hero, &at);
    EXPECT_NEAR(at.x, 1.5f, 1e-4f);
}

TEST_F(HeroAir, LettingGoOfASwingWaitsForTheReleaseItem)
{
    g_Edges.CurrentAction = 348;
    g_Edges.ItemFlags = 4;
    g_Edges.Item = 0;
    PressedNow(0);
    Run(Hero_C_Key_Varek_HangSwinging);
    EXPECT_EQ(Int("mi_ReleaseItem"), 1);
    g_Edges.ItemFlags = 0;
    Run(Hero_C_Key_Varek_HangSwinging);
    EXPECT_TRUE(Calls("fn_TransitionToFall").empty());
    g_Edges.Item = 1;
    Run(Hero_C_Key_Varek_HangSwinging);
    ASSERT_EQ(Calls("fn_TransitionToFall").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToFall")[0].Args[0], 356);
    EXPECT_EQ(Int("mi_ReleaseItem"), -1);
}

TEST_F(HeroAir, ADropToAHangFallsWhenGroundIsCloseOrFlatBelow)
{
    struct Case
    {
        Ray Below;
        bool Falls;
    };
    const Case cases[] = {
        {{true, {0, -1, -1.5f}, {0.9f, 0, 0.3f}}, true},   // 1.5 below the ray's start
        {{true, {0, -1, -3.0f}, {0.5f, 0, 0.8f}}, true},   // within 45 degrees of flat
        {{true, {0, -1, -3.0f}, {0.9f, 0, 0.3f}}, false},  // deep and steep: hang
        {{false}, false},
    };
    for (const Case& c : cases)
    {
        m_Bench->Calls.clear();
        g_Edges.Started.clear();
        g_Edges.Rays = {c.Below};
        Int("mi_DropToHang") = 1;
        Int("mi_BehaviourClass") = 3;
        g_Edges.MainDone = true;
        Run(Hero_C_Key_Varek_SettleOnLedge);
        EXPECT_EQ(Calls("fn_TransitionToFall").size(), c.Falls ? 1u : 0u);
        EXPECT_EQ(Int("mi_BehaviourClass"), c.Falls ? 3 : 7);
        EXPECT_EQ(Started(372), !c.Falls);
        EXPECT_EQ(Int("mi_DropToHang"), 0);
    }
}

TEST_F(HeroAir, TheAlternateFallActsOnlyIn1042AndNeverKicksOffAWall)
{
    Int("mi_State") = 1043;
    Run(Hero_C_Key_Varek_AltFall);
    EXPECT_TRUE(m_Bench->Calls.empty());
    EXPECT_TRUE(g_Edges.Started.empty());

    Falling(0.5f);
    g_Edges.Ground = false;
    g_Edges.Wall = true;
    g_Edges.ItemFlags = 0x80;
    g_Edges.Speed = {0, -3, 0};
    Run(Hero_C_Key_Varek_AltFall);
    EXPECT_EQ(Int("mi_State"), 1042);
    for (int32_t kick : {215, 216, 217, 218, 223})
        EXPECT_FALSE(Started(kick));
    EXPECT_TRUE(Calls("fn_TransitionToBhv_OrientToObject").empty());
    // It lands as the air routine does.
    Falling(7.0f, 70 * Deg);
    Run(Hero_C_Key_Varek_AltFall);
    EXPECT_EQ(Int("mi_LifePoints"), 90);
    EXPECT_TRUE(Started(61));
}

class HeroGrab : public HeroAir
{
protected:
    void SetUp() override
    {
        HeroAir::SetUp();
        Float("mt_LastRelease") = -100.0f;
        Float("mt_LastLaunch") = -100.0f;
        Float("mt_LastHangRelease") = -100.0f;
    }
    int32_t Grab()
    {
        int32_t out = -1;
        fn_bTryCatchLedge(m_Hero, &out);
        return out;
    }
};

TEST_F(HeroGrab, ALongFallSlamsIntoTheWall)
{
    g_Edges.Segments = {Across(-0.3f, 1.5f, 0x1)};
    Int("mi_FallTracked") = 1;
    Float("mf_JumpStartHeight") = 7.5f;
    EXPECT_EQ(Grab(), 1);
    EXPECT_TRUE(Started(399));
    EXPECT_NE(Int("mi_BehaviourClass"), 7);
    // From 6 m the same edge is hung from.
    Float("mf_JumpStartHeight") = 6.0f;
    EXPECT_EQ(Grab(), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 7);
    EXPECT_TRUE(Started(399));
    // The grabbed edge's facing direction is the one the edge jumps aim by.
    EXPECT_NEAR(Var<MATH_tdst_Vector>("mv_GrabLineDirection").y, 1.0f, 1e-5f);
}

TEST_F(HeroGrab, AHighEdgeNeedsTheReachingJumpAndARecentReleaseLocksOut)
{
    g_Edges.Segments = {Across(-0.3f, 2.1f, 0x1)};
    EXPECT_EQ(Grab(), 0);
    Int("mi_RecordedAction") = 150;
    EXPECT_EQ(Grab(), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 7);
    EXPECT_EQ(Int("mi_State"), 1073);
    ASSERT_EQ(Calls("fn_TransitionToBhv_OrientToObject").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToBhv_OrientToObject")[0].Args[5], 179);
    Int("mi_BehaviourClass") = 4;
    Float("mt_LastRelease") = AI_TIMEGetTime() - 0.3f;
    EXPECT_EQ(Grab(), 0);
    EXPECT_EQ(Int("mi_BehaviourClass"), 4);
}

TEST_F(HeroGrab, ABeamLinedUpAndLowIsWalkedHighIsHungFrom)
{
    // Along the sight, 10 degrees off.
    const MATH_tdst_Vector far = {2 * std::sin(10 * Deg), -0.5f - 2 * std::cos(10 * Deg), 0};
    g_Edges.Segments = {{{0, -0.5f, 0.01f}, {far.x, far.y, 0.01f}, {1, 0, 0}, 0x400}};
    EXPECT_EQ(Grab(), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 15);
    EXPECT_EQ(Int("mi_State"), 1501);
    // The same beam 0.5 m up: a ledge.
    Int("mi_BehaviourClass") = 4;
    g_Edges.Segments = {{{0, -0.5f, 0.5f}, {far.x, far.y, 0.5f}, {1, 0, 0}, 0x400}};
    EXPECT_EQ(Grab(), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 7);
}

TEST_F(HeroGrab, ASwingPoleCaughtMovingFastAcrossItSwingsOtherwiseHeHangs)
{
    // The pole runs across his way (along x); he moves at the speed given.
    struct Case
    {
        MATH_tdst_Vector Speed;
        int32_t Recorded; // his action as the grab finds it
        int32_t Action;
        bool Swings;
    };
    const Case cases[] = {
        {{0, -1.2f, 0}, 54, 359, true},  // across it fast: the swing
        {{0, -0.7f, 0}, 54, 181, false}, // across it slower: the hang with a sway
        {{0, -0.3f, 0}, 54, 180, false}, // slowly: the plain catch
        {{1.2f, 0, 0}, 54, 180, false},  // along its axis: nothing to swing across
        {{0, -1.2f, 0}, 150, 152, false}, // from the jump up to a hold: the hang pose
    };
    AI_tdst_Function* poleSwing = AI_pst_FunctionOfKey(Hero_C_Key_Varek_PoleSwing);
    AI_tdst_Function* hang = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
    ASSERT_NE(poleSwing, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Action);
        SCOPED_TRACE(c.Speed.x);
        m_Bench->Calls.clear();
        Int("mi_BehaviourClass") = 4;
        Int("mi_RecordedAction") = c.Recorded;
        g_Edges.Segments = {Across(-0.3f, 1.5f, 0x1000)};
        g_Edges.Speed = c.Speed;
        g_Edges.NextState = nullptr;
        ASSERT_EQ(Grab(), 1);
        EXPECT_EQ(Int("mi_BehaviourClass"), 7);
        ASSERT_EQ(Calls("fn_TransitionToBhv_OrientToObject").size(), 1u);
        EXPECT_EQ(Calls("fn_TransitionToBhv_OrientToObject")[0].Args[5], c.Action);
        EXPECT_EQ(g_Edges.NextState, c.Swings ? poleSwing : hang);
        EXPECT_EQ(Int("mi_SwingMode"), -1);
    }
}

class HeroEdgeMoves : public HeroAir
{
protected:
    // An edge 0.1 m ahead running across, its drop below it.
    void EdgeWithDrop(float drop)
    {
        g_Edges.Segments = {{{-2, -0.1f, 0}, {2, -0.1f, 0}, {0, -1, 0}, 0x1}};
        g_Edges.Rays = {{false}, {true, {0, -0.4f, -drop}, {0, 0, 1}}};
    }
    int32_t FromGround()
    {
        int32_t out = -1;
        fn_bTryEdgeFromGround(m_Hero, &out, 0);
        return out;
    }
};

TEST_F(HeroEdgeMoves, RunningOffOnlyJumpsDownAVeryLongDrop)
{
    Int("mi_MoveMode") = 2;
    EdgeWithDrop(6.0f);
    EXPECT_EQ(FromGround(), 0);
    EdgeWithDrop(9.0f);
    EXPECT_EQ(FromGround(), 1);
    ASSERT_EQ(Calls("fn_TransitionToBhv_OrientToObject").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToBhv_OrientToObject")[0].Args[5], 116);
    EXPECT_EQ(Int("mi_State"), 1073);
}

TEST_F(HeroEdgeMoves, WalkingStopsAtAnEdgeOverADropWithRoom)
{
    Int("mi_MoveMode") = 0;
    EdgeWithDrop(2.0f);
    EXPECT_EQ(FromGround(), 0);
    EdgeWithDrop(4.0f);
    EXPECT_EQ(FromGround(), 1);
    EXPECT_EQ(g_Edges.Started.back(), 20);
    EXPECT_EQ(Int("mi_PendingMove"), -2);
    // No room behind the edge: he climbs down instead.
    EdgeWithDrop(4.0f);
    g_Edges.SphereTouches = true;
    EXPECT_EQ(FromGround(), 1);
    EXPECT_EQ(Calls("fn_TransitionToBhv_OrientToObject").back().Args[5], 115);
}

TEST_F(HeroEdgeMoves, ClimbUpActionAndBlendByLedgeHeight)
{
    struct Case
    {
        float Height;
        int32_t Action; // 0: refused
        float Weight;
    };
    const Case cases[] = {{1.1f, 366, 0.5f}, {2.0f, 367, 0.5f}, {0.6f, 0, 0}, {2.6f, 0, 0}};
    g_Edges.Wall = true;
    g_Edges.WallNormal = {0, 1, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Height);
        g_Edges.Started.clear();
        Var<MATH_tdst_Vector>("mv_FacingDirection") = Var<MATH_tdst_Vector>("mv_MoveDirection") = Sight;
        g_Edges.Segments = {Across(-0.4f, c.Height, 0x1)};
        EXPECT_EQ(fn_bTryClimbUpLedgeAhead(m_Hero, 0x40103), c.Action ? 1 : 0);
        if (!c.Action)
            continue;
        EXPECT_EQ(g_Edges.Started.back(), c.Action);
        EXPECT_NEAR(g_Edges.ChannelWeight, c.Weight, 1e-5f);
        EXPECT_EQ(Int("mi_State"), 1033);
    }
}

TEST_F(HeroAir, ABumpIsRefusedAlongAWallReportUnlessTheEdgeIsWalled)
{
    g_Edges.Wall = true;
    g_Edges.WallNormal = {0, 0.6f, 0.8f};
    int32_t out = -1;
    g_Edges.Segments = {Across(-0.3f, 0, 0x1)};
    EXPECT_EQ(fn_bBumpIntoEdgeWall(m_Hero, &out), 0);
    g_Edges.Segments = {Across(-0.3f, 0, 0x8)};
    EXPECT_EQ(fn_bBumpIntoEdgeWall(m_Hero, &out), 1);
    EXPECT_EQ(g_Edges.Started.back(), static_cast<int32_t>(0x8000018f));
    // With the normal across the edge the bump happens on any edge.
    g_Edges.WallNormal = {1, 0, 0};
    g_Edges.Segments = {Across(-0.3f, 0, 0x1)};
    EXPECT_EQ(fn_bBumpAndFall(m_Hero, &out), 1);
    EXPECT_EQ(Calls("fn_TransitionToFall").size(), 1u);
}

TEST_F(HeroAir, UnsupportedFallsByTheFourProbes)
{
    int32_t out = -1;
    Int("mi_BehaviourClass") = 3;
    const Ray near = {true, {0, 0, -0.15f}}, far = {true, {0, 0, -0.25f}};
    g_Edges.Rays = {far, near, far, far};
    EXPECT_EQ(fn_bFallWhenUnsupported(m_Hero, &out, 0), 0);
    g_Edges.Rays = {far, far, far, far};
    EXPECT_EQ(fn_bFallWhenUnsupported(m_Hero, &out, 0), 1);
    ASSERT_EQ(Calls("fn_TransitionToFall").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToFall")[0].Args[0], 69);
    // Without the landing search, over something that holds: 70.
    g_Edges.Rays = {far, far, far, far};
    fn_bFallWhenUnsupported(m_Hero, &out, 1);
    EXPECT_EQ(Calls("fn_TransitionToFall")[1].Args[0], 70);

    // Fast falls are cut to 5, and to 3.5 at full run; the push is along the sight.
    g_Edges.Speed = {6, 0, 0};
    g_Edges.Rays.clear();
    EXPECT_EQ(fn_bFallWhenUnsupported(m_Hero, &out, 0), 1);
    EXPECT_NEAR(std::sqrt(g_Edges.Speed.x * g_Edges.Speed.x + g_Edges.Speed.y * g_Edges.Speed.y), 5.0f, 1e-4f);
    EXPECT_LT(g_Edges.Speed.y, 0.0f);
    g_Edges.Speed = {6, 0, 0};
    Int("mi_MoveMode") = 2;
    fn_bFallWhenUnsupported(m_Hero, &out, 0);
    EXPECT_NEAR(std::sqrt(g_Edges.Speed.x * g_Edges.Speed.x + g_Edges.Speed.y * g_Edges.Speed.y), 3.5f, 1e-4f);
    // In the air he is pushed but no fall starts.
    m_Bench->Calls.clear();
    Int("mi_BehaviourClass") = 4;
    EXPECT_EQ(fn_bFallWhenUnsupported(m_Hero, &out, 0), 1);
    EXPECT_TRUE(Calls("fn_TransitionToFall").empty());
}

TEST_F(HeroAir, GroundThatCannotBeStoodOnPushesTheHeroOff)
{
    OBJ_tdst_GameObject* crate = m_Bench->Plain(0x0E076001);
    g_Edges.Ground = true;
    g_Edges.GroundObject = crate;
    Int("mi_BehaviourClass") = 3;
    EXPECT_EQ(fn_bSlideOffUnstandable(m_Hero, 0), 0);
    AI_OBJSetExtFlagsA(crate, 8, 0);
    struct Case
    {
        int32_t Current;
        int32_t Forced;
        int32_t Fall;
    };
    const Case cases[] = {{1, 0, 69}, {1, 1, 70}, {396, 1, 254}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Fall);
        m_Bench->Calls.clear();
        g_Edges.CurrentAction = c.Current;
        Var<MATH_tdst_Vector>("mv_OrientationTarget") = {1, 0, 0};
        EXPECT_EQ(fn_bSlideOffUnstandable(m_Hero, c.Forced), 1);
        ASSERT_EQ(Calls("fn_TransitionToFall").size(), 1u);
        EXPECT_EQ(Calls("fn_TransitionToFall")[0].Args[0], c.Fall);
        EXPECT_EQ(Var<MATH_tdst_Vector>("mv_OrientationTarget").x, 0.0f);
    }
    // Pushed along the sight when right above the contact; no new fall in the air.
    m_Bench->Calls.clear();
    g_Edges.Speed = {0, 0, 0};
    Int("mi_BehaviourClass") = 4;
    EXPECT_EQ(fn_bSlideOffUnstandable(m_Hero, 0), 1);
    EXPECT_TRUE(Calls("fn_TransitionToFall").empty());
    EXPECT_NEAR(g_Edges.Speed.y, -0.2f, 1e-5f);
}

TEST_F(HeroAir, TheDeadBodySlidesOffAnEdgeUnlessWalledAgainstAWall)
{
    // An edge by the feet running along +X.
    const Segment edge = {{-2, -0.3f, 0}, {2, -0.3f, 0}, {1, 0, 0}, 0x1};
    struct Case
    {
        int32_t Flags;
        bool Wall;
        int32_t Slides;
    };
    const Case cases[] = {{0x1, true, 1}, {0x8, false, 1}, {0x8, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Flags);
        Segment s = edge;
        s.Flags = c.Flags;
        g_Edges.Segments = {s};
        g_Edges.Wall = c.Wall;
        g_Edges.WallNormal = {1, 0, 0};
        g_Edges.Started.clear();
        Float("mt_SlideOff") = -100.0f;
        AI_OBJSetSight(m_Hero, &Sight);
        EXPECT_EQ(fn_bDeadSlideOffEdge(m_Hero), c.Slides);
        if (!c.Slides)
        {
            EXPECT_TRUE(g_Edges.Started.empty());
            continue;
        }
        ASSERT_FALSE(g_Edges.Started.empty());
        EXPECT_EQ(g_Edges.Started.back(), static_cast<int32_t>(0x8000018f));
        EXPECT_FLOAT_EQ(Float("mt_SlideOff"), AI_TIMEGetTime());
        MATH_tdst_Vector sight;
        AI_OBJGetSight(m_Hero, &sight);
        EXPECT_NEAR(sight.x, -1.0f, 1e-5f);
    }
    g_Edges.Segments.clear();
    EXPECT_EQ(fn_bDeadSlideOffEdge(m_Hero), 0);
}

TEST_F(HeroAir, WithoutAnEdgeTheJumpAimsTheDefaultDistanceAhead)
{
    Float("mf_JumpMinDistance") = 1.0f;
    Float("mf_JumpMaxDistance") = 5.0f;
    Float("mf_JumpDefaultDistance") = 3.0f;
    Run(Hero_C_Key_Varek_FindJumpTarget);
    const MATH_tdst_Vector aim = Var<MATH_tdst_Vector>("mv_JumpAimPoint");
    EXPECT_NEAR(aim.y, -3.0f, 1e-5f);
    EXPECT_NEAR(aim.z, 0.0f, 1e-5f);
    // The second search keeps the far point when nothing lands near.
    Run(Hero_C_Key_Varek_FindJumpTargetB);
    EXPECT_EQ(Var<MATH_tdst_Vector>("mv_JumpAimPoint").x, Hero_f_FarPoint);
}
} // namespace
