// The hint questions: game-state bits, the hero tests, the engagement and
// the combat-hint gate with their per-frame caches, and the automatic rules.
#include "AIcompiled.h"
#include "HintKeys.h"
#include "HintsBench.h"

#include <gtest/gtest.h>

namespace
{
using hints::a;

class HintConditions : public hints::HintsTest
{
protected:
    // Puts a question to the manager, where the cached answers live. Asking twice without a Step
    // between tests the cache, and a fresh answer generally needs a Step first.
    int32_t Ask(void (*question)(OBJ_tdst_GameObject*, int32_t*))
    {
        // No test expects -99, so a question that leaves its result unwritten fails.
        int32_t out = -99;
        question(m_Manager, &out);
        return out;
    }
    // Sets class and state and nothing else; control, mode, life and the other hero values stay as
    // the test last left them.
    void Hero(int32_t heroClass, int32_t state)
    {
        HeroAt(HintHero_C_Class) = heroClass;
        HeroAt(HintHero_C_State) = state;
    }
};

constexpr SCR_tdst_Var CameraVars[] = {{"mi_Mode", 68, SCR_C_Int}};
} // namespace

TEST_F(HintConditions, GameStateBitsAreTakenModulo32AndReadAsTheBitsOwnValue)
{
    // 33 modulo 32 is 1, so bit 1 is set and the word reads 2.
    fn_SetGameStateBit(m_Global, 33, 1);
    EXPECT_EQ(StateInt("mi_GameStateBits"), 2);
    fn_SetGameStateBit(m_Global, 31, 1);
    int32_t out = 0;
    fn_bGetGameStateBit(m_Global, &out, 31);
    // Bit 31 is the sign bit, so the int comes back negative and is compared as unsigned. The
    // answer is the bit's value, not 1.
    EXPECT_EQ(static_cast<uint32_t>(out), 0x80000000u);
    fn_bGetGameStateBit(m_Global, &out, 1);
    EXPECT_EQ(out, 2);
    fn_SetGameStateBit(m_Global, 1, 0);
    // Asks through 33 for the bit just cleared through 1, as both name the same bit. Bit 31 has to
    // survive the clearing.
    fn_bGetGameStateBit(m_Global, &out, 33);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(static_cast<uint32_t>(StateInt("mi_GameStateBits")), 0x80000000u);
}

TEST_F(HintConditions, HeroTests)
{
    struct Case
    {
        void (*question)(OBJ_tdst_GameObject*, int32_t*);
        int32_t heroClass, state, expected;
    };
    const Case cases[] = {
        {fn_bIsHeroClass4State1042, 4, 1042, 1},        {fn_bIsHeroClass4State1042, 5, 1042, 0},
        {fn_iGetHeroClass5State, 5, 1052, 1},           {fn_iGetHeroClass5State, 5, 1056, 2},
        {fn_iGetHeroClass5State, 5, 1053, 0},           {fn_iGetHeroClass5State, 4, 1056, 0},
        {fn_bIsHeroClass9State1092, 9, 1092, 1},        {fn_bIsHeroClass9State1093, 9, 1092, 0},
        {fn_bIsHeroClass16State1601To1603, 16, 1603, 1}, {fn_bIsHeroClass16State1601To1603, 16, 1604, 0},
        {fn_bIsHeroClass18State1803To1806, 18, 1806, 1}, {fn_bIsHeroClass18State1803To1806, 18, 1802, 0},
        {fn_bIsHeroClass25State2501, 25, 2501, 1},      {fn_bIsHeroClass8, 8, 1234, 1},
        {fn_bIsHeroState1501, 3, 1501, 1},              {fn_bIsHeroState1501, 3, 1502, 0},
    };
    for (const Case& c : cases)
    {
        Hero(c.heroClass, c.state);
        EXPECT_EQ(Ask(c.question), c.expected) << c.heroClass << " " << c.state;
    }

    // Class 7: 3 in mode 2 under player control, 2 hanging, else 1; state 1071 never.
    Hero(7, 1070);
    HeroAt(HintHero_C_Control) = 1;
    HeroAt(HintHero_C_Mode) = 2;
    EXPECT_EQ(Ask(fn_iGetHeroClass7Mode), 3);
    // The mode stays at 2 from here on, so dropping control is what takes the answer from 3 to 2,
    // and then to 1 once he no longer hangs.
    HeroAt(HintHero_C_Control) = 0;
    HeroAt(HintHero_C_Hanging) = 1;
    EXPECT_EQ(Ask(fn_iGetHeroClass7Mode), 2);
    HeroAt(HintHero_C_Hanging) = 0;
    EXPECT_EQ(Ask(fn_iGetHeroClass7Mode), 1);
    Hero(7, 1071);
    EXPECT_EQ(Ask(fn_iGetHeroClass7Mode), 0);

    // Life at a bound: dead, or at or above the second life value.
    HeroAt(HintHero_C_SecondLife) = 80;
    // With the second life value at 80, 50 lies between the bounds and gives 0, while 80 itself
    // already counts.
    for (auto [life, expected] : {std::pair{0, 1}, {-3, 1}, {50, 0}, {80, 1}, {95, 1}})
    {
        HeroAt(HintHero_C_Life) = life;
        EXPECT_EQ(Ask(fn_bIsHeroLifeAtBound), expected) << life;
    }

    HeroAt(HintHero_C_Tanks) = 3;
    HeroAt(HintHero_C_FullTanks) = 3;
    // Full tanks are not enough: with 3 of 3 tanks, 6 half steps give 1 and 5 give 0.
    HeroAt(HintHero_C_HalfSteps) = 6;
    EXPECT_EQ(Ask(fn_bAreHeroGaugesFull), 1);
    HeroAt(HintHero_C_HalfSteps) = 5;
    EXPECT_EQ(Ask(fn_bAreHeroGaugesFull), 0);
    a.Action = 383;
    EXPECT_EQ(Ask(fn_bIsHeroInAction382Or383), 1);
    EXPECT_EQ(Ask(fn_bIsHeroAction42), 0);
}

