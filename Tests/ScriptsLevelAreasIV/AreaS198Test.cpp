// The area script S198: its gate (bit 7 of the Actor_Manager's flag word),
// the bare event numbers it takes, the shared stamp of its walk waits, the
// hero's life at the edge of its line choice, event 8's errand after run 1,
// event 29's reminder and the commands that need the companion.
#include "ChainBench.h"

#include "AreaEventScripts.h"
#include "LevelKeys.h"

#include <gtest/gtest.h>

using areas::Line;
using chain::Area;

namespace
{
// Key put into mk_owner, under which the closed-gate test looks for the saved data.
constexpr uint32_t Owner = 0x0E02F0F0;

class AreaS198 : public chain::ChainTest
{
protected:
    void SetUp() override
    {
        ChainTest::SetUp();
        // Zeroed before Make, which runs the Register routine, so that the 8 found later must have
        // been written on entering. The gate is opened before it too.
        State("mi_AreaNumber") = 0;
        SetGate(7, true);
        m_Area = Make(0x0E02F000, EventScriptS198_Vars, Level_C_Key_EventScript_S198_Messages,
                      Level_C_Key_EventScript_S198_Update, Level_C_Key_EventScript_S198_Register,
                      Level_C_Key_EventScript_S198_Remove, Level_C_Key_EventScript_S198_SaveNow);
        Word(m_Area, EventScriptS198_Vars, "mk_owner") = Owner;
    }
    int32_t& W(const char* name) { return Word(m_Area, EventScriptS198_Vars, name); }

    Area m_Area;
};
} // namespace

TEST_F(AreaS198, EnteringWritesArea8)
{
    EXPECT_EQ(State("mi_AreaNumber"), 8);
}

TEST_F(AreaS198, WithItsGateClosedEventsAreDroppedForGoodButTheSaveStillHappens)
{
    SetGate(7, false);
    On(m_Area, 13);
    RunMsg(m_Area, 26);
    EXPECT_EQ(W("mi_OnBits"), 0);
    EXPECT_EQ(W("mi_DoneBits"), 0);
    EXPECT_EQ(W("mi_RunBits"), 0);
    EXPECT_EQ(AllLines(), 0u);
    // A message of type 7 with id 1 asks for the save. It has to be served even with the gate
    // closed, or the area's progress would be lost once it is retired.
    Send(m_Area.Object, m_Area.Messages, 7, 1, 0);
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(Owner));
    // Opened again, nothing of what came before is replayed.
    SetGate(7, true);
    // An empty pass with the gate open would bring out anything that had been queued rather than
    // dropped.
    Run(m_Area.Object, m_Area.Messages);
    EXPECT_EQ(W("mi_OnBits"), 0);
    On(m_Area, 13);
    // The events carry bare numbers here, with no base to subtract: 13 is bit 13.
    EXPECT_EQ(W("mi_OnBits"), 1 << 13);
}

TEST_F(AreaS198, OnlyEvents0To31AndRuns0To29AreTaken)
{
    // One message, by id (350 switches an event on, 352 is a run) and number, with the word to
    // look at and the bits expected in it.
    struct Case
    {
        int32_t id, param;
        const char* word;
        int32_t bits;
    };
    // 32-34 would share the bits of events 0-2 in a one-word array.
    for (const Case& c : {Case{350, 34, "mi_OnBits", 0}, Case{350, 32, "mi_DoneBits", 0}, Case{350, 35, "mi_OnBits", 0},
                          Case{350, -1, "mi_OnBits", 0}, Case{350, -3, "mi_OnBits", 0}, Case{352, 30, "mi_RunBits", 0},
                          Case{352, 26, "mi_RunBits", 1 << 26}, Case{350, 22, "mi_DoneBits", 1 << 22}})
    {
        // Cleared in each round, so that a bit from an earlier case cannot pass for this one's.
        // Run 30 is refused although a 32-bit word has room for its bit, while event 22 is marked
        // done without doing anything more.
        W("mi_OnBits") = W("mi_DoneBits") = W("mi_RunBits") = 0;
        Send(m_Area.Object, m_Area.Messages, 2, c.id, c.param);
        EXPECT_EQ(W(c.word), c.bits) << c.id << " " << c.param;
    }
    EXPECT_EQ(AllLines(), 0u) << "events 22 and run 26 have no body";
}

TEST_F(AreaS198, RunsThreeAndNineWithinTwoSecondsBothWaitFromTheLaterOne)
{
    chain::g.Keyed = {{4, m_Area.Spots[17]}, {10, m_Area.Spots[18]}};
    At(0.0f);
    RunMsg(m_Area, 3);
    At(1.5f);
    RunMsg(m_Area, 9);
    // Run 3 alone would be due at 2.0 s. Run 9 moved the common stamp to 1.5 s, so at 3.0 s only
    // 1.5 s have passed; at 3.6 s it is 2.1 s and both walks start in the same poll.
    At(3.0f);
    Tick(m_Area);
    EXPECT_EQ(CallCount("fn_GoToInteractionObject"), 0u) << "run 3's wait restarted at 1.5 s";
    At(3.6f);
    Tick(m_Area);
    EXPECT_EQ(Targets("fn_GoToInteractionObject"),
              (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[17], m_Area.Spots[18]}));
    EXPECT_EQ(W("mi_RunWaitBits"), 0);
    // A missing keyed object keeps the wait.
    chain::g.Keyed.clear();
    RunMsg(m_Area, 9);
    // 6.4 s after the second run 9, well past the two seconds, so only the absent object can be
    // holding the wait.
    At(10.0f);
    Tick(m_Area);
    EXPECT_EQ(W("mi_RunWaitBits"), 1 << 9);
}

