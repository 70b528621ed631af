// Attack turns: the tokens of each main actor and the turn by slot score,
// and the main-actor list's refusals.
#include "ActorsBench.h"

namespace
{
class CombatTokens : public ActorsBench
{
protected:
    void SetUp() override
    {
        ActorsBench::SetUp();
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
    }
    // A ready attacker holding slot j of the hero's ring with the score.
    OBJ_tdst_GameObject* Ready(int32_t j, int32_t score)
    {
        OBJ_tdst_GameObject* a = At(0.0f, 0.0f);
        Obj("mo_SlotOwner", Combat_ul_Slot(j, 0)) = a;
        Int("mi_SlotState", Combat_ul_Slot(j, 0)) = 1;
        Int("mi_SlotAttackScore", Combat_ul_Slot(j, 0)) = score;
        return a;
    }
    int32_t Score(int32_t j) { return Int("mi_SlotAttackScore", Combat_ul_Slot(j, 0)); }
};
} // namespace

TEST_F(CombatTokens, TheTurnGoesToTheHighestReadyScoreAndEveryHolderGainsThreeOrFour)
{
    OBJ_tdst_GameObject* low = Ready(0, 2);
    OBJ_tdst_GameObject* high = Ready(1, 5);
    Int("mb_AttackTokenOpen", 0) = 1;
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, low, C_ActorCode_Hero), 0);
    EXPECT_EQ(Score(0), 2);
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, high, C_ActorCode_Hero), 1);
    EXPECT_TRUE(Score(1) == 3 || Score(1) == 4) << Score(1);
    EXPECT_TRUE(Score(0) == 5 || Score(0) == 6) << Score(0);

    // Equal scores: the lower slot. A slot not ready is passed over.
    Int("mi_SlotAttackScore", Combat_ul_Slot(0, 0)) = Int("mi_SlotAttackScore", Combat_ul_Slot(1, 0)) = 0;
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, high, C_ActorCode_Hero), 0);
    Int("mi_SlotState", Combat_ul_Slot(0, 0)) = 0;
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, high, C_ActorCode_Hero), 1);
    // Turns closed, or no main actor: nobody.
    Int("mb_AttackTokenOpen", 0) = 0;
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, high, C_ActorCode_Hero), 0);
    m_Bench->Log.clear();
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, high, Actor()), 0);
    EXPECT_TRUE(Logged("Invalid actor. Not found in MAtrixLayout"));
}

TEST_F(CombatTokens, TokensCloseTheTurnsAtTheirMaximumUntilTheyExpire)
{
    Int("mi_AttackTokenMax", 0) = 2;
    Int("mi_AttackTokenMax", 1) = 1;
    fn_ArmAttackToken(m_Manager, C_ActorCode_Hero, 0.0f);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 0), 1);
    fn_ArmAttackToken(m_Manager, C_ActorCode_Hero, 0.0f);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 0), 0);

    // The count runs on into main actor 1's test.
    Int("mb_AttackTokenOpen", 0) = 1;
    fn_UpdateAttackTokens(m_Manager);
    EXPECT_FLOAT_EQ(Float("mf_AttackTokenDuration"), 1.75f);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 0), 0);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 1), 0);
    SetClock(101.8f, 1.0f / 60.0f);
    fn_UpdateAttackTokens(m_Manager);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 0), 1);
    EXPECT_EQ(Float("mf_AttackTokenTimes", 0), 0.0f);

    // Rearmed, all four run out the delay from now.
    fn_RearmAttackTokens(m_Manager, C_ActorCode_Hero, 1.0f);
    for (uint32_t k = 0; k < 4; k++)
        EXPECT_FLOAT_EQ(Float("mf_AttackTokenTimes", k), 101.8f + 1.0f - 1.75f);
    // A hurt attacker puts the main actor's four turns off by the whole delay;
    // the other main actor's stay.
    Float("mf_AttackTokenTimes", 4) = 7.0f;
    fn_DelayAttackTurns(m_Manager, C_ActorCode_Hero, 3.5f);
    for (uint32_t k = 0; k < 4; k++)
        EXPECT_FLOAT_EQ(Float("mf_AttackTokenTimes", k), 101.8f + 3.5f);
    EXPECT_FLOAT_EQ(Float("mf_AttackTokenTimes", 4), 7.0f);
    m_Bench->Log.clear();
    fn_ArmAttackToken(m_Manager, Actor(), 0.0f);
    EXPECT_TRUE(Logged("Invalid actor. Not found in MAtrixLayout"));
}

