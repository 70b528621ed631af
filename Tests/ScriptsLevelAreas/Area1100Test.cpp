// The area script 1100: entering it, the companion's errands of events 0-5,
// the once-per-game hint of event 11, the counter of run 3, lines skipped
// behind a busy voice queue, and its state through the factory store.
#include "AIfactory.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIstruct.h"
#include "AreaEventVars.h"
#include "AreasBench.h"
#include "OBJstruct.h"

#include <gtest/gtest.h>

using areas::g;
using areas::Line;

namespace
{
// Each test posts messages to one scripted object, runs its message, update or register procedure
// by hand, and then reads the object's variables and the calls the bench recorded. Messages of
// type 2 carry ids 350, 351 and 352 with 1100 plus the event number as parameter. Time stands
// still until a test moves the clock, so the delays are exact. The register procedure is run in
// the tests that need the area entered; the others work on the bare object. Answers from
// neighbours such as the voice queue come from the shared g, which the base fixture resets.
constexpr int32_t Owner = 0x0e02b0c1;
constexpr uint32_t Messages = Level_C_Key_EventScript1100_Messages, Update = Level_C_Key_EventScript1100_Update;

class Area1100 : public areas::AreaTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first: it assigns a fresh Neighbours to g, which would wipe the
        // bones filled in below, and it puts the hero and the companion in place.
        AreaTest::SetUp();
        m_Area = m_Bench->Object(0x0e02b010, EventScript1100_Vars);
        Var("mk_owner") = Owner;
        for (uint32_t k = 0; k < 10; k++)
        {
            m_Spots[k] = m_Bench->Plain(0x0e02b020 + k);
            // The spots are four-byte references from offset 44 on: spot 0 is at 44, spot 5 at 64
            // and spot 9 at 80, right before the hero's slot at 84.
            SetObject(m_Area, 44 + 4 * k, m_Spots[k]);
        }
        // Bones 2, 7 and 9 are the ones the entry hides; bone 10 is there as a control that must
        // stay visible.
        for (int32_t bone : {2, 7, 9, 10})
            g.Bones[bone] = m_Bench->Plain(0x0e02b030 + static_cast<uint32_t>(bone));
    }
    int32_t& Var(const char* name)
    {
        // Handing back a reference lets the tests set a variable as well as read it.
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Area), SCR_Var(EventScript1100_Vars, name));
    }
    // The parameter is the event number above a base of 1100, so On(11) sends 1111. Send also runs
    // the message procedure at once, so the effect can be checked on the next line.
    void On(int32_t n) { Send(m_Area, Messages, 2, 350, 1100 + n); }
    void Off(int32_t n) { Send(m_Area, Messages, 2, 351, 1100 + n); }
    void RunEvent(int32_t n) { Send(m_Area, Messages, 2, 352, 1100 + n); }
    // One update without moving the clock: call At first when the time matters. Two polls in a row
    // therefore see the same moment.
    void Poll() { Run(m_Area, Update); }
    static bool HiddenAndInactive(OBJ_tdst_GameObject* o)
    {
        // Both flags are asked for, so an object that is hidden but still active does not pass.
        return (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) && (o->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated);
    }

    OBJ_tdst_GameObject* m_Area = nullptr;
    OBJ_tdst_GameObject* m_Spots[10] = {};
};
} // namespace

TEST_F(Area1100, EnteringWritesTheAreaNumberAndHidesTheThreeBoneObjects)
{
    Run(m_Area, Level_C_Key_EventScript1100_Register);
    EXPECT_EQ(State("mi_AreaNumber"), 3);
    for (int32_t bone : {2, 7, 9})
        EXPECT_TRUE(HiddenAndInactive(g.Bones[bone])) << "bone " << bone;
    EXPECT_FALSE(g.Bones[10]->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);

    // Without a companion nothing is asked of her.
    AI_AIClearMainActor(1);
    // Bone 2 is shown again by hand, so that a second entry that still hid it would be noticed.
    AI_OBJSetHidden(g.Bones[2], 0);
    Run(m_Area, Level_C_Key_EventScript1100_Register);
    EXPECT_FALSE(g.Bones[2]->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
}

// The Training world's area enters on its sector's run message; the relay
// of the same sector passes event 6 on before the area reads its box.
TEST_F(Area1100, TheTrainingAreaEntersOnItsSectorsRunAndKeepsTheRelaysEventOfTheSameFrame)
{
    constexpr uint32_t Training = Level_C_Key_TrainingArea1100_Messages;
    // Before the entry, an event alone is dropped: the area has not entered.
    Send(m_Area, Training, 2, 350, 1106);
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_NE(State("mi_AreaNumber"), 3);

    // The sector's run message, then the relay's event 6, in one frame.
    AI_MSGSendTypeIdParam(m_Area, 2, 352, 0);
    // Send posts its message and then runs the procedure once, so this single run finds both
    // messages in the box, the run message first.
    Send(m_Area, Training, 2, 350, 1106);
    EXPECT_EQ(State("mi_AreaNumber"), 3);
    EXPECT_TRUE(HiddenAndInactive(g.Bones[7]));
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{110204, 1, 1.5f}})) << "event 6 was lost";
    EXPECT_EQ(AI_MSGGetCount(m_Area), 0);
}

