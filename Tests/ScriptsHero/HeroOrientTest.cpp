// The orient-to-object steps and the geometric helpers of such moves.
#include "AIfunctions_act.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_vecops.h"
#include "HeroPrivate.h"
#include "HeroProcTestSupport.h"
#include "HeroProcs.h"

#include <cmath>

namespace
{
// Used as a step position, this point keeps its value: it is stored as given even when the hero
// has a father, while other positions are made relative to him.
constexpr MATH_tdst_Vector Far = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
constexpr MATH_tdst_Vector Up = {0, 0, 1};

class HeroOrient : public HeroProcTest
{
protected:
    // The index also sets the start action and the frequency adaptation: step 0 gets action 330
    // without adaptation, step 1 gets 331 with it. The closing -1 is what mi_StepAction is
    // expected to hold.
    void Step(int32_t i, const MATH_tdst_Vector& position, float time, AI_tdst_Function* state = nullptr)
    {
        const MATH_tdst_Vector sight = {1, 0, 0};
        fn_TransitionToBhv_OrientToObject(m_Hero, i, &position, &sight, &Up, time, 330 + i, i, state, -1);
    }
};
} // namespace

TEST(HeroOrientFrequency, AnItemIsPlayedOverTheStepsTimeAtMost255)
{
    struct Case
    {
        float Frequency, Duration, Time, Expected;
    };
    // The result is frequency * duration / time, capped at 255: 100 * 2 / 0.5 gives 400 and so
    // 255, 100 * 2 / 4 gives 50, and 60 * 1 / 0.5 gives 120.
    for (const Case c : {Case{100, 2, 0.5f, 255}, Case{100, 2, 4, 50}, Case{60, 1, 0.5f, 120},
                         // A step of no time keeps the frequency rather than dividing by it.
                         Case{60, 1, 0, 60}, Case{60, 1, -1, 60}})
        EXPECT_FLOAT_EQ(Hero_f_FrequencyForDuration(c.Frequency, c.Duration, c.Time), c.Expected)
            << c.Frequency << " " << c.Duration << " " << c.Time;
}

TEST_F(HeroOrient, StepsAreStoredRelativeToTheFatherExceptTheFarPoint)
{
    OBJ_tdst_GameObject* father = m_Bench->Plain(0x33001000);
    const MATH_tdst_Vector at = {2, 3, 1};
    AI_OBJSetPos(father, &at);
    AI_OBJSetFather(m_Hero, father);
    AI_tdst_Function* state = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Column);
    Step(0, {5, 5, 5}, 0.7f, state);
    Step(1, Far, 0.2f);

    // The father's position is subtracted: (5, 5, 5) - (2, 3, 1) = (3, 2, 4).
    EXPECT_VEC_NEAR(Vec("mv_StepPosition", 0), (MATH_tdst_Vector{3, 2, 4}), 1e-6f);
    // Compared with == and no tolerance, because the far point must come through unchanged
    // although the hero has a father.
    const MATH_tdst_Vector& far = Vec("mv_StepPosition", 1);
    EXPECT_TRUE(far.x == Far.x && far.y == Far.y && far.z == Far.z);
    EXPECT_FLOAT_EQ(Float("mf_StepDuration", 0), 0.7f);
    EXPECT_EQ(Int("mi_StepStartAction", 1), 331);
    EXPECT_EQ(Int("mi_StepAdaptFrequency", 1), 1);
    EXPECT_EQ(Int("mi_StepAction", 0), -1);
    EXPECT_EQ(At<Ptr32<AI_tdst_Function>>("mk_StepNextState", 0).Get(), state);
    EXPECT_EQ(Vec("mv_StepSight", 0).x, 1.0f);
    EXPECT_EQ(Vec("mv_StepUp", 1).z, 1.0f);
}

