// Life and power, the debug keys, and the death state
// with its rewind from death and the drain of the recorder.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "GameFlowManagers.h"
#include "HeroLifeBench.h"
#include "HeroProcs.h"
#include "INOjoy.h"

#include <gtest/gtest.h>

using life::g;

namespace
{
constexpr float Frame = 1.0f / 60.0f;

class HeroDeath : public life::HeroLife
{
protected:
    // The hero lying dead in the state, with charges and the recorder's
    // history; the power item (which the game state gives) is what enables
    // his powers.
    void Dead(int32_t state, int32_t charges, float fill, int32_t powerItem = 1)
    {
        Animate({1, 59, 62, 64, 65});
        Alive(0);
        Int("mi_BehaviourClass") = 21;
        Int("mi_State") = state;
        Int("mi_HasPowerItem") = powerItem;
        Int("mi_RewindCharges") = charges;
        Int("mi_HurtActionA") = 64;
        Int("mi_HurtActionB") = 65;
        g.FillRatio = fill;
        fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_Death);
    }
    // Pad action 4 went down that many seconds ago.
    void PressedAgo(int32_t action, float seconds)
    {
        *SCR_pVar<float>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mf_PressTimes"),
                         static_cast<uint32_t>(action)) = g_PCClock.m_f_TotalSeconds - seconds;
    }
    void RunDeath()
    {
        g_PCClock.m_f_FrameSeconds = Frame;
        m_Bench->Frame(Frame);
    }
};

TEST_F(HeroDeath, APressWithinAThirdOfASecondTakesTheDeathBack)
{
    struct Case
    {
        float Ago, Fill;
        int32_t Charges;
        size_t Rewinds;
        int32_t PowerItem = 1;
    };
    // A press stamped a second ahead of the clock (a rewind took the clock
    // back past it) was never made at the time reached.
    for (const Case c : {Case{0.3f, 0.5f, 2, 1}, Case{0.4f, 0.5f, 2, 0}, Case{0.3f, 0.01f, 2, 0},
                         Case{0.3f, 0.5f, 0, 0}, Case{0.3f, 0.5f, 2, 0, 0}, Case{-1.0f, 0.5f, 2, 0}})
    {
        Dead(2102, c.Charges, c.Fill, c.PowerItem);
        g.Rewinds.clear();
        PressedAgo(4, c.Ago);
        RunDeath();
        ASSERT_EQ(g.Rewinds.size(), c.Rewinds) << c.Ago << " " << c.Fill << " " << c.Charges << " " << c.PowerItem;
        if (!c.Rewinds)
            continue;
        // The longest rewind, not held: a press takes the whole death back.
        EXPECT_EQ(g.Rewinds[0].Length, 0.0f);
        EXPECT_EQ(g.Rewinds[0].Hold, 0);
        EXPECT_EQ(g.Rewinds[0].ClearAfter, 0);
        EXPECT_EQ(Int("mi_RewindCharges"), c.Charges - 1);
        ASSERT_EQ(m_Bench->SoundsStarted().size(), 1u);
        EXPECT_EQ(m_Bench->SoundsStarted()[0].Event, 0xf00f0011u);
    }
}

// The recorder gives back his place and action but not his variables: the
// frame after the rewind has played he leaves the death state alive, and
// the press that started it starts no second one.
TEST_F(HeroDeath, AfterTheRewindFromDeathHeLivesAgain)
{
    Dead(2102, 2, 0.5f);
    Int("mi_MaxLifePoints") = 80;
    g.Rewinds.clear();
    PressedAgo(4, 0.1f);
    RunDeath();
    ASSERT_EQ(g.Rewinds.size(), 1u);
    EXPECT_EQ(Int("mi_BehaviourClass"), 21);
    RunDeath();
    EXPECT_EQ(g.Rewinds.size(), 1u);
    EXPECT_NE(Int("mi_BehaviourClass"), 21);
    EXPECT_EQ(Int("mi_LifePoints"), 80);
    EXPECT_NE(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_Death));
}

TEST_F(HeroDeath, WithoutChargesTheRecorderDrainsTenTimesFaster)
{
    for (int32_t charges : {1, 0})
    {
        Dead(2103, charges, 0.5f);
        g.Consumed.clear();
        RunDeath();
        ASSERT_EQ(g.Consumed.size(), 1u);
        EXPECT_FLOAT_EQ(g.Consumed[0], (charges ? 1.0f : 10.0f) * Frame) << charges;
    }
    // Nothing drains while the recorder records.
    Dead(2103, 1, 0.5f);
    g.Consumed.clear();
    g.Recording = true;
    RunDeath();
    EXPECT_TRUE(g.Consumed.empty());
}