TEST_F(HintConditions, EngagementCountsEdgesPerEngagementAndMinusOneWithoutEngagedEnemies)
{
    Step(); // init
    // Starting at 5 makes a stray reset or count visible, since either would change the number.
    M("mi_HitRises") = 5;
    M("mi_StateEntries") = 5;
    M("mi_EngagedPrevious") = 1;
    a.InCombat = 1;
    a.Engaged = 0;
    EXPECT_EQ(Ask(fn_iUpdateCombatState), -1);
    EXPECT_EQ(Ask(fn_iUpdateCombatState), -1) << "asked again in the same frame";
    EXPECT_EQ(M("mi_HitRises"), 5);
    EXPECT_EQ(M("mi_StateEntries"), 5);

    // A new engagement resets the counters before counting its first frame.
    M("mi_EngagedPrevious") = 0;
    // No Step separates this from the -1 answers above, so the test expects a -1 not to be held
    // for the rest of the frame. The counters go from 5 to 0 and then count one hit rise and one
    // state entry.
    a.Engaged = 2;
    HeroAt(HintHero_C_Hits) = 1;
    HeroAt(HintHero_C_State) = 1120;
    EXPECT_EQ(Ask(fn_iUpdateCombatState), 1);
    EXPECT_EQ(M("mi_HitRises"), 1);
    EXPECT_EQ(M("mi_StateEntries"), 1);
    EXPECT_EQ(M("mi_CombatMark"), 1);
    Step();
    // Held over the next frame: no new edge.
    EXPECT_EQ(Ask(fn_iUpdateCombatState), 1);
    EXPECT_EQ(M("mi_HitRises"), 1);
    // The fall to 0 has to be seen by an asked frame, or the next value would not be a rise. Going
    // from 0 to 2 then counts as one rise, taking the counter from 1 to 2.
    HeroAt(HintHero_C_Hits) = 0;
    Step();
    Ask(fn_iUpdateCombatState);
    HeroAt(HintHero_C_Hits) = 2;
    Step();
    Ask(fn_iUpdateCombatState);
    EXPECT_EQ(M("mi_HitRises"), 2);
}

TEST_F(HintConditions, TheGateOpensWhenEngagedWithFlag108AndRemembersWhen)
{
    Step();
    a.InCombat = 1;
    a.Engaged = 1;
    EXPECT_EQ(Ask(fn_bUpdateCombatHintGate), 0);
    EXPECT_EQ(M("mi_CombatMark"), 0) << "flag 108 clear clears the mark";
    // Each change of input is followed by a new frame before the gate is asked again, because its
    // answer is cached per frame.
    Step();
    HeroAt(HintHero_C_Flag108) = 1;
    EXPECT_EQ(Ask(fn_bUpdateCombatHintGate), 1);
    const float opened = MF("mf_GateOpenedAt");
    EXPECT_EQ(opened, Clock());
    EXPECT_EQ(MF("mf_GateHold"), 5.0f);
    Step();
    EXPECT_EQ(Ask(fn_bUpdateCombatHintGate), 1);
    // The clock has moved on by a frame, so a gate that rewrote its opening time on each question
    // would fail here.
    EXPECT_EQ(MF("mf_GateOpenedAt"), opened) << "stays from the frame it opened";
    Step();
    a.InCombat = 0;
    EXPECT_EQ(Ask(fn_bUpdateCombatHintGate), 0);
    // A time of -1 marks the gate as closed.
    EXPECT_EQ(MF("mf_GateOpenedAt"), -1.0f);
}