TEST_F(Area1100, TheHintOfEvent11WithItsCameraLineHeardBeforePlaysTheHerosTwoLinesThenEnds)
{
    Run(m_Area, Level_C_Key_EventScript1100_Register);
    // Bit 10 of the game state marks the camera's line as already heard, which the next test shows
    // being set. With it set beforehand, event 11 goes on to the hero's two lines.
    State("mi_GameStateBits") = 1 << 10;
    At(0.0f);
    On(11);
    for (float t : {1.0f, 20.0f, 32.9f})
    {
        At(t);
        Poll();
    }
    EXPECT_EQ(AllLines(), 0u) << "nothing before 33 s";
    At(33.1f);
    Poll();
    Poll();
    At(41.1f);
    Poll();
    At(60.0f);
    Poll();
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{110203, 1, 1.0f}, {110203, 2, 1.0f}}));
    EXPECT_EQ(Lines(m_Camera).size(), 0u);
    EXPECT_EQ(Var("mi_OnWaitBits") & (1 << 11), 0) << "the polling ended";
}

TEST_F(Area1100, TheHintsCameraLinePlaysOncePerGame)
{
    Run(m_Area, Level_C_Key_EventScript1100_Register);
    // The event comes on while the hero cannot listen. The hint must wait for a later poll instead
    // of being lost.
    g.HeroAvailable = false;
    On(11);
    Poll();
    EXPECT_EQ(AllLines(), 0u) << "the hero cannot listen";
    g.HeroAvailable = true;
    Poll();
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{110203, 0, 1.0f}}));
    EXPECT_TRUE(StateBit(10));
    // The clock has not moved, so this poll shows that the camera's line does not repeat while the
    // event stays on.
    Poll();
    EXPECT_EQ(AllLines(), 1u);
}

TEST_F(Area1100, Run3StepsTheCounterWithALineEachAsTheGuardAllows)
{
    struct Case
    {
        int32_t guard;
        std::vector<Line> lines;
        int32_t counter;
    };
    Run(m_Area, Level_C_Key_EventScript1100_Register);
    const Case cases[] = {
        {-1, {{110101, 8, 0.1f}, {110101, 9, 0.1f}}, 2},
        {0, {}, 0},
        {5, {}, 0},
    };
    for (const Case& c : cases)
    {
        // The recorded calls pile up over the cases, so they are dropped before each one.
        m_Bench->Calls.clear();
        State("mi_Area1100CounterA") = 0;
        State("mi_Area1100CounterB") = c.guard;
        for (int i = 0; i < 3; i++)
            RunEvent(3);
        EXPECT_EQ(Lines(m_Hero), c.lines) << "guard " << c.guard;
        EXPECT_EQ(State("mi_Area1100CounterA"), c.counter) << "guard " << c.guard;
    }
    // With the guard at 0 only the second step plays.
    State("mi_Area1100CounterA") = 1;
    // Guard 0 stopped the step from counter 0 in the table above but lets the step from 1 through,
    // so the two steps have different conditions.
    State("mi_Area1100CounterB") = 0;
    m_Bench->Calls.clear();
    RunEvent(3);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{110101, 9, 0.1f}}));
}

TEST_F(Area1100, Event3AgainPlacesHerAtSpot5OnlyIfEvent4NeverCameOn)
{
    for (bool event4 : {false, true})
    {
        // Both rounds use the same object, so the events seen in the first are wiped before the
        // second.
        Var("mi_DoneBits") = 0;
        On(3);
        if (event4)
            On(4);
        // The first event 3 issues commands of its own; clearing here leaves just those of the
        // repeat to be compared.
        m_Bench->Calls.clear();
        On(3);
        const auto placed = Targets("fn_TeleportToObject");
        EXPECT_EQ(placed, event4 ? std::vector<OBJ_tdst_GameObject*>{}
                                 : std::vector<OBJ_tdst_GameObject*>{m_Spots[5]})
            << "event 4 " << event4;
    }
}