TEST_F(HeroDeath, AnEmptyRecorderLeadsToTheDeathMenu)
{
    Dead(2103, 0, 0.0f);
    RunDeath();
    EXPECT_EQ(Int("mi_State"), 2104);
    EXPECT_EQ(Float("mf_DeathDelay"), 2.0f);
    EXPECT_EQ(CurrentAction(), 65);
    EXPECT_EQ(m_Bench->CallsOf("fn_RemoveActor").size(), 1u);
    EXPECT_TRUE(m_Bench->CallsOf("fn_OpenInGameMenu").empty());
    g_PCClock.m_f_TotalSeconds += 2.1f;
    RunDeath();
    EXPECT_EQ(m_Bench->CallsOf("fn_OpenInGameMenu").size(), 1u);
    EXPECT_EQ(Track(2), nullptr);
}

TEST_F(HeroDeath, SlowMotionEndsWithOrWithoutTheSoundLevel)
{
    for (int32_t keep : {1, 0})
    {
        g.LevelFades = 0;
        Int("mi_SlowMotionOn") = 1;
        Float("mf_TimeFactor") = 0.5f;
        fn_StopSlowMotion(m_Hero, keep);
        EXPECT_EQ(Int("mi_SlowMotionOn"), 0);
        EXPECT_EQ(Float("mf_TimeFactor"), 1.0f);
        EXPECT_EQ(g.LevelFades, keep ? 0 : 1);
    }
}

TEST_F(HeroDeath, ChargesGrowThePowerBoundOnlyBelowTwiceTheCharges)
{
    // At the largest bound nothing grows, however often.
    Int("mi_MaxRewindCharges") = Int("mi_RewindCharges") = 10;
    Int("mi_PowerUnitsMax") = 20;
    Int("mi_PowerUnits") = 20;
    for (int32_t i = 0; i < 40; i++)
        fn_GrantRewindCharge(m_Hero);
    EXPECT_EQ(Int("mi_PowerUnitsMax"), 20);
    EXPECT_EQ(Int("mi_UpgradeCounter"), 0);

    // Below it, the sixteenth grant raises the bound by 2 and fills it.
    Int("mi_MaxRewindCharges") = 3;
    Int("mi_RewindCharges") = 1;
    Int("mi_PowerUnitsMax") = 2;
    Int("mi_PowerUnits") = 0;
    g.Gauges.clear();
    for (int32_t i = 0; i < 16; i++)
        fn_GrantRewindCharge(m_Hero);
    EXPECT_EQ(Int("mi_RewindCharges"), 3);
    EXPECT_EQ(Int("mi_PowerUnitsMax"), 4);
    EXPECT_EQ(Int("mi_PowerUnits"), 4);
    EXPECT_EQ(Int("mi_UpgradeCounter"), 0);
    EXPECT_EQ(g.Gauges.back(), 6);
}

// The grant is bounded by the tanks the hero owns and counts on the word
// the free-fly switch clears: the words other routines write.
TEST_F(HeroDeath, GrantFillsATankOfThoseOwnedAndCountsOnTheClearedWord)
{
    Int("mi_PowerTanks") = 4;
    Int("mi_RewindCharges") = 3;
    Int("mi_PowerUnitsMax") = 2;
    Int("mi_SavedCounterE") = 0;
    fn_GrantRewindCharge(m_Hero);
    EXPECT_EQ(Int("mi_RewindCharges"), 4);
    EXPECT_EQ(Int("mi_SavedCounterE"), 1);
    // A full set of tanks feeds the power gauge instead.
    Int("mi_PowerUnits") = 0;
    fn_GrantRewindCharge(m_Hero);
    EXPECT_EQ(Int("mi_RewindCharges"), 4);
    EXPECT_EQ(Int("mi_PowerUnits"), 1);
    EXPECT_EQ(Int("mi_SavedCounterE"), 2);
}

TEST_F(HeroDeath, DebugKey14LowersLifeToNoLessThanFive)
{
    OBJ_tdst_GameObject* state = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
    AI_gul_WorldLoadCounter++;
    Alive(10);
    JoyLastActionMask = 0;
    JoyActionMask = 1u << 14;
    EXPECT_EQ(fn_bHandleDebugKeys(m_Hero), 0);
    EXPECT_EQ(Int("mi_LifePoints"), 10);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(state), SCR_Var(GameState_Vars, "mi_DebugAllowed")) = 1;
    EXPECT_EQ(fn_bHandleDebugKeys(m_Hero), 1);
    EXPECT_EQ(Int("mi_LifePoints"), 5);
    // Key 12 adds 15 up to the maximum.
    JoyActionMask = 1u << 12;
    Int("mi_MaxLifePoints") = 12;
    EXPECT_EQ(fn_bHandleDebugKeys(m_Hero), 1);
    EXPECT_EQ(Int("mi_LifePoints"), 12);
}

} // namespace
