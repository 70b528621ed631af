// Orient transitions (relative to a father, refused without time, fitted
// actions), the head look-at fade and the face while she speaks.
#include "CompanionBench.h"

#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_objhier.h"

namespace
{
using CompanionOrient = CompanionTest;

constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr MATH_tdst_Vector Unset = {100000.0f, 100000.0f, 100000.0f};

// Both steps are written to index 0, so an accepted second one would overwrite the time, action
// and position of the first. The test reads those three back to show that a refusal leaves the
// earlier step whole.
TEST_F(CompanionOrient, AStepWithoutTimeIsRefused)
{
    MakeGrid();
    const MATH_tdst_Vector at = {4, 4, 0}, sight = {1, 0, 0};
    Taweli::fn_SetNbBhv_OrientToObjectTransitions(m_Her, 1);
    Taweli::fn_TransitionToBhv_OrientToObject(m_Her, 0, &at, &sight, &Up, 0.5f, 3, 0, nullptr, 4);
    Taweli::fn_TransitionToBhv_OrientToObject(m_Her, 0, &Unset, &sight, &Up, 0.0f, 7, 0, nullptr, 8);
    EXPECT_TRUE(Logged("Taweli->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0."));
    EXPECT_EQ(Float("mf_TransitionTime"), 0.5f);
    EXPECT_EQ(Int("mi_TransitionStartAction"), 3);
    EXPECT_VEC_NEAR(Vec("mv_TransitionPos"), at, 0.0f);

    // A transition count of 2 is reported in the log.
    Taweli::fn_SetNbBhv_OrientToObjectTransitions(m_Her, 2);
    EXPECT_TRUE(Logged("Taweli->fn_SetNbBhv_OrientToObjectTransitions"));
}

TEST_F(CompanionOrient, ATargetSetOnATurningFatherStaysFixedToIt)
{
    MakeGrid();
    OBJ_tdst_GameObject* platform = m_Bench->Plain(0);
    Place(platform, 5, 5);
    // The platform must be placed, turned and made her father before the target is given, because
    // the target is converted with the father's position and facing at that moment.
    Face(platform, {0, 1, 0});
    AI_OBJSetFather(m_Her, platform);
    Place(m_Her, 5, 5);
    const MATH_tdst_Vector target = {7, 5, 0}, sight = {1, 0, 0};
    Taweli::fn_SetNbBhv_OrientToObjectTransitions(m_Her, 1);
    Taweli::fn_TransitionToBhv_OrientToObject(m_Her, 0, &target, &sight, &Up, 1.0f, -1, 0,
                                      AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Behaviour), -1);
    // Relative to the father.
    EXPECT_VEC_NEAR(Vec("mv_TransitionPos"), (MATH_tdst_Vector{2, 0, 0}), 1e-6f);
    Taweli::fn_StartOrientTransition(m_Her, 1, 1);
    EXPECT_EQ(Track(m_Her, 1), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_OrientTransition));

    // The platform turns a quarter left; the end point turns with it.
    Face(platform, {-1, 0, 0});
    // Empties track 2 so that the behaviour found there at the end must have been started by the
    // finished transition.
    fix::ScriptBench::SetTrack(m_Her, 2, 0);
    // Started at 10 with a time of 1 s, so this single run is also the last: it places her at the
    // end point, clears the flag and frees track 1.
    SetClock(11.0f);
    RunAs(m_Her, Taweli_OrientTransition);
    EXPECT_VEC_NEAR(Pos(m_Her), (MATH_tdst_Vector{5, 7, 0}), 1e-4f);
    EXPECT_FALSE(Int("mi_Flags") & Companion_C_FlagTransition);
    EXPECT_EQ(Track(m_Her, 1), nullptr);
    EXPECT_EQ(Track(m_Her, 2), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Behaviour));
}

TEST_F(CompanionOrient, FittingAnActionToADurationStopsAt255FramesASecond)
{
    MakeGrid();
    Animate(m_Her, {1}, 60, 60.0f); // one second
    struct Case
    {
        float Duration;
        float Frequency;
    };
    // The action lasts one second at 60 frames, so the rate needed is 60 divided by the duration:
    // 30 for 2 s, 120 for 0.5 s. For 0.001 s it would be 60000, which is cut to 255, so a very
    // short duration is not met.
    for (const Case& c : {Case{2.0f, 30.0f}, Case{0.5f, 120.0f}, Case{0.001f, 255.0f}})
    {
        // Back to 60 for each case, so no case starts from the rate the one before it left.
        AI_ACTSetPlayerFrequency(m_Her, 0, 60.0f);
        Taweli::fn_FitActionToDuration(m_Her, c.Duration);
        EXPECT_NEAR(AI_ACTGetPlayerFrequency(m_Her, 0), c.Frequency, 0.01f) << c.Duration;
    }
}

TEST_F(CompanionOrient, LeavingTheIdleActionFadesTheLookOverOneSecond)
{
    MakeGrid();
    Animate(m_Her, {1, 3});
    // A first run in action 1 brings the blend to its full 1.0, from which the fade starts.
    RunAs(m_Her, Taweli_LookAt);
    EXPECT_EQ(Float("mf_LookBlend"), 1.0f);
    AI_ACTSetAction(m_Her, 3);
    // The second argument is the frame time. At 0.25 s per frame the blend loses 0.25 each run and
    // reaches 0 in four; the fifth run shows that it stops there and does not go negative.
    SetClock(10.0f, 0.25f);
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (float e : expected)
    {
        RunAs(m_Her, Taweli_LookAt);
        EXPECT_FLOAT_EQ(Float("mf_LookBlend"), e);
    }
}

TEST_F(CompanionOrient, ASecondSpeechDoesNotExtendTheFirstAndExpressionsWait)
{
    MakeGrid();
    OBJ_tdst_GameObject* face = m_Bench->Plain(0);
    Animate(face, {0, 9, 22});
    Obj("mo_Face") = face;
    // Ends at 10 + 1 = 11 and puts the face into action 22 at once.
    fn_StartSpeech(m_Her, 1.0f);
    EXPECT_EQ(AI_ACTGetCurrentAction(face), 22);
    SetClock(10.5f);
    // If it counted, this speech would end at 10.5 + 3 = 13.5. The end stays at 11, so a speech
    // begun during another one is dropped.
    fn_StartSpeech(m_Her, 3.0f);
    EXPECT_EQ(Float("mt_SpeechEnd"), 11.0f);
    // The expression is remembered, not lost: it appears when fn_UpdateSpeech finds the speech
    // over, at exactly 11.0.
    fn_SetFaceAction(m_Her, 9);
    EXPECT_EQ(AI_ACTGetCurrentAction(face), 22) << "held back while she speaks";
    SetClock(10.9f);
    fn_UpdateSpeech(m_Her);
    EXPECT_EQ(AI_ACTGetCurrentAction(face), 22);
    SetClock(11.0f);
    fn_UpdateSpeech(m_Her);
    EXPECT_EQ(AI_ACTGetCurrentAction(face), 9);
    // Zero means that no speech is running, so later expressions are no longer held back by this
    // one.
    EXPECT_EQ(Float("mt_SpeechEnd"), 0.0f);
}
} // namespace
