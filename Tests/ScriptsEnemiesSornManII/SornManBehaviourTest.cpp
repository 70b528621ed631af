// The behaviour start: class, kind bit and state of the ids, the wait at
// zero life, the unsupported id, the history shift and the attack start.
#include "SornManIIBench.h"

#include "AIcompiled.h"
#include "CombatVars.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "SCRguard.h"

namespace
{
class SornManBehaviour : public SornManIIBench
{
protected:
    // The key of the routine on the SornMan's track, 0 none.
    static bool TrackRuns(OBJ_tdst_GameObject* sm, int32_t track, uint32_t key)
    {
        SCR_tdst_ProcGuard g(sm);
        return AI_AITrackIs(track, AI_pst_FunctionOfKey(key)) != 0;
    }
};

constexpr uint32_t WaitKey = 0x320007d3;
} // namespace

TEST_F(SornManBehaviour, WaitIdsStartTheWaitAndRestoreLifeAtZero)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_LifePoints") = 3;
    for (int32_t id : {0, 50})
    {
        EXPECT_EQ(fn_StartBehavior(sm, 0x08000000 | id), 0x08000000 | id);
        EXPECT_EQ(Int(sm, "mi_BehaviorClass"), 10);
        EXPECT_EQ(Int(sm, "mi_BehaviorBit"), 8192);
        EXPECT_TRUE(TrackRuns(sm, 3, WaitKey));
    }
    EXPECT_EQ(Int(sm, "mi_LifePoints"), 3);
    Int(sm, "mi_LifePoints") = 0;
    fn_StartBehavior(sm, 0);
    EXPECT_EQ(Reports("Trying to go in wait when actor is dead"), 1u);
    EXPECT_EQ(Int(sm, "mi_LifePoints"), 10);
}

TEST_F(SornManBehaviour, UnsupportedIdKeepsTheBehaviourInForce)
{
    OBJ_tdst_GameObject* sm = SornMan();
    fn_StartBehavior(sm, 0x08020001);
    EXPECT_EQ(Int(sm, "mb_AnimBoost"), 1);
    EXPECT_EQ(fn_StartBehavior(sm, 0x02000999), 0x08020001);
    EXPECT_EQ(Reports("Behavior NOT supported in this actor. Tell An Engineer"), 1u);
    EXPECT_EQ(Int(sm, "mi_BehaviorWord"), 0x08020001);
    EXPECT_EQ(Int(sm, "mi_BehaviorClass"), 0);
    EXPECT_EQ(Int(sm, "mb_AnimBoost"), 0);
}

TEST_F(SornManBehaviour, EachStartShiftsTheHistoryAndStoresTheWholeWord)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_BehaviorWord") = -1;
    fn_StartBehavior(sm, 0x08020003);
    fn_StartBehavior(sm, 0x08020003);
    fn_StartBehavior(sm, 0x02020014);
    EXPECT_EQ(Int(sm, "mi_BehaviorWord"), 0x02020014);
    EXPECT_EQ(Int(sm, "mi_PrevBehavior"), 0x08020003);
    EXPECT_EQ(Int(sm, "mi_PrevPrevBehavior"), 0x08020003);
    EXPECT_EQ(Int(sm, "mi_BehaviorClass"), 90);
}

// A wait id that is also an attack starts the wait action: the wait test
// comes first.
TEST_F(SornManBehaviour, WaitActionWinsOverAnAttackOfTheSameId)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_WaitActions", 0) = 61;
    Int(sm, "mi_AttackActions", 0) = 61;
    fn_StartBehavior(sm, 61);
    EXPECT_EQ(Int(sm, "mi_BehaviorClass"), 120);
    EXPECT_EQ(Int(sm, "mi_BehaviorBit"), 8192);
}

TEST_F(SornManBehaviour, AttackStartStampsAndRemembersTheAttack)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_AttackActions", 0) = 61;
    Int(sm, "mi_ComboStep") = 4;
    Int(sm, "mi_HitHistory") = 0x40000000;
    SetClock(120.0f, 1.0f / 60.0f);
    fn_StartBehavior(sm, 0x04040000 | 61);
    EXPECT_EQ(Reports("No Target to attack"), 1u);
    EXPECT_EQ(Int(sm, "mi_BehaviorClass"), 50);
    EXPECT_EQ(Int(sm, "mi_ComboStep"), 0);
    EXPECT_EQ(Int(sm, "mi_HitHistory"), 0);
    EXPECT_EQ(Int(sm, "mi_LastAttack"), 61);
    EXPECT_EQ(Int(sm, "mi_NoAttackStreak"), 0);
    EXPECT_EQ(Float(sm, "mf_AttackStartTime"), 120.0f);
}

