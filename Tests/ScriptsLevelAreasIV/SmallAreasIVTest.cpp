// The small areas 1200 and 6200: 1200's line that waits for the hero, its
// line bound to the hero's state at 8.5 s, its once-per-game lines and its
// saved words; 6200's event messages of type 2 only, its on bits that no
// switch-off clears, and its run lines once each.
#include "ChainBench.h"

#include "AreaEventScripts.h"
#include "HeroVars.h"
#include "LevelKeys.h"

#include <gtest/gtest.h>

using areas::Line;
using chain::Area;

namespace
{
class Area1200 : public chain::ChainTest
{
protected:
    void SetUp() override
    {
        ChainTest::SetUp();
        // A hero with his variables, for his state.
        m_Hero = m_Bench->Object(0x0E02F3E0, Hero_Vars);
        // The new hero replaces the bench's one as main actor 0 before Make runs the Register
        // routine, and as m_Hero, so His() reads the lines spoken on him.
        AI_AISetMainActor(m_Hero, 0);
        // Cleared so that the 4 checked below must come from entering the area.
        State("mi_AreaNumber") = 0;
        m_Area = Make(0x0E02F300, EventScript1200_Vars, Level_C_Key_EventScript1200_Messages,
                      Level_C_Key_EventScript1200_Update, Level_C_Key_EventScript1200_Register,
                      Level_C_Key_EventScript1200_Remove, Level_C_Key_EventScript1200_SaveNow);
    }
    int32_t& W(const char* name) { return Word(m_Area, EventScript1200_Vars, name); }
    // A reference into the hero's own variables, so a test can set the state the script will read.
    int32_t& HeroState() { return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), Hero_Var("mi_State")); }

    Area m_Area;
};
} // namespace

TEST_F(Area1200, Event0sLineWaitsForTheHeroOnlyWhileTheEventIsOn)
{
    EXPECT_EQ(State("mi_AreaNumber"), 4);
    // The line is held back twice, first by the unavailable hero and then by the switch-off.
    // Switching on again lets the same line come, and the second of the last two polls must not
    // repeat it.
    areas::g.HeroAvailable = false;
    On(m_Area, 1200);
    Tick(m_Area);
    OffMsg(m_Area, 1200);
    areas::g.HeroAvailable = true;
    Tick(m_Area);
    EXPECT_EQ(AllLines(), 0u) << "off: the wait pauses";
    On(m_Area, 1200);
    Tick(m_Area);
    Tick(m_Area);
    EXPECT_EQ(His(), (std::vector<Line>{{120101, 0, 1.0f}}));
}

TEST_F(Area1200, Event1sFirstLineNeedsTheHerosState1700At8Point5Seconds)
{
    // The once-per-game line comes with the first pass only.
    const std::vector<Line> first = {{120102, 0, 0.1f}, {120102, 1, 5.0f}};
    for (const auto& [state, lines] : {std::pair{1700, first}, std::pair{1699, std::vector<Line>{}},
                                       std::pair{1700, std::vector<Line>{{120102, 0, 0.1f}}}})
    {
        // Only the area's done bits are reset, so the event starts afresh while the game state
        // keeps what it has learnt.
        W("mi_DoneBits") = 0;
        m_Bench->Calls.clear();
        HeroState() = state;
        At(0.0f);
        On(m_Area, 1201);
        // 8.4 s and 8.6 s lie on either side of the 8.5 s mark; the extra poll afterwards checks
        // that nothing plays twice.
        At(8.4f);
        Tick(m_Area);
        EXPECT_EQ(AllLines(), 0u);
        At(8.6f);
        Tick(m_Area);
        Tick(m_Area);
        EXPECT_EQ(Lines(m_Camera), lines) << "state " << state;
    }
    EXPECT_TRUE(StateBit(7));
}

TEST_F(Area1200, Run0AfterRun1IsSilentAndRun1MarksTheGameState)
{
    RunMsg(m_Area, 1201);
    // The mark is read by its byte offset, 140, in the game state's variables; it moves if
    // anything is put before it there.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + 140), 1);
    RunMsg(m_Area, 1200);
    EXPECT_EQ(AllLines(), 0u);
    // The skipped run 0 must leave game state bit 6 clear too.
    EXPECT_FALSE(StateBit(6));
}

