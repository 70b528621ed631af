// The area script 3100: event 0's placing and two timed steps, the waits of
// events 1 and 2 in either order, event 3's poll, its run events, and event
// 2's wait across a save.
#include "AIfunctions_msg.h"
#include "AreasVBench.h"

#include <gtest/gtest.h>

using areas::Line;
using areas_v::Objects;

namespace
{
// Drives area script 3100 on the test bench by sending it switch-on and run messages, moving the
// clock and polling, then reading the recorded commands, voice lines and script variables. The
// fixture builds one area, gives it an object to notify and registers it at bench time 0, which
// the clock holds as 100 s. Tests that go through several scenarios clear the script's bits and
// the recorded calls between them, since both outlive a scenario. The save test needs a fixed
// order: save message, commit, wipe, restore, then register.
class Area3100 : public areas_v::AreaVTest
{
protected:
    void SetUp() override
    {
        AreaVTest::SetUp();
        MakeArea(0x0E032010, EventScript3100_Vars,
                 {3100, Level_C_Key_EventScript3100_Messages, Level_C_Key_EventScript3100_Update,
                  Level_C_Key_EventScript3100_Register, Level_C_Key_EventScript3100_Remove,
                  Level_C_Key_EventScript3100_SaveNow},
                 0x0E032001);
        // Event 0 sends its message 110 to the object at offset 40. The message box lets the first
        // test count that message and pop it.
        m_Notified = m_Bench->Plain(0x0E032002);
        AI_MSGAddMessageBox(m_Notified);
        SetObject(m_Area, 40, m_Notified);
        At(0.0f);
        Register();
    }
    OBJ_tdst_GameObject* m_Notified = nullptr;
};
} // namespace

TEST_F(Area3100, Event0PlacesAndSendsHerAtOnceThenAt7sAndAt10s)
{
    On(0);
    EXPECT_EQ(TargetsOf("fn_TeleportToObject"), (Objects{m_Spots[3]}));
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[0]}));
    EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{310101, 0, 2.0f}, {310101, 2, 2.5f}}));
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{310101, 3, 1.0f}}));
    ASSERT_EQ(AI_MSGGetCount(m_Notified), 1);
    const AI_tdst_Message* m = AI_MSGPop(m_Notified);
    EXPECT_EQ(m->i_Type, 110);
    EXPECT_EQ(m->pst_Sender.Get(), m_Area);
    EXPECT_EQ(m->pst_Object.Get(), m_Area);

    PollTo(6.9f);
    EXPECT_EQ(TargetsOf("fn_GoToObject").size(), 1u);
    PollTo(7.05f);
    // Index 1 skips the walk to spot 0 that was recorded at switch-on, so this sees just the step
    // at 7 s.
    EXPECT_EQ(TargetsOf("fn_GoToObject", 1), (Objects{m_Spots[3]}));
    PollTo(9.9f);
    EXPECT_EQ(TargetsOf("fn_TeleportToObject").size(), 1u);
    PollTo(12.0f);
    EXPECT_EQ(TargetsOf("fn_TeleportToObject", 1), (Objects{m_Spots[2]}));
    EXPECT_EQ(TargetsOf("fn_GoToObject", 1), (Objects{m_Spots[3], m_Spots[1]}));
    EXPECT_EQ(Int("mi_OnWaitBits") & 1, 0);
    EXPECT_EQ(AllLines(), 3u);
}

