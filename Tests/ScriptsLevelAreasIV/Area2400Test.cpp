// The area script 2400: its gate (bit 9), the three finds and their lines,
// the hero's exits from actions 593 and 88 counted by two follow-ups, the
// errand a save interrupts finished after the reload, and event 24 closing
// the gate of the area 2200.
#include "ChainBench.h"

#include "AreaEventScripts.h"
#include "LevelKeys.h"

#include <gtest/gtest.h>

using areas::Line;
using chain::Area;

namespace
{
// Key put into mk_owner by SetUp, under which the factory is asked for the area's saved words
// after it is left.
constexpr uint32_t Owner = 0x0E02F1F0;

class Area2400 : public chain::ChainTest
{
protected:
    // The base SetUp has to come first: it makes the Actor_Manager whose flag word SetGate writes,
    // and empties the keyed objects. Both gates are open before Make, since Make already runs the
    // Register routine.
    void SetUp() override
    {
        ChainTest::SetUp();
        SetGate(9, true);
        SetGate(8, true);
        m_Area = Make(0x0E02F100, EventScript2400_Vars, Level_C_Key_EventScript2400_Messages,
                      Level_C_Key_EventScript2400_Update, Level_C_Key_EventScript2400_Register,
                      Level_C_Key_EventScript2400_Remove, Level_C_Key_EventScript2400_SaveNow);
        W("mk_owner") = Owner;
        Run(m_Area.Object, m_Area.Messages); // the first pass: nothing pending
    }
    int32_t& W(const char* name) { return Word(m_Area, EventScript2400_Vars, name); }
    int32_t Finds()
    {
        // Starts at -1 so that a call which writes nothing is not taken for a count of zero.
        int32_t n = -1;
        fn_iEv2400FindCount(m_Area.Object, &n);
        return n;
    }

    Area m_Area;
};
} // namespace

TEST_F(Area2400, ItsGateIsBit9)
{
    SetGate(9, false);
    On(m_Area, 2410);
    RunMsg(m_Area, 2402);
    // The three words are or-ed, so one stray bit in any of them fails the check.
    EXPECT_EQ(W("mi_DoneBits") | W("mi_RunBits") | W("mi_StepBits"), 0);
    EXPECT_EQ(AllLines(), 0u);
    SetGate(9, true);
    // The event has to be sent again, as the one dropped at the closed gate left nothing behind.
    // 2410 less the area's base 2400 gives bit 10.
    On(m_Area, 2410);
    EXPECT_EQ(W("mi_DoneBits"), 1 << 10);
}

TEST_F(Area2400, ThreeFindsPlayTheirLinesInTurnAndEachOnce)
{
    // The second 2402 is the repeat: four messages, but three finds and three lines.
    for (int32_t p : {2402, 2403, 2404, 2402})
        RunMsg(m_Area, p);
    EXPECT_EQ(Hers(), (std::vector<Line>{{240202, 4, 4.0f}, {240202, 5, 4.0f}, {240202, 7, 4.0f}}));
    EXPECT_EQ(Finds(), 3);
}

TEST_F(Area2400, ATakenBackFindLeavingOnePlaysItsLineOnce)
{
    RunMsg(m_Area, 2403);
    RunMsg(m_Area, 2406);
    EXPECT_EQ(Finds(), 0);
    EXPECT_EQ(Hers(), (std::vector<Line>{{240202, 4, 4.0f}})) << "no line with none left";
    m_Bench->Calls.clear();
    RunMsg(m_Area, 2402);
    RunMsg(m_Area, 2403);
    RunMsg(m_Area, 2406);
    EXPECT_EQ(Finds(), 1);
    RunMsg(m_Area, 2404);
    RunMsg(m_Area, 2407);
    EXPECT_EQ(Finds(), 1);
    EXPECT_EQ(Hers(), (std::vector<Line>{{240202, 5, 4.0f}, {240202, 6, 0.1f}}));
}

TEST_F(Area2400, TheHerosSecondExitFromAction593PlaysHisLineOnce)
{
    On(m_Area, 2426);
    // An exit is a change from 593 to something else between two polls, so each action needs its
    // own Tick. The sequence 593, 0, 593 holds one exit; the 12 below makes the second.
    for (int32_t action : {593, 0, 593})
    {
        chain::g.HeroAction = action;
        Tick(m_Area);
    }
    EXPECT_EQ(AllLines(), 0u) << "one exit so far";
    chain::g.HeroAction = 12;
    Tick(m_Area);
    Tick(m_Area);
    EXPECT_EQ(His(), (std::vector<Line>{{240202, 22, 0.1f}}));
    EXPECT_FALSE(Bit(m_Area, EventScript2400_Vars, "mi_OnWaitBits", 26));
}

