// The hero on a column and balancing on a beam.
#include "AIfunctions_ai.h"
#include "HeroWallFixture.h"
#include "SCRresolve.h"

#include <tuple>

#include <cmath>

using namespace wallTest;

namespace
{
// He starts already holding a 10 high column in state 1093. A test places him with AtHeight, sets
// the item flags, rays and buttons in g_World, and runs the column routine.
class OnColumn : public HeroWallTest
{
protected:
    void SetUp() override
    {
        HeroWallTest::SetUp();
        m_Column = m_Bench->Plain(0x33004011);
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = m_Column;
        Int("mi_BehaviourClass") = 9;
        Int("mi_State") = 1093;
        Int("mi_ClimbSubMode") = 1;
        Float("mf_ColumnHeight") = 10.0f;
        Float("mf_StickRatio") = 1.0f;
    }
    // The hands (0.55 ahead of him) at the height h on the column's axis.
    void AtHeight(float h) { Place({0, 0.55f, h}); }
    OBJ_tdst_GameObject* m_Column = nullptr;
};

TEST_F(OnColumn, TheClimbFrequencyFollowsTheStickFromThreeToFifteen)
{
    for (auto [ratio, frequency] : {std::pair{0.3f, 3.0f}, std::pair{0.4f, 3.0f}, std::pair{1.0f, 15.0f}})
    {
        // The frequency does not fall under 3: ratios 0.3 and 0.4 both give it, and the full stick
        // gives 15.
        g_World.ItemFlags = 0x10;
        Float("mf_StickRatio") = ratio;
        AtHeight(2.0f);
        Run(Hero_C_Key_Varek_Column);
        EXPECT_NEAR(g_World.Frequency, frequency, 1e-5f) << ratio;
    }
}

TEST_F(OnColumn, ClimbingHeIsPulledTowardTheStepBelowAfterASlide)
{
    struct Case
    {
        float h;
        int32_t previous;
        float step;
    };
    // The pull goes down to a half unit, not to the nearest one: 1.4 goes to 1.0 although 1.5 is
    // closer. From 1.6 the target is 1.5, but after action 298 or 299 it is 1.0.
    for (const Case& c : {Case{1.6f, 0, 1.5f}, Case{1.6f, 298, 1.0f}, Case{1.6f, 299, 1.0f}, Case{1.4f, 0, 1.0f}})
    {
        SCOPED_TRACE(std::to_string(c.h) + " after " + std::to_string(c.previous));
        g_World.CurrentAction = 301;
        g_World.Item = 0;
        g_World.ItemFlags = 1;
        Int("mi_PrevRecordedAction") = c.previous;
        AtHeight(c.h);
        Run(Hero_C_Key_Varek_Column);
        // One frame covers ten times the frame time of the remaining way. At 1/60 s that is a
        // sixth, so 1.6 moves to about 1.583 on its way to 1.5. The limit of 1 keeps a frame
        // longer than 0.1 s from carrying him past the step.
        const float t = std::fmin(1.0f, 10.0f * AI_TIMEGetObjectFrameTime());
        EXPECT_NEAR(Position().z, c.h + (c.step - c.h) * t, 1e-4f);
        EXPECT_NEAR(Position().y, 0.55f, 1e-4f);
    }
}

TEST_F(OnColumn, ClimbingStopsUnderACeilingOrTheCompanion)
{
    OBJ_tdst_GameObject* companion = m_Bench->Plain(0x33004012);
    struct Case
    {
        const char* name;
        float ceiling;
        bool companionAbove;
        int32_t action;
    };
    const Case cases[] = {
        {"ceiling 2.4 above", 2.4f, false, 284},
        {"ceiling 2.6 above: slow climb", 2.6f, false, 287},
        {"open above: fast climb", 0.0f, false, 289},
        {"companion just above", 0.0f, true, 284},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the rays and started actions of the last case, and the item flags too, so they
        // must be set after it.
        g_World = {};
        g_World.ItemFlags = 0x40;
        AtHeight(2.0f);
        Int("mi_StickCameraQuadrant") = 1;
        // The ground ray below misses; the ray up hits at the ceiling.
        g_World.Rays = {Ray{}, Ray{c.ceiling > 0.0f, {0, 0.55f, 2.0f + c.ceiling}}};
        // The companion hangs 2.5 above him in every case, but only the last one registers it as
        // main actor 1. The first three thus show that the registration is what makes it block.
        const MATH_tdst_Vector above = {0.3f, 0.55f, 4.5f};
        AI_OBJSetPos(companion, &above);
        if (c.companionAbove)
            AI_AISetMainActor(companion, 1);
        else
            AI_AIClearMainActor(1);
        Run(Hero_C_Key_Varek_Column);
        ASSERT_FALSE(g_World.Started.empty());
        EXPECT_EQ(g_World.Started.back(), c.action);
    }
    // The registration is not part of g_World, so resetting that would not remove it.
    AI_AIClearMainActor(1);
}

// Near the top of the climbable part, the top itself out of reach (the rays
// find nothing to stand on): a step still below it is climbed, none past it.
TEST_F(OnColumn, ClimbingEndsAtTheTopOfTheClimbablePart)
{
    // With the height of 10 from SetUp, he still climbs at 9.5, with the slow action 287, and
    // stops at 9.6. The limit is thus about half a unit below the top.
    const std::tuple<float, int32_t> cases[] = {{9.5f, 287}, {9.6f, 284}, {10.0f, 284}};
    for (const auto& [h, action] : cases)
    {
        SCOPED_TRACE(h);
        g_World = {};
        g_World.ItemFlags = 0x40;
        AtHeight(h);
        Int("mi_StickCameraQuadrant") = 1;
        Run(Hero_C_Key_Varek_Column);
        ASSERT_FALSE(g_World.Started.empty());
        EXPECT_EQ(g_World.Started.back(), action);
    }
}

TEST_F(OnColumn, TheDropLetsGoWithTheColumnsStandardFall)
{
    g_World.JustPressed = {1};
    AtHeight(2.0f);
    Run(Hero_C_Key_Varek_Column);
    // The same fall that fn_ReleaseFromColumn gives for state 1093 when called with -2.
    EXPECT_EQ(Fall(), (std::vector<double>{59, 0, 0, 312, 16, 8, 0}));
}

TEST_F(OnColumn, HeJumpsOffByTheHandHeHoldsWithOrAttacksFromIt)
{
    OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey);
    // The item flag tells which hand holds: 0x40 leads to action 218 and side 0, 0x80 to action
    // 217 and side 1.
    for (auto [flags, action, side] : {std::tuple{0x40, 218, 0}, std::tuple{0x80, 217, 1}})
    {
        m_Bench->Calls.clear();
        g_World.ItemFlags = flags;
        // The jump of the round before changed the state and let go of the column, so both are
        // restored.
        Int("mi_State") = 1093;
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = m_Column;
        AtHeight(2.0f);
        *SCR_pVar<float>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mf_PressTimes"), 0) =
            AI_TIMEGetTime();
        Run(Hero_C_Key_Varek_Column);
        const auto jump = Calls("fn_StartActionWithState");
        ASSERT_EQ(jump.size(), 1u) << flags;
        // The arguments are the action, then class 4, which is the air, and the state he jumps
        // into.
        EXPECT_EQ(jump[0].Args, (std::vector<double>{double(action), 4, 1043}));
        EXPECT_EQ(Int("mi_WallKickSide"), side);
        EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject").Get(), nullptr);
        *SCR_pVar<float>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mf_PressTimes"), 0) = -100.0f;
    }
    // With the attack button held he takes the attack stance instead.
    Int("mi_State") = 1093;
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = m_Column;
    // The loop left the jump's press time at -100, long past, so only the held button can act in
    // this part.
    g_World.ItemFlags = 0;
    g_World.Held = {2};
    Run(Hero_C_Key_Varek_Column);
    EXPECT_EQ(Int("mi_State"), 1094);
    EXPECT_EQ(g_World.CurrentAction, 314);
    EXPECT_EQ(Int("mi_SwordInHand"), 1);
}

