// The hero's transition steps, turn-out and settling on track 2.
#include "AIcompiled.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "HeroFrameBench.h"
#include "HeroKeys.h"
#include "HeroProcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using herobench::g_Doubles;
using herobench::Var;

namespace
{
// A step whose position, sight or up is this point leaves that part of the hero as it is.
constexpr MATH_tdst_Vector Far = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
constexpr MATH_tdst_Vector Up = {0, 0, 1};

// The vector is copied out through the returned pointer before p goes out of scope, so callers
// hold a value of their own.
MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p;
    return *AI_OBJGetPos(o, &p);
}

MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector s;
    return *AI_OBJGetSight(o, &s);
}

// A macro rather than a function, so that a failure names the line of the test. The argument is
// evaluated once, into vv, and the loop makes the whole a single statement.
#define EXPECT_VEC(v, X, Y, Z)                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        const MATH_tdst_Vector vv = (v);                                                                               \
        EXPECT_NEAR(vv.x, X, 1e-4f);                                                                                   \
        EXPECT_NEAR(vv.y, Y, 1e-4f);                                                                                   \
        EXPECT_NEAR(vv.z, Z, 1e-4f);                                                                                   \
    } while (0)

// Puts the hero at the origin, looking along +y, with the orienting state on track 2. The tests
// fill the step variables and then let Step run the track.
class HeroSteps : public herobench::HeroFrame
{
protected:
    void SetUp() override
    {
        HeroFrame::SetUp();
        m_Hero = MakeHero();
        fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_OrientToObject);
        const MATH_tdst_Vector origin = {0, 0, 0}, sight = {0, 1, 0};
        AI_OBJSetPos(m_Hero, &origin);
        AI_OBJSetSightAndUp(m_Hero, &sight, &Up);
    }
    // Fills entry i of the parallel step arrays. The up vector is left alone, and next is the
    // state track 2 takes when the last step has ended.
    void SetStep(uint32_t i, const MATH_tdst_Vector& position, const MATH_tdst_Vector& sight, float time,
                 uint32_t next = Hero_C_Key_Varek_TurnOut)
    {
        Var<MATH_tdst_Vector>(m_Hero, "mv_StepPosition", i) = position;
        Var<MATH_tdst_Vector>(m_Hero, "mv_StepSight", i) = sight;
        Var<MATH_tdst_Vector>(m_Hero, "mv_StepUp", i) = Far;
        Var<float>(m_Hero, "mf_StepDuration", i) = time;
        Var<int32_t>(m_Hero, "mi_StepAction", i) = -2;
        Var<Ptr32<AI_tdst_Function>>(m_Hero, "mk_StepNextState", i) = AI_pst_FunctionOfKey(next);
    }
    // The transition starts now from where the hero stands (no father).
    void Start(int32_t count)
    {
        // Writes the start values directly instead of calling fn_RecordTransitionStart. The
        // positions are the world's, so a test with a father must replace them afterwards.
        Var<int32_t>(m_Hero, "mi_StepCount") = count;
        Var<int32_t>(m_Hero, "mi_StepIndex") = 0;
        Var<MATH_tdst_Vector>(m_Hero, "mv_StepStartPosition") = Pos(m_Hero);
        Var<MATH_tdst_Vector>(m_Hero, "mv_StepStartSight") = Sight(m_Hero);
        Var<MATH_tdst_Vector>(m_Hero, "mv_StepStartUp") = Up;
        Var<float>(m_Hero, "mt_StepStart") = Now();
    }
    // The function now on track 2, or null once the track has ended.
    AI_tdst_Function* Track2() const { return fix::ScriptBench::Instance(m_Hero)->apst_Tracks[2].Get(); }

    OBJ_tdst_GameObject* m_Hero = nullptr;
};
} // namespace

