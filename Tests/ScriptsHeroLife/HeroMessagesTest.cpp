// The hero's message processors: events, sequences, hurts and traps, over
// 52-byte messages built as their senders build them.
#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"
#include "GameFlowManagers.h"
#include "HeroLifeBench.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "InterfaceVars.h"

#include <gtest/gtest.h>

#include <array>

using life::g;

namespace
{
class HeroMessages : public life::HeroLife
{
};

TEST_F(HeroMessages, Event213PicksTheWeaponSlotBySelector)
{
    Alive();
    struct Case
    {
        int32_t Selector, Slot;
    };
    for (const Case c : {Case{1, 2}, Case{2, 2}, Case{3, 1}, Case{0, 0}, Case{5, 5}})
    {
        g.Weapons.clear();
        EXPECT_EQ(Event(213, c.Selector), 1);
        ASSERT_EQ(g.Weapons.size(), 1u) << c.Selector;
        EXPECT_EQ(g.Weapons[0].Slot, c.Slot) << c.Selector;
        EXPECT_EQ(g.Weapons[0].On, 1);
    }
    // The fight's state 1140 keeps its weapons.
    g.Weapons.clear();
    Int("mi_State") = 1140;
    Event(213, 1);
    EXPECT_TRUE(g.Weapons.empty());
}

// Each hand or foot wipes its own body layers by the message's amount, its
// fraction kept, not below clean; a contact outside 0-3 wipes none.
TEST_F(HeroMessages, Event245ContactsWipeTheirBodyLayers)
{
    Alive();
    struct Case
    {
        int32_t Contact;
        float Amount;
        std::array<float, 6> Left;
    };
    for (const Case& c : {Case{0, 12.5f, {40, 40, 27.5f, 40, 27.5f, 40}}, Case{1, 12.5f, {27.5f, 40, 40, 27.5f, 40, 40}},
                          Case{2, 50.0f, {40, 40, 40, 40, 40, 0}}, Case{3, 0.25f, {40, 39.75f, 40, 40, 40, 40}},
                          Case{4, 12.5f, {40, 40, 40, 40, 40, 40}}, Case{-1, 12.5f, {40, 40, 40, 40, 40, 40}},
                          // A negative amount dirties him, no further than the layers go.
                          Case{2, -500.0f, {40, 40, 40, 40, 40, 255}}})
    {
        for (uint32_t i = 0; i < 6; i++)
            At<float>("mf_BodyDirt", i) = 40.0f;
        Event(245, c.Contact, nullptr, c.Amount);
        for (uint32_t i = 0; i < 6; i++)
            EXPECT_FLOAT_EQ(At<float>("mf_BodyDirt", i), c.Left[i]) << "contact " << c.Contact << " layer " << i;
    }
}

// Event 233 switches the hands' placement: only while it is enabled and
// when the mode changes; a rate of 0 or below switches at once.
TEST_F(HeroMessages, Event233SwitchesTheHandPlacement)
{
    Alive();
    struct Case
    {
        int32_t Enabled, Before, Mode;
        float Rate;
        int32_t After;
        float Blend, BlendRate;
    };
    const Case cases[] = {
        {1, 0, 1, 4.0f, 1, 0.0f, 4.0f},
        {1, 1, 1, 8.0f, 1, 0.5f, 2.0f},
        {0, 0, 1, 4.0f, 0, 0.5f, 2.0f},
        {1, 1, 0, 0.0f, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Enabled << c.Before << c.Mode << " rate " << c.Rate);
        Int("mi_HandPlacementEnabled") = c.Enabled;
        Int("mi_HandMode") = c.Before;
        Float("mf_HandBlend") = 0.5f;
        Float("mf_HandBlendRate") = 2.0f;
        Event(233, c.Mode, nullptr, c.Rate);
        EXPECT_EQ(Int("mi_HandMode"), c.After);
        EXPECT_EQ(Float("mf_HandBlend"), c.Blend);
        EXPECT_EQ(Float("mf_HandBlendRate"), c.BlendRate);
    }
}

TEST_F(HeroMessages, PowerPartsMakeATankEveryEighthAndStopAtTen)
{
    Alive();
    OBJ_tdst_GameObject* source = m_Bench->Object(0x33007002, Interface_Vars);
    Int("mi_InteractionKind") = 2;
    Int("mi_PowerUnitsMax") = 12;
    Int("mi_PowerTanks") = 3;
    size_t told = 0;
    for (int32_t i = 0; i < 8; i++)
    {
        At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = source;
        Event(217);
        // The source is told its part was taken.
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(source))
            told += m.i_Type == 2 && m.i_Id == 215;
        while (AI_MSGGetCount(source) > 0)
            AI_MSGPop(source);
    }
    EXPECT_EQ(told, 8u);
    EXPECT_EQ(Int("mi_PowerTanks"), 4);
    EXPECT_EQ(Int("mi_PowerTankParts"), 0);
    EXPECT_EQ(Int("mi_RewindCharges"), 4);
    EXPECT_EQ(Int("mi_PowerUnits"), 12);
    EXPECT_EQ(g.Gauges, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), nullptr);

    // Ten tanks: nothing counted, the copies still made, sound and message sent.
    g.Gauges.clear();
    m_Bench->Calls.clear();
    Int("mi_PowerTanks") = 10;
    Int("mi_PowerTankParts") = 5;
    Int("mi_RewindCharges") = 1;
    Int("mi_PowerUnits") = 0;
    At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = source;
    Event(217);
    EXPECT_EQ(Int("mi_PowerTanks"), 10);
    EXPECT_EQ(Int("mi_PowerTankParts"), 5);
    EXPECT_EQ(Int("mi_RewindCharges"), 10);
    EXPECT_EQ(Int("mi_PowerUnits"), 12);
    EXPECT_TRUE(g.Gauges.empty());
    ASSERT_EQ(m_Bench->SoundsStarted().size(), 1u);
    EXPECT_EQ(m_Bench->SoundsStarted()[0].Event, 0xf00300edu);
    EXPECT_EQ(fix::ScriptBench::Messages(source).size(), 1u);

    // Another kind of interaction counts nothing.
    Int("mi_InteractionKind") = 0;
    Int("mi_PowerTanks") = 2;
    Event(217);
    EXPECT_EQ(Int("mi_PowerTanks"), 2);
}