// Valid values go in first, so a refused call that still wrote something would show as a 9, a
// changed duration or a changed count. Index 2, times of zero or less and counts of 0 and 3 are
// refused.
TEST_F(HeroOrient, BadStepsAndCountsAreRefusedAndChangeNothing)
{
    Step(0, {1, 1, 1}, 0.5f);
    fn_SetNbBhv_OrientToObjectTransitions(m_Hero, 2);
    // Moved off 0 by hand, since an accepted count rewinds the index; a refused one has to leave
    // the 1 in place.
    Int("mi_StepIndex") = 1;
    Step(2, {9, 9, 9}, 0.5f);
    Step(0, {9, 9, 9}, 0.0f);
    Step(0, {9, 9, 9}, -0.5f);
    fn_SetNbBhv_OrientToObjectTransitions(m_Hero, 3);
    fn_SetNbBhv_OrientToObjectTransitions(m_Hero, 0);

    EXPECT_EQ(Vec("mv_StepPosition", 0).x, 1.0f);
    EXPECT_EQ(Float("mf_StepDuration", 0), 0.5f);
    EXPECT_EQ(Int("mi_StepCount"), 2);
    EXPECT_EQ(Int("mi_StepIndex"), 1);
    EXPECT_TRUE(Logged("Varek->fn_TransitionToBhv_OrientToObject : invalid step index 2"));
    EXPECT_TRUE(Logged("Varek->fn_TransitionToBhv_OrientToObject : invalid step time"));
    EXPECT_TRUE(Logged("Varek->fn_SetNbBhv_OrientToObjectTransitions : invalid number of transitions 3"));

    // An accepted count does two things: it stores the count and sets the step index from 1 back
    // to 0.
    fn_SetNbBhv_OrientToObjectTransitions(m_Hero, 1);
    EXPECT_EQ(Int("mi_StepCount"), 1);
    EXPECT_EQ(Int("mi_StepIndex"), 0);
}

TEST_F(HeroOrient, StartRecordsTheStartFrameAndHandsTrack2ToTheOrientRoutine)
{
    OBJ_tdst_GameObject* father = m_Bench->Plain(0x33001000);
    const MATH_tdst_Vector fatherAt = {1, 0, 0}, heroAt = {4, 2, 1};
    AI_OBJSetPos(father, &fatherAt);
    Face(father, {0, 1, 0});
    AI_OBJSetPos(m_Hero, &heroAt);
    Face(m_Hero, {1, 0, 0});
    AI_OBJSetFather(m_Hero, father);
    fn_SetNbBhv_OrientToObjectTransitions(m_Hero, 1);
    Step(0, {5, 5, 5}, 0.5f);
    SetClock(12.5f, 1.0f / 60.0f);
    fn_StartBhv_OrientToObject(m_Hero, 1, 197);

    EXPECT_EQ(Float("mt_StepStart"), 12.5f);
    // The start position is kept as an offset from the father, the hero's position minus the
    // father's. The offset is not turned by the father's facing, which is stored separately in
    // mv_FatherSight.
    EXPECT_VEC_NEAR(Vec("mv_StepStartPosition"), AI_VecOps::Sub(Pos(m_Hero), fatherAt), 1e-5f);
    EXPECT_VEC_NEAR(Vec("mv_FatherSight"), (MATH_tdst_Vector{0, 1, 0}), 1e-5f);
    EXPECT_VEC_NEAR(Vec("mv_StepStartSight"), Sight(m_Hero), 1e-6f);
    EXPECT_EQ(Int("mi_StepStopSpeed"), 1);
    EXPECT_EQ(Int("mi_OrientValue"), 197);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_OrientToObject));
    // Two nulls would satisfy the comparison above, so this makes sure that the key found a
    // routine.
    ASSERT_NE(Track(2), nullptr);
}

// The answer is the sight or plus or minus the horizontal axis when the direction lies less than
// 45 degrees from it. On an exact diagonal no axis wins and the answer is minus the sight, the
// same as for a direction straight behind.
TEST_F(HeroOrient, TheNearestAxisOfTheReferenceAnswersAndDiagonalsGoBehind)
{
    OBJ_tdst_GameObject* reference = m_Bench->Plain(0x33001001);
    Face(reference, {0, 1, 0});
    MATH_tdst_Vector horizontal;
    AI_OBJGetHorizontal(reference, &horizontal);
    const MATH_tdst_Vector sight = Sight(reference);
    // The height of 0.3 is there to be ignored: the expected axes are flat.
    auto Turned = [&](float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        // Measured from the sight toward minus the horizontal axis.
        return MATH_tdst_Vector{sight.x * std::cos(a) - horizontal.x * std::sin(a),
                                sight.y * std::cos(a) - horizontal.y * std::sin(a), 0.3f};
    };
    auto Minus = [](const MATH_tdst_Vector& v) { return MATH_tdst_Vector{-v.x, -v.y, -v.z}; };
    struct Case
    {
        float Degrees;
        MATH_tdst_Vector Expected;
    };
    for (const Case& c : {Case{0, sight}, Case{44, sight}, Case{45, Minus(sight)}, Case{46, Minus(horizontal)},
                          Case{90, Minus(horizontal)}, Case{-90, horizontal}, Case{-45, Minus(sight)},
                          Case{-44, sight}, Case{135, Minus(sight)}, Case{180, Minus(sight)}})
    {
        SCOPED_TRACE(c.Degrees);
        // Filled with nines so that a call that leaves the output unwritten fails the comparison.
        MATH_tdst_Vector out = {9, 9, 9};
        const MATH_tdst_Vector direction = Turned(c.Degrees);
        fn_GetNearestAxisDirection(m_Hero, &out, reference, &direction);
        EXPECT_VEC_NEAR(out, c.Expected, 1e-6f);
    }
}

