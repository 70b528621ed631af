// The state re-application after a rewind's replay and free flight, and the
// bonuses of the pad codes.
#include "AIcompiled.h"
#include "HeroLifeBench.h"
#include "HeroProcs.h"
#include "INOjoy.h"

#include <gtest/gtest.h>

using life::g;

namespace
{
class HeroStates : public life::HeroLife
{
protected:
    // Puts the function on the hero's track 2 and plays one frame of a sixtieth of a second, so
    // the state runs through the bench's frame and not by a direct call. Inputs and doubles must
    // be set beforehand.
    void Run(uint32_t key)
    {
        fix::ScriptBench::SetTrack(m_Hero, 2, key);
        m_Bench->Frame(1.0f / 60.0f);
    }
};

TEST_F(HeroStates, TheWeaponsAreReappliedOnlyAtTheReplaysEnd)
{
    // Slots 0 and 2 are on and slot 1 is left off, so the later check can tell the two apart.
    Int("mi_WeaponActive", 0) = 1;
    Int("mi_WeaponActive", 2) = 1;
    Int("mi_ClimbSubMode") = 2;
    Int("mi_GlowState") = 2;
    Run(Hero_C_Key_Varek_ReapplyState);
    EXPECT_TRUE(g.Weapons.empty());
    // The bench keeps adding up calls, which is why one call is expected here and two after the
    // second run. The climb mode and the glow do not wait for the replay's end.
    EXPECT_EQ(m_Bench->CallsOf("fn_SetClimbSubtype").size(), 1u);
    EXPECT_EQ(Int("mi_GlowState"), 0);

    g.ReplayEnd = true;
    Run(Hero_C_Key_Varek_ReapplyState);
    ASSERT_EQ(g.Weapons.size(), 3u);
    // All three slots are sent in order, the inactive one with 0, so a weapon that should be off
    // is switched off too.
    for (int32_t slot = 0; slot < 3; slot++)
    {
        EXPECT_EQ(g.Weapons[slot].Slot, slot);
        EXPECT_EQ(g.Weapons[slot].On, slot == 1 ? 0 : 1);
    }
    EXPECT_EQ(m_Bench->CallsOf("fn_SetClimbSubtype").size(), 2u);
}

TEST_F(HeroStates, FreeFlightIsThirtyTimesFasterWithActions5And7)
{
    Alive();
    g.LookStick = {0, 0.5f, 0};
    struct Case
    {
        uint32_t Actions;
        float Speed;
    };
    // The base speed at half stick is 2.5. Action 5 multiplies it by 3 and action 7 by 10, so both
    // together give 2.5 * 30 = 75.
    for (const Case c : {Case{0, 2.5f}, Case{1u << 5, 7.5f}, Case{1u << 7, 25.0f}, Case{(1u << 5) | (1u << 7), 75.0f}})
    {
        // Equal masks mean the actions are held over from the last frame, so the factors do not
        // depend on a new press.
        JoyLastActionMask = JoyActionMask = c.Actions;
        Run(Hero_C_Key_Varek_FreeFly);
        EXPECT_FLOAT_EQ(g.Speed.z, c.Speed) << c.Actions;
    }
    // A slight look stick does not climb.
    g.LookStick = {0, 0.2f, 0};
    JoyLastActionMask = JoyActionMask = 0;
    Run(Hero_C_Key_Varek_FreeFly);
    EXPECT_EQ(g.Speed.z, 0.0f);
}

TEST_F(HeroStates, APressOfAction10LandsUnlessFlightJustBegan)
{
    Alive();
    Int("mi_BehaviourClass") = 1;
    Int("mi_FreeFlyEntered") = 1;
    // A bit set now but not in the last mask is a new press.
    JoyLastActionMask = 0;
    JoyActionMask = 1u << 10;
    Run(Hero_C_Key_Varek_FreeFly);
    // The first frame uses up the entered flag and ignores the press, so the press that began the
    // flight cannot end it at once.
    EXPECT_EQ(Int("mi_BehaviourClass"), 1);
    EXPECT_EQ(Int("mi_FreeFlyEntered"), 0);
    // The last mask is cleared again while bit 10 is still set, which makes the second frame see
    // another new press, this time with the flag gone.
    JoyLastActionMask = 0;
    Run(Hero_C_Key_Varek_FreeFly);
    EXPECT_EQ(Int("mi_BehaviourClass"), 3);
    EXPECT_EQ(Int("mi_State"), 1031);
    EXPECT_EQ(Int("mi_MoveIndex"), 0);
    EXPECT_EQ(m_Bench->CallsOf("fn_AddActor").size(), 1u);
}
} // namespace