TEST_F(Area1200, ItsRunAndWaitBitsSurviveASaveInTheirOwnWords)
{
    W("mk_owner") = 0x0E02F3F0;
    // Without the hero, event 0 stays in its wait, which leaves a wait bit to be saved.
    areas::g.HeroAvailable = false;
    On(m_Area, 1200);
    RunMsg(m_Area, 1201);
    Run(m_Area.Object, m_Area.Remove);
    AI_FactoryCommitAll();
    // Wiped after the commit, so the values below have come through the factory. Run 1 gives 2
    // while the wait and done words hold 1, so a run word mixed up with either would show.
    W("mi_RunBits") = W("mi_OnWaitBits") = W("mi_DoneBits") = 0;
    AI_FactoryRestoreAll();
    Run(m_Area.Object, m_Area.Register);
    EXPECT_EQ(W("mi_RunBits"), 1 << 1);
    EXPECT_EQ(W("mi_OnWaitBits"), 1 << 0);
    EXPECT_EQ(W("mi_DoneBits"), 1 << 0);
}

namespace
{
class Area6200 : public chain::ChainTest
{
protected:
    void SetUp() override
    {
        ChainTest::SetUp();
        // This area's Check routine takes the place of Update in Make, so Tick would run Check
        // here.
        m_Area = Make(0x0E02F400, EventScript6200_Vars, Level_C_Key_EventScript6200_Messages,
                      Level_C_Key_EventScript6200_Check, Level_C_Key_EventScript6200_Register,
                      Level_C_Key_EventScript6200_Remove, Level_C_Key_EventScript6200_SaveNow);
    }
    int32_t& W(const char* name) { return Word(m_Area, EventScript6200_Vars, name); }

    Area m_Area;
};
} // namespace

TEST_F(Area6200, Event1IsTakenFromAType2MessageOnlyAndNoSwitchOffClearsAnOnBit)
{
    Send(m_Area.Object, m_Area.Messages, 5, 350, 6201);
    Send(m_Area.Object, m_Area.Messages, 7, 352, 6201);
    EXPECT_EQ(W("mi_DoneBits") | W("mi_RunBits"), 0) << "another kind of message carrying id 350 or 352";
    Send(m_Area.Object, m_Area.Messages, 2, 351, 6201);
    Send(m_Area.Object, m_Area.Messages, 2, 351, 6200);
    Send(m_Area.Object, m_Area.Messages, 2, 350, 6201);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{620201, 0, 3.0f}}));
    EXPECT_EQ(W("mi_OnBits"), 1 << 1);
    // Event 5 and run 2 have no place in this area. The or-ed words must stay at 2, the done bit
    // of event 1 alone.
    Send(m_Area.Object, m_Area.Messages, 2, 350, 6205);
    Send(m_Area.Object, m_Area.Messages, 2, 352, 6202);
    EXPECT_EQ(W("mi_DoneBits") | W("mi_RunBits"), 1 << 1);
}

TEST_F(Area6200, EachRunLinePlaysOnceUntilAReloadForgetsTheRunBits)
{
    W("mk_owner") = 0x0E02F4F0;
    // Run 0 speaks on the hero and run 1 on the camera manager; the second pair must add no line.
    for (int32_t p : {6200, 6201, 6200, 6201})
        RunMsg(m_Area, p);
    EXPECT_EQ(His(), (std::vector<Line>{{620102, 0, 1.0f}}));
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{620101, 0, 0.0f}}));
    // mi_Flag is the counterpart to the run bits: the save carries it over, whereas they stay zero
    // after the restore.
    W("mi_Flag") = 3;
    Send(m_Area.Object, m_Area.Messages, 7, 1, 0);
    AI_FactoryCommitAll();
    W("mi_Flag") = 0;
    W("mi_RunBits") = 0; // a fresh world
    AI_FactoryRestoreAll();
    Run(m_Area.Object, m_Area.Register);
    EXPECT_EQ(W("mi_Flag"), 3);
    RunMsg(m_Area, 6200);
    // The calls were not cleared, so two means the first line and one more after the reload.
    EXPECT_EQ(His().size(), 2u);
}