TEST_F(CombatTokens, AClaimedTurnArmsATokenAndHoldsTheOthersOffUntilItExpires)
{
    Int("mi_AttackTokenMax", 0) = 1;
    Int("mb_AttackTokenOpen", 0) = 1;
    OBJ_tdst_GameObject* first = At(1.0f, 0.0f);
    OBJ_tdst_GameObject* second = At(-1.0f, 0.0f);
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, first, C_ActorCode_Hero), 1);
    EXPECT_FLOAT_EQ(Float("mf_AttackTokenTimes", 0), 100.0f);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 0), 0);
    EXPECT_EQ(fn_bIsCombatFree(m_Manager), 0);
    // The other waits while the token runs, the next frames too.
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, second, C_ActorCode_Hero), 0);
    Int("mi_EngageSlotA") = 0;
    fn_UpdateAttackTokens(m_Manager);
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, second, C_ActorCode_Hero), 0);
    // Run out (1.75 s), it is the other's.
    SetClock(101.8f, 1.0f / 60.0f);
    fn_UpdateAttackTokens(m_Manager);
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, second, C_ActorCode_Hero), 1);

    // Two allowed: a second attacker may join, but not in the same frame.
    Int("mi_AttackTokenMax", 0) = 2;
    SetClock(104.0f, 1.0f / 60.0f);
    Int("mi_EngageSlotA") = 0;
    fn_UpdateAttackTokens(m_Manager);
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, first, C_ActorCode_Hero), 1);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 0), 1);
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, second, C_ActorCode_Hero), 0);
    Int("mi_EngageSlotA") = 0;
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, second, C_ActorCode_Hero), 1);
    // No attacker, or a target that is no main actor: no turn.
    Int("mi_EngageSlotA") = 0;
    Int("mb_AttackTokenOpen", 0) = 1;
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, nullptr, C_ActorCode_Hero), 0);
    EXPECT_EQ(fn_bClaimAttackTurn(m_Manager, first, Actor()), 0);
}

TEST_F(CombatTokens, ReadySlotsLapseAfterASecond)
{
    OBJ_tdst_GameObject* a = Ready(2, 0);
    fn_OpenAttackSlot(m_Manager, a, C_ActorCode_Hero);
    EXPECT_EQ(Int("mb_AttackTokenOpen", 0), 1);
    EXPECT_EQ(Float("mf_SlotStateTime", Combat_ul_Slot(2, 0)), 0.0f);
    // Opened: no time, so it stays; stamped a second ago: it lapses.
    fn_UpdateAttackTokens(m_Manager);
    EXPECT_EQ(Int("mi_SlotState", Combat_ul_Slot(2, 0)), 1);
    Float("mf_SlotStateTime", Combat_ul_Slot(2, 0)) = 99.0f;
    fn_UpdateAttackTokens(m_Manager);
    EXPECT_EQ(Int("mi_SlotState", Combat_ul_Slot(2, 0)), 0);
}

TEST_F(CombatTokens, TheMainActorListRefusesNoneAndAThird)
{
    EXPECT_EQ(fn_iAddMainActor(m_Manager, m_Hero), 0);
    EXPECT_EQ(fn_iAddMainActor(m_Manager, C_ActorCode_Hero), 0);
    OBJ_tdst_GameObject* companion = Actor();
    EXPECT_EQ(fn_iAddMainActor(m_Manager, companion), 1);
    m_Bench->Log.clear();
    EXPECT_EQ(fn_iAddMainActor(m_Manager, Actor()), -1);
    EXPECT_TRUE(Logged("No more place in array"));
    Obj("mo_MainActor", 1) = nullptr;
    m_Bench->Log.clear();
    EXPECT_EQ(fn_iAddMainActor(m_Manager, nullptr), -1);
    EXPECT_TRUE(Logged("Invalid Actor"));
    EXPECT_FALSE(Obj("mo_MainActor", 1));
}

TEST_F(CombatTokens, OnlyTheCompanionIsEngageableAndOnlyWhileTheFightIsFresh)
{
    OBJ_tdst_GameObject* companion = At(3.0f, 0.0f, 0.0f, Enemy_C_ModelCompanion);
    ASSERT_EQ(fn_iAddMainActor(m_Manager, companion), 1);
    Int("mi_MainCellCost", 1) = 8;
    EXPECT_EQ(fn_iGetMainActorCellCost(m_Manager, companion), 8);
    EXPECT_EQ(fn_iGetMainActorCellCost(m_Manager, Actor()), 0);
    // Both names answer alike.
    auto engageable = [this](OBJ_tdst_GameObject* target) {
        const int32_t answer = fn_bIsMainActorEngageable(m_Manager, target);
        EXPECT_EQ(fn_bIsActorBusy(m_Manager, target), answer);
        return answer;
    };
    // The hero's priority is his model's own (0).
    EXPECT_EQ(engageable(C_ActorCode_Hero), 0);
    Float("mf_SlotFirstTakenTime", 1) = 80.0f;
    EXPECT_EQ(engageable(companion), 1);
    Float("mf_SlotFirstTakenTime", 1) = 75.0f;
    EXPECT_EQ(engageable(companion), 0);
    // An attacker holding a slot close by keeps it engageable.
    Obj("mo_SlotOwner", Combat_ul_Slot(0, 1)) = At(4.0f, 0.0f);
    Int("mi_LayoutCount", 1) = 4;
    EXPECT_EQ(engageable(companion), 1);
}