namespace
{
class HeroIdle : public life::HeroLife
{
protected:
    // The base must run first because it provides the hero. The delay of 0 lets the sequencer act
    // on its first call, without a wait that would need the clock moved.
    void SetUp() override
    {
        HeroLife::SetUp();
        fn_SetupIdleSequences(m_Hero);
        Animate({1, 24, 25, 29, 37, 38});
        Alive();
        Int("mi_IdleSet") = 3;
        Float("mf_IdleDelay") = 0.0f;
    }
    // The current animation ends and the sequencer looks again.
    void PlayedOnce()
    {
        // The flag stays true in the double until it is reset, so each later look would also find
        // the animation finished.
        g.AnimationDone = true;
        fn_RunIdleSequencer(m_Hero);
    }
};

TEST_F(HeroIdle, AStepOfNoRepeatsAdvancesAfterOnePlay)
{
    Int("mi_IdleStarted") = 1;
    Int("mi_IdleStep") = 3;
    PlayedOnce();
    // Column 3's step 3 (action 37, 0 repeats) is done: the close restarts
    // the sequence at step 0.
    EXPECT_EQ(Int("mi_IdleStep"), 0);
    EXPECT_EQ(Int("mi_IdleRepeat"), 0);
    EXPECT_EQ(CurrentAction(), 1);
}

TEST_F(HeroIdle, TheFirstStepAtLowLifeJumpsToTheTiredStep)
{
    // Sequence step 0 with 20 life goes straight to step 2, skipping step 1.
    Int("mi_LifePoints") = 20;
    PlayedOnce();
    EXPECT_EQ(Int("mi_IdleStep"), 2);
    EXPECT_EQ(Int("mi_IdleStarted"), 1);
    EXPECT_EQ(CurrentAction(), 29);
}

TEST_F(HeroIdle, TheGlowStopsAtFullAndTurnsFull)
{
    Int("mi_GlowState") = 1;
    // The level is 0.1 short of full, so the half-second step would pass 255. The exact comparison
    // checks that it is held there.
    Float("mf_GlowLevel") = 254.9f;
    Float("mf_GlowDuration") = -1.0f;
    SetClock(g_PCClock.m_f_TotalSeconds, 0.5f);
    fn_UpdateGlow(m_Hero);
    EXPECT_EQ(Float("mf_GlowLevel"), 255.0f);
    EXPECT_EQ(Int("mi_GlowState"), 2);
    // Falling to nothing switches it off.
    SetClock(g_PCClock.m_f_TotalSeconds, 1.0f);
    // Starting from the 255 left above, one second of fading must end at exactly 0 and not below.
    Int("mi_GlowState") = 3;
    fn_UpdateGlow(m_Hero);
    EXPECT_EQ(Float("mf_GlowLevel"), 0.0f);
    EXPECT_EQ(Int("mi_GlowState"), 0);
}
} // namespace

TEST_F(HeroStates, APadCodesBonusNeedsThePowerItemOnlyForPowers)
{
    // The first two fields are the input, the rest what must be found afterwards.
    struct Case
    {
        int32_t Code, Powers, Out, Life, MaxLife, Charges, Units;
    };
    // From 40 of 100 life, 1 of 4 charges and 2 of 8 units.
    const Case cases[] = {
        {0, 0, 1, 100, 100, 1, 2},  {1, 1, 1, 40, 100, 4, 8},   {1, 0, 0, 40, 100, 1, 2},
        {2, 0, 1, 250, 250, 1, 2},  {3, 1, 1, 40, 100, 10, 20}, {3, 0, 0, 40, 100, 1, 2},
        {4, 1, 1, 250, 250, 10, 20}, {4, 0, 1, 250, 250, 1, 2},  {5, 1, 1, 40, 100, 1, 2},
    };
    // Code 1 refills charges to the 4 tanks and units to their maximum of 8, while code 3 gives 10
    // and 20; without the item both answer 0 and change nothing. Code 4 also raises life to 250,
    // so without the item it still answers 1. Code 5 answers 1 and leaves these counters alone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE("code " + std::to_string(c.Code) + " powers " + std::to_string(c.Powers));
        // Every value is set again for each case, because the call before may have raised the
        // maximum or refilled the counters.
        Int("mi_LifePoints") = 40;
        Int("mi_MaxLifePoints") = 100;
        Int("mi_RewindCharges") = 1;
        Int("mi_PowerTanks") = 4;
        Int("mi_PowerUnits") = 2;
        Int("mi_PowerUnitsMax") = 8;
        Int("mi_HasPowerItem") = c.Powers;
        int32_t out = -1;
        fn_bApplyPadCode(m_Hero, &out, c.Code);
        EXPECT_EQ(out, c.Out);
        EXPECT_EQ(Int("mi_LifePoints"), c.Life);
        EXPECT_EQ(Int("mi_MaxLifePoints"), c.MaxLife);
        EXPECT_EQ(Int("mi_RewindCharges"), c.Charges);
        EXPECT_EQ(Int("mi_PowerUnits"), c.Units);
    }
}
