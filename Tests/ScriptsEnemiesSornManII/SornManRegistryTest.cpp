// The action registry and the combat action: the words registered at
// start and their order, the full registry, the second stance's ids, the
// action code checks and the frequency step.
#include "SornManIIBench.h"

#include "AIfunctions_act.h"
#include "SornManActs.h"
#include "SornManNeighbours.h"

namespace
{
// Fixture for the registry and combat action tests. Armed sets up an actor's attack and wait
// lists, which fn_RegisterActions turns into action words, and Words reads those words back in the
// order they were registered.
class SornManRegistry : public SornManIIBench
{
protected:
    // A SornMan with attacks 5 (hold 0.7 s, limit 2, options 8) and 9, and
    // the wait action 61.
    OBJ_tdst_GameObject* Armed()
    {
        OBJ_tdst_GameObject* sm = SornMan();
        // The attack arrays run in parallel: one index gives the id, hold time, limit and options
        // of the same attack. Attack 9 goes into slot 3 and not slot 1, so code that walks the
        // list has to pass over the unused slots between.
        Int(sm, "mi_AttackActions", 0) = 5;
        Float(sm, "mf_AttackHoldTimes", 0) = 0.7f;
        Int(sm, "mi_AttackLimits", 0) = 2;
        Int(sm, "mi_AttackOptions", 0) = 8;
        Int(sm, "mi_AttackActions", 3) = 9;
        Int(sm, "mi_WaitActions", 1) = 61;
        return sm;
    }
    static std::vector<int32_t> Words(OBJ_tdst_GameObject* sm)
    {
        std::vector<int32_t> w;
        for (int32_t i = 0; i < Int(sm, "mi_RegisteredCount"); i++)
            w.push_back(Int(sm, "mi_RegisteredActions", static_cast<uint32_t>(i)));
        return w;
    }
};
} // namespace

TEST_F(SornManRegistry, RegistersTheWordsInTheirOrderWithWaitsAndAttacksBetween)
{
    OBJ_tdst_GameObject* sm = Armed();
    fn_RegisterActions(sm);
    const std::vector<int32_t> w = Words(sm);
    // The 57 words are three fixed ones, the single extra wait, nine fixed ones, the two attacks
    // and 42 fixed ones. This gives the indices checked below: 3 for the wait, 4 to 12 for the
    // nine, 13 and 14 for the attacks, 15 for the first of the last group.
    ASSERT_EQ(w.size(), 3u + 1u + 9u + 2u + 42u);
    EXPECT_EQ(w[0], 0x08000000);
    EXPECT_EQ(w[2], 0x08020003);
    EXPECT_EQ(w[3], 0x08000000 | 61);
    // A word carries the action id in its low bits and the kind of action above them. Wait 61 is
    // joined to 0x08000000, attacks 5 and 9 to 0x04040000.
    EXPECT_EQ(w[4], 0x0408005e);
    EXPECT_EQ(w[12], 0x0404003c);
    EXPECT_EQ(w[13], 0x04040000 | 5);
    EXPECT_EQ(w[14], 0x04040000 | 9);
    EXPECT_EQ(w[15], 0x02080018);
    EXPECT_EQ(w.back(), 0x02040072);
    // The attack history holds the attacks, the rest free.
    EXPECT_EQ(Int(sm, "mi_AttackHistory", 0), 5);
    // Attack 9 follows attack 5 directly although their slots lie apart, and -1 marks a free
    // entry.
    EXPECT_EQ(Int(sm, "mi_AttackHistory", 1), 9);
    EXPECT_EQ(Int(sm, "mi_AttackHistory", 2), -1);
    EXPECT_EQ(Int(sm, "mi_AttackHistoryCount"), 2);
    // The lookup goes by id and returns the whole word: 130 is 0x82, found here below 0x02080000.
    EXPECT_EQ(fn_iGetRegisteredAction(sm, 130), 0x02080082);
    // An id never registered is reported, and no word: not the wait's 0.
    EXPECT_EQ(fn_iGetRegisteredAction(sm, 200), -1);
    EXPECT_EQ(Reports("Action was not registered as a valid action"), 1u);
}