// Both inputs are flattened in place, so a caller finds their z at 0 afterwards. From (1, 1) to
// (3, 1) is (2, 0), which a clockwise quarter turn and scaling to unit length make (0, -1).
TEST_F(HeroOrient, TheSideDirectionIsFlatAndAQuarterTurnClockwise)
{
    MATH_tdst_Vector from = {1, 1, 5}, to = {3, 1, -2}, out;
    fn_GetSideDirection(m_Hero, &out, &from, &to);
    EXPECT_EQ(from.z, 0.0f);
    EXPECT_EQ(to.z, 0.0f);
    EXPECT_VEC_NEAR(out, (MATH_tdst_Vector{0, -1, 0}), 1e-6f);
}

TEST_F(HeroOrient, AStepWithFrequencyAdaptationPlaysItsItemOverTheStepsTime)
{
    // An item of 200 frames at frequency 100 lasts 2 s; 0.5 s asks for 400.
    Animate({1, 5}, 200, 100.0f);
    ASSERT_EQ(CurrentAction(), 1);
    fn_SetNbBhv_OrientToObjectTransitions(m_Hero, 1);
    const MATH_tdst_Vector to = {1, 0, 0}, sight = {1, 0, 0}, up = {0, 0, 1};
    // The 1 after action 5 switches the frequency adaptation on; without it the item would not be
    // fitted to the 0.5 s.
    fn_TransitionToBhv_OrientToObject(m_Hero, 0, &to, &sight, &up, 0.5f, 5, 1, nullptr, -2);
    fn_StartBhv_OrientToObject(m_Hero, 0, 0);
    EXPECT_EQ(CurrentAction(), 5);
    // 100 * 2 s / 0.5 s asks for 400, which is held at 255, so the item still takes longer than
    // the step.
    EXPECT_EQ(AI_ACTGetPlayerFrequency(m_Hero, 0), 255.0f);

    // A step of 4 s slows the same item to 50.
    AI_ACTSetPlayerFrequency(m_Hero, 0, 100.0f);
    fn_SetPlayerFrequencyForDuration(m_Hero, 0, 4.0f);
    EXPECT_FLOAT_EQ(AI_ACTGetPlayerFrequency(m_Hero, 0), 50.0f);
}

// Speed 5 times the frame time of 0.1 gives a share of 0.5, so the hero covers half the way to (2,
// 4, 6). With recorded action 405 he reaches (1, 2, 3); with action 1 his height stays at 0.
TEST_F(HeroOrient, MovingTowardTheTargetFollowsItsHeightOnlyInTheClimb)
{
    Animate({1});
    Vec("mv_StepPosition", 0) = {2, 4, 6};
    SetClock(10.0f, 0.1f);
    struct Case
    {
        int32_t RecordedAction;
        float Z;
    };
    for (const Case c : {Case{405, 3.0f}, Case{1, 0.0f}})
    {
        const MATH_tdst_Vector origin = {0, 0, 0};
        // Each case starts from the origin again, otherwise the second would cover half of what
        // the first left over.
        AI_OBJSetPos(m_Hero, &origin);
        Int("mi_RecordedAction") = c.RecordedAction;
        fn_MoveTowardOrientTarget(m_Hero, 5.0f); // halfway this frame
        EXPECT_VEC_NEAR(Pos(m_Hero), (MATH_tdst_Vector{1, 2, c.Z}), 1e-5f);
    }
}
