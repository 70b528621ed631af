// The fight's track-2 routines: the stance keeps or drops its target and
// leaves after four idle seconds, the power needs full tanks and lasts
// fifteen seconds, an early charge costs nothing; the landing after a
// hurt, the wall attack's drop, the finishing stab; the forced step; the
// strike and the finishing move from the ground.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "CombatBench.h"
#include "CombatManager.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroProcs.h"

#include <gtest/gtest.h>

#include <algorithm>

using combat::g;

namespace
{
// Puts one hero routine on track 2, runs it for a single bench frame and checks the variables,
// action and track it leaves behind. The tests prepare the hero with Stand, write his variables by
// name and then call Run; his state lives in those variables, so consecutive calls to Run continue
// one another. Elapsed time is produced by moving the clock or by back-dating a stored start time.
// Enemy answers and the log of interactions asked go through the shared g.
constexpr int32_t Attack = HeroCombat_C_Attack, Power = HeroCombat_C_Power;

class FightStates : public combat::CombatTest
{
protected:
    // Installs the routine afresh on every call, even if the previous frame had handed the track
    // to another one. A later TrackRuns therefore tells whether this one frame kept the routine or
    // switched it.
    void Run(uint32_t key)
    {
        fix::ScriptBench::SetTrack(m_Hero, 2, key);
        m_Bench->Frame(1.0f / 60.0f);
    }
    OBJ_tdst_GameObject* Target() { return HeroCombat_pst_Target(fix::ScriptBench::Vars(m_Hero)); }
    // Writes the reference directly, so no targeting code of the hero runs and a null clears the
    // target.
    void SetTarget(OBJ_tdst_GameObject* o) { HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_CombatTarget") = o; }
    // Compares the function on track 2 with the one registered for the key, so a handover shows
    // even when the state number happens to match.
    bool TrackRuns(uint32_t key) const { return Track(2) == AI_pst_FunctionOfKey(key); }
};

// Three passes through the stance: a target 6.5 away is lost, a near one with state flag 0x40 is
// lost, and the same flag is tolerated once mi_KeepTarget is 1. mi_HasTarget has to follow the
// reference.
TEST_F(FightStates, ATargetFarOrFlaggedIsDropped)
{
    Stand();
    SetTarget(AddEnemy(0x0e011300, {0, 6.5f, 0}));
    Run(Hero_C_Key_Varek_SwordFight);
    EXPECT_EQ(Target(), nullptr);
    EXPECT_EQ(Int("mi_HasTarget"), 0);

    combat::Enemy flagged;
    flagged.StateFlags = 0x40;
    // At distance 2 instead of 6.5, the state flag is what remains to make the stance let go.
    SetTarget(AddEnemy(0x0e011301, {0, 2, 0}, flagged));
    Run(Hero_C_Key_Varek_SwordFight);
    EXPECT_EQ(Target(), nullptr);

    // Kept while the target is followed on purpose.
    Int("mi_KeepTarget") = 1;
    OBJ_tdst_GameObject* kept = AddEnemy(0x0e011302, {0, 2, 0}, flagged);
    SetTarget(kept);
    Run(Hero_C_Key_Varek_SwordFight);
    EXPECT_EQ(Target(), kept);
    EXPECT_EQ(Int("mi_HasTarget"), 1);
}

TEST_F(FightStates, TheGuardWithoutTargetReturnsToMovementAfterFourSeconds)
{
    Stand();
    Float("mt_StandUp") = 0.0f;
    // The clock stands at about 10 here: a guard begun at 7.0 is 3 seconds old and stays, one
    // begun at 5.9 is 4.1 seconds old and leaves.
    Float("mt_GuardStart") = 7.0f;
    Run(Hero_C_Key_Varek_SwordFight);
    EXPECT_TRUE(TrackRuns(Hero_C_Key_Varek_SwordFight));
    EXPECT_EQ(Int("mi_State"), 1106);

    Float("mt_GuardStart") = 5.9f;
    Run(Hero_C_Key_Varek_SwordFight);
    EXPECT_FALSE(TrackRuns(Hero_C_Key_Varek_SwordFight));
    EXPECT_NE(Int("mi_BehaviourClass"), 10);
}

TEST_F(FightStates, ThePowerNeedsFullTanksAndLastsFifteenSeconds)
{
    Stand();
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011310, {0, 2, 0});
    g.Nearest = enemy;
    Hold(HeroCombat_C_Guard);
    Int("mi_HasPowerItem") = 1;
    Int("mi_PowerTanks") = 2;
    Int("mi_RewindCharges") = 2;
    // With two tanks, three units are refused and left unspent, while the four set further down
    // are accepted and drained to 0.
    Int("mi_PowerUnits") = 3;
    Int("mi_State") = 1107;
    Press(HeroCombat_C_PowerRelease);
    Run(Hero_C_Key_Varek_SwordFight);
    EXPECT_NE(Int("mi_BehaviourClass"), 23);
    EXPECT_EQ(Int("mi_PowerUnits"), 3);