namespace
{
// Adds a camera manager for the rules to read and runs them directly, so a test can look at the
// request of a single run.
class AutoHints : public HintConditions
{
protected:
    void SetUp() override
    {
        HintConditions::SetUp();
        m_Camera = m_Bench->Object(GameFlow_C_CameraManagerKey, CameraVars);
        // Gauges not full: two tanks, none filled.
        HeroAt(HintHero_C_Tanks) = 2;
        Step();
    }
    // One run of the rules; the request they left.
    int32_t Rules()
    {
        // Cleared first, so the value returned was requested by this run and not left by an
        // earlier one.
        M("mi_Request") = -1;
        Run(m_Manager, Hint_C_Key_HintManager_AutoRules);
        return M("mi_Request");
    }
    OBJ_tdst_GameObject* m_Camera = nullptr;
};
} // namespace

TEST_F(AutoHints, HalfStepsAtTwoShowHint18For8sThenQueueTheVoiceOnce)
{
    HeroAt(HintHero_C_HalfSteps) = 1;
    EXPECT_EQ(Rules(), -1);
    HeroAt(HintHero_C_HalfSteps) = 2;
    EXPECT_EQ(Rules(), 18);
    const float start = Clock();
    // The hint's time runs from its first request: 7.9 s is still inside the 8 s, and the further
    // 0.2 s makes 8.1 and ends it. The run with 3 half steps in between does not restart it.
    Step(7.9f);
    HeroAt(HintHero_C_HalfSteps) = 3;
    EXPECT_EQ(Rules(), -1) << "only while the steps are exactly 2";
    HeroAt(HintHero_C_HalfSteps) = 2;
    EXPECT_EQ(Rules(), 18);
    EXPECT_TRUE(m_Bench->VoiceLines().empty());
    Step(0.2f);
    EXPECT_GE(Clock() - start, 8.0f);
    EXPECT_EQ(Rules(), -1);
    // A second run after the end, to show that the voice is not queued again.
    Rules();
    const auto voices = m_Bench->VoiceLines();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].Event, 0xf00b0002u);
    EXPECT_EQ(voices[0].Object, m_Manager);
    EXPECT_FLOAT_EQ(voices[0].Delay, 0.1f);
    EXPECT_EQ(StateInt("mi_GameStateBits") & (1 << 18), 1 << 18);
}

TEST_F(AutoHints, TheCameraModePicksHint8Or9AndARefusedHint8RequestsNothing)
{
    At(m_Camera, CameraVars, "mi_Mode") = 1;
    EXPECT_EQ(Rules(), 8);
    // Uses up hint 8 while the mode still asks for it. The counter stays at 0 below, where mode 2
    // gets hint 9 regardless.
    Counter(8) = 0;
    EXPECT_EQ(Rules(), -1) << "hint 9 is not tried in mode 1";
    At(m_Camera, CameraVars, "mi_Mode") = 2;
    EXPECT_EQ(Rules(), 9);
}

TEST_F(AutoHints, Hint85ComesFrom3To11sAfterThePowerEndsThenNeverAgain)
{
    Counter(7) = 1;
    a.PowerActive = 1;
    EXPECT_EQ(Rules(), 84);
    // The rules have to run once with the power off to notice that it ended; the times below count
    // from that run.
    a.PowerActive = 0;
    EXPECT_EQ(Rules(), -1) << "the power ended: 84 done, 85's timer starts";
    // 2.9 s is before the window, 3.1 s is inside it, and 8 s more makes 11.1, past its end, where
    // the hint is marked as done.
    Step(2.9f);
    EXPECT_EQ(Rules(), -1);
    Step(0.2f);
    EXPECT_EQ(Rules(), 85);
    Step(8.0f);
    EXPECT_EQ(Rules(), -1);
    EXPECT_EQ(M("mi_Auto85Done"), 1);
    a.PowerActive = 1;
    EXPECT_EQ(Rules(), -1) << "84 is done for good";
}