// The blow counts in the score of the slot the attacker holds at its target,
// and nowhere else: with two ready holders level, the turn then goes to it.
TEST_F(SornManBehaviour, AttackStartRaisesTheScoreOfItsOwnSlot)
{
    char* cv = fix::ScriptBench::Vars(m_Manager);
    const auto holder = [&](int32_t slot) -> Ptr32<OBJ_tdst_GameObject>&
    { return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(cv, SCR_Var(Combat_Vars, "mo_Attacker"), Combat_ul_Slot(slot, 0)); };
    const auto score = [&](int32_t slot) -> int32_t&
    { return *SCR_pVar<int32_t>(cv, SCR_Var(Combat_Vars, "mi_SlotAttackScore"), Combat_ul_Slot(slot, 0)); };
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(cv, SCR_Var(Combat_Vars, "mo_MainActor")) = m_Hero;
    OBJ_tdst_GameObject* other = SornMan();
    OBJ_tdst_GameObject* sm = SornMan();
    holder(0) = other;
    holder(2) = sm;
    score(0) = score(2) = 4;
    Int(sm, "mi_AttackActions", 0) = 61;
    Aim(sm, m_Hero, {0, -2, 0});
    fn_StartBehavior(sm, 0x04040000 | 61);
    EXPECT_EQ(score(2), 5);
    EXPECT_EQ(score(0), 4);
    for (int32_t slot : {1, 3, 4})
        EXPECT_EQ(score(slot), 0) << slot;
    // A SornMan that holds no slot there raises nothing.
    OBJ_tdst_GameObject* loose = SornMan();
    Int(loose, "mi_AttackActions", 0) = 61;
    Aim(loose, m_Hero, {0, -2, 0});
    fn_StartBehavior(loose, 0x04040000 | 61);
    EXPECT_EQ(score(2), 5);
    EXPECT_EQ(score(0), 4);
    // Both ready, the turn goes by score: the first slot would win a tie.
    fn_OpenAttackSlot(m_Manager, other, m_Hero);
    fn_OpenAttackSlot(m_Manager, sm, m_Hero);
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, other, m_Hero), 0);
    EXPECT_EQ(fn_bTakeAttackTurn(m_Manager, sm, m_Hero), 1);
}

// The struck hit-stop: a short freeze and a burst pushed on the stack, and
// the stun's slow-down entries.
TEST_F(SornManBehaviour, HitReactionsPushTheirSlowDowns)
{
    OBJ_tdst_GameObject* sm = SornMan();
    fn_StartBehavior(sm, 23);
    EXPECT_EQ(Int(sm, "mi_BehaviorClass"), 150);
    ASSERT_EQ(Int(sm, "mi_TimeFactorCount"), 2);
    EXPECT_FLOAT_EQ(Float(sm, "mf_TimeFactorTargets", 0), 0.1f);
    EXPECT_FLOAT_EQ(Float(sm, "mf_TimeFactorTargets", 1), 2.0f);
    EXPECT_FLOAT_EQ(Float(sm, "mf_SightBlend"), 0.25f);
    fn_StartBehavior(sm, 95);
    EXPECT_EQ(Int(sm, "mi_SubState"), 9);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 4);
    EXPECT_EQ(Int(sm, "mi_LifePoints"), 0);
}

TEST_F(SornManBehaviour, ReactionStreaksTable)
{
    OBJ_tdst_GameObject* sm = SornMan();
    struct Case
    {
        int32_t kind, react, noDodge, noAttack;
    };
    for (const Case& c : {Case{0, 0, 3, 3}, Case{1, 3, 0, 3}, Case{2, 3, 3, 0}, Case{7, 3, 3, 3}})
    {
        Int(sm, "mi_ReactStreak") = Int(sm, "mi_NoDodgeStreak") = Int(sm, "mi_NoAttackStreak") = 2;
        fn_UpdateReactionStreaks(sm, c.kind);
        EXPECT_EQ(Int(sm, "mi_ReactStreak"), c.react) << c.kind;
        EXPECT_EQ(Int(sm, "mi_NoDodgeStreak"), c.noDodge) << c.kind;
        EXPECT_EQ(Int(sm, "mi_NoAttackStreak"), c.noAttack) << c.kind;
    }
}