TEST_F(HeroSteps, TwoStepsKeepWhatTheFarPointLeavesAlone)
{
    // The first step moves without turning and the second turns without moving, so each shows that
    // the other part is kept.
    SetStep(0, {1, 0, 0}, Far, 0.5f);
    SetStep(1, Far, {1, 0, 0}, 0.5f);
    Start(2);

    // Half of the 0.5 s step, so half of the way to x = 1.
    Step(0.25f);
    EXPECT_VEC(Pos(m_Hero), 0.5f, 0, 0);
    EXPECT_VEC(Sight(m_Hero), 0, 1, 0);
    Step(0.25f);
    EXPECT_VEC(Pos(m_Hero), 1, 0, 0);
    // The end of a step that isn't the last moves the index on and leaves the state on the track;
    // its next state is not taken.
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StepIndex"), 1);
    EXPECT_EQ(Track2(), AI_pst_FunctionOfKey(Hero_C_Key_Varek_OrientToObject));

    // The second step keeps the position, wherever the hero is put.
    const MATH_tdst_Vector moved = {1, 0, 2};
    AI_OBJSetPos(m_Hero, &moved);
    Step(0.25f);
    EXPECT_VEC(Pos(m_Hero), 1, 0, 2);
    const MATH_tdst_Vector half = Sight(m_Hero);
    // Half way from +y to +x is 45 degrees, so both parts are the root of one half: the sight in
    // between keeps length 1.
    EXPECT_NEAR(half.x, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-3f);
    Step(0.25f);
    EXPECT_VEC(Sight(m_Hero), 1, 0, 0);
    EXPECT_VEC(Pos(m_Hero), 1, 0, 2);
    EXPECT_EQ(Track2(), AI_pst_FunctionOfKey(Hero_C_Key_Varek_TurnOut));
}

TEST_F(HeroSteps, APathOnATurningFatherTurnsWithIt)
{
    OBJ_tdst_GameObject* father = m_Bench->Plain(0x11000010);
    const MATH_tdst_Vector at = {10, 0, 0}, sight = {0, 1, 0};
    AI_OBJSetPos(father, &at);
    AI_OBJSetSightAndUp(father, &sight, &Up);
    AI_OBJSetPos(m_Hero, &at);
    AI_OBJSetFather(m_Hero, father);
    SetStep(0, {2, 0, 0}, Far, 1.0f);
    Start(1);
    // This must follow Start, which wrote the world position (10, 0, 0). With a father the start
    // is an offset from him, and the hero stands right on him, so it is zero.
    Var<MATH_tdst_Vector>(m_Hero, "mv_StepStartPosition") = {0, 0, 0};
    // The father's sight that the offsets were taken with; the path is turned by the change from
    // it.
    Var<MATH_tdst_Vector>(m_Hero, "mv_FatherSight") = sight;

    Step(0.25f);
    // A quarter of the offset (2, 0, 0) is 0.5, added to the father's x of 10.
    EXPECT_VEC(Pos(m_Hero), 10.5f, 0, 0);
    // A quarter turn to the left: the offset (1, 0, 0) at half way becomes (0, 1, 0).
    const MATH_tdst_Vector turned = {-1, 0, 0};
    AI_OBJSetSightAndUp(father, &turned, &Up);
    Step(0.25f);
    EXPECT_VEC(Pos(m_Hero), 10, 1, 0);
    // The stored target is itself turned, from (2, 0, 0) to (0, 2, 0), and the last half second
    // then runs to (10, 2, 0).
    EXPECT_VEC(Var<MATH_tdst_Vector>(m_Hero, "mv_StepPosition"), 0, 2, 0);
    Step(0.5f);
    EXPECT_VEC(Pos(m_Hero), 10, 2, 0);
}

TEST_F(HeroSteps, AStepStartsRelativeToTheFather)
{
    OBJ_tdst_GameObject* father = m_Bench->Plain(0x11000012);
    const MATH_tdst_Vector at = {10, 0, 0}, sight = {1, 0, 0}, hero = {11, 0, 0};
    AI_OBJSetPos(father, &at);
    AI_OBJSetSightAndUp(father, &sight, &Up);
    AI_OBJSetPos(m_Hero, &hero);
    AI_OBJSetFather(m_Hero, father);
    // The track is emptied so that the orienting state found at the end must have been set by the
    // call.
    fix::ScriptBench::SetTrack(m_Hero, 2, 0);
    Var<int32_t>(m_Hero, "mi_StepIndex") = 0;
    fn_RecordTransitionStart(m_Hero, 1, 1);
    // The hero's 11 less the father's 10. His sight, checked below, is still the (0, 1, 0) he
    // looks along.
    EXPECT_VEC(Var<MATH_tdst_Vector>(m_Hero, "mv_StepStartPosition"), 1, 0, 0);
    EXPECT_VEC(Var<MATH_tdst_Vector>(m_Hero, "mv_FatherSight"), 1, 0, 0);
    EXPECT_VEC(Var<MATH_tdst_Vector>(m_Hero, "mv_StepStartSight"), 0, 1, 0);
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mt_StepStart"), Now());
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StepStopSpeed"), 1);
    EXPECT_EQ(Track2(), AI_pst_FunctionOfKey(Hero_C_Key_Varek_OrientToObject));
}

