// The area script 6100: the voices stopped by events 7 and 10, run 5 and
// event 7 meeting in either order, event 14 once event 6 came on, and the
// run 5 a reload replays.
#include "AreasIII.h"

namespace
{
using namespace areas3;

// Checks how run 5 and events 6 and 7 steer the rest of the script. Run 5 gives a different walk
// and different lines depending on whether event 7 has come, and event 6 silences event 14 and the
// switch-offs of events 2 and 11. The tests send messages, set the clock and poll, then compare
// the commands recorded since the last Forget, so the order of those calls matters.
const Model Area6100 = {EventScript6100_Vars,
                        sizeof EventScript6100_Vars / sizeof EventScript6100_Vars[0],
                        0x0e02e061,
                        6100,
                        Level_C_Key_EventScript6100_Messages,
                        Level_C_Key_EventScript6100_Update,
                        Level_C_Key_EventScript6100_Register,
                        Level_C_Key_EventScript6100_Remove,
                        11};

class Area6100Test : public Area
{
protected:
    Area6100Test() : Area(Area6100) {}
};
} // namespace

TEST_F(Area6100Test, Event7StopsTheVoicesAtOnceEvent10OneSecondLater)
{
    At(0.0f);
    On(7);
    EXPECT_EQ(CallCount("AI_SNDStopVoices"), 1u);
    Forget();
    On(10);
    PollAt(0.9f);
    EXPECT_EQ(CallCount("AI_SNDStopVoices"), 0u);
    // The poll at 2 s would raise the count to 2 if the wait were not closed at 1 s.
    PollAt(1.0f);
    PollAt(2.0f);
    EXPECT_EQ(CallCount("AI_SNDStopVoices"), 1u);
    EXPECT_FALSE(Bit("mi_OnWaitBits", 10));
}

TEST_F(Area6100Test, Event7WithoutRun5WaitsWithTheClockAndPlaysNothing)
{
    At(0.0f);
    On(7);
    for (float t : {3.0f, 10.0f, 40.0f})
    {
        PollAt(t);
        // While run 5 is missing, each poll moves the stamp to the present, so the 2 s count from
        // the last poll before the run: 40 + 2 = 42.
        EXPECT_EQ(Float("mf_StepTime"), 100.0f + t);
    }
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_TRUE(Bit("mi_OnWaitBits", 7));

    // Run 5 comes: she goes to spot 9 and plays lines 3 and 4 itself; the
    // wait ends 2 s later with nothing left to play.
    RunEvent(5);
    EXPECT_EQ(Sent(), Objects{m_Spots[9]});
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{610202, 3, 0.7f}}));
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{610202, 4, 0.1f}}));
    Forget();
    PollAt(41.9f);
    PollAt(42.0f);
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_EQ(Sent(), Objects{m_Spots[9]});
    EXPECT_FALSE(Bit("mi_OnWaitBits", 7));
}

TEST_F(Area6100Test, Run5BeforeEvent7PlaysLines1And2After6Point5s)
{
    At(0.0f);
    RunEvent(5);
    // Without event 7 the run sends her to spot 5, not 9, and holds its lines back for the update
    // routine.
    EXPECT_EQ(Sent(), Objects{m_Spots[5]});
    PollAt(6.4f);
    EXPECT_EQ(AllLines(), 0u);
    PollAt(6.5f);
    PollAt(7.0f);
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{610202, 1, 0.1f}}));
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{610202, 2, 0.1f}}));
}

TEST_F(Area6100Test, Event14DoesNothingOnceEvent6CameOn)
{
    On(14);
    Off(14);
    EXPECT_EQ(Sent(), Objects{m_Spots[10]});
    EXPECT_EQ(CallCount("fn_FollowHero"), 1u);
    // Leaves event 6 without an object to lead her to, which takes away the walk but does not stop
    // it from barring combat and closing event 14.
    g.KeyedObject = nullptr;
    On(6);
    EXPECT_EQ(Led().size(), 0u) << "without 6105 she only loses her interactions";
    EXPECT_EQ(Values("fn_SetCombatAllowed"), std::vector<double>{0});
    Forget();
    On(14);
    Off(14);
    EXPECT_EQ(m_Bench->Calls.size(), 0u);
}

