// Inputs, actions and transitions: the stick sectors and repeat, the gate
// that keeps input actions shut, the message and sound actions, and the
// fade values over time.
#include "GUITestSupport.h"

#include "SOUNDbinding.h"
#include "base/Clock.h"

namespace
{
using guitest::g_Recorded;
using guitest::GUITest;

using BehaviourTest = GUITest;

// Converts milliseconds to clock ticks, the unit of the stopwatch fields and intervals these tests
// write directly instead of waiting.
uint64_t Ms(uint64_t ms)
{
    return ms * nok::Clock::GetInstance()->m_ull_TicksPerMillisecond;
}

// Directions 0 to 3 are up (+y), down, left and right. A diagonal belongs to the vertical sector:
// (0.5, 0.5) is in 0, while (1, 1) is not in 3 and (-0.5, 0.5) is not in 2.
TEST(StickSector, VectorsFallIntoTheirDirectionsSector)
{
    struct Case
    {
        float x, y;
        int32_t direction;
        bool in;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0, true},  {0.5f, 0.5f, 0, true},  {0.6f, 0.5f, 0, false},
        {0.0f, -1.0f, 1, true}, {-1.0f, 0.0f, 2, true}, {-0.5f, 0.5f, 2, false},
        {1.0f, 0.0f, 3, true},  {1.0f, 1.0f, 3, false}, {0.0f, 0.29f, 0, false}, // too short for any sector
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_StickInSector(c.x, c.y, c.direction), c.in) << c.x << ", " << c.y << " dir " << c.direction;
}

TEST_F(BehaviourTest, AHeldStickRepeatsAfter300ThenEvery50Ms)
{
    auto* stick = static_cast<CGUIStickInput*>(M().GetInput(M().CreateStickInput(m_p_OwnerA, 0, 0, 3)));
    Ms(0); // the clock calibrates once, before the stopwatch runs
    g_Recorded.stickX = 1.0f;
    EXPECT_TRUE(stick->Test()); // entering the sector fires at once
    EXPECT_FALSE(stick->Test());
    // Writing the stopwatch replaces a real wait. 250 ms leaves a margin below the 300 ms limit,
    // so the time the test itself takes does not matter.
    stick->m_o_Repeat.m_ull_AccumulatedTicks = Ms(250);
    EXPECT_FALSE(stick->Test());
    stick->m_o_Repeat.m_ull_AccumulatedTicks = Ms(300);
    EXPECT_TRUE(stick->Test());
    // False straight after a repeat: firing has started the wait again from zero.
    EXPECT_FALSE(stick->Test());
    stick->m_o_Repeat.m_ull_AccumulatedTicks = Ms(50);
    EXPECT_TRUE(stick->Test()); // now repeating: 50 ms
    g_Recorded.stickX = 0.0f;
    EXPECT_FALSE(stick->Test());
    EXPECT_EQ(stick->GetArmed(), 0);
    g_Recorded.stickX = 1.0f;
    stick->m_o_Repeat.m_ull_AccumulatedTicks = Ms(50);
    EXPECT_TRUE(stick->Test()); // entering again
    // 60 ms would be enough for the 50 ms repeat, so a refusal here shows that leaving the sector
    // brought back the long first wait.
    stick->m_o_Repeat.m_ull_AccumulatedTicks = Ms(60);
    EXPECT_FALSE(stick->Test()); // the repeat waits 300 ms again
}

TEST_F(BehaviourTest, PressAndReleaseInputsReadThePad)
{
    CGUIInput* press = M().GetInput(M().CreatePressInput(m_p_OwnerA, 0, 4));
    CGUIInput* release = M().GetInput(M().CreateReleaseInput(m_p_OwnerA, 0, 4));
    EXPECT_EQ(press->GetKind(), GUI_C_PressInput);
    EXPECT_EQ(release->GetKind(), GUI_C_ReleaseInput);
    EXPECT_TRUE(press->Test());
    EXPECT_TRUE(release->Test());
    // Both inputs were tested, but only the press asks whether the button was just pressed.
    EXPECT_EQ(g_Recorded.justPressedCalls, 1);
}

