// The hero on a vertical pole or a rope: sliding, the stop at the lower
// end, the pole jump's turn, dropping to the ground, letting go of a rope
// and the start of a rope swing.
#include "HeroRopeFixture.h"

namespace
{
using namespace ropeTest;

class HeroRopeClimb : public HeroRopeTest
{
protected:
    // The hero on a line 0.5 ahead of him from height 0 to 8 (flags 0x20
    // pole, 0x40 rope), his feet at the height.
    void OnLine(int32_t flags, float height, float top = 8.0f)
    {
        if (!m_Line)
            m_Line = Object(RopeKey, {0, -0.5f, top});
        g_Edges.Segments = {{{0, -0.5f, 0}, {0, -0.5f, top}, {0, 0, 1}, flags, m_Line}};
        Place({0, 0, height});
        Int("mi_BehaviourClass") = 9;
        Int("mi_State") = flags == 0x20 ? 1091 : 1092;
        fn_SetClimbSubtype(m_Hero, flags);
    }
    OBJ_tdst_GameObject* m_Line = nullptr;
    OBJ_tdst_GameObject* m_Carrier = nullptr;
};

TEST_F(HeroRopeClimb, SlidingDownPlaysFasterWithTheStick)
{
    struct Case
    {
        float Ratio;
        float Frequency;
    };
    const Case cases[] = {{0.3f, 5}, {0.6f, 5}, {0.8f, 7.5f}, {1.0f, 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Ratio);
        OnLine(0x40, 3.0f);
        g_Player.Frequencies.clear();
        Float("mf_StickRatio") = c.Ratio;
        Var<MATH_tdst_Vector>("mv_Stick") = {0, c.Ratio, 0};
        Run(Hero_C_Key_Varek_RopeClimb);
        ASSERT_FALSE(g_Player.Frequencies.empty());
        EXPECT_NEAR(g_Player.Frequencies.back(), c.Frequency, 1e-4f);
        EXPECT_EQ(g_Edges.CurrentAction, 257); // the rope's slide
    }
    // The first frame on the rope hung the hero on it and recorded it.
    EXPECT_GE(g_Rope.Grabs, 1);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_RopeSegmentObject").Get(), m_Line);
}

TEST_F(HeroRopeClimb, SlidingStopsJustPastTheLowerEndOfTheLastLine)
{
    struct Case
    {
        float Height;
        bool LineBelow;
        bool Placed;  // put 0.05 below the end and stopped
        bool Stopped; // the hang pose instead of the slide
        // A floor edge (no climbing flag) found before the pole.
        bool EdgeFirst = false;
        // A slot's worth of other poles 5 m off (from 10 m up) found first.
        bool PolesFirst = false;
    };
    const Case cases[] = {
        {0.3f, false, true, true},
        {0.45f, false, false, true},
        {0.8f, false, false, false},
        {0.3f, true, false, false},
        {0.3f, false, true, true, true},
        {0.3f, false, true, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Height << (c.LineBelow ? " with a line below" : "")
                                        << (c.EdgeFirst ? " after an edge" : "")
                                        << (c.PolesFirst ? " after other poles" : ""));
        OnLine(0x20, c.Height, 4.0f);
        if (c.LineBelow)
            g_Edges.Segments.push_back({{0, -0.5f, -4.0f}, {0, -0.5f, 0}, {0, 0, 1}, 0x20});
        if (c.EdgeFirst)
            g_Edges.Segments.insert(g_Edges.Segments.begin(), {{-2.0f, 1.0f, 0}, {2.0f, 1.0f, 0}, {0, 1, 0}, 0x1});
        for (int i = 0; c.PolesFirst && i < 10; i++)
            g_Edges.Segments.insert(g_Edges.Segments.begin(), {{5.0f, 0, 10.0f}, {5.0f, 0, 14.0f}, {0, 0, 1}, 0x20});
        g_Edges.Speed = {0, 0, -3.0f};
        g_Edges.CurrentAction = 232;
        Float("mf_StickRatio") = 1.0f;
        Var<MATH_tdst_Vector>("mv_Stick") = {0, 1.0f, 0};
        Run(Hero_C_Key_Varek_RopeClimb);
        const MATH_tdst_Vector p = Position();
        if (c.Placed)
        {
            // Behind the pole by its radius and half a metre, just below its end.
            EXPECT_NEAR(p.z, -0.05f, 1e-4f);
            EXPECT_NEAR(p.y, 0.2f, 1e-4f);
            EXPECT_NEAR(g_Edges.Speed.z, 0.0f, 1e-6f);
        }
        else
            EXPECT_NEAR(p.z, c.Height, 1e-4f);
        EXPECT_EQ(g_Edges.CurrentAction, c.Stopped ? 228 : 232);
    }
}

TEST_F(HeroRopeClimb, APoleJumpTurnsAsFarAsTheStickPointsBack)
{
    struct Case
    {
        float Ratio;
        MATH_tdst_Vector Stick;
        float Frame;    // frame set on action 249 (30 frames)
        float Duration; // of the turn (action 249 lasts 1 s)
        MATH_tdst_Vector Jump;
    };
    const Case cases[] = {
        {1.0f, {0, -1, 0}, 0.0f, 1.0f, {0, 1, 0}}, // straight back: the whole turn
        {1.0f, {0, 1, 0}, 15.0f, 0.0f, {0, -1, 0}},
        {1.0f, {1, 0, 0}, 15.0f, 0.5f, {-1, 0, 0}},
        {0.0f, {0, 0, 0}, 15.0f, 0.0f, {0, -1, 0}}, // no stick: straight ahead
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Stick.x << "," << c.Stick.y);
        OnLine(0x20, 2.0f);
        g_Player.FramesSet.clear();
        if (!m_Carrier)
            m_Carrier = Object(CarrierKey, {0, -0.5f, 0});
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = m_Carrier;
        Float("mf_StickRatio") = c.Ratio;
        g_Pad.StickWorld = c.Stick;
        PressedAgo(0);
        Run(Hero_C_Key_Varek_RopeClimb);
        EXPECT_EQ(g_Edges.CurrentAction, 249);
        EXPECT_EQ(Int("mi_State"), 1043);
        EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_PoleJumpTurn));
        ASSERT_FALSE(g_Player.FramesSet.empty());
        EXPECT_NEAR(g_Player.FramesSet.back(), c.Frame, 1e-3f);
        EXPECT_NEAR(Var<float>("mf_StepDuration", 0), c.Duration, 1e-3f);
        const MATH_tdst_Vector jump = Var<MATH_tdst_Vector>("mv_StepSight", 0);
        EXPECT_NEAR(jump.x, c.Jump.x, 1e-4f);
        EXPECT_NEAR(jump.y, c.Jump.y, 1e-4f);
        EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject").Get(), nullptr);
    }
}

