// The hero's frame controller on track 0: his two powers on pad action 4,
// the stick quadrants and the order in which his messages are taken.
#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroFrameBench.h"
#include "HeroKeys.h"
#include "INOjoy.h"
#include "PCClock.h"
#include "SCRguard.h"

#include <gtest/gtest.h>

#include <algorithm>

using herobench::g_Doubles;
using herobench::Var;

namespace
{
constexpr uint32_t Power = 1u << 4;
constexpr float Frame = 1.0f / 60.0f;

class HeroPowers : public herobench::HeroFrame
{
protected:
    void SetUp() override
    {
        HeroFrame::SetUp();
        m_Hero = MakeHero(Hero_C_Key_Varek_FrameControl);
        Var<int32_t>(m_Hero, "mi_HasPowerItem") = 1;
        Var<int32_t>(m_Hero, "mi_PowerUnits") = 4;
        Var<int32_t>(m_Hero, "mi_RewindCharges") = 1;
        Var<int32_t>(m_Hero, "mi_BehaviourClass") = 3;
        Var<int32_t>(m_Hero, "mi_State") = 1031;
        g_Doubles.FillRatio = 0.5f;
        g_Doubles.RewindStarts = 1;
        Step(Frame);
    }
    // Pad action 4 down for that many real seconds, then up.
    void Press(float seconds)
    {
        for (float held = 0; held < seconds; held += Frame)
            Step(Frame, Power);
        Step(Frame);
    }
    size_t ScreenEffects() const
    {
        size_t n = 0;
        for (const fix::BuiltinCall& c : Calls("AI_GFXCreateDynamic"))
            n += c.Args == std::vector<double>{26};
        return n;
    }
    bool SoundPlayed(const char* how, uint32_t event) const
    {
        for (const fix::BuiltinCall& c : Calls(how))
            if (c.Args == std::vector<double>{2, double(event)})
                return true;
        return false;
    }

    OBJ_tdst_GameObject* m_Hero = nullptr;
};
} // namespace

TEST_F(HeroPowers, ATapStartsSlowMotionThatSlowsTimeAndEndsAfterTenSeconds)
{
    Press(0.1f);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 1);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PowerUnits"), 2);
    EXPECT_EQ(ScreenEffects(), 1u);
    EXPECT_NE(Var<int32_t>(m_Hero, "mi_SlowMotionEffectId"), -1);
    EXPECT_TRUE(SoundPlayed("AI_SNDPlay", 0xf0030005));
    EXPECT_TRUE(g_Doubles.RewindCalls.empty());

    // Two per real second, from 0.99 down to 0.4.
    for (int i = 0; i < 17; i++)
        Step(Frame);
    EXPECT_GT(AI_TIMEGetGlobalFactor(), 0.4f);
    Step(Frame);
    EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 0.4f);

    float real = 18 * Frame;
    for (; real < 9.9f; real += Frame)
        Step(Frame);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 1);
    for (; real < 10.05f; real += Frame)
        Step(Frame);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionEffectId"), -1);
    // The rewind history is cut back to the end of the slow motion.
    EXPECT_FLOAT_EQ(*SCR_pVar<float>(fix::ScriptBench::Vars(m_Vcr), SCR_Var(VcrManager_Vars, "mf_BlockTime")), 0.65f);
    EXPECT_TRUE(SoundPlayed("AI_SNDPlay", 0xf00e0009));

    // And back to full speed at the same rate.
    for (int i = 0; i < 19; i++)
        Step(Frame);
    EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 1.0f);
}

TEST_F(HeroPowers, ATapWhileSlowMotionRunsEndsIt)
{
    Press(0.1f);
    ASSERT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 1);
    Step(0.5f);
    Press(0.1f);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PowerUnits"), 2);
    EXPECT_TRUE(g_Doubles.RewindCalls.empty());
}

TEST_F(HeroPowers, ATapWithFewerThanTwoUnitsOnlyFlashes)
{
    Var<int32_t>(m_Hero, "mi_PowerUnits") = 1;
    Press(0.1f);
    EXPECT_EQ(ScreenEffects(), 1u);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PowerUnits"), 1);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionEffectId"), -1);
    EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 1.0f);
}