TEST_F(Area6100Test, Event9TeleportsHerWithoutCancellingFirst)
{
    On(9);
    EXPECT_EQ(Placed(), Objects{m_Spots[8]});
    EXPECT_EQ(CallCount("fn_CancelAllInteractions"), 0u);
}

TEST_F(Area6100Test, Run6OnlySetsItsBitWhichEvent6ReadsAndRun7IsDropped)
{
    RunEvent(6);
    EXPECT_EQ(m_Bench->Calls.size(), 0u);
    EXPECT_EQ(Int("mi_RunBits"), 1 << 6);
    RunEvent(7);
    // The word is unchanged, so 7 is the first run number outside the range.
    EXPECT_EQ(Int("mi_RunBits"), 1 << 6);
    On(6);
    EXPECT_EQ(Led(), Objects{m_Keyed});
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{610202, 0, 6.0f}}));
}

TEST_F(Area6100Test, AReloadWithEvent6OnAndRun5NotComePlacesHerAtSpot7AndReplaysRun5)
{
    On(6);
    SaveAndReload(3.0f, 60.0f, {"mi_DoneBits", "mi_RunBits", "mi_StepBits", "mi_RunWaitBits"});
    EXPECT_TRUE(Bit("mi_StepBits", 1));
    Pass();
    EXPECT_EQ(Placed(), Objects{m_Spots[7]});
    EXPECT_EQ(Sent(), Objects{m_Spots[5]}) << "run 5 before event 7";
    EXPECT_TRUE(Bit("mi_RunBits", 5));
    EXPECT_TRUE(Bit("mi_RunWaitBits", 5));
    EXPECT_FALSE(Bit("mi_StepBits", 1));
    // Stamped afresh by the replayed run at 100 + 60; a stamp carried over from before the save
    // would read less.
    EXPECT_EQ(Float("mf_StepTime2"), 160.0f);
}

TEST_F(Area6100Test, TheMessageRoutineLeavesTheCompanionAsEnteringStoredHer)
{
    OBJ_tdst_GameObject* other = m_Bench->Plain(0x0e02e003);
    // The other actor takes the companion's slot after the area was entered; the line must still
    // be given to m_Companion, whom entering stored.
    AI_AISetMainActor(other, 1);
    RunEvent(1);
    EXPECT_EQ(Sent(), Objects{m_Spots[6]});
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{610101, 4, 1.0f}}));
}

TEST_F(Area6100Test, TheOffBodiesOfEvents2And11FollowTheHerosHeading)
{
    struct Case
    {
        int32_t event;
        MATH_tdst_Vector speed;
        bool follows;
        uint32_t spot;
    };
    RunEvent(1);
    // The spot of a row that follows is not read. The two events look at different headings: +x
    // makes event 2 follow but has event 11 send her to spot 8, while event 11 follows on -y.
    const Case cases[] = {{2, {1.0f, 0.0f, 0.0f}, true, 0},
                          {2, {0.0f, 0.0f, 0.0f}, false, 6},
                          {11, {0.0f, -1.0f, 0.0f}, true, 0},
                          {11, {1.0f, 0.0f, 0.0f}, false, 8}};
    for (const Case& c : cases)
    {
        Forget();
        g.HeroSpeed = c.speed;
        Off(c.event);
        EXPECT_EQ(CallCount("fn_FollowHero"), c.follows ? 1u : 0u) << "event " << c.event;
        EXPECT_EQ(Sent(), c.follows ? Objects{} : Objects{m_Spots[c.spot]}) << "event " << c.event;
        EXPECT_EQ(Values("fn_SetCombatAllowed"), std::vector<double>{1});
    }
    On(6);
    Forget();
    Off(2);
    Off(11);
    EXPECT_EQ(m_Bench->Calls.size(), 0u) << "nothing once event 6 came on";
}