TEST_F(Area2400, Event2sWatchEndsWithTwoLinesAtTheSecondExitFromAction88OrSilentlyWithRun0)
{
    On(m_Area, 2402);
    // A full entry and exit before run 18, which must not count towards the two exits needed
    // later.
    chain::g.HeroAction = 88;
    Tick(m_Area);
    chain::g.HeroAction = 0;
    Tick(m_Area);
    EXPECT_EQ(W("mi_Count2"), 0) << "watched only after run 18";
    RunMsg(m_Area, 2418);
    for (int32_t action : {88, 0, 88, 0})
    {
        chain::g.HeroAction = action;
        Tick(m_Area);
    }
    EXPECT_EQ(Hers(), (std::vector<Line>{{240102, 0, 0.1f}}));
    EXPECT_EQ(His(), (std::vector<Line>{{240102, 1, 0.1f}}));
    EXPECT_FALSE(Bit(m_Area, EventScript2400_Vars, "mi_OnWaitBits", 2));

    // With the done bits cleared, event 2 can begin its watch anew. This time run 0 ends it, with
    // no exit from action 88 in between.
    W("mi_DoneBits") = 0;
    On(m_Area, 2402);
    RunMsg(m_Area, 2400);
    Tick(m_Area);
    EXPECT_FALSE(Bit(m_Area, EventScript2400_Vars, "mi_OnWaitBits", 2));
}

TEST_F(Area2400, AnErrandASaveInterruptedIsFinishedAfterTheReload)
{
    // Step bit 27 is the one event 24's errand leaves set, so the save finds an errand under way.
    W("mi_StepBits") = 1 << 27;
    Run(m_Area.Object, m_Area.SaveNow);
    AI_FactoryCommitAll();
    // The words are wiped after the commit, so whatever Register brings back can only come from
    // the factory.
    W("mi_StepBits") = W("mi_RunBits") = 0;
    AI_FactoryRestoreAll();
    Run(m_Area.Object, m_Area.Register);
    EXPECT_TRUE(Bit(m_Area, EventScript2400_Vars, "mi_StepBits", 22)) << "the save marked it";
    m_Bench->Calls.clear();
    // Register alone leaves step bit 22 standing; the message routine finishes the errand once the
    // pending flag is set. The second pass shows that she is not teleported twice.
    W("mi_ResumePending") = 1;
    Run(m_Area.Object, m_Area.Messages);
    Run(m_Area.Object, m_Area.Messages);
    EXPECT_EQ(Targets("fn_TeleportToObject"), (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[2]}));
    EXPECT_TRUE(Bit(m_Area, EventScript2400_Vars, "mi_RunBits", 17));
    EXPECT_FALSE(Bit(m_Area, EventScript2400_Vars, "mi_StepBits", 22));
}

TEST_F(Area2400, Event24sWatchClosesTheGateOf2200AndEndsAtKeyedObject2417)
{
    On(m_Area, 2424);
    Tick(m_Area);
    EXPECT_TRUE(Gate(8)) << "only after run 0";
    RunMsg(m_Area, 2400);
    Tick(m_Area);
    EXPECT_FALSE(Gate(8));
    EXPECT_TRUE(Bit(m_Area, EventScript2400_Vars, "mi_OnWaitBits", 24)) << "keyed object 2417 is missing";
    // The watch outlives the closing of the gate and ends only when the keyed object can be found.
    // Two polls follow, and the walk and both lines must still come once.
    chain::g.Keyed = {{2417, m_Area.Spots[19]}};
    m_Bench->Calls.clear();
    Tick(m_Area);
    Tick(m_Area);
    EXPECT_EQ(Targets("fn_GoToInteractionObject"), (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[19]}));
    EXPECT_EQ(Hers(), (std::vector<Line>{{240102, 4, 1.0f}, {240102, 5, 3.0f}}));
    EXPECT_TRUE(Bit(m_Area, EventScript2400_Vars, "mi_StepBits", 27));
}

TEST_F(Area2400, LeavingMakesHerForgetTheListedSpotsOnlyWhenSheIsThere)
{
    Run(m_Area.Object, m_Area.Remove);
    EXPECT_EQ(CallCount("fn_ForgetObject"), 20u);
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(Owner));
    m_Bench->Calls.clear();
    // Clearing main actor 1 takes the companion away, so the same Remove routine has nobody to
    // command.
    AI_AIClearMainActor(1);
    Run(m_Area.Object, m_Area.Remove);
    EXPECT_EQ(CallCount("fn_ForgetObject"), 0u);
}

TEST_F(Area2400, HeadingsAtRestFollowTheHeroForEvents17And19And28)
{
    // One switch-off: the event's message number, the hero's speed, and whether she should follow
    // him or walk to a spot.
    struct Case
    {
        int32_t param;
        MATH_tdst_Vector speed;
        bool follows;
    };
    // No switch-on comes before these. A hero at rest is followed. Event 19 is tried with a
    // negative x speed and the other two with a positive one, and each of these sends her to an
    // object instead.
    for (const Case& c :
         {Case{2417, {}, true}, Case{2417, {1.0f, 0.0f, 0.0f}, false}, Case{2419, {}, true},
          Case{2419, {-1.0f, 0.0f, 0.0f}, false}, Case{2428, {}, true}, Case{2428, {1.0f, 0.0f, 0.0f}, false}})
    {
        m_Bench->Calls.clear();
        areas::g.HeroSpeed = c.speed;
        OffMsg(m_Area, c.param);
        EXPECT_EQ(CallCount("fn_FollowHero"), c.follows ? 1u : 0u) << c.param << " " << c.speed.x;
        EXPECT_EQ(CallCount("fn_GoToObject"), c.follows ? 0u : 1u) << c.param << " " << c.speed.x;
    }
}