TEST_F(HeroPowers, AHoldStartsARewindWithACharge)
{
    Press(0.4f);
    ASSERT_EQ(g_Doubles.RewindCalls, std::vector<float>{0.0f});
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_RewindCharges"), 0);
    EXPECT_EQ(Calls("fn_UpdateHudGauges").at(0).Args, std::vector<double>{3});
    EXPECT_TRUE(SoundPlayed("AI_SNDPlayForced", 0xf00f0011));
    // The release after a hold is no tap.
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PowerUnits"), 4);
}

// The Global stamps presses when its routine runs, which may be after the
// hero's in the frame: a press first seen by the hero is new, however old
// the last stamp.
TEST_F(HeroPowers, APressTheGlobalHasNotStampedYetIsNoHold)
{
    g_PCClock.m_f_TotalSeconds += 5.0f;
    g_PCClock.m_f_FrameSeconds = Frame;
    JoyLastActionMask = JoyActionMask;
    JoyActionMask = Power;
    m_Bench->Frame(Frame);
    EXPECT_TRUE(g_Doubles.RewindCalls.empty());
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_RewindCharges"), 1);
}

// The replay gives back his place and action but not his variables: once
// it is over he stands in his ground movement again and chooses his move
// anew, not keeping the run he had chosen before it.
TEST_F(HeroPowers, ARewindHeLivesThroughLeavesHimStandingInHisGroundMovement)
{
    Var<int32_t>(m_Hero, "mi_MoveIndex") = 2;
    Var<int32_t>(m_Hero, "mi_PrevMoveIndex") = 2;
    Var<float>(m_Hero, "mf_HorizontalSpeed") = 7.5f;
    Var<int32_t>(m_Hero, "mi_LifePoints") = 3;
    for (uint32_t i = 0; i < 3; i++)
        Var<float>(m_Hero, "mf_MoveThresholds", i) = 0.2f + 0.3f * static_cast<float>(i);
    // The rewind starts while R is held; on the bench the recorder has no
    // history, so the frame R goes up is the first after it.
    Press(0.4f);
    ASSERT_EQ(g_Doubles.RewindCalls.size(), 1u);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_RewindWhileAlive"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_BehaviourClass"), 3);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_State"), 1031);
    // His ground movement ran from its start and chose to stand.
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_MoveIndex"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PrevMoveIndex"), 0);
    EXPECT_EQ(Var<float>(m_Hero, "mf_HorizontalSpeed"), 0.0f);
}

TEST_F(HeroPowers, AHoldWithoutAChargeFlashesAndARefusedRewindKeepsTheCharge)
{
    Var<int32_t>(m_Hero, "mi_RewindCharges") = 0;
    Press(0.4f);
    EXPECT_TRUE(g_Doubles.RewindCalls.empty());
    EXPECT_EQ(ScreenEffects(), 1u);

    Var<int32_t>(m_Hero, "mi_RewindCharges") = 2;
    g_Doubles.RewindStarts = 0;
    Press(0.4f);
    EXPECT_EQ(g_Doubles.RewindCalls.size(), 1u);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_RewindCharges"), 2);
    EXPECT_TRUE(Calls("fn_UpdateHudGauges").empty());
}

TEST_F(HeroPowers, AHoldDuringSlowMotionRewindsAndEndsIt)
{
    Press(0.1f);
    ASSERT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 1);
    Step(0.2f);
    // Script time runs slower now: hold long enough for 0.3 s of it.
    Press(1.0f);
    EXPECT_EQ(g_Doubles.RewindCalls.size(), 1u);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_RewindCharges"), 0);
    EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 1.0f);
}

TEST_F(HeroPowers, NeitherPowerWhereTheyAreBarred)
{
    struct Case
    {
        const char* What;
        int32_t Map, State;
        float Fill;
    };
    const Case cases[] = {
        {"map 0x0f005364", 0x0f005364, 1031, 0.5f},
        {"map 0x0f005363", 0x0f005363, 1031, 0.5f},
        {"map 0x0b0044c9", 0x0b0044c9, 1031, 0.5f},
        {"map 0x0e00016c", 0x0e00016c, 1031, 0.5f},
        {"state 2103", 0, 2103, 0.5f},
        {"state 2104", 0, 2104, 0.5f},
        {"empty history", 0, 1031, 0.01f},
    };
    char* state = fix::ScriptBench::Vars(m_State);
    for (const Case& c : cases)
    {
        *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, "mk_CurrentMap")) = c.Map;
        Var<int32_t>(m_Hero, "mi_State") = c.State;
        g_Doubles.FillRatio = c.Fill;
        Press(0.1f);
        Press(0.4f);
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_SlowMotionOn"), 0) << c.What;
        EXPECT_EQ(ScreenEffects(), 0u) << c.What;
        EXPECT_TRUE(g_Doubles.RewindCalls.empty()) << c.What;
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PowerUnits"), 4) << c.What;
    }
}