class OnBeam : public HeroWallTest
{
protected:
    void SetUp() override
    {
        HeroWallTest::SetUp();
        Int("mi_BehaviourClass") = 15;
        Int("mi_State") = 1501;
        // A plain beam along -Y, its far end 3 ahead.
        g_World.Segments.push_back({{0, 2, 0}, {0, -3, 0}, {1, 0, 0}, 0x400});
        Float("mf_SmoothStickRatio") = 1.0f;
        // A disturbance counted from now with an interval of 100 does not come due within a test,
        // so only the stick and the bias a test sets move the balance.
        Float("mf_DisturbanceInterval") = 100.0f;
        Float("mt_Disturbance") = AI_TIMEGetTime();
    }
};

TEST_F(OnBeam, WithNoLineJoinedHeStopsHalfAUnitBeforeTheEnd)
{
    // The beam ends at y = -3. From -1.0 there are 2 left and he walks on with 324; from -2.6 only
    // 0.4 is left, under the half unit, and he stops with 323.
    for (auto [y, action] : {std::pair{-1.0f, 324}, std::pair{-2.6f, 323}})
    {
        g_World.Started.clear();
        // Neither 323 nor 324 is running beforehand, so whichever the routine picks is a new
        // start.
        g_World.CurrentAction = 1;
        Place({0, y, 0});
        Run(Hero_C_Key_Varek_Beam);
        EXPECT_TRUE(Started(action)) << y;
        EXPECT_FALSE(Started(action == 323 ? 324 : 323)) << y;
    }
    // A ground line joined at the end takes him off the beam.
    g_World.Segments.push_back({{0, -3, 0}, {0, -6, 0}, {1, 0, 0}, 0x1});
    // The index of the ground line in Segments: the beam is 0 and the line just added is 1.
    g_World.Segments[0].JoinedAtB = 1;
    Run(Hero_C_Key_Varek_Beam);
    // The calls were not cleared after the loop, so a count of 1 also shows that neither run on
    // the unjoined beam left it.
    EXPECT_EQ(Calls("fn_StartActionWithState").size(), 1u);
}