TEST_F(HeroRopeClimb, TheTurnOfAPoleJumpEndsInTheAir)
{
    Place({0, 0, 2});
    Float("mt_OrientationStartTime") = AI_TIMEGetTime();
    Var<float>("mf_StepDuration", 0) = 0.5f;
    Var<MATH_tdst_Vector>("mv_StepStartSight") = {0, -1, 0};
    Var<MATH_tdst_Vector>("mv_StepSight", 0) = {1, 0, 0};
    Var<MATH_tdst_Vector>("mv_StepStartPosition") = {0, 0, 2};
    fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_PoleJumpTurn);
    Advance(0.25f);
    m_Bench->Frame(0.25f);
    // Half-way: the sight half turned, the hero 0.7 behind it from the start.
    MATH_tdst_Vector sight;
    AI_OBJGetSight(m_Hero, &sight);
    EXPECT_NEAR(sight.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(Position().y, 0.7f * 0.7071f, 1e-3f);
    EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_PoleJumpTurn));
    Advance(0.3f);
    m_Bench->Frame(0.3f);
    EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_Jump));
    EXPECT_NEAR(Position().x, -0.7f, 1e-3f);
}

TEST_F(HeroRopeClimb, AFastDropOntoTheGroundUsesTheFastDropAction)
{
    for (const float speed : {-9.0f, -5.0f})
    {
        SCOPED_TRACE(speed);
        OnLine(0x20, 1.0f);
        m_Bench->Calls.clear();
        g_Edges.Ground = true;
        g_Edges.Speed = {0, 0, speed};
        Run(Hero_C_Key_Varek_RopeClimb);
        const auto calls = Calls("fn_TransitionToMovement");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Args[1], speed < -8.0f ? 234 : 235);
    }
}

TEST_F(HeroRopeClimb, LettingGoOfARopeDetachesItAndFalls)
{
    struct Case
    {
        bool Press;
        int32_t RopeState;
        int32_t Fall;
    };
    const Case cases[] = {{true, 1, 259}, {false, 0, 259}, {false, 1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Press << " " << c.RopeState);
        OnLine(0x40, 3.0f);
        m_Bench->Calls.clear();
        g_Rope.Detaches = 0;
        g_Rope.ObjectState = c.RopeState;
        g_Pad.JustPressed = c.Press ? std::set<int32_t>{1} : std::set<int32_t>{};
        Run(Hero_C_Key_Varek_RopeClimb);
        EXPECT_EQ(FallAction(), c.Fall);
        EXPECT_EQ(g_Rope.Detaches, c.Fall == -1 ? 0 : 1);
    }
}