TEST_F(HeroMessages, LifeUpgradeStopsAt250AndHandOverTakesControl)
{
    Alive();
    Int("mi_MaxLifePoints") = 240;
    Event(249);
    EXPECT_EQ(Int("mi_MaxLifePoints"), 250);
    EXPECT_EQ(Int("mi_LifePoints"), 250);
    EXPECT_EQ(g.Gauges, std::vector<int32_t>{0});

    OBJ_tdst_GameObject* giver = m_Bench->Plain(0x33007003);
    const MATH_tdst_Vector at = {3, 4, 7};
    AI_OBJSetPos(giver, &at);
    Int("mi_Settled") = 1;
    Event(241, 1, giver);
    EXPECT_EQ(Int("mi_HandedOver"), 1);
    EXPECT_EQ(Int("mi_Settled"), 0);
    EXPECT_EQ(Int("mi_HandOverFlags"), 1);
    EXPECT_EQ(Int("mi_PlayerControl"), 0);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), giver);
    EXPECT_VEC_NEAR(Vec("mv_MoveDirection"), (MATH_tdst_Vector{0.6f, 0.8f, 0}), 1e-5);
    // Event 234 gives it back.
    Event(234, 1);
    EXPECT_EQ(Int("mi_PlayerControl"), 1);
}

TEST_F(HeroMessages, NestedSequencesGiveControlBackWithTheOutermostEnd)
{
    Alive();
    EXPECT_EQ(Sequence(2), 1);
    EXPECT_EQ(Sequence(2), 1);
    EXPECT_EQ(Int("mi_SequenceDepth"), 2);
    EXPECT_EQ(Int("mi_PlayerControl"), 0);
    EXPECT_EQ(Int("mi_BehaviourClass"), 17);
    EXPECT_EQ(Int("mi_State"), 1700);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_Sequence));

    EXPECT_EQ(Sequence(3), 0);
    EXPECT_EQ(Int("mi_PlayerControl"), 0);
    EXPECT_EQ(Sequence(3), 1);
    EXPECT_EQ(Int("mi_SequenceDepth"), 0);
    EXPECT_EQ(Int("mi_PlayerControl"), 1);
    // Ids 1 and 5 are taken, others are not.
    EXPECT_EQ(Sequence(5), 1);
    EXPECT_EQ(Sequence(4), 0);
}