    Int("mi_PowerUnits") = 4;
    // The state is put back to 1107 because the refused frame may have changed it. The press needs
    // no repeating, as no NextFrame has aged it.
    Int("mi_State") = 1107;
    Run(Hero_C_Key_Varek_SwordFight);
    EXPECT_EQ(Int("mi_BehaviourClass"), 23);
    EXPECT_EQ(Int("mi_State"), 2301);
    EXPECT_EQ(Int("mi_PowerUnits"), 0);
    EXPECT_EQ(Int("mi_PowerStart"), 10);
    EXPECT_TRUE(TrackRuns(Hero_C_Key_Varek_PowerStance));

    // Let go first, so the button cannot act while the running power is timed. The start was
    // stored as 10, so 24.9 is still inside the fifteen seconds and 25.1 is past them.
    Release(HeroCombat_C_PowerRelease);
    SetClock(24.9f, 1.0f / 60.0f);
    Run(Hero_C_Key_Varek_PowerStance);
    EXPECT_EQ(Int("mi_BehaviourClass"), 23);
    SetClock(25.1f, 1.0f / 60.0f);
    Run(Hero_C_Key_Varek_PowerStance);
    EXPECT_EQ(Int("mi_BehaviourClass"), 10);
    EXPECT_TRUE(TrackRuns(Hero_C_Key_Varek_SwordFight));
}

TEST_F(FightStates, AChargeReleasedEarlyCostsNothing)
{
    Stand();
    Int("mi_PowerUnits") = 4;
    Int("mi_State") = 1141;
    // Nothing holds the button, so the routine sees a release. Charged since 9.5 on a clock of 10
    // is half a second: the units stay at 4 and the state returns to 1106.
    Float("mt_PowerCharge") = 9.5f;
    Run(Hero_C_Key_Varek_PowerCharge);
    EXPECT_EQ(Int("mi_PowerUnits"), 4);
    EXPECT_EQ(Int("mi_State"), 1106);

    Int("mi_State") = 1141;
    // Charged since 9.0 is a full second: two of the four units are spent and action 458 starts.
    Float("mt_PowerCharge") = 9.0f;
    Run(Hero_C_Key_Varek_PowerCharge);
    EXPECT_EQ(Int("mi_PowerUnits"), 2);
    EXPECT_EQ(Int("mi_State"), 1142);
    EXPECT_EQ(CurrentAction(), 458);
}

TEST_F(FightStates, TheLandingTurnsEachFlyingHurtIntoItsLanding)
{
    Stand();
    // A contact report is present and frame 10 of the bench's 10 is past the fraction 0.5, so the
    // landing is due for every pair below.
    g.Reports = 0x40;
    g.Item = 1;
    g.Frame = 10.0f;
    // The hurt in flight and the landing it must become; 417 has no separate landing and keeps its
    // number.
    const int32_t pairs[][2] = {{409, 410}, {411, 412}, {413, 414}, {415, 416}, {417, 417}};
    for (const auto& p : pairs)
    {
        AI_ACTSetAction(m_Hero, p[0]);
        // Reset for each pair, since a finished landing leaves 1802.
        Int("mi_State") = 1801;
        Float("mf_LandingFrameFraction") = 0.5f;
        Run(Hero_C_Key_Varek_LandingRecovery);
        EXPECT_EQ(CurrentAction(), p[1]);
        EXPECT_EQ(Int("mi_State"), 1802);
    }
    // Before its fraction of the action the landing waits.
    AI_ACTSetAction(m_Hero, 409);
    Int("mi_State") = 1801;
    // Frame 4 of 10 is 0.4, short of the 0.5 still set from the loop, so the contact alone does
    // not end the flight.
    g.Frame = 4.0f;
    Run(Hero_C_Key_Varek_LandingRecovery);
    EXPECT_EQ(Int("mi_State"), 1801);
}

TEST_F(FightStates, AWallAttackWithoutPressesDropsWith520)
{
    Stand();
    Int("mi_BehaviourClass") = 22;
    Int("mi_State") = 2202;
    // The attack's action reports its end while no button is pressed, which is what lets the hero
    // fall. 520 is read through AfterTransition because a transition plays before it.
    g.Done = true;
    Run(Hero_C_Key_Varek_WallAttack);
    EXPECT_EQ(Int("mi_BehaviourClass"), 4);
    EXPECT_EQ(AfterTransition(), 520);
}

TEST_F(FightStates, TheStabBreaksOffWhenTheTargetMovesAway)
{
    Stand();
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011320, {0, 1, 0});
    SetTarget(enemy);
    AI_ACTSetAction(m_Hero, 509);
    Int("mi_State") = 1143;
    // The first frame moves 1143 to 1144 and asks interaction 3 once; the later frames build on
    // that state.
    Run(Hero_C_Key_Varek_FinishingStab);
    EXPECT_EQ(Int("mi_State"), 1144);
    EXPECT_EQ(g.AskedCount(enemy, 3), 1);

