// The area script 7400: event 2's line and its two reminders in the whole
// game (also across a reload), event 5 ending them, the comments on the
// hero's action, and nothing asked of a missing companion.
#include "AreasVBench.h"

#include <gtest/gtest.h>

using areas::Line;
using areas_v::Objects;

namespace
{
// Checks area script 7400 by switching its events on, polling through its reminder waits and
// comparing the lines and commands recorded on the bench. Event 2 speaks once and then starts a
// wait that repeats this reminder line after 30 s and again after 60 s, unless event 5 ends it.
// Both the reminder count and the time already waited have to survive a reload. Further tests
// cover the comments that depend on the hero's action, the following, and a companion who is not
// there.
constexpr Line Reminder{740101, 3, 0.1f};

class Area7400 : public areas_v::AreaVTest
{
protected:
    void SetUp() override
    {
        AreaVTest::SetUp();
        MakeArea(0x0E032110, EventScript7400_Vars,
                 {7400, Level_C_Key_EventScript7400_Messages, Level_C_Key_EventScript7400_Update,
                  Level_C_Key_EventScript7400_Register, Level_C_Key_EventScript7400_Remove,
                  Level_C_Key_EventScript7400_SaveNow},
                 0x0E032101);
        At(0.0f);
        Register();
    }
    // Counts exact matches, pause included, among the lines recorded since the calls were last
    // cleared, so each scenario starts again from zero.
    long Reminders() const
    {
        const std::vector<Line> heard = Lines(m_Companion);
        return std::count(heard.begin(), heard.end(), Reminder);
    }
};
} // namespace

TEST_F(Area7400, Event2sReminderComesAt30sAnd60sOnlyUnlessEvent5EndsIt)
{
    struct Case
    {
        float event5At; // < 0: never
        long reminders;
    };
    // Ending the wait at 10 s leaves no reminder, ending it at 45 s leaves the one from 30 s, and
    // never ending it gives both.
    for (const Case& c : {Case{-1.0f, 2}, Case{10.0f, 0}, Case{45.0f, 1}})
    {
        SCOPED_TRACE(c.event5At);
        Int("mi_DoneBits") = Int("mi_OnWaitBits") = 0;
        Float("mf_ReminderCount") = 0.0f;
        m_Bench->Calls.clear();
        At(0.0f);
        On(2);
        EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[0]}));
        EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{740101, 2, 3.0f}}));
        // The stops contain the event 5 times as the same literals, so the float comparison below
        // is exact. The stop at 29.8 s shows that the first reminder is not early.
        for (float t : {10.0f, 29.8f, 45.0f})
        {
            PollTo(t);
            if (t == c.event5At)
                On(5);
            if (t == 29.8f)
            {
                EXPECT_EQ(Reminders(), 0);
            }
        }
        // Polling far beyond 60 s shows that no third reminder follows.
        PollTo(200.0f);
        EXPECT_EQ(Reminders(), c.reminders);
    }
}

TEST_F(Area7400, AReloadBetweenTheRemindersKeepsTheCountAndTheElapsedWait)
{
    On(2);
    PollTo(30.05f);
    ASSERT_EQ(Reminders(), 1);
    // The clock moves without a poll, so the save falls 10 s into the second wait, which began at
    // 30 s. After the reload at 300 s the remaining 20 s end at 320 s.
    At(40.0f);
    SaveMessage();
    AI_FactoryCommitAll();
    Int("mi_DoneBits") = Int("mi_OnWaitBits") = 0;
    Float("mf_ReminderCount") = Float("mf_StepTime") = 0.0f;
    AI_FactoryRestoreAll();
    At(300.0f);
    Register();
    EXPECT_EQ(Float("mf_ReminderCount"), 1.0f);
    m_Bench->Calls.clear();
    PollTo(319.9f);
    EXPECT_EQ(Reminders(), 0) << "20 s were left of the wait";
    // One reminder in these long polls shows that the restored count of 1 still limits the total
    // to two.
    PollTo(500.0f);
    EXPECT_EQ(Reminders(), 1);
}

TEST_F(Area7400, HerCommentOnTheHerosActionPlaysOnEverySwitchOn)
{
    struct Case
    {
        int32_t event, action;
        long lines;
    };
    // Each event is sent three times, so 3 means a comment on each switch-on and 0 means none.
    // Action 162 draws a comment from event 4 but not from event 3.
    const Case cases[] = {{3, 59, 3}, {3, 162, 0}, {4, 59, 3}, {4, 162, 3}, {4, 159, 3}, {4, 60, 0}};
    for (const Case& c : cases)
    {
        m_Bench->Calls.clear();
        areas_v::g_HeroAction = c.action;
        for (int i = 0; i < 3; i++)
            On(c.event);
        EXPECT_EQ(Lines(m_Companion), std::vector<Line>(size_t(c.lines), Line{740101, 4, 0.5f}))
            << "event " << c.event << " action " << c.action;
    }
}

TEST_F(Area7400, FollowingTheHeroAndItsRunEvent)
{
    On(0);
    On(1);
    EXPECT_EQ(CallCount("fn_FollowHero"), 2u);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{740101, 1, 0.1f}}));
    On(0);
    EXPECT_EQ(CallCount("fn_FollowHero"), 2u) << "first switch-on only";
    RunEvent(1);
    EXPECT_EQ(Int("mi_RunBits"), 0) << "7401 is not its run";
    RunEvent(0);
    EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{740101, 0, 0.1f}}));
}

TEST_F(Area7400, NothingIsAskedOfAMissingCompanion)
{
    AI_AIClearMainActor(1);
    // SetUp registered the area while the companion was present, so it registers again now that
    // she is gone.
    Register();
    m_Bench->Calls.clear();
    // Events 3 and 4 both comment on action 59, so their silence here is due to the missing
    // companion and not to the action.
    areas_v::g_HeroAction = 59;
    for (int32_t n : {0, 1, 2, 3, 4})
        On(n);
    RunEvent(0);
    PollTo(100.0f);
    EXPECT_FALSE(AnythingOnNoObject());
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{740101, 1, 0.1f}})) << "the hero's own line still plays";
    EXPECT_EQ(Float("mf_ReminderCount"), 0.0f) << "no reminder counted unheard";
}