TEST_F(SornManRegistry, TheTwoHundredTwentyFirstWordIsRefused)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // The ids run from 1000 to 1219, so the last free slot, 219, must hold 1219. The next word is
    // reported, and neither the count nor that slot changes.
    for (int32_t i = 0; i < 220; i++)
        fn_RegisterAction(sm, 1000 + i);
    EXPECT_EQ(Reports("Array is full"), 0u);
    fn_RegisterAction(sm, 7);
    EXPECT_EQ(Reports("Array is full"), 1u);
    EXPECT_EQ(Int(sm, "mi_RegisteredCount"), 220);
    EXPECT_EQ(Int(sm, "mi_RegisteredActions", 219), 1219);
    // The word after the registry is untouched.
    EXPECT_EQ(Float(sm, "mf_OrderSearchDistance"), 0.0f);
}

TEST_F(SornManRegistry, SecondStanceMapsTheTestsButNotTheHoldTime)
{
    OBJ_tdst_GameObject* sm = Armed();
    // In the second stance an id lies 150 above its first-stance number: 155 stands for attack 5
    // and 211 for wait 61. The tests, options and limit take the 150 off before they search. The
    // hold time searches for the id as given, so 155 finds nothing and yields 0, while 5 still
    // yields 0.7.
    Int(sm, "mb_AltActionSet") = 1;
    EXPECT_EQ(fn_bIsAttackAction(sm, 155), 1);
    EXPECT_EQ(fn_fGetAttackHoldTime(sm, 155), 0.0f);
    EXPECT_EQ(fn_fGetAttackHoldTime(sm, 5), 0.7f);
    EXPECT_EQ(fn_iGetAttackOptions(sm, 155), 8);
    EXPECT_EQ(fn_iGetAttackLimit(sm, 155), 2);
    EXPECT_EQ(fn_bIsWaitAction(sm, 211), 1);
    EXPECT_EQ(fn_bIsHitAction(sm, 177), 1);
    EXPECT_EQ(fn_bIsHeavyReaction(sm, 234), 1);
    Int(sm, "mb_AltActionSet") = 0;
    // Id 0 waits and never attacks; a limit below 1 is none.
    EXPECT_EQ(fn_bIsWaitAction(sm, 0), 1);
    EXPECT_EQ(fn_bIsAttackAction(sm, 0), 0);
    // Armed gives attack 9 no limit, and the answer for that is -1, not 0.
    EXPECT_EQ(fn_iGetAttackLimit(sm, 9), -1);
    EXPECT_EQ(fn_iGetAttackOptions(sm, 4), 0);
}

TEST_F(SornManRegistry, AttackWantedReportsOnlyWithoutTargetUnwantedAlways)
{
    OBJ_tdst_GameObject* sm = Armed();
    // The result is the slot of the attack, 3 for id 9 and 0 for id 5, or -1 for an id that is not
    // in the list. The report counts add up over the test: one without a target, none from the two
    // calls with one, and a second from fn_iCheckAttackUnwanted although the target is still
    // there.
    EXPECT_EQ(fn_iCheckAttackWanted(sm, 9), 3);
    EXPECT_EQ(Reports("Attack Wanted in a BAD behavior"), 1u);
    Aim(sm, m_Hero, {0, -2, 0});
    EXPECT_EQ(fn_iCheckAttackWanted(sm, 9), 3);
    EXPECT_EQ(fn_iCheckAttackWanted(sm, 4), -1);
    EXPECT_EQ(Reports("Attack Wanted in a BAD behavior"), 1u);
    EXPECT_EQ(fn_iCheckAttackUnwanted(sm, 5), 0);
    EXPECT_EQ(Reports("Attack Wanted in a BAD behavior"), 2u);
}

TEST_F(SornManRegistry, AttackHistoryReportsWhenFull)
{
    OBJ_tdst_GameObject* sm = SornMan();
    fn_ClearAttackHistory(sm);
    // The eleventh id is still stored, at index 10, yet already brings the first report. The
    // twelfth is refused with the second one and leaves that entry alone.
    for (int32_t id = 1; id <= 11; id++)
        fn_AddAttackHistory(sm, id);
    EXPECT_EQ(Reports("Attack History array is Too Small"), 1u);
    fn_AddAttackHistory(sm, 12);
    EXPECT_EQ(Reports("Missing some space to fill the attack history"), 1u);
    EXPECT_EQ(Int(sm, "mi_AttackHistory", 10), 11);
    // Id 0 is passed over without a report even though the history is full, so the count stays at
    // 1.
    fn_AddAttackHistory(sm, 0);
    EXPECT_EQ(Reports("Missing some space"), 1u);
}

