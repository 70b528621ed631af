// The area script 5100: its guarded exchanges that play once, the two
// ways into the errand to keyed object 5111, the wait at 5112, and the
// errand to 5103 a reload completes.
#include "AreasIII.h"

namespace
{
using namespace areas3;

// Checks a script whose bodies often act once and only after another event or run has come, so the
// order of the messages is what many tests vary. The script keeps its progress in bit words for
// switch-ons, runs, steps done and waits still open. A timed wait moves on when the update routine
// is polled. After a reload, the first pass of the message routine finishes an errand from the
// step bit the save marked.
const Model Area5100 = {EventScript5100_Vars,
                        sizeof EventScript5100_Vars / sizeof EventScript5100_Vars[0],
                        0x0e02e051,
                        5100,
                        Level_C_Key_EventScript5100_Messages,
                        Level_C_Key_EventScript5100_Update,
                        Level_C_Key_EventScript5100_Register,
                        Level_C_Key_EventScript5100_Remove,
                        13};

class Area5100Test : public Area
{
protected:
    Area5100Test() : Area(Area5100) {}
};
} // namespace

TEST_F(Area5100Test, Event7PlaysItsLineAndLeadsHerOnceRun3HasCome)
{
    OBJ_tdst_GameObject* notified = Target(0x0e02e061, "mo_NotifyOn7");
    On(7);
    EXPECT_EQ(AllLines(), 0u) << "not before run 3";
    RunEvent(3);
    Forget();
    Off(7);
    On(7);
    Off(7);
    On(7);
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{510202, 15, 0.1f}}));
    EXPECT_EQ(Led(), Objects{m_Keyed});
    // Forget clears recorded calls but not message boxes, so this single 110 also shows that the
    // first switch-on, before run 3, sent none.
    EXPECT_EQ(Got(notified), std::vector<int32_t>{110});
}

TEST_F(Area5100Test, Event15AndRun1StartOneErrandToKeyedObject5111WhicheverComesSecond)
{
    struct Case
    {
        bool eventFirst;
        float heroDelay;
    };
    // In the first case run 1 is already in, so the body of event 15 starts the errand with a hero
    // delay of 0.1; in the second the body of run 1 does, with 3.5.
    for (const Case& c : {Case{true, 0.1f}, Case{false, 3.5f}})
    {
        Int("mi_DoneBits") = Int("mi_RunBits") = Int("mi_StepBits") = 0;
        Forget();
        // Run 1 acts only after event 15, event 15 only after run 1.
        if (c.eventFirst)
        {
            RunEvent(1);
            On(15);
        }
        else
        {
            On(15);
            RunEvent(1);
        }
        // None of these repeats may start a second errand. Lines are counted since Forget, so the
        // silence of the first message is covered too.
        Off(15);
        On(15);
        RunEvent(1);
        EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{510401, 2, c.heroDelay}})) << "event first " << c.eventFirst;
        EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{510401, 3, 0.1f}}));
        EXPECT_EQ(Led(), Objects{m_Keyed});
        EXPECT_TRUE(Bit("mi_StepBits", 15));
    }
}

TEST_F(Area5100Test, TheExchangesOfEvents2To4WaitForRun0AndFallSilentAfterRun2)
{
    On(2);
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_FALSE(Bit("mi_StepBits", 0)) << "a later switch-on may still play";
    RunEvent(0);
    On(2);
    On(3);
    On(4);
    On(2);
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{510202, 3, 0.1f}, {510202, 5, 0.1f}, {510202, 7, 0.1f}}));
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{510202, 4, 0.1f}}));

    // Opens the once-only guards of the steps again, so that the silence below comes from run 2
    // and not from lines already spent.
    Int("mi_StepBits") = 0;
    RunEvent(2);
    Forget();
    for (int32_t n : {2, 3, 4})
        On(n);
    EXPECT_EQ(AllLines(), 0u);
}

