// What the fight code and the Combat_Manager ask of the SornMan under other
// names, read from the same variables as the decision tests and the
// defence help: reactions and reach, the group attack's steps, the wait
// choice, the post held for a spawner's cinematic and the shared word.
#include "SornManIIBench.h"
#include "SpawnerVars.h"

#include "EnemyModels.h"
#include "SornManActs.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"

#include <set>

namespace
{
class SornManOtherNames : public SornManIIBench
{
protected:
    OBJ_tdst_GameObject* Engaged()
    {
        OBJ_tdst_GameObject* sm = SornMan();
        Aim(sm, m_Hero, {0, -2.6f, 0});
        V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_CurrentNode") = m_Bench->Plain(m_NextKey++);
        Float(sm, "mf_ApproachNear") = -1.0f;
        Float(sm, "mf_ApproachFar") = 1.0f;
        Float(sm, "mf_KeepDistance") = 3.0f;
        Float(sm, "mf_SmoothedTargetDistance") = 2.6f;
        Int(sm, "mi_LayoutIndex") = 0;
        Int(sm, "mi_Presence") = 2;
        return sm;
    }
};
} // namespace

TEST_F(SornManOtherNames, ReachAndReactionsFollowTheEngagementAndAllyTests)
{
    OBJ_tdst_GameObject* sm = Engaged();
    EXPECT_EQ(fn_bIsTargetInReach(sm, 0), 1);
    EXPECT_EQ(fn_bIsTargetInReach(sm, 1), 0) << "the wide reach keeps half a unit more";

    Int(sm, "mb_AvoidAllies") = 1;
    Int(sm, "mb_DirectPath") = 1;
    const struct
    {
        int32_t Status, Class, Ahead, Behind;
    } table[] = {
        {0x400000, 0, 1, 0},  // an ally ahead: step aside
        {0x800000, 0, 0, 1},  // an ally behind: back off
        {0x800000, 13, 0, 0}, // already backing off
        {0, 14, 0, 1},        // crowded while hit
        {0x400000, 150, 0, 0},
    };
    for (const auto& row : table)
    {
        Int(sm, "mi_StatusFlags") = row.Status;
        Int(sm, "mi_BehaviorClass") = row.Class;
        EXPECT_EQ(fn_bWantsCloseReactionA(sm, 0.0f), row.Ahead) << row.Status << " " << row.Class;
        EXPECT_EQ(fn_bWantsCloseReactionB(sm, 0.0f), row.Behind) << row.Status << " " << row.Class;
    }
    Int(sm, "mb_AvoidAllies") = 0;
    Int(sm, "mi_StatusFlags") = 0x400000;
    Int(sm, "mi_BehaviorClass") = 0;
    EXPECT_EQ(fn_bWantsCloseReactionA(sm, 0.0f), 0) << "reactions off";

    // The timed reaction fires once a period, stamping its time.
    Float(sm, "mf_IntervalTime") = 2.0f;
    Float(sm, "mf_IntervalStamp") = 97.0f;
    Float(sm, "mf_IntervalChance") = 50.0f;
    EXPECT_EQ(fn_bWantsTimedReaction(sm, 50.0f), 0);
    EXPECT_EQ(fn_bWantsTimedReaction(sm, 49.0f), 1);
    EXPECT_EQ(Float(sm, "mf_IntervalStamp"), 100.0f);
    EXPECT_EQ(fn_bWantsTimedReaction(sm, 0.0f), 0);
}

TEST_F(SornManOtherNames, OutOfCombatIsAPendingTeleportAndItsMarkIsTheRequest)
{
    OBJ_tdst_GameObject* sm = Engaged();
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 0);
    Int(sm, "mb_TeleportRequested") = 1;
    Float(sm, "mf_TeleportRequestTime") = 99.0f;
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 1);
    fn_ClearOutOfCombatMarks(sm);
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 0);
    EXPECT_EQ(Float(sm, "mf_TeleportRequestTime"), 0.0f);
    Int(sm, "mi_Presence") = 0;
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 1) << "not shown yet";
}