    // Interaction 12 comes with a delay: not yet after 0.2 seconds, but by 0.4. The two frames at
    // 10.35 and 10.4 together must yield a single request, so it may not repeat every frame.
    SetClock(10.2f, 1.0f / 60.0f);
    Run(Hero_C_Key_Varek_FinishingStab);
    EXPECT_EQ(g.AskedCount(enemy, 12), 0);
    SetClock(10.35f, 1.0f / 60.0f);
    Run(Hero_C_Key_Varek_FinishingStab);
    SetClock(10.4f, 1.0f / 60.0f);
    Run(Hero_C_Key_Varek_FinishingStab);
    EXPECT_EQ(g.AskedCount(enemy, 12), 1);

    // The foe keeps its ground distance of 1 and rises by 1.1, so the height alone breaks the stab
    // off. Interaction 5 is asked and the stance gets the track back.
    MATH_tdst_Vector up = {0, 1, 1.1f};
    AI_OBJSetPos(enemy, &up);
    Run(Hero_C_Key_Varek_FinishingStab);
    EXPECT_EQ(g.AskedCount(enemy, 5), 1);
    EXPECT_EQ(Int("mi_State"), 1106);
    EXPECT_TRUE(TrackRuns(Hero_C_Key_Varek_SwordFight));
}

TEST_F(FightStates, TheForcedStepLastsAtMostAQuarterSecond)
{
    Stand();
    Int("mi_BehaviourClass") = 3;
    Vec("mv_FacingDirection") = {0, 1, 0};
    // Begun at 9.8, the step is 0.2 seconds old at clock 10 and goes on; at 10.06 it is 0.26 old,
    // over the quarter second, and gives up the track.
    Float("mt_WallStep") = 9.8f;
    Run(Hero_C_Key_Varek_ForcedStep);
    EXPECT_TRUE(TrackRuns(Hero_C_Key_Varek_ForcedStep));
    SetClock(10.06f, 1.0f / 60.0f);
    Run(Hero_C_Key_Varek_ForcedStep);
    EXPECT_FALSE(TrackRuns(Hero_C_Key_Varek_ForcedStep));
}
} // namespace

// One setup runs through a table in which the later rows change a condition of the first: the
// foe's flags, its consent, the button or the stick. The finishing move needs them together;
// otherwise the hero strikes from the ground with state 1808.
TEST_F(FightStates, LyingDownThePowerButtonFinishesADownedFoe)
{
    struct Case
    {
        int32_t Button;
        int32_t Flags;  // the foe's state flags; 2 = downed
        bool Accepts;   // it lets itself be retrieved
        float Stick;    // stick magnitude
        int32_t State;  // afterwards
        int32_t Action; // started
        int32_t Then;   // the action its transition leads to, -1 none
        uint32_t Track; // on track 2
    };
    const Case cases[] = {
        // The front transition into the finishing move.
        {Power, 2, true, 1.0f, 1143, 431, 435, Hero_C_Key_Varek_FinishingStab},
        // Not downed, or refusing: the power strike from the ground.
        {Power, 0, true, 1.0f, 1808, 555, -1, Hero_C_Key_Varek_SwordFight},
        {Power, 2, false, 1.0f, 1808, 555, -1, Hero_C_Key_Varek_SwordFight},
        // The attack button strikes the downed foe without finishing it.
        {Attack, 2, true, 1.0f, 1808, 551, -1, Hero_C_Key_Varek_SwordFight},
        // With the stick at rest nothing is aimed: the plain strike.
        {Power, 2, true, 0.0f, 1808, 555, -1, Hero_C_Key_Varek_SwordFight},
    };
    uint32_t key = 0x0e011330;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "button " << c.Button << " flags " << c.Flags << " accepts " << c.Accepts
                                        << " stick " << c.Stick);
        Stand();
        // Assigns a fresh Doubles, which empties Enemies, Asked and Best, so it has to come before
        // this case's foe is added.
        g.Reset();
        combat::Enemy foe;
        foe.StateFlags = c.Flags;
        if (c.Accepts)
            foe.Accepts = {C_ActorInteraction_Retrieve_Request};
        g.Best = AddEnemy(key++, {0, 1, 0}, foe);
        // Without a stored target the foe can be found just through g.Best.
        SetTarget(nullptr);
        // The previous case ended in 1143 or 1808, so the lying state is written again before each
        // run.
        Int("mi_BehaviourClass") = 18;
        Int("mi_State") = 1804;
        Int("mi_SwordInHand") = 1;
        Int("mi_SwordEnabled") = 1;
        Int("mi_HasPowerItem") = 1;
        Int("mi_PowersEnabled") = 1;
        Float("mf_StickMagnitude") = c.Stick;
        Float("mf_StickAngle") = 0.0f;
        Press(c.Button);
        Run(Hero_C_Key_Varek_KnockedDown);
        EXPECT_EQ(Int("mi_State"), c.State);
        EXPECT_EQ(CurrentAction(), c.Action);
        // The strikes from the ground start directly and have no transition to follow.
        if (c.Then >= 0)
        {
            EXPECT_EQ(AfterTransition(), c.Then);
        }
        EXPECT_TRUE(TrackRuns(c.Track));
        Release(c.Button);
        NextFrame(1.0f); // the press is long past for the next case
    }
}
