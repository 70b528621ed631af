// The proximity animator's states, trigger and watched object, and the
// flat distance the enemy scripts share.
#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"
#include "CreaturesBench.h"
#include "EnemyModels.h"

namespace
{
// Seeds a scripted animator with a state, an animation code and the hero as its watched object,
// runs frames of the bench clock, and checks the state it ends in. The state routine sits on track
// 2, so a transition shows as a different routine there, together with mi_AnimCode and the playing
// action. Actions loop and do not end by themselves: a test calls FrameDone to end one and let the
// state react in the next frame.
class Animator : public CreaturesBench
{
protected:
    // Track 0 gets the message routine, track 1 stays empty and track 2 takes the state under
    // test. The code is written separately because setting a track does not set mi_AnimCode, so
    // callers must pass a pair that belongs together.
    OBJ_tdst_GameObject* MakeAnimator(uint32_t state, int32_t code)
    {
        OBJ_tdst_GameObject* a =
            Make(Animator_Vars, {CreaturesKomodo_C_Key_st_ProximityAnimator_Messages, 0, state});
        Animate(a, {0, 2, 3, 4, 5, 6, 7, 8});
        Int(a, "mi_AnimCode") = code;
        Obj(a, "mo_Watcher") = m_Hero;
        return a;
    }
    static int32_t& Int(OBJ_tdst_GameObject* a, std::string_view name) { return V<int32_t>(a, Animator_Vars, name); }
    static float& Float(OBJ_tdst_GameObject* a, std::string_view name) { return V<float>(a, Animator_Vars, name); }
    static Ptr32<OBJ_tdst_GameObject>& Obj(OBJ_tdst_GameObject* a, std::string_view name)
    {
        return V<Ptr32<OBJ_tdst_GameObject>>(a, Animator_Vars, name);
    }
    // One frame with the playing action run out first.
    void FrameDone(OBJ_tdst_GameObject* a)
    {
        Finish(a);
        Run(1.0f / 60.0f);
    }
};
} // namespace

TEST_F(Animator, FlatDistanceIgnoresHeight)
{
    struct Case
    {
        MATH_tdst_Vector a, b;
        float expected;
    };
    // The result is the squared distance over x and y: from (1, 2) to (4, 6) it is 3 * 3 + 4 * 4 =
    // 25, whatever the heights 5 and -5 are.
    for (const Case& c : {Case{{0, 0, 0}, {0, 0, 10}, 0.0f}, Case{{1, 2, 5}, {4, 6, -5}, 25.0f},
                          Case{{-3, 0, 0}, {0, 0, 0}, 9.0f}})
    {
        // Starts at a value no square can have, so the case expecting 0 fails if nothing is
        // written.
        float d2 = -1.0f;
        fn_GetFlatDistance2(nullptr, &d2, &c.a, &c.b);
        EXPECT_FLOAT_EQ(d2, c.expected);
    }
}

TEST_F(Animator, TriggerDelayDependsOnTheStateItCatches)
{
    OBJ_tdst_GameObject* a = Make(Animator_Vars);
    for (const auto& [code, delay] : {std::pair{0, 1.0f}, std::pair{4, 0.5f}, std::pair{1, 0.0f}, std::pair{6, 0.0f}})
    {
        Int(a, "mi_AnimCode") = code;
        // Cleared on each pass so that the flag checked below comes from this call and not from
        // the previous code.
        Int(a, "mb_Triggered") = 0;
        fn_TriggerProximityAnimator(a);
        EXPECT_EQ(Float(a, "mf_TriggerDelay"), delay) << code;
        EXPECT_EQ(Int(a, "mb_Triggered"), 1);
        EXPECT_EQ(Float(a, "mf_TriggerTime"), 100.0f);
    }
    // The trigger then waits that long before action 8.
    OBJ_tdst_GameObject* w = MakeAnimator(CreaturesKomodo_C_Key_st_ProximityAnimator_TriggerWait, 5);
    // Triggered at 100 with a delay of 0.5, it is due at 100.5: the clock reads about 100.4 after
    // the first run and 100.6 after the second.
    Float(w, "mf_TriggerTime") = 100.0f;
    Float(w, "mf_TriggerDelay") = 0.5f;
    Int(w, "mb_Triggered") = 1;
    Run(0.4f);
    EXPECT_NE(AI_ACTGetCurrentAction(w), 8);
    Run(0.2f);
    EXPECT_EQ(AI_ACTGetCurrentAction(w), 8);
    EXPECT_EQ(Int(w, "mb_Triggered"), 0);
    FrameDone(w);
    EXPECT_EQ(TrackOf(w, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Hold));
    EXPECT_EQ(Int(w, "mi_AnimCode"), 2);
}

