// What the fight code and the Combat_Manager ask of the SornMan under other
// names, read from the same variables as the defence help: the group
// attack's steps, the wait choice, the post held for a spawner's cinematic
// and the shared word.
#include "SornManIIBench.h"
#include "SpawnerVars.h"

#include "EnemyModels.h"
#include "SornManActs.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"

#include <set>

namespace
{
using SornManOtherNames = SornManIIBench;
} // namespace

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

TEST_F(SornManOtherNames, AFreshApproachForgetsTheSpeedsOfTheWalkBefore)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Aim(sm, m_Hero, {0, -3.0f, 0});
    for (uint32_t i = 0; i < 5; i++)
        V<MATH_tdst_Vector>(sm, "mv_TargetVelocitySamples", i) = {4.0f, 0, 0};
    V<MATH_tdst_Vector>(sm, "mv_SmoothedTargetVelocity") = {4.0f, 0, 0};
    fn_ResetApproach(sm);
    EXPECT_EQ(V<MATH_tdst_Vector>(sm, "mv_SmoothedTargetVelocity").x, 0.0f) << "the hero stands still";
    EXPECT_EQ(V<MATH_tdst_Vector>(sm, "mv_TargetVelocitySamples", 4).x, 0.0f);
}