TEST_F(BehaviourTest, ActionsWithInputsNeverPassUntested)
{
    std::vector<int32_t> items;
    CGUIPage* page = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 2, &items));
    const int32_t select = M().CreateSelectItemAction(m_p_OwnerA, items[1]);
    // Fetched below as input 0, so it has to be created before the stick input.
    M().GetAction(select)->AddInput(M().GetInput(M().CreatePressInput(m_p_OwnerA, 0, 1)));
    M().GetItem(items[0])->AddAction(M().GetAction(select));
    const int32_t navigate = M().CreateInputAction(m_p_OwnerA);
    M().GetAction(navigate)->AddInput(M().GetInput(M().CreateStickInput(m_p_OwnerA, 0, 0, 1)));
    page->AddAction(M().GetAction(navigate));
    page->Open(1, 0, nullptr);
    Frames(5);
    EXPECT_EQ(page->GetState(), GUI_C_PageOpen);
    EXPECT_EQ(page->GetCurrentItem(), M().GetItem(items[0]));
    // Five frames ran without the button being read: the actions stayed shut because no input had
    // fired, and the frames do not test the inputs themselves.
    EXPECT_EQ(g_Recorded.justPressedCalls, 0);

    // Once an input has fired, the action passes and the stopwatch restarts.
    M().GetInput(0)->Test();
    // A known value of 100 ms lets the last check tell a restarted stopwatch from one that ran on.
    M().m_o_ActionStopwatch.m_ull_AccumulatedTicks = Ms(100);
    Frames(1);
    EXPECT_EQ(page->GetCurrentItem(), M().GetItem(items[1]));
    EXPECT_LT(M().GetActionTicks(), Ms(100));
}

TEST_F(BehaviourTest, AMinimumIntervalSpacesTheRuns)
{
    CGUIAction* sound = M().GetAction(M().CreateSoundAction(m_p_OwnerA, 2, 77));
    SOUND_gb_SoundOn = 1;
    SOUND_gb_SoundDisabled = 0;
    sound->m_ull_Interval = Ms(1000);
    M().RestartActionStopwatch();
    // Stopped after the restart, so that the first checks depend on the ticks written here and not
    // on real time.
    M().m_o_ActionStopwatch.m_b_Running = 0;
    M().m_o_ActionStopwatch.m_ull_AccumulatedTicks = Ms(500);
    sound->Run(nullptr);
    EXPECT_EQ(g_Recorded.soundsPlayed, 0);
    M().m_o_ActionStopwatch.m_ull_AccumulatedTicks = Ms(1000);
    sound->Run(nullptr);
    // The run before it, at exactly 1000 ms, was let through and restarted the stopwatch. This one
    // finds almost no time passed and is held back, so the count stays at 1.
    sound->Run(nullptr);
    EXPECT_EQ(g_Recorded.soundsPlayed, 1);
    M().m_o_ActionStopwatch.m_ull_AccumulatedTicks = Ms(10); // restarted: the last run counts from 0
    sound->m_ull_Interval = Ms(5);
    sound->Run(nullptr);
    EXPECT_EQ(g_Recorded.soundsPlayed, 2);
    SOUND_gb_SoundOn = 0;
    // With no interval left to wait for, only the sound switch can hold this run back.
    sound->m_ull_Interval = 0;
    sound->Run(nullptr);
    EXPECT_EQ(g_Recorded.soundsPlayed, 2); // no sound engine, no sound
}

TEST_F(BehaviourTest, AMessageActionPostsOnlyWhileTheBoxHasRoom)
{
    uint8_t message[52] = {};
    CGUIAction* post = M().GetAction(M().CreateMessageAction(m_p_OwnerA, message));
    // The box starts with 3 messages and takes 5, so of the four runs below the first two post and
    // the last two do nothing.
    g_Recorded.messageCount = 3;
    for (int32_t i = 0; i < 4; ++i)
        post->Run(nullptr);
    EXPECT_EQ(g_Recorded.messagesSent, 2);
    EXPECT_EQ(g_Recorded.messageCount, 5);
}

TEST_F(BehaviourTest, ACompositeRunsItsChildrenInOrder)
{
    std::vector<int32_t> items;
    CGUIPage* page = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 2, &items));
    const int32_t select = M().CreateSelectItemAction(m_p_OwnerA, items[1]);
    const int32_t close = M().CreateCloseAction(m_p_OwnerA, 0, -1, 1);
    const int32_t both = M().CreateActionList(m_p_OwnerA, select, close);
    M().GetAction(both)->AddChild(M().GetAction(both)); // refused: it would run for ever
    page->Open(1, 0, nullptr);
    Frames(1);
    // Run directly on the page, past any input gate. One call must show the effects of both
    // children: the second item is current and the page is closing.
    M().GetAction(both)->Run(page);
    EXPECT_EQ(page->GetCurrentItem(), M().GetItem(items[1]));
    EXPECT_EQ(page->GetState(), GUI_C_PageClosing);
}

// Gives the transition tests a clock they move by hand, so fade values can be checked at exact
// times.
class TransitionTest : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        // A stopped clock: the time moves only when the test moves it.
        M().UpdateTime();
        M().m_o_TransitionClock.m_b_Running = 0;
        M().m_o_TransitionClock.m_ull_AccumulatedTicks = 0;
        // Reads the time again after the clock is zeroed, so that the manager does not keep the
        // time it took while the clock still ran.
        M().UpdateTime();
    }
    // The order matters: the clock moves, the manager reads it, and only then do the transitions
    // compute their values from the new time.
    void Step(double seconds)
    {
        Advance(seconds);
        M().UpdateTime();
        M().UpdateTransitions();
    }
};