TEST_F(AreaS198, Run13sLineChoosesByTheHerosLifeBelow75)
{
    for (const auto& [life, line] : {std::pair{75, 6}, std::pair{74, 5}, std::pair{100, 6}})
    {
        m_Bench->Calls.clear();
        areas::g.HeroLife = life;
        At(0.0f);
        RunMsg(m_Area, 13);
        At(4.9f);
        Tick(m_Area);
        At(5.1f);
        Tick(m_Area);
        // A further poll after the wait is over must not repeat the line.
        Tick(m_Area);
        EXPECT_EQ(Hers(), (std::vector<Line>{{210102, line, 0.1f}})) << "life " << life;
    }
}

TEST_F(AreaS198, Event8BeforeRun1OnlyPlacesHerAndAfterRun1StartsTheErrandOnce)
{
    OBJ_tdst_GameObject* notified = m_Bench->Plain(0x0E02F0E0);
    // The object needs a message box before event 8 runs, since the notices are counted there at
    // the end.
    AI_MSGAddMessageBox(notified);
    SetObject(m_Area.Object, 56, notified);
    chain::g.Keyed = {{2, m_Area.Spots[18]}};
    On(m_Area, 8);
    EXPECT_EQ(Targets("fn_TeleportToObject"), (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[2]}));
    EXPECT_EQ(Hers(), (std::vector<Line>{{210301, 0, 0.1f}}));
    EXPECT_EQ(CallCount("fn_GoToInteractionObject"), 0u);
    RunMsg(m_Area, 1);
    m_Bench->Calls.clear();
    On(m_Area, 8);
    On(m_Area, 8);
    EXPECT_EQ(Targets("fn_GoToInteractionObject"), (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[18]}));
    EXPECT_EQ(CallCount("fn_TeleportToObject"), 0u);
    EXPECT_EQ(Hers(), (std::vector<Line>{{210301, 8, 0.1f}}));
    // Clearing the recorded calls does not empty the message box, so this counts the notices of
    // the whole test.
    EXPECT_EQ(Waiting(notified, LEV_C_MsgNotice), 1u);
}

TEST_F(AreaS198, Event29sReminderPlaysOnceAfter25SecondsUnlessEvent30CameFirst)
{
    // No Tick is needed: the repeated switch-on itself looks at the time. 24 s is too early,
    // exactly 25 s is enough, and at 60 s the reminder has been used up.
    At(0.0f);
    On(m_Area, 29);
    At(24.0f);
    On(m_Area, 29);
    At(25.0f);
    On(m_Area, 29);
    At(60.0f);
    On(m_Area, 29);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{210401, 19, 0.1f}, {210401, 25, 0.1f}}));

    // Done and step bits are cleared to play the event from the start, now counted from 100 s. At
    // 130 s the 25 s are over, but event 30 has come in between.
    W("mi_DoneBits") = W("mi_StepBits") = 0;
    m_Bench->Calls.clear();
    At(100.0f);
    On(m_Area, 29);
    On(m_Area, 30);
    At(130.0f);
    On(m_Area, 29);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{210401, 19, 0.1f}}));
}

TEST_F(AreaS198, Event2OffSendsHerByRun15BeforeRun13AndByTheHerosHeadingAfter)
{
    On(m_Area, 2);
    OffMsg(m_Area, 2);
    RunMsg(m_Area, 15);
    OffMsg(m_Area, 2);
    RunMsg(m_Area, 13);
    // From run 13 on the hero's speed decides: moving along x he adds no follow, standing still he
    // adds one.
    areas::g.HeroSpeed = {1.0f, 0.0f, 0.0f};
    OffMsg(m_Area, 2);
    areas::g.HeroSpeed = {};
    OffMsg(m_Area, 2);
    EXPECT_EQ(Targets("fn_GoToObject"),
              (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[0], m_Area.Spots[1], m_Area.Spots[1], m_Area.Spots[1]}))
        << "run 15's own walk to spot 1 is the third";
    EXPECT_EQ(CallCount("fn_FollowHero"), 2u) << "run 13's, then the standing hero's";
}

TEST_F(AreaS198, WithoutTheCompanionNoBodyCommandsHer)
{
    AI_AIClearMainActor(1);
    // The keyed objects are there, so a silent script can only be due to the companion's absence.
    chain::g.Keyed = {{4, m_Area.Spots[17]}, {18, m_Area.Spots[18]}};
    for (int32_t n : {0, 3, 4, 12, 14, 17, 21, 25, 31})
        On(m_Area, n);
    for (int32_t n : {2, 10, 15})
        OffMsg(m_Area, n);
    for (int32_t n : {1, 2, 4, 11, 12, 13, 15, 16, 18})
        RunMsg(m_Area, n);
    // Run 3 acts after its two-second wait, so time is moved on and polled to give the delayed
    // walk its chance as well.
    RunMsg(m_Area, 3);
    At(10.0f);
    Tick(m_Area);
    for (const char* command :
         {"fn_GoToObject", "fn_GoToInteractionObject", "fn_TeleportToObject", "fn_FollowHero",
          "fn_CancelAllInteractions", "fn_SetCombatAllowed", "fn_SetAutonomyAllowed", "fn_SetCompanionCountdown"})
        EXPECT_EQ(CallCount(command), 0u) << command;
}