TEST_F(Animator, RestingRisesWhenTheHeroComesWithinTwoMetresOrFiveAtTheCycleEnd)
{
    OBJ_tdst_GameObject* a = MakeAnimator(CreaturesKomodo_C_Key_st_ProximityAnimator_Rest, 0);
    // The flat distance is 3 m, between the two limits, while the full distance is about 9.5 m and
    // would be outside both.
    Place(m_Hero, {0, 3, 9});
    Run(2.0f / 60.0f); // action 5, then waiting for it
    EXPECT_EQ(AI_ACTGetCurrentAction(a), 5);
    EXPECT_EQ(TrackOf(a, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Rest));
    // Within 5 m but not 2: only the end of the rest action lets it rise;
    // the height does not count.
    FrameDone(a);
    EXPECT_EQ(TrackOf(a, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Rise));
    EXPECT_EQ(Int(a, "mi_AnimCode"), 3);

    OBJ_tdst_GameObject* b = MakeAnimator(CreaturesKomodo_C_Key_st_ProximityAnimator_Rest, 0);
    // At 6 m even the end of the rest action must not let it rise. At 1.9 m, further down, it
    // rises with no call to FrameDone.
    Place(m_Hero, {6, 0, 0});
    Run(2.0f / 60.0f);
    FrameDone(b);
    EXPECT_EQ(TrackOf(b, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Rest));
    Place(m_Hero, {1.9f, 0, 0});
    Run(1.0f / 60.0f);
    EXPECT_EQ(TrackOf(b, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Rise));
}

TEST_F(Animator, UpStaysUntilTriggeredOrUntilBothWatchedObjectsHaveLeft)
{
    OBJ_tdst_GameObject* a = MakeAnimator(CreaturesKomodo_C_Key_st_ProximityAnimator_Up, 1);
    Place(m_Hero, {50, 0, 0});
    Run(1.0f / 60.0f);
    // The hero is 50 m away for five full cycles, yet it stays up: with no second object set,
    // distance alone does not lower it.
    for (int i = 0; i < 5; i++)
        FrameDone(a);
    EXPECT_EQ(TrackOf(a, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Up));

    // A second object: down once both are beyond 8 m.
    OBJ_tdst_GameObject* other = Plain();
    // The hero is already beyond 8 m, so this object at 7.9 m is the only thing keeping it up.
    Place(other, {7.9f, 0, 0});
    fn_SetWatchedObject(a, other);
    FrameDone(a);
    EXPECT_EQ(TrackOf(a, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Up));
    Place(other, {8.1f, 0, 0});
    FrameDone(a);
    EXPECT_EQ(TrackOf(a, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Lower));
    EXPECT_EQ(Int(a, "mi_AnimCode"), 4);

    // A trigger takes it down without any second object.
    OBJ_tdst_GameObject* b = MakeAnimator(CreaturesKomodo_C_Key_st_ProximityAnimator_Up, 1);
    Run(1.0f / 60.0f);
    // By the delay test above, code 1 gives no delay, so the end of the current action is enough
    // to lower it.
    fn_TriggerProximityAnimator(b);
    FrameDone(b);
    EXPECT_EQ(TrackOf(b, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Lower));
}

TEST_F(Animator, OnlyTheResetMessageRestartsTheRest)
{
    OBJ_tdst_GameObject* a = MakeAnimator(CreaturesKomodo_C_Key_st_ProximityAnimator_Up, 1);
    MATH_tdst_Vector zero = {0, 0, 0};
    // The two messages differ only in the next to last argument: 2 leaves the code at 1, 3 puts it
    // back to 0 and the state to Rest.
    AI_MSGSendFull(a, 7, m_Hero, nullptr, &zero, &zero, 0, 0, 2, 0);
    Run(1.0f / 60.0f);
    EXPECT_EQ(Int(a, "mi_AnimCode"), 1);
    AI_MSGSendFull(a, 7, m_Hero, nullptr, &zero, &zero, 0, 0, 3, 0);
    Run(1.0f / 60.0f);
    EXPECT_EQ(Int(a, "mi_AnimCode"), 0);
    EXPECT_EQ(TrackOf(a, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Rest));
}

TEST_F(Animator, AStateEnteredInItsWaitingStepWaitsForTheRunningAction)
{
    OBJ_tdst_GameObject* a = MakeAnimator(CreaturesKomodo_C_Key_st_ProximityAnimator_Rise, 3);
    AI_ACTSetAction(a, 7);
    // Step 1 skips the step that would start the state's own action, so action 7, set by hand, is
    // the one whose end leads to Up.
    Int(a, "mi_Step") = 1;
    Run(1.0f / 60.0f);
    EXPECT_EQ(AI_ACTGetCurrentAction(a), 7); // action 4 not started
    FrameDone(a);
    EXPECT_EQ(TrackOf(a, 2), Routine(CreaturesKomodo_C_Key_st_ProximityAnimator_Up));
}