TEST_F(Area3100, Event1sReminderAndEvent2sStepInEitherOrder)
{
    struct Case
    {
        const char* order;
        float event2At; // < 0: never
        bool event2First;
        bool reminder;
        float stepStart; // when event 2's exchange starts counting
    };
    // The exchange comes 5 s and the walk 20 s after stepStart. Event 1 alone starts the step at
    // 30 s, with the exchange at 35 s and the walk at 50 s. Event 2 at 10 s moves them to 15 s and
    // 30 s and suppresses the reminder. Event 2 sent first gives 5 s and 20 s, and event 1's
    // reminder still plays.
    const Case cases[] = {
        {"event 1 alone", -1.0f, false, true, 30.0f},
        {"event 2 at 10 s", 10.0f, false, false, 10.0f},
        {"event 2 first", 0.0f, true, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        Int("mi_DoneBits") = Int("mi_OnWaitBits") = Int("mi_StepBits") = 0;
        m_Bench->Calls.clear();
        At(0.0f);
        if (c.event2First)
            On(2);
        On(1);
        // Only the 10 s case passes here: -1 means never, and the 0 case has already sent event 2
        // before event 1.
        if (c.event2At > 0.0f)
        {
            PollTo(c.event2At);
            On(2);
        }
        // 70 s lies well past the latest walk, at 50 s, so a repeated exchange or walk would be
        // recorded too.
        PollTo(70.0f);
        const std::vector<Line> heard = Lines(m_Companion);
        const bool reminded = std::find(heard.begin(), heard.end(), Line{310101, 10, 0.1f}) != heard.end();
        EXPECT_EQ(reminded, c.reminder);
        // The exchange once, 5 s into the step, the walk to spot 2 at 20 s.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), Line{310101, 12, 2.0f}), 1);
        EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[2]}));
        EXPECT_EQ(Int("mi_OnWaitBits") & 0b110, 0) << "both waits ended";
        // The clock reads 100 s more than bench time, so a step begun at 30 s is stored as 130.
        // The tolerance covers one poll interval of 0.1 s.
        EXPECT_NEAR(Float("mf_StepTime3"), 100.0f + c.stepStart, 0.11f);
    }
}

TEST_F(Area3100, ASave10sIntoEvent2sWaitWalksHer10sAfterTheReload)
{
    On(2);
    PollTo(10.0f);
    EXPECT_EQ(Lines(m_Companion).size(), 2u) << "the exchange at 5 s";
    SaveMessage();
    AI_FactoryCommitAll();
    // Wiping the live words means that what the script knows after Register can only have come
    // from the saved state.
    Int("mi_OnWaitBits") = Int("mi_StepBits") = Int("mi_DoneBits") = 0;
    Float("mf_StepTime3") = 0.0f;
    AI_FactoryRestoreAll();
    // The clock jumps before Register. With 10 of the 20 s already spent, the wait must act as if
    // it began at 190 s, so the walk is due at 210 s.
    At(200.0f);
    Register();
    m_Bench->Calls.clear();
    PollTo(209.8f);
    EXPECT_TRUE(TargetsOf("fn_GoToObject").empty());
    EXPECT_EQ(AllLines(), 0u) << "the exchange does not play again";
    PollTo(210.3f);
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[2]}));
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{310101, 15, 5.0f}, {310101, 16, 3.0f}}));
}

TEST_F(Area3100, Event3sPollAndTheRunEvents)
{
    // Event 3 after event 2: no poll.
    On(2);
    On(3);
    EXPECT_EQ(Int("mi_OnWaitBits") & 8, 0);
    // Event 3 first: the poll runs once and ends; its exchange asks that
    // event 3 never came on, so it stays silent.
    Int("mi_DoneBits") = Int("mi_OnWaitBits") = Int("mi_StepBits") = 0;
    m_Bench->Calls.clear();
    On(3);
    EXPECT_EQ(Int("mi_On3Armed"), 1);
    EXPECT_EQ(Int("mi_OnWaitBits"), 8);
    Poll();
    EXPECT_EQ(Int("mi_OnWaitBits"), 0);
    EXPECT_EQ(AllLines(), 0u);

    RunEvent(2);
    RunEvent(1);
    // The value 2 is bit 1 alone: run 1 is remembered, while 3102 leaves no bit behind.
    EXPECT_EQ(Int("mi_RunBits"), 2);
    EXPECT_EQ(AllLines(), 0u);
    RunEvent(0);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{310201, 0, 1.0f}}));
}

TEST_F(Area3100, WithoutTheCompanionEvent1sWaitHoldsUntilSheIsThere)
{
    AI_AIClearMainActor(1);
    On(0);
    EXPECT_TRUE(TargetsOf("fn_TeleportToObject").empty());
    SetObject(m_Area, 80, m_Companion);
    // Sets up event 1's wait by hand, as bit 1 with a start at bench time 0. At 40 s its 30 s are
    // over, so the missing companion is what holds it back.
    Int("mi_OnWaitBits") = 2;
    Float("mf_StepTime2") = 100.0f;
    AI_AIClearMainActor(1);
    At(40.0f);
    On(5); // the message routine refreshes her: still none
    Poll();
    EXPECT_EQ(Int("mi_OnWaitBits"), 2);
    AI_AISetMainActor(m_Companion, 1);
    On(4);
    Poll();
    EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{310101, 10, 0.1f}}));
    EXPECT_FALSE(AnythingOnNoObject());
}
