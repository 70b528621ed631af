// The area script 3500: the hero's chatter and its draws, event 11 ending
// it, event 3 switched on again after run 4, and the walk to keyed object
// 3502 a reload completes.
#include "AreasIII.h"

namespace
{
using namespace areas3;

// Describes one area script to the shared fixture, whose helpers then drive it by message and
// clock. On, Off and RunEvent add their number to the base 3500 and run the message routine at
// once; PollAt sets the clock and runs the update routine. Expected lists hold what was recorded
// since the last Forget. The clock reads 100 at second 0, so a stamp taken at 13 s is 113.
const Model Area3500 = {EventScript3500_Vars,
                        sizeof EventScript3500_Vars / sizeof EventScript3500_Vars[0],
                        0x0e02e035,
                        3500,
                        Level_C_Key_EventScript3500_Messages,
                        Level_C_Key_EventScript3500_Update,
                        Level_C_Key_EventScript3500_Register,
                        Level_C_Key_EventScript3500_Remove,
                        5};

class Area3500Test : public Area
{
protected:
    Area3500Test() : Area(Area3500) {}

    // The random bounds asked for, oldest first.
    std::vector<std::pair<double, double>> Asked() const
    {
        std::vector<std::pair<double, double>> out;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_MATHRandomFloat"))
            out.emplace_back(c.Args[0], c.Args[1]);
        return out;
    }
};
} // namespace

TEST_F(Area3500Test, TheChatterWaits13sFirstThenARandomIntervalOf5To15)
{
    At(0.0f);
    RunEvent(6);
    // The first draw picks the line, the second the wait until the next one: 13 + 9 puts the
    // second line at 22 s.
    more.Draws = {4.5f, 9.0f};
    PollAt(12.9f);
    EXPECT_EQ(AllLines(), 0u);
    PollAt(13.0f);
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{350102, 5, 0.1f}}));
    EXPECT_EQ(Asked(), (std::vector<std::pair<double, double>>{{0, 9}, {5, 15}}));
    EXPECT_EQ(Float("mf_ChatterDraw"), 4.5f);
    EXPECT_EQ(Float("mf_ChatterInterval"), 9.0f);
    PollAt(21.9f);
    EXPECT_EQ(AllLines(), 1u);
    PollAt(22.0f);
    EXPECT_EQ(AllLines(), 2u);
}

TEST_F(Area3500Test, TheChatterLineFollowsTheDraw)
{
    struct Case
    {
        float draw;
        int32_t line;
    };
    const Case cases[] = {{0.5f, 1}, {1.0f, 6}, {2.5f, 5}, {3.999f, 7}, {6.0f, 8}, {7.5f, 7}, {8.0f, 5}, {8.9f, 5}};
    At(0.0f);
    RunEvent(6);
    float now = 0.0f;
    for (const Case& c : cases)
    {
        // Forget empties Draws as well, so it has to come before the new draws are set.
        Forget();
        more.Draws = {c.draw, 5.0f};
        // 15 s is longer than both the first wait of 13 s and the drawn interval of 5 s, so each
        // poll finds the chatter due.
        now += 15.0f;
        PollAt(now);
        EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{350102, c.line, 0.1f}})) << "draw " << c.draw;
    }
}

TEST_F(Area3500Test, TheChatterIsSilentWhileEvent2IsOnButKeepsItsTimer)
{
    At(0.0f);
    RunEvent(6);
    On(2);
    PollAt(13.0f);
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_EQ(Asked(), (std::vector<std::pair<double, double>>{{5, 15}}));
    EXPECT_EQ(Float("mf_StepTime"), 113.0f);
}

TEST_F(Area3500Test, Event11EndsTheChatterAndPlaysItsLinesOnlyIfEvent3NeverHappened)
{
    for (bool event3 : {false, true})
    {
        Int("mi_DoneBits") = 0;
        RunEvent(6);
        if (event3)
            On(3);
        // Event 3 has a line of its own, dropped here so that only those of event 11 are counted.
        Forget();
        On(11);
        EXPECT_FALSE(Bit("mi_PollBits", 6));
        EXPECT_EQ(Heard(m_Hero).size(), event3 ? 0u : 2u) << "event 3 " << event3;
        EXPECT_EQ(Heard(m_Companion).size(), event3 ? 0u : 2u) << "event 3 " << event3;
    }
}