TEST_F(OnBeam, TheStickAcrossDriftsTheBalanceToAFallIntoAHang)
{
    Float("mf_SmoothStickAngle") = 1.570796f;
    int32_t frames = 0;
    // The limit of 200 frames ends the loop if the balance never tips; the frame count below then
    // fails.
    while (Int("mi_State") == 1501 && frames < 200)
    {
        Run(Hero_C_Key_Varek_Beam);
        frames++;
        if (frames == 30)
        {
            // The balance drops by 1/60 a frame with the stick at 90 degrees: -0.5 after 30 frames
            // and -1 after 60.
            EXPECT_NEAR(Float("mf_Balance"), -30.0f / 60.0f, 1e-3f);
        }
    }
    // One second to reach -1, and the fall the frame after.
    EXPECT_NEAR(frames, 61, 1);
    EXPECT_EQ(Int("mi_State"), 1073);
    EXPECT_EQ(Int("mi_BehaviourClass"), 7);
    const auto steps = Calls("fn_TransitionToBhv_OrientToObject");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].Args[5], 143);
}

TEST_F(OnBeam, AStickAngleOf0261795StillCountsAsAlongTheBeam)
{
    Float("mf_DisturbanceBias") = 0.5f;
    // 0.261795 is just under 15 degrees and 0.27 is about 15.5. Along the beam the positive bias
    // lifts the balance; beyond the limit the stick drives it down, as in the test above.
    for (auto [angle, rises] : {std::pair{0.261795f, true}, std::pair{0.27f, false}})
    {
        Float("mf_Balance") = 0.0f;
        Float("mf_SmoothStickAngle") = angle;
        Run(Hero_C_Key_Varek_Beam);
        EXPECT_EQ(Float("mf_Balance") > 0.0f, rises) << angle;
        // Rules out a balance that did not move at all, so "does not rise" can only mean that it
        // fell.
        EXPECT_NE(Float("mf_Balance"), 0.0f);
    }
}
} // namespace