TEST_F(Area1100, LinesOfEvents3And4AreSkippedWhileTheVoiceQueueIsBusy)
{
    Run(m_Area, Level_C_Key_EventScript1100_Register);
    // A busy queue drops the lines and does not hold them back, yet the companion is still sent to
    // spot 5 by both events.
    g.VoiceQueueEmpty = false;
    On(3);
    On(4);
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_EQ(Targets("fn_GoToObject"), (std::vector<OBJ_tdst_GameObject*>{m_Spots[5], m_Spots[5]}));
    g.VoiceQueueEmpty = true;
    // With the done bits at 0, event 3 counts as new again and speaks its line now that the queue
    // is free.
    Var("mi_DoneBits") = 0;
    On(3);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{110201, 0, 1.0f}}));
}

TEST_F(Area1100, Event0SendsHerOnToSpot1HalfASecondLaterUnlessRun0CameFirst)
{
    for (bool run0 : {false, true})
    {
        // All four words of bits are cleared, since the run, step and wait bits of the first round
        // would otherwise decide the second.
        Var("mi_DoneBits") = Var("mi_RunBits") = Var("mi_StepBits") = Var("mi_OnWaitBits") = 0;
        m_Bench->Calls.clear();
        At(0.0f);
        On(0);
        if (run0)
            RunEvent(0);
        // 0.2 s is short of the half second and 0.6 s is past it. The extra poll at 0.6 s shows
        // that the second command is given once.
        At(0.2f);
        Poll();
        At(0.6f);
        Poll();
        Poll();
        const std::vector<OBJ_tdst_GameObject*> expected =
            run0 ? std::vector<OBJ_tdst_GameObject*>{m_Spots[0]}
                 : std::vector<OBJ_tdst_GameObject*>{m_Spots[0], m_Spots[1]};
        EXPECT_EQ(Targets("fn_GoToObject"), expected) << "run 0 " << run0;
        EXPECT_EQ(Var("mi_OnWaitBits") & 1, 0) << "the wait ended";
    }
}

TEST_F(Area1100, ParametersOutsideItsCountsAreDropped)
{
    RunEvent(5);
    On(13);
    // 1099 lies one below the base and would be event -1; it must not reach a bit shift. Event 12
    // is the highest accepted here and sets bit 12, while 13 is dropped.
    Send(m_Area, Messages, 2, 350, 1099);
    EXPECT_EQ(Var("mi_RunBits"), 0);
    EXPECT_EQ(Var("mi_DoneBits"), 0);
    On(12);
    EXPECT_EQ(Var("mi_DoneBits"), 1 << 12);
}

TEST_F(Area1100, ItsStateComesBackThroughTheFactoryWithTheTimerAsTimeLeft)
{
    At(0.0f);
    On(11);
    RunEvent(2);
    // Event 11 stamped its timer at clock 100, so at this save 3 s have passed.
    At(3.0f);
    Send(m_Area, Messages, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id, 0);
    AI_FactoryCommitAll();
    // The live variables are wiped between the commit and the restore, so whatever the checks find
    // must have come from the factory.
    Var("mi_DoneBits") = Var("mi_OnWaitBits") = Var("mi_RunBits") = 0;
    *reinterpret_cast<float*>(fix::ScriptBench::Vars(m_Area) + 20) = 0.0f;
    AI_FactoryRestoreAll();
    // The clock moves before the register procedure runs, so the timer has to be rebuilt against
    // the new time: 150 less the 3 s already passed is 147, not the old stamp of 100.
    At(50.0f);
    Run(m_Area, Level_C_Key_EventScript1100_Register);
    EXPECT_EQ(Var("mi_DoneBits"), 1 << 11);
    EXPECT_EQ(Var("mi_RunBits"), 1 << 2);
    EXPECT_EQ(Var("mi_OnWaitBits"), 1 << 11);
    // Stamped 3 s before the save: 3 s before the load.
    EXPECT_FLOAT_EQ(*reinterpret_cast<float*>(fix::ScriptBench::Vars(m_Area) + 20), 100.0f + 47.0f);
}