TEST_F(SornManOtherNames, TheGroupAttackStepsAreTheHelpFlagsAndTheComboStep)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mb_Helping") = 1;
    Int(sm, "mb_HelpEnabled") = 1;
    Int(sm, "mb_HelpBusy") = 1;
    fn_SornManPrepareWaveAttack(sm);
    EXPECT_EQ(Int(sm, "mb_Helping") | Int(sm, "mb_HelpEnabled") | Int(sm, "mb_HelpBusy"), 0);
    EXPECT_EQ(fn_bSornManWaveStepDone(sm), 0) << "not taking part";

    // An attack that ran to its end frees the actor for the next step; a
    // blow during it leaves the step undone.
    Int(sm, "mb_Helping") = 1;
    EXPECT_EQ(fn_bIsAttackPending(sm), 1);
    fn_FinishPendingTurn(sm);
    EXPECT_EQ(fn_bIsAttackPending(sm), 0);
    EXPECT_EQ(fn_bSornManWaveStepDone(sm), 1);
    Int(sm, "mb_Helping") = 1;
    fn_DropPendingTurn(sm);
    EXPECT_EQ(fn_bIsAttackPending(sm), 0);
    EXPECT_EQ(fn_bSornManWaveStepDone(sm), 0);

    Int(sm, "mi_ComboLength") = 2;
    Int(sm, "mi_ComboStep") = 1;
    EXPECT_EQ(fn_bSornManWaveReady(sm), 0);
    Int(sm, "mi_ComboStep") = 2;
    EXPECT_EQ(fn_bSornManWaveReady(sm), 1);
    fn_SornManEndWave(sm);
    EXPECT_EQ(Int(sm, "mi_ComboStep"), 0);
    EXPECT_EQ(fn_bSornManWaveReady(sm), 0);

    // An actor with no attack to give is refused and stays out of it.
    fn_SornManStartWaveAttack(sm, 32);
    EXPECT_EQ(fn_bIsAttackPending(sm), 0);
    EXPECT_EQ(Reports("AI Anim Error: Actor cannot be of any help for this defense"), 1u);
}

TEST_F(SornManOtherNames, TheWaitChoiceDrawsIdZeroOrAnExtraWaitAction)
{
    OBJ_tdst_GameObject* sm = SornMan();
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(fn_iChooseWaitAction(sm), 0) << "no extra wait actions";
    Int(sm, "mi_WaitActions", 1) = 60;
    std::set<int32_t> seen;
    for (int i = 0; i < 200; i++)
        seen.insert(fn_iChooseWaitAction(sm));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 60}));
}

TEST_F(SornManOtherNames, ASpawnerWithACinematicToPlayHoldsItsActorsAndSharesItsResumeWord)
{
    OBJ_tdst_GameObject* spawner = m_Bench->Object(m_NextKey++, Spawner_Vars);
    OBJ_tdst_GameObject* sm = SornMan();
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Spawner") = spawner;
    char* sv = fix::ScriptBench::Vars(spawner);
    auto& completion = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(sv, SCR_Var(Spawner_Vars, "mo_CompletionObject"));
    int32_t& mode = *SCR_pVar<int32_t>(sv, SCR_Var(Spawner_Vars, "mi_SpawnerMode"));
    EXPECT_EQ(fn_bHoldsPost(sm), 0) << "no cinematic";
    completion = m_Bench->Plain(m_NextKey++);
    EXPECT_EQ(fn_bHoldsPost(sm), 1);
    mode = 2;
    EXPECT_EQ(fn_bHoldsPost(sm), 0) << "played";

    EXPECT_EQ(fn_iGetSpawnerResume(spawner), 0);
    fn_SetSharedValue(spawner, 1);
    EXPECT_EQ(fn_iGetSpawnerResume(spawner), 1);
    EXPECT_EQ(*SCR_pVar<int32_t>(sv, SCR_Var(Spawner_Vars, "mi_Resume")), 1);
    // An object without variables or with a shorter buffer is left alone.
    fn_SetSharedValue(m_Bench->Plain(m_NextKey++), 1);
    fn_SetSharedValue(nullptr, 1);
}
