// The hero swinging on a rope: the swing's start, the jump off and its
// length, the climb back on, the reach a wall leaves, and the pushes.
#include "HeroRopeFixture.h"

namespace
{
using namespace ropeTest;

class HeroRopeSwing : public HeroRopeTest
{
protected:
    // The hero hanging 5 m below the rope's top, his sight along -Y, the
    // rope swinging forward.
    void Swinging(MATH_tdst_Vector at = {0, 0, 0})
    {
        if (!m_Top)
        {
            m_Top = Object(TopKey, {0, 0, 5});
            m_Segment = Object(RopeKey, {0, 0, 5});
        }
        Place(at);
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = m_Top;
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_RopeSegmentObject") = m_Segment;
        Int("mi_RopeHoldReady") = 1;
        Float("mt_RopeCatch") = AI_TIMEGetTime();
        g_Rope.Speed = 1.0f;
        g_Pad.Held = {5};
        m_Bench->Calls.clear();
        g_Player.JumpTargets.clear();
    }
    OBJ_tdst_GameObject* m_Top = nullptr;
    OBJ_tdst_GameObject* m_Segment = nullptr;
};

TEST_F(HeroRopeSwing, TheJumpLengthFollowsTheHoldAndTheSwing)
{
    struct Case
    {
        float Distance, Length, Amplitude, Expected;
    };
    const Case cases[] = {
        {2.0f, 6.0f, 1.0f, 2.0f / 3.96f * 6.0f},
        {1.0f, 6.0f, 1.0f, 2.5f}, // never below 2.5
        {10.0f, 6.0f, 1.0f, 6.0f},
        {10.0f, 6.0f, 0.5f, 3.0f},
        {1.0f, 6.0f, 0.5f, 1.25f},
        {10.0f, 6.0f, 2.0f, 6.0f}, // the amplitude counts up to 1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Hero_f_RopeJumpLength(c.Distance, c.Length, c.Amplitude), c.Expected, 1e-4f)
            << c.Distance << " " << c.Amplitude;
}

TEST_F(HeroRopeSwing, AJumpOffGoesAheadAsFarAsTheSwingThrows)
{
    Swinging({0, -0.5f, 0});
    g_Rope.Amplitude = 0.75f;
    g_Pad.JustPressed = {0};
    Run(Hero_C_Key_Varek_RopeSwing);
    EXPECT_EQ(FallAction(), 268);
    EXPECT_EQ(g_Rope.Detaches, 1);
    ASSERT_EQ(g_Player.JumpTargets.size(), 1u);
    // 5 m down a 6 m rope throws the most: 6 x 0.75 ahead along the sight.
    EXPECT_NEAR(g_Player.JumpTargets[0].y, -0.5f - 4.5f, 1e-3f);
    EXPECT_NEAR(g_Player.JumpTargets[0].x, 0.0f, 1e-4f);
}

TEST_F(HeroRopeSwing, AJumpOffIsRefusedBehindTheTopAndLateOnTheWayBack)
{
    struct Case
    {
        float Y;       // the hero's place along his sight's opposite
        float Speed;   // of the swing
        float BackFor; // seconds the swing has moved backward
        bool Jumps;
    };
    const Case cases[] = {
        {-0.5f, 1.0f, 0.0f, true},
        {0.5f, 1.0f, 0.0f, false}, // swung toward his back
        {-0.5f, -1.0f, 0.3f, true},
        {-0.5f, -1.0f, 0.6f, false},
        {-0.5f, 0.0f, 0.0f, false}, // at rest
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Y << " " << c.Speed << " " << c.BackFor);
        Swinging({0, c.Y, 0});
        g_Rope.Speed = c.Speed;
        Float("mt_RopeSwingBack") = c.Speed < 0.0f ? AI_TIMEGetTime() - c.BackFor : -1.0f;
        g_Pad.JustPressed = {0};
        Run(Hero_C_Key_Varek_RopeSwing);
        EXPECT_EQ(FallAction(), c.Jumps ? 268 : -1);
    }
    // A locked swing takes no jump.
    Swinging({0, -0.5f, 0});
    g_Rope.Locked = true;
    g_Pad.JustPressed = {0};
    Run(Hero_C_Key_Varek_RopeSwing);
    EXPECT_EQ(FallAction(), -1);
}

TEST_F(HeroRopeSwing, HoldingKeepsTheSwingAndLettingGoClimbsOnAfterTheDelay)
{
    Swinging();
    Float("mf_RopeClimbDelay") = 0.5f;
    Run(Hero_C_Key_Varek_RopeSwing);
    EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_RopeSwing));

    g_Pad.Held.clear();
    Float("mt_RopeCatch") = AI_TIMEGetTime() - 0.2f;
    Run(Hero_C_Key_Varek_RopeSwing);
    EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_RopeSwing));
    EXPECT_FALSE(Started(253));

    Float("mt_RopeCatch") = AI_TIMEGetTime() - 0.6f;
    Run(Hero_C_Key_Varek_RopeSwing);
    EXPECT_TRUE(Started(253));
    EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_RopeClimb));
    EXPECT_EQ(Int("mi_RopeHoldReady"), 0);
}