// A swing can leave him hanging beyond the line search's reach of the rope's
// line: he still holds the rope and can let go of it.
TEST_F(HeroRopeClimb, OutOfTheLinesReachHeStillLetsGoOfTheRopeHeHolds)
{
    OnLine(0x40, 3.0f);
    Run(Hero_C_Key_Varek_RopeClimb);
    ASSERT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_RopeObject").Get(), m_Line);
    ASSERT_EQ(FallAction(), -1);
    g_Edges.Segments.clear();
    m_Bench->Calls.clear();
    g_Rope.Detaches = 0;
    g_Pad.JustPressed = {1};
    Run(Hero_C_Key_Varek_RopeClimb);
    EXPECT_EQ(FallAction(), 259);
    EXPECT_EQ(g_Rope.Detaches, 1);
}

TEST_F(HeroRopeClimb, HoldingOnStartsTheSwingAndARequestThrowsIt)
{
    OnLine(0x40, 3.0f);
    g_Pad.Held = {5};
    Run(Hero_C_Key_Varek_RopeClimb);
    EXPECT_EQ(g_Edges.CurrentAction, 266);
    EXPECT_TRUE(OnTrack(Hero_C_Key_Varek_RopeSwing));
    EXPECT_EQ(Int("mi_RopeHoldReady"), 1);
    EXPECT_EQ(Int("mi_RopeSwingFlag"), 1);

    // A swing request throws the rope: its last value by the hero's reach
    // on it and the rope's largest angle.
    OnLine(0x40, 3.0f);
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_RopeObject") = m_Line;
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = Object(TopKey, {0, 0, 11});
    g_Rope.MaxAngle = 0.785398f * 0.8f;
    Int("mi_RopeSwingRequest") = 1;
    Run(Hero_C_Key_Varek_RopeClimb);
    ASSERT_EQ(g_Rope.SwingStarts.size(), 1u);
    // Reach 0.6 (the rope's 6 m of 10): 0.75 x 0.6 = 0.45, times 0.8.
    EXPECT_NEAR(g_Rope.SwingStarts[0], 0.45f * 0.8f, 1e-4f);
    EXPECT_EQ(Int("mi_RopeSwingRequest"), 0);
    EXPECT_EQ(g_Edges.CurrentAction, 264);
}
TEST_F(HeroRopeClimb, ClimbingStopsBelowTheTopAndTheStickTurnsTheHeroRound)
{
    struct Case
    {
        float Height; // of the feet; the hands search one metre higher
        MATH_tdst_Vector Stick;
        int32_t Action;
        float HangingX; // the hanging direction after a turn (it was -Y)
        float PushX;    // the rope's push along the hero's first axis (+X)
    };
    const Case cases[] = {
        {3.0f, {0, -1, 0}, 256, 0, 0}, // climbing
        {6.5f, {0, -1, 0}, 256, 0, 0},
        {6.95f, {0, -1, 0}, 253, 0, 0}, // the grip 0.05 below the top: he holds on
        {3.0f, {0.8f, -0.6f, 0}, static_cast<int32_t>(254 | 0x80000000u), -1.0f, 250.0f},
        {3.0f, {-0.8f, -0.6f, 0}, static_cast<int32_t>(255 | 0x80000000u), 1.0f, -250.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Height << " " << c.Stick.x);
        OnLine(0x40, c.Height, 8.0f);
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_RopeObject") = m_Line;
        Var<MATH_tdst_Vector>("mv_ClimbFacing") = {0, -1, 0};
        g_Edges.Started.clear();
        g_Rope.PointPushes.clear();
        g_Edges.CurrentAction = 1;
        Float("mf_StickRatio") = 1.0f;
        Var<MATH_tdst_Vector>("mv_Stick") = c.Stick;
        Run(Hero_C_Key_Varek_RopeClimb);
        ASSERT_FALSE(g_Edges.Started.empty());
        EXPECT_EQ(g_Edges.Started.back(), c.Action);
        if (c.Stick.x == 0.0f)
            continue;
        // A quarter turn of the hanging direction, and a push sideways.
        EXPECT_NEAR(Var<MATH_tdst_Vector>("mv_ClimbFacing").x, c.HangingX, 1e-4f);
        ASSERT_EQ(g_Rope.PointPushes.size(), 1u);
        EXPECT_NEAR(g_Rope.PointPushes[0].x, c.PushX, 1e-2f);
        EXPECT_NEAR(g_Rope.PointPushes[0].y, 0.0f, 1e-2f);
    }
}
} // namespace