namespace
{
class HeroStick : public herobench::HeroFrame
{
protected:
    void SetUp() override
    {
        HeroFrame::SetUp();
        m_Hero = MakeHero(Hero_C_Key_Varek_FrameControl);
    }
    // One frame with the stick pushed that far at that angle to the hero.
    void Stick(float magnitude, float angle)
    {
        // Read negated: pushed straight ahead in pad space.
        g_Doubles.Stick = {0, magnitude, 0};
        g_Doubles.StickAngle[0] = angle;
        Step(Frame);
    }
    OBJ_tdst_GameObject* m_Hero = nullptr;
};
} // namespace

TEST_F(HeroStick, QuadrantsChangeOnlyInsideTheirBorders)
{
    struct Case
    {
        float Angle;
        int32_t From, To;
    };
    // 45 and 135 degrees are borders: the quadrant there stays.
    const Case cases[] = {
        {0.0f, 0, 1},      {0.78539f, 0, 1}, {0.785398f, 1, 1}, {0.785398f, 4, 4}, {0.7854f, 1, 4},   {2.356194f, 4, 4},
        {2.356194f, 2, 2}, {2.3562f, 4, 2},  {-0.7854f, 1, 3},  {-2.3562f, 3, 2},  {-2.35619f, 2, 3}, {3.14159f, 0, 2},
    };
    for (const Case& c : cases)
    {
        Var<int32_t>(m_Hero, "mi_StickHeroQuadrant") = c.From;
        Var<int32_t>(m_Hero, "mi_StickQuadrant") = c.From;
        Stick(1.0f, c.Angle);
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StickHeroQuadrant"), c.To) << c.Angle << " from " << c.From;
        EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StickQuadrant"), c.To) << c.Angle << " from " << c.From;
    }
}

TEST_F(HeroStick, AQuadrantChangeKeepsTheLastTwoTimes)
{
    Stick(1.0f, 0.0f);
    const float first = Now();
    Step(0.2f);
    Stick(1.0f, 1.5f);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PrevStickQuadrant"), 1);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StickQuadrant"), 4);
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mt_StickTurnTimes", 0), Now());
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mt_StickTurnTimes", 1), first);
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mf_StickQuadrantAngle"), 1.5f);
}

TEST_F(HeroStick, AReleasedStickClearsBothQuadrantsButKeepsTheLastOne)
{
    Stick(1.0f, 1.5f);
    ASSERT_EQ(Var<int32_t>(m_Hero, "mi_StickCameraQuadrant"), 1);
    Var<float>(m_Hero, "mf_StickMagnitudePrev") = 1.0f;
    Stick(0.25f, 1.5f);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StickHeroQuadrant"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StickCameraQuadrant"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_StickQuadrant"), 4);
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mt_StickReleased"), Now());
}

TEST_F(HeroStick, TheRawStickIsNegatedAndCutToOne)
{
    g_Doubles.Stick = {3.0f, -4.0f, 0.0f};
    Step(Frame);
    const MATH_tdst_Vector& s = Var<MATH_tdst_Vector>(m_Hero, "mv_Stick");
    EXPECT_FLOAT_EQ(s.x, -0.6f);
    EXPECT_FLOAT_EQ(s.y, 0.8f);
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mf_StickMagnitude"), 1.0f);
    // Rising, the smoothed stick follows at once.
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mf_SmoothedStickMagnitude"), 1.0f);

    Var<int32_t>(m_Hero, "mi_PlayerControl") = 0;
    Step(Frame);
    EXPECT_FLOAT_EQ(Var<float>(m_Hero, "mf_StickMagnitude"), 0.0f);
    EXPECT_FLOAT_EQ(Var<MATH_tdst_Vector>(m_Hero, "mv_Stick").x, 0.0f);
}