TEST_F(SornManRegistry, CinematicActionPlaysOnlyWhenSetUp)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // The list names the actions the actor can play. It needs 280, which is 130 in the second
    // stance (130 + 150), and 16, which is played when no cinematic action is set up.
    Animate(sm, {0, 16, 130, 280, 520});
    Int(sm, "mi_CinematicAction") = 130;
    fn_SetCombatAction(sm, 130);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 130);
    Int(sm, "mb_AltActionSet") = 1;
    fn_SetCombatAction(sm, 130);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 280);
    Int(sm, "mb_AltActionSet") = 0;
    Int(sm, "mi_CinematicAction") = -1;
    fn_SetCombatAction(sm, 130);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 16);
    EXPECT_EQ(Reports("trying to setup a cinematic action who's not existing"), 1u);
    // A whole word where an id belongs is reported and played as given.
    fn_SetCombatAction(sm, 520);
    EXPECT_EQ(Reports("The Action mask was probably not called"), 1u);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 520);
}

TEST_F(SornManRegistry, ACinematicStillsTheActorPlaysItsIntroAndGivesBackWhatItDid)
{
    OBJ_tdst_GameObject* sm = Armed();
    // The words must be registered first, because the behaviour category checked below matches the
    // top byte of the action's word: 0x02080082 for action 130 gives 0x02000000.
    fn_RegisterActions(sm);
    Animate(sm, {0, 16, 61, 130});
    Int(sm, "mi_CinematicAction") = 130;
    AI_ACTSetAction(sm, 61);
    Int(sm, "mi_Presence") = 0;
    Float(sm, "mf_SightBlend") = 0.5f;
    fn_StartCinematic(sm);
    EXPECT_EQ(Int(sm, "mb_InCinematic"), 1);
    // The action that was running is kept as the one to resume. Ending the cinematic plays it
    // again and sets the field back to -1, which means nothing is kept.
    EXPECT_EQ(Int(sm, "mi_ResumeBehavior"), 61);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 130);
    EXPECT_EQ(Float(sm, "mf_SightBlend"), 0.0f);
    EXPECT_EQ(static_cast<uint32_t>(Int(sm, "mi_BehaviorCategory")), 0x02000000u);
    fn_EndCinematic(sm);
    EXPECT_EQ(Int(sm, "mb_InCinematic"), 0);
    EXPECT_EQ(Int(sm, "mb_StateDone"), 1);
    EXPECT_EQ(Int(sm, "mi_ResumeBehavior"), -1);

    // Shown by the first, it is in the fight: a short one keeps what it took
    // up again (61) for after.
    EXPECT_EQ(Int(sm, "mi_Presence"), 2);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 61);
    fn_StartShortCinematic(sm);
    // A short cinematic plays the same action but leaves mb_InCinematic at 0, so that flag does
    // not tell whether one is running.
    EXPECT_EQ(Int(sm, "mb_InCinematic"), 0);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 130);
    EXPECT_EQ(Int(sm, "mi_ResumeBehavior"), 61);
    fn_EndCinematic(sm);
    EXPECT_EQ(Int(sm, "mi_ResumeBehavior"), -1);

    // Out of the fight a short one keeps nothing to take up: it waits after.
    Int(sm, "mi_Presence") = 0;
    // The earlier endings have left this flag at 1. It is cleared by hand so that the last check
    // proves this ending sets it again.
    Int(sm, "mb_StateDone") = 0;
    fn_StartShortCinematic(sm);
    EXPECT_EQ(Int(sm, "mi_ResumeBehavior"), -1);
    fn_EndCinematic(sm);
    EXPECT_EQ(static_cast<uint32_t>(Int(sm, "mi_BehaviorCategory")), 0x08000000u);
    EXPECT_EQ(Int(sm, "mb_StateDone"), 1);
}