TEST_F(HeroMessages, SequenceEndFlagsSetTheCountersInOrder)
{
    struct Case
    {
        int32_t Flags, Charges, Tanks, Units, Life;
    };
    // Bit 2: 3 charges and 4 tanks; bit 4: full life; bit 5: charges from
    // the tanks and full power; bit 7 last: no charges and no power.
    for (const Case c : {Case{0x04, 3, 4, 5, 50}, Case{0x10, 7, 6, 5, 200}, Case{0x24, 4, 4, 9, 50},
                         Case{0x84, 0, 4, 0, 50}})
    {
        Alive(50);
        Int("mi_RewindCharges") = 7;
        Int("mi_PowerTanks") = 6;
        Int("mi_PowerUnits") = 5;
        Int("mi_PowerUnitsMax") = 9;
        Int("mi_SequenceEndFlags") = c.Flags;
        Sequence(2);
        EXPECT_EQ(Sequence(3), 1);
        EXPECT_EQ(Int("mi_RewindCharges"), c.Charges) << c.Flags;
        EXPECT_EQ(Int("mi_PowerTanks"), c.Tanks) << c.Flags;
        EXPECT_EQ(Int("mi_PowerUnits"), c.Units) << c.Flags;
        EXPECT_EQ(Int("mi_LifePoints"), c.Life) << c.Flags;
    }
    // Parameter bit 1 ends the sequence without giving the pad back.
    Alive();
    Sequence(2);
    EXPECT_EQ(Sequence(3, 2), 1);
    EXPECT_EQ(Int("mi_PlayerControl"), 0);
}

TEST_F(HeroMessages, HurtsAreRefusedWithoutControlOrDuringActions382And383)
{
    Animate({1, 382, 383});
    Alive();
    const AI_tdst_Message trap = Trap(3, 10.0f);
    Int("mi_PlayerControl") = 0;
    EXPECT_EQ(Hurt(trap), 0);
    Int("mi_PlayerControl") = 1;
    for (int32_t action : {382, 383})
    {
        AI_ACTSetAction(m_Hero, action);
        EXPECT_EQ(Hurt(trap), 0) << action;
    }
    EXPECT_EQ(Int("mi_LifePoints"), 100);
    AI_ACTSetAction(m_Hero, 1);
    EXPECT_EQ(Hurt(trap), 1);
    EXPECT_EQ(Int("mi_LifePoints"), 90);
    EXPECT_EQ(Int("mi_BehaviourClass"), 19);
    EXPECT_EQ(Int("mi_HurtKind"), 3);
    EXPECT_EQ(Int("mi_FallTracked"), 1);
}

TEST_F(HeroMessages, TheCrushingTrapReachesADeadHeroUnlessHeIsCrushedAlready)
{
    Animate({1, 405, 406, 407});
    Alive(0);
    Int("mi_BehaviourClass") = 21;
    Int("mi_DeathTrapTaken") = 1;
    struct Case
    {
        int32_t Action, Type;
        float Damage;
        int32_t Handled;
    };
    for (const Case c : {Case{1, 2, 2000.0f, 1}, Case{405, 2, 2000.0f, 0}, Case{406, 2, 2000.0f, 0},
                         Case{407, 2, 2000.0f, 0}, Case{1, 2, 30.0f, 0}, Case{1, 3, 2000.0f, 0}, Case{1, 12, 0, 0}})
    {
        Int("mi_BehaviourClass") = 21;
        AI_ACTSetAction(m_Hero, c.Action);
        AI_tdst_Message m = Trap(c.Type, c.Damage);
        m.st_VectorA = {1, 2, 3};
        int32_t handled = -1;
        fn_bProcessTrapMessages(m_Hero, &handled, &m);
        EXPECT_EQ(handled, c.Handled) << c.Action << " " << c.Type << " " << c.Damage;
    }
    // The crush puts the step target on the trap's point.
    EXPECT_VEC_NEAR(Vec("mv_StepPosition", 0), (MATH_tdst_Vector{1, 2, 3}), 1e-6);
    EXPECT_EQ(Int("mi_HurtActionA"), 406);
    EXPECT_EQ(Int("mi_HurtActionB"), 407);
}