TEST_F(HeroSteps, AStepWithoutPositiveTimeLandsAtOnce)
{
    // Zero would divide the elapsed time by nothing, and a negative time would never be reached in
    // the usual way. Both must put the hero on the target in one frame.
    for (float time : {0.0f, -1.0f})
    {
        const MATH_tdst_Vector origin = {0, 0, 0}, sight = {0, 1, 0};
        AI_OBJSetPos(m_Hero, &origin);
        AI_OBJSetSightAndUp(m_Hero, &sight, &Up);
        fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_OrientToObject);
        // Cleared on each pass, or the message of the first would satisfy the search in the
        // second.
        m_Bench->Log.clear();
        SetStep(0, {3, 0, 0}, {1, 0, 0}, time);
        Start(1);
        Step(1.0f / 60.0f);
        const MATH_tdst_Vector p = Pos(m_Hero);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << time;
        EXPECT_VEC(p, 3, 0, 0);
        EXPECT_VEC(Sight(m_Hero), 1, 0, 0);
        EXPECT_EQ(Track2(), AI_pst_FunctionOfKey(Hero_C_Key_Varek_TurnOut)) << time;
        EXPECT_NE(std::find(m_Bench->Log.begin(), m_Bench->Log.end(),
                            "Varek->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0."),
                  m_Bench->Log.end())
            << time;
    }
}

TEST_F(HeroSteps, TheTurnOutWaitsForTheAnimationThenTurnsToTheStick)
{
    struct Case
    {
        // The angle of the stick in radians, the transition expected for it and the y of the
        // facing direction: 1 is the way the hero looks at the start, -1 the opposite.
        float Angle;
        uint16_t Transition;
        float FacingY;
    };
    // 2.356155, just under 135 degrees, already turns round.
    for (const Case c : {Case{2.3561f, 162, 1}, Case{2.356155f, 163, -1}, Case{-2.356155f, 163, -1}})
    {
        g_Doubles.ActionsEx.clear();
        // The previous pass left the main state on the track, so the turn-out is put back.
        fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_TurnOut);
        Var<float>(m_Hero, "mf_StickAngle") = c.Angle;
        // While the animation runs, the frame must start no action and leave the state where it
        // is.
        g_Doubles.AnimationDone = false;
        Step(1.0f / 60.0f);
        EXPECT_TRUE(g_Doubles.ActionsEx.empty());
        EXPECT_EQ(Track2(), AI_pst_FunctionOfKey(Hero_C_Key_Varek_TurnOut));

        g_Doubles.AnimationDone = true;
        Step(1.0f / 60.0f);
        // An assertion, since the next line reads element 0 and would go out of bounds on an empty
        // list.
        ASSERT_EQ(g_Doubles.ActionsEx.size(), 1u) << c.Angle;
        const auto& a = g_Doubles.ActionsEx[0];
        EXPECT_EQ(std::vector<int32_t>({a.Action, a.Transition, a.Flags, a.Blend}),
                  std::vector<int32_t>({4, c.Transition, 0, 0}))
            << c.Angle;
        EXPECT_NEAR(Var<MATH_tdst_Vector>(m_Hero, "mv_FacingDirection").y, c.FacingY, 1e-5f);
        // These variables and the main state on track 2 are the hand-over to ordinary movement.
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_BehaviourClass"), 3);
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_State"), 1031);
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_MoveMode"), 2);
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PendingMove"), 2);
        EXPECT_EQ(Track2(), AI_pst_FunctionOfKey(Hero_C_Key_Varek_MainState));
    }
}

TEST_F(HeroSteps, SettlingRestsTheHeroAndEndsTheTrack)
{
    fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_Settle);
    // Each variable is first given a value other than the one expected, so that the checks prove
    // that the settling wrote it.
    Var<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_HangObject") = m_Bench->Plain(0x11000011);
    Var<int32_t>(m_Hero, "mi_Settled") = 0;
    Var<int32_t>(m_Hero, "mi_HandedOver") = 1;
    Var<int32_t>(m_Hero, "mi_MoveMode") = 2;
    Step(1.0f / 60.0f);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_Settled"), 1);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_HandedOver"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_MoveMode"), 0);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_HangObject").Get(), nullptr);
    // Settling has no next state: the track is left empty.
    EXPECT_EQ(Track2(), nullptr);
}