TEST_F(SornManRegistry, FrequencyStepsAtMostFiftyTimesTheFrameTime)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Animate(sm, {0, 1}, 30.0f);
    // The boost multiplies the base frequency by the allowed ratio: 30 times 2 gives the target of
    // 60.
    Float(sm, "mf_MaxAnimRatio") = 2.0f;
    Float(sm, "mf_AnimSpeedFactor") = 1.0f;
    Int(sm, "mb_AnimBoost") = 1;
    fn_SetCombatAction(sm, 1);
    EXPECT_EQ(Float(sm, "mf_AnimBaseFreq"), 30.0f);
    EXPECT_EQ(Float(sm, "mf_AnimTargetFreq"), 60.0f);
    SetClock(100.0f, 0.1f);
    // One call moves the frequency by 50 times the frame time, here 50 * 0.1 = 5, so it goes from
    // 30 to 35 and then to 40. The ten calls in the loop could reach 90, but the step stops at the
    // target of 60.
    fn_UpdateAnimFrequency(sm);
    EXPECT_FLOAT_EQ(Float(sm, "mf_AnimFreq"), 35.0f);
    fn_UpdateAnimFrequency(sm);
    EXPECT_FLOAT_EQ(Float(sm, "mf_AnimFreq"), 40.0f);
    for (int i = 0; i < 10; i++)
        fn_UpdateAnimFrequency(sm);
    EXPECT_FLOAT_EQ(Float(sm, "mf_AnimFreq"), 60.0f);
    EXPECT_FLOAT_EQ(AI_ACTGetPlayerFrequency(sm, 0), 60.0f);
}

TEST_F(SornManRegistry, StanceSwitchWaitsItsDelayAndPlaysTheStanceAction)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Animate(sm, {0, 113, 114, 264});
    Int(sm, "mb_StanceSwitching") = 1;
    Int(sm, "mb_AltActionSet") = 1;
    // At time 100 the last switch is 5 s old. A delay of 6 still holds the actor back, while a
    // delay of exactly 5 counts as passed.
    Float(sm, "mf_StanceSwitchTime") = 95.0f;
    Float(sm, "mf_StanceSwitchDelay") = 6.0f;
    fn_SwitchStance(sm, 1, 1);
    EXPECT_EQ(Int(sm, "mb_AltActionSet"), 1); // the delay has not passed
    Float(sm, "mf_StanceSwitchDelay") = 5.0f;
    fn_SwitchStance(sm, 1, 1);
    EXPECT_EQ(Int(sm, "mb_AltActionSet"), 0);
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 113); // first-stance numbering
    EXPECT_EQ(Float(sm, "mf_StanceSwitchTime"), 100.0f);
    // Out of the fight the first stance waits 35 to 60 s.
    EXPECT_GE(Float(sm, "mf_StanceSwitchDelay"), 35.0f);
    EXPECT_LE(Float(sm, "mf_StanceSwitchDelay"), 60.0f);
    // A locked stance never switches.
    Float(sm, "mf_StanceSwitchDelay") = 0.0f;
    Int(sm, "mb_StanceLocked") = 1;
    fn_SwitchStance(sm, 1, 0);
    EXPECT_EQ(Int(sm, "mb_AltActionSet"), 0);
    Int(sm, "mb_StanceLocked") = 0;
    fn_SwitchStance(sm, 1, 0);
    EXPECT_EQ(Int(sm, "mb_AltActionSet"), 1);
    // The switch into the second stance also plays its action by the first-stance number. Action
    // 264 (114 + 150) is in the list above, so a shifted id would show up here.
    EXPECT_EQ(AI_ACTGetCurrentAction(sm), 114);
}

TEST_F(SornManRegistry, BlendFramesByTeleportAndPriority)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Animate(sm, {0, 1});
    Float(sm, "mf_GroundTime") = 100.0f;
    Int(sm, "mi_BehaviorWord") = 0x08020001;
    // A higher priority cuts the blend short; an equal one keeps it.
    EXPECT_EQ(fn_iGetActionBlendFrames(sm, 0x02080018), 5);
    EXPECT_EQ(fn_iGetActionBlendFrames(sm, 0x02020014), 20);
    Int(sm, "mi_BehaviorClass") = 80;
    // The same word that gave 5 frames above gives 20 again once the behaviour class is 80.
    EXPECT_EQ(fn_iGetActionBlendFrames(sm, 0x02080018), 20);
}