TEST_F(Area5100Test, TheWaitAt5112PlaysTheHerosLineAtOnceHersAfter15sAndEndsWithEvent16)
{
    OBJ_tdst_GameObject* notified = Target(0x0e02e062, "mo_NotifyWait11");
    At(0.0f);
    RunEvent(11);
    EXPECT_EQ(Sent(), Objects{m_Keyed});
    Forget();
    Poll();
    Poll();
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{510401, 6, 0.1f}}));
    PollAt(14.9f);
    EXPECT_EQ(Heard(m_Companion).size(), 0u);
    PollAt(15.0f);
    PollAt(16.0f);
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{510401, 7, 0.1f}, {510401, 6, 0.1f}}));

    Forget();
    On(16);
    Poll();
    Poll();
    EXPECT_EQ(Led(), Objects{m_Keyed});
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{510401, 5, 0.1f}}));
    EXPECT_EQ(Got(notified), std::vector<int32_t>{110});
    EXPECT_FALSE(Bit("mi_RunWaitBits", 11));
}

TEST_F(Area5100Test, AReloadInTheErrandTo5103PlacesHerAtSpot0AndCountsRun3AsCome)
{
    RunEvent(0);
    RunEvent(2);
    ASSERT_EQ(Led(), Objects{m_Keyed});
    SaveAndReload(5.0f, 80.0f, {"mi_RunBits", "mi_StepBits", "mi_DoneBits", "mf_StepTime"});
    EXPECT_TRUE(Bit("mi_RunBits", 2));
    EXPECT_TRUE(Bit("mi_StepBits", 12)) << "marked by the save";
    // Shifting it like a running stamp would give 180 - 105 = 75, a time at which nothing was
    // stamped.
    EXPECT_EQ(Float("mf_StepTime"), 0.0f) << "an unset stamp stays unset";
    Pass();
    EXPECT_EQ(Placed(), Objects{m_Spots[0]});
    EXPECT_TRUE(Bit("mi_RunBits", 3));
    EXPECT_FALSE(Bit("mi_StepBits", 12));
    // The flag is spent by that pass, which is why a second Pass places nobody.
    EXPECT_EQ(Int("mi_ResumePending"), 0);
    Forget();
    Pass();
    EXPECT_EQ(Placed().size(), 0u) << "the first pass only";
}

TEST_F(Area5100Test, AReloadInTheErrandTo5111PlacesHerAtSpot4AndReplaysRun11)
{
    RunEvent(1);
    On(15);
    SaveAndReload(5.0f, 80.0f, {"mi_RunBits", "mi_StepBits", "mi_DoneBits"});
    Pass();
    EXPECT_EQ(Placed(), Objects{m_Spots[4]});
    EXPECT_EQ(Sent(), Objects{m_Keyed}) << "run 11 sends her to 5112";
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{510401, 4, 1.0f}}));
    EXPECT_TRUE(Bit("mi_RunBits", 11));
    EXPECT_TRUE(Bit("mi_RunWaitBits", 11));
    // Each errand has its own mark: bit 13 here, bit 12 for the errand to 5103.
    EXPECT_FALSE(Bit("mi_StepBits", 13));
}

TEST_F(Area5100Test, Event0MakesHerFollowAndClearsHerMark)
{
    // Any value but 0 would do; it makes the clearing visible.
    Mine<int32_t>("mi_Mark") = 7;
    On(0);
    EXPECT_EQ(CallCount("fn_FollowHero"), 1u);
    EXPECT_EQ(Mine<int32_t>("mi_Mark"), 0);
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{510201, 0, 0.1f}}));
}

TEST_F(Area5100Test, Event26OffFollowsTheHerosHeadingWithoutCancellingAlongY)
{
    RunEvent(13);
    struct Case
    {
        MATH_tdst_Vector speed;
        Objects sent;
        size_t cancels;
    };
    // The nullptr only says that a walk is expected; the loop puts spot 12 in its place. At rest
    // she follows instead, and only that branch cancels her interactions.
    const Case cases[] = {{{0.0f, 2.0f, 0.0f}, {nullptr}, 0}, {{0.0f, 0.0f, 0.0f}, {}, 1}};
    for (const Case& c : cases)
    {
        Forget();
        g.HeroSpeed = c.speed;
        Off(26);
        const Objects sent = c.sent.empty() ? Objects{} : Objects{m_Spots[12]};
        EXPECT_EQ(Sent(), sent);
        EXPECT_EQ(CallCount("fn_CancelAllInteractions"), c.cancels);
        EXPECT_EQ(CallCount("fn_FollowHero"), c.cancels);
    }
    On(22);
    Forget();
    Off(26);
    EXPECT_EQ(m_Bench->Calls.size(), 0u) << "nothing once event 22 came on";
}