TEST_F(TransitionTest, AFadeRunsFromItsDelayToItsTotalTime)
{
    // Alpha 0 -> 200: a 0.5 s delay, a 1 s fade, 2 s in all.
    CGUITransition* t = M().GetTransition(M().CreateTransition(m_p_OwnerA, 1, 0, 200, 1.0f, 0.5f, 2.0f));
    CGUIVisualSet* set = M().GetVisualSet(M().CreateVisualSet(m_p_OwnerA));
    // Differs from the fade's first value, so the 0 read after Start proves that Start writes it
    // at once.
    set->SetAlpha(90);
    t->Start({set});
    EXPECT_EQ(set->GetAlpha(), 0);
    EXPECT_EQ(t->GetState(), GUI_C_TransitionStarted);
    ASSERT_EQ(M().GetActiveTransitions().size(), 1u);

    // The step is added to the time so far; the progress and alpha are those expected after it.
    struct Point
    {
        double step;
        float progress;
        int32_t alpha;
    };
    // Progress is the time past the delay over the fade time: at 0.75 s it is (0.75 - 0.5) / 1 =
    // 0.25, and 0.25 * 200 gives alpha 50. Past 1.5 s the fade is over but the total time is not,
    // so progress stays just under 1.
    const Point points[] = {
        {0.0, 0.0f, 0},         // first update: only started -> running
        {0.25, 0.0f, 0},        // inside the delay
        {0.5, 0.25f, 50},       // 0.75 s: a quarter of the fade
        {0.5, 0.75f, 150},      // 1.25 s
        {0.5, 0.9999999f, 199}, // 1.75 s: held below the end
    };
    for (const Point& p : points)
    {
        Step(p.step);
        EXPECT_NEAR(t->GetProgress(), p.progress, 1e-3f);
        // The margin of 1 allows for rounding to a whole alpha.
        EXPECT_NEAR(set->GetAlpha(), p.alpha, 1);
    }
    Step(0.5); // 2.25 s: the total time counts from the end of the delay
    EXPECT_TRUE(t->IsRunning());
    // The end lies at 0.5 + 2.0 = 2.5 s. Only now does the alpha reach the full 200 and the
    // transition leave the active list.
    Step(0.3); // 2.55 s
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(set->GetAlpha(), 200);
    EXPECT_TRUE(M().GetActiveTransitions().empty());
}

TEST_F(TransitionTest, ARestartKeepsTheStartTimeAndAStopKeepsTheValue)
{
    CGUITransition* t = M().GetTransition(M().CreateTransition(m_p_OwnerA, 0, 255, 55, 1.0f, 0.0f, 1.0f));
    CGUIVisualSet* a = M().GetVisualSet(M().CreateVisualSet(m_p_OwnerA));
    CGUIVisualSet* b = M().GetVisualSet(M().CreateVisualSet(m_p_OwnerA));
    t->Start({a});
    Step(0.0);
    Step(0.5);
    // Half of the way from 255 to 55: 255 - 100 = 155.
    EXPECT_NEAR(a->GetBlend(), 155, 1);
    // A value off the fade's path, to show that a restart does not write the first value to the
    // new target.
    b->SetBlend(7);
    t->Start({b}); // still running: only the targets change
    EXPECT_EQ(b->GetBlend(), 7);
    Step(0.25);
    // The time ran on through the restart: at 0.75 s the value is 255 - 150 = 105. The first set
    // is no longer a target and keeps 155.
    EXPECT_NEAR(b->GetBlend(), 105, 1);
    EXPECT_NEAR(a->GetBlend(), 155, 1);
    t->Stop();
    // Goes well past the fade's end, yet the value stays at 105: a stop neither finishes the fade
    // nor lets it go on.
    Step(1.0);
    EXPECT_NEAR(b->GetBlend(), 105, 1);
    EXPECT_TRUE(M().GetActiveTransitions().empty());
}

TEST_F(TransitionTest, APageWaitsForItsOpenTransitions)
{
    CGUIPage* page = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 1));
    page->AddTransition(M().GetTransition(M().CreateTransition(m_p_OwnerA, 1, 0, 255, 0.5f, 0.0f, 0.5f)), 0);
    page->Open(1, 0, nullptr);
    // The clock stands still, so no number of updates here could finish the transition and the
    // page has to stay opening.
    M().Update();
    M().Update();
    EXPECT_EQ(page->GetState(), GUI_C_PageOpening);
    // Only moves the clock, past the 0.5 s total; the transition sees it in the next Update.
    Advance(0.6);
    M().Update(); // the transition finishes after the page's update
    M().Update();
    EXPECT_EQ(page->GetState(), GUI_C_PageOpen);
}
} // namespace