namespace
{
class HeroMessages : public herobench::HeroFrame
{
protected:
    AI_tdst_Message Message(OBJ_tdst_GameObject* sender, int32_t type, int32_t id)
    {
        AI_tdst_Message m{};
        m.pst_Sender = sender;
        m.i_Type = type;
        m.i_Id = id;
        return m;
    }
};
} // namespace

TEST_F(HeroMessages, ASequenceMessageWaitsForItsSendersEvent)
{
    OBJ_tdst_GameObject* hero = MakeHero(Hero_C_Key_Varek_FrameControl);
    OBJ_tdst_GameObject* s = m_Bench->Plain(0x11000001);
    OBJ_tdst_GameObject* t = m_Bench->Plain(0x11000002);
    for (AI_tdst_Message m : {Message(s, 2, 40), Message(t, 2, 41), Message(s, 7, 3), Message(t, 9, 1)})
        AI_MSGSend(hero, &m);
    Step(Frame);

    // Last in first out, but the event of s comes before its sequence.
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const AI_tdst_Message& m : g_Doubles.Processed)
        order.emplace_back(m.i_Type, m.i_Id);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{2, 40}, {7, 3}, {2, 41}};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(fix::ScriptBench::Messages(hero).empty());
}

TEST_F(HeroMessages, ATakenHurtLetsGoOfTheHeldObject)
{
    OBJ_tdst_GameObject* hero = MakeHero(Hero_C_Key_Varek_FrameControl);
    OBJ_tdst_GameObject* held = m_Bench->Plain(0x11000003);
    for (int32_t taken : {0, 1})
    {
        Var<Ptr32<OBJ_tdst_GameObject>>(hero, "mo_HangObject") = held;
        g_Doubles.HurtTaken = taken;
        AI_tdst_Message m = Message(held, 1, 0);
        AI_MSGSend(hero, &m);
        Step(Frame);
        EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(hero, "mo_HangObject").Get(), taken ? nullptr : held);
    }
}

TEST_F(HeroMessages, TheSlowMotionEffectEndsOnceFromTheData)
{
    OBJ_tdst_GameObject* hero = MakeHero();
    Var<int32_t>(hero, "mi_SlowMotionEffectId") = 1030;
    Var<Ptr32<OBJ_tdst_GameObject>>(hero, "mo_HangObject") = m_Bench->Plain(0x11000004);
    SCR_tdst_ProcGuard guard(hero);
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Hero_C_Key_Varek_EndSlowMotionEffect);
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(routine(), 1000);
    EXPECT_EQ(Var<int32_t>(hero, "mi_SlowMotionEffectId"), -1);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(hero, "mo_HangObject").Get(), nullptr);
}

TEST_F(HeroPowers, TheOptionFlagOpensTheMenuAndSwitchesToFreeFly)
{
    // Without the option flag neither key does anything.
    Step(Frame, 1u << 8 | 1u << 10);
    Step(Frame);
    EXPECT_TRUE(Calls("fn_OpenInGameMenu").empty());
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_BehaviourClass"), 3);

    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, "mi_OptionFlag")) = 1;
    Step(Frame, 1u << 8);
    EXPECT_EQ(Calls("fn_OpenInGameMenu").size(), 1u);

    Var<int32_t>(m_Hero, "mi_LifePoints") = 30;
    Var<int32_t>(m_Hero, "mi_PowerTanks") = 3;
    Step(Frame, 1u << 0 | 1u << 1);
    Step(Frame, 1u << 0 | 1u << 1 | 1u << 10);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_BehaviourClass"), 1);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_State"), 1050);
    // Free flight ran in the same frame: the press that started it did not
    // land him, and its block is cleared for the next press.
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_FreeFlyEntered"), 0);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_MaxLifePoints"), 250);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_LifePoints"), 250);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_RewindCharges"), 10);
    EXPECT_EQ(Var<int32_t>(m_Hero, "mi_PowerUnitsMax"), 20);
    EXPECT_EQ(Calls("fn_SyncHeroGauges").size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Hero)->apst_Tracks[2].Get(), AI_pst_FunctionOfKey(Hero_C_Key_Varek_FreeFly));

    // Once in free fly the switch does not run again.
    Step(Frame);
    Step(Frame, 1u << 10);
    EXPECT_EQ(Calls("fn_SyncHeroGauges").size(), 1u);
}