TEST_F(HeroRopeSwing, AWallAcrossTheSwingShortensItsReach)
{
    struct Case
    {
        float Wall; // distance of the ray's hit, 0 for none
        float Reach;
    };
    const Case cases[] = {{0.0f, 1.0f}, {3.0f, 1.0f}, {2.5f, 0.75f}, {2.0f, 0.5f}, {1.0f, 0.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Wall);
        Swinging({0, -0.5f, 0});
        g_Rope.Locked = true;
        g_Edges.RayHits = c.Wall > 0.0f;
        g_Edges.RayPoint = {c.Wall, -0.5f, 0};
        Run(Hero_C_Key_Varek_RopeSwing);
        EXPECT_NEAR(g_Rope.PushScale, c.Reach, 1e-4f);
    }
}

TEST_F(HeroRopeSwing, TheSwingStartsWhenTheCatchEnds)
{
    struct Case
    {
        MATH_tdst_Vector Top;
        float Expected; // last value of the swing start
    };
    // The reach is 0.3-1.0 by the distance to the top within the 6 m rope.
    const Case cases[] = {{{0, 0, 4}, 0.4f}, {{0, 0, 8}, 0.45f}};
    for (const Case& c : cases)
    {
        Swinging();
        AI_OBJSetPos(m_Segment, &c.Top);
        g_Rope.SwingStarts.clear();
        g_Edges.ItemFlags = 1;
        g_Edges.CurrentAction = 266;
        g_Edges.MainDone = true;
        Run(Hero_C_Key_Varek_RopeSwing);
        ASSERT_EQ(g_Rope.SwingStarts.size(), 1u);
        EXPECT_NEAR(g_Rope.SwingStarts[0], c.Expected, 1e-4f);
        EXPECT_EQ(g_Rope.SwingDirections[0], -1);
        EXPECT_EQ(g_Edges.CurrentAction, 267);
        EXPECT_EQ(Int("mi_RopeSwingSide"), -1);
    }
}

TEST_F(HeroRopeSwing, TheStickPushesTheRopeAlongOneOfFourAxes)
{
    struct Case
    {
        float Angle; // of the stick from (0, -1, 0), degrees
        MATH_tdst_Vector Axis;
    };
    const Case cases[] = {{0, {0, -1, 0}}, {44, {0, -1, 0}}, {90, {-1, 0, 0}},
                          {-90, {1, 0, 0}}, {136, {0, 1, 0}}, {-170, {0, 1, 0}}};
    for (const Case& c : cases)
    {
        const MATH_tdst_Vector axis = Hero_st_RopePushAxis(c.Angle * Deg);
        EXPECT_NEAR(axis.x, c.Axis.x, 1e-6f) << c.Angle;
        EXPECT_NEAR(axis.y, c.Axis.y, 1e-6f) << c.Angle;
    }
    // Pushed against his sight the hero turns round on the rope.
    Swinging();
    Float("mf_StickRatio") = 1.0f;
    Float("mf_StickAngle") = 3.0f;
    Var<MATH_tdst_Vector>("mv_Stick") = {0, 1, 0};
    Run(Hero_C_Key_Varek_RopeSwing);
    ASSERT_EQ(g_Rope.Pushes.size(), 1u);
    EXPECT_NEAR(g_Rope.Pushes[0].y, 2.0f, 1e-5f);
    EXPECT_TRUE(Started(265));
    EXPECT_NEAR(Var<MATH_tdst_Vector>("mv_ClimbFacing").y, 1.0f, 1e-6f);
}
} // namespace