TEST_F(Area3500Test, Event3AgainAfterRun4SendsHerBackAndAllowsCombat7sLater)
{
    At(0.0f);
    more.Draws = {0.7f};
    On(3);
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{350103, 1, 0.5f}}));
    EXPECT_EQ(Placed(), Objects{m_Spots[2]});
    EXPECT_EQ(Values("fn_SetCombatAllowed"), std::vector<double>{0});
    Forget();
    On(3);
    EXPECT_EQ(m_Bench->Calls.size(), 0u) << "not before run 4";
    RunEvent(4);
    Forget();
    // Calls add up from here: the 0 comes with this switch-on, the 1 at 7 s, and the poll at 8 s
    // shows that it is not sent again.
    On(3);
    EXPECT_EQ(Sent(), Objects{m_Spots[2]});
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{350103, 3, 2.5f}}));
    PollAt(6.9f);
    EXPECT_EQ(Values("fn_SetCombatAllowed"), std::vector<double>{0});
    PollAt(7.0f);
    PollAt(8.0f);
    EXPECT_EQ(Values("fn_SetCombatAllowed"), (std::vector<double>{0, 1}));
    On(3);
    EXPECT_EQ(Heard(m_Hero).size(), 1u) << "once";
}

TEST_F(Area3500Test, TheExchangeOfEvent7ThenTheWalkTo3501After16s)
{
    RunEvent(0);
    RunEvent(7);
    At(0.0f);
    On(7);
    Poll();
    EXPECT_EQ(Sent(), Objects{m_Spots[4]});
    EXPECT_EQ(Heard(m_Hero).size(), 3u);
    EXPECT_EQ(Heard(m_Companion).size(), 3u);
    Off(7);
    PollAt(15.9f);
    EXPECT_EQ(Led().size(), 0u);
    PollAt(16.0f);
    // The fixture has one keyed object, so m_Keyed stands for 3501 here and for 3502 in the reload
    // test; the tests do not compare the key itself.
    EXPECT_EQ(Led(), Objects{m_Keyed}) << "whether event 7 is on or not";
    EXPECT_TRUE(Bit("mi_StepBits", 4));
    EXPECT_FALSE(Bit("mi_OnWaitBits", 7));
}

TEST_F(Area3500Test, AReloadAfterEvent7sWalkBeganAndBeforeRun1PlacesHerAt3502)
{
    RunEvent(0);
    RunEvent(7);
    On(7);
    Poll();
    // mf_StepTime2 can be wiped through Int because zero bits also read as 0.0f. Loading at 170
    // restores the stamp as 170 - (104 - 100) = 166, which keeps the 4 s already spent.
    SaveAndReload(4.0f, 70.0f, {"mi_RunBits", "mi_StepBits", "mi_OnWaitBits", "mf_StepTime2"});
    EXPECT_EQ(Float("mf_StepTime2"), 166.0f) << "the walk began 4 s before the save";
    Pass();
    EXPECT_EQ(Placed(), Objects{m_Keyed});
    EXPECT_TRUE(Bit("mi_RunBits", 1));
    EXPECT_FALSE(Bit("mi_StepBits", 2));
    // With run 1 come, a later save marks nothing.
    Message(C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id, 0);
    EXPECT_FALSE(Bit("mi_StepBits", 2));
}

TEST_F(Area3500Test, MessagesBeyondItsCountsAreDropped)
{
    On(13);
    RunEvent(8);
    EXPECT_EQ(Int("mi_DoneBits"), 0);
    EXPECT_EQ(Int("mi_RunBits"), 0);
    EXPECT_EQ(m_Bench->Calls.size(), 0u);
}

TEST_F(Area3500Test, Run2PlaysAndNotifiesTheFirstTimeOnly)
{
    // The target has to be in the variable before the run message. Got empties its box, so one
    // read shows that the two runs sent a single 110.
    OBJ_tdst_GameObject* notified = Target(0x0e02e036, "mo_NotifyRun2");
    RunEvent(2);
    RunEvent(2);
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{350105, 9, 1.0f}}));
    EXPECT_EQ(Got(notified), std::vector<int32_t>{110});
}

TEST_F(Area3500Test, Event6OffSendsHerToSpot3AlongMinusYAndAfterTheHeroStandingStill)
{
    for (float y : {-1.0f, 0.0f})
    {
        Forget();
        g.HeroSpeed = {0.0f, y, 0.0f};
        Off(6);
        EXPECT_EQ(Sent(), y < 0.0f ? Objects{m_Spots[3]} : Objects{}) << "speed y " << y;
        EXPECT_EQ(CallCount("fn_FollowHero"), y < 0.0f ? 0u : 1u);
    }
}

TEST_F(Area3500Test, Event5PlacesHerAt3502OnceEvent7sWalkBeganAndRun1HasNotCome)
{
    On(5);
    EXPECT_EQ(Placed().size(), 0u) << "before the walk";
    RunEvent(0);
    RunEvent(7);
    On(7);
    Poll();
    Forget();
    On(5);
    EXPECT_EQ(Placed(), Objects{m_Keyed});
    EXPECT_TRUE(Bit("mi_RunBits", 1));
    // Being placed closes the walk just as the end of the 16 s wait does: step bit 4 set, wait bit
    // 7 cleared.
    EXPECT_TRUE(Bit("mi_StepBits", 4));
    EXPECT_FALSE(Bit("mi_OnWaitBits", 7));
    Forget();
    On(5);
    EXPECT_EQ(Placed().size(), 0u) << "run 1 counts as come";
}