TEST_F(HeroMessages, TheDeathTrapKillsWithADelayFromTheRecorder)
{
    Animate({1, 59});
    Alive();
    g.FillRatio = 0.4f;
    Int("mi_SlowMotionOn") = 1;
    EXPECT_EQ(Hurt(Trap(12, 0.0f)), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 21);
    EXPECT_EQ(Int("mi_State"), 2101);
    EXPECT_EQ(CurrentAction(), 59);
    EXPECT_EQ(Int("mi_LifePoints"), 0);
    EXPECT_FLOAT_EQ(Float("mf_DeathDelay"), 4.0f);
    EXPECT_EQ(Int("mi_DeathTrapTaken"), 1);
    EXPECT_EQ(Int("mi_SlowMotionOn"), 0);
    EXPECT_EQ(Int("mi_HurtKind"), 1);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_Death));
    // Taken once: a second one finds him dead and is not taken.
    int32_t handled = -1;
    AI_tdst_Message again = Trap(12, 0.0f);
    fn_bProcessTrapMessages(m_Hero, &handled, &again);
    EXPECT_EQ(handled, 0);
}

TEST_F(HeroMessages, DamageAboveTheLifeLeavesNoneAndStartsTheTrapsDeath)
{
    Animate({1, 385, 387});
    Alive(20);
    EXPECT_EQ(Hurt(Trap(2, 35.6f)), 1);
    EXPECT_EQ(Int("mi_LifePoints"), 0);
    EXPECT_EQ(Int("mi_BehaviourClass"), 21);
    EXPECT_EQ(Int("mi_State"), 2102);
    EXPECT_EQ(CurrentAction(), 387);
    // The trap's own position is where the hero is drawn to.
    MATH_tdst_Vector trap;
    AI_OBJGetPos(m_Trap, &trap);
    EXPECT_VEC_NEAR(Vec("mv_StepPosition", 0), trap, 1e-6);

    // Invulnerable: the damage leaves the life points.
    Alive(20);
    Int("mi_Invulnerable") = 1;
    Hurt(Trap(2, 35.6f));
    EXPECT_EQ(Int("mi_LifePoints"), 20);
}

TEST_F(HeroMessages, EveryTrapDamageShakesThePadOnce)
{
    // Alive after the hurt, then killed by it: the same short pulse of both
    // motors each time.
    for (const int32_t life : {100, 20})
    {
        Alive(life);
        g.Pulses.clear();
        Hurt(Trap(2, 35.6f));
        ASSERT_EQ(g.Pulses.size(), 1u) << life;
        EXPECT_EQ(g.Pulses[0].Type, 2);
        EXPECT_FLOAT_EQ(g.Pulses[0].Time, 0.2f);
        EXPECT_FLOAT_EQ(g.Pulses[0].A, 60.0f);
        EXPECT_FLOAT_EQ(g.Pulses[0].B, 40.0f);
    }
}

TEST_F(HeroMessages, AnUnknownTrapTypeIsReportedAndHurtsWithNoAction)
{
    Animate({1});
    Alive(50);
    EXPECT_EQ(Hurt(Trap(9, 10.0f)), 1);
    EXPECT_TRUE(Logged("Varek->fn_bProcessTrapMessages() : Unhandled trap type"));
    EXPECT_EQ(Int("mi_LifePoints"), 40);
    // An unknown hurt kind is reported and not taken.
    AI_tdst_Message odd = Message(Hero_C_HurtType, 3);
    EXPECT_EQ(Hurt(odd), 0);
    EXPECT_TRUE(Logged("Varek->fn_bProcessHurtMessages : Invalid or untreated hurt type."));
}
} // namespace
