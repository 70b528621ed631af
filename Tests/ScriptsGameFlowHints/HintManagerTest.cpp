// The hint manager: which request of a frame wins, the show counters, the
// fades in real time, the minimum display times, emphasis and the display
// switch.
#include "HintKeys.h"
#include "HintsBench.h"
#include "AIfunctions_msg.h"
#include "PCClock.h"

#include <gtest/gtest.h>

namespace
{
using hints::a;

class HintManager : public hints::HintsTest
{
protected:
    void SetUp() override
    {
        HintsTest::SetUp();
        for (int32_t n = 0; n < 91; n++)
            a.Texts[{hints::Bank, n}] = "hint " + std::to_string(n);
        Step(); // init hands over to the main state
    }
    // Requests the hint (or none with -1) and runs one frame.
    void Hold(int32_t hint, float seconds = 1.0f / 32.0f)
    {
        if (hint >= 0)
        {
            const AI_tdst_TextRef text{hints::Bank, hint};
            fn_RequestHint(m_Manager, hint, &text);
        }
        Step(seconds);
    }
    std::vector<int32_t> Alphas(int32_t hint, int32_t frames, float seconds = 1.0f / 32.0f)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < frames; i++)
        {
            Hold(hint, seconds);
            out.push_back(LastAlpha());
        }
        return out;
    }
    int32_t Requested(std::initializer_list<std::pair<int32_t, int32_t>> requests)
    {
        M("mi_Request") = -1;
        for (auto [hint, priority] : requests)
        {
            M("mi_Priorities", uint32_t(hint)) = priority;
            const AI_tdst_TextRef text{hints::Bank, hint};
            fn_RequestHint(m_Manager, hint, &text);
        }
        return M("mi_Request");
    }
};
} // namespace

TEST_F(HintManager, TheStrictlyHigherPriorityWinsAndCountersGateHintsBelow28)
{
    EXPECT_EQ(Requested({{40, 5}, {41, 7}}), 41);
    EXPECT_EQ(Requested({{41, 7}, {40, 5}}), 41);
    EXPECT_EQ(Requested({{40, 6}, {41, 6}}), 40) << "equal priorities keep the first";
    EXPECT_EQ(MT("mt_RequestText").i_Index, 40);

    Counter(3) = 0;
    EXPECT_EQ(Requested({{3, 9}}), -1) << "counter 0 refuses";
    Counter(3) = -1;
    EXPECT_EQ(Requested({{3, 9}}), 3) << "a negative counter does not block";
    Counter(27) = 0;
    EXPECT_EQ(Requested({{28, 1}}), 28) << "28 has no counter";
    // Hint numbers outside 0-90 have neither counter nor priority.
    for (const int32_t n : {-1, -5, 91, 1000})
    {
        int32_t out = -7;
        fn_bCanShowHint(m_Manager, &out, n);
        EXPECT_EQ(out, 0) << n;
    }
}

TEST_F(HintManager, AChangeFadesOutThenInAnEighthOfASecondEachInRealTimeAndLowersTheOldCounter)
{
    Counter(2) = 3;
    Counter(4) = 3;
    M("mi_Priorities", 2) = 1;
    const std::vector<int32_t> in = Alphas(2, 6);
    // The first frame only starts the fade-out of nothing and hands over.
    EXPECT_EQ(in.back(), 255);
    EXPECT_EQ(Strings().back(), "hint 2");
    EXPECT_EQ(Counter(2), 3) << "a hint still shown keeps its counter";

    // Slow motion: frames are half as long on the clock, the fade keeps its pace.
    g_PCClock.m_f_TimeScale = 0.5f;
    const std::vector<int32_t> change = Alphas(4, 10, 1.0f / 64.0f);
    EXPECT_EQ(Counter(2), 2) << "dropped when it stopped being shown";
    EXPECT_EQ(change[0], 191);
    EXPECT_EQ(change[3], 0) << "out in four frames: 1/8 s of real time";
    EXPECT_EQ(change[4], 64) << "then in";
    EXPECT_EQ(change[7], 255);
    EXPECT_EQ(Strings().back(), "hint 4");
    EXPECT_EQ(Counter(4), 3);

    // Nothing requested: it fades out and the track stops.
    const std::vector<int32_t> out = Alphas(-1, 5, 1.0f / 64.0f);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(Track(m_Manager, 4), nullptr);
    EXPECT_EQ(Counter(4), 2);
}

TEST_F(HintManager, HintsThatNeverConsumeTheirCounter)
{
    for (const int32_t hint : {13, 14, 19, 21, 22, 5})
    {
        Counter(hint) = 3;
        Alphas(hint, 3);
        Alphas(-1, 1);
        EXPECT_EQ(Counter(hint), hint == 5 ? 2 : 3) << hint;
    }
}

TEST_F(HintManager, AFactorOfZeroKeepsTheLastStepAndIsReported)
{
    Alphas(40, 2);
    g_PCClock.m_f_TimeScale = 0.0f;
    const std::vector<int32_t> rest = Alphas(40, 4);
    EXPECT_TRUE(Logged("Hint fade: the global time factor is 0"));
    EXPECT_EQ(rest[2], 255) << "the fade went on at the last step";
    EXPECT_FLOAT_EQ(MF("mf_Opacity"), 1.0f);
}

TEST_F(HintManager, MinimumDisplayTimesHoldTheHintAndIgnoreOtherRequests)
{
    const std::pair<int32_t, float> times[] = {{12, 5.0f}, {34, 5.0f}, {50, 5.0f}, {15, 8.0f}, {16, 8.0f},
                                               {18, 8.0f}, {24, 8.0f}, {25, 8.0f}, {23, 10.0f}, {29, 3.0f},
                                               {35, 3.0f}, {40, -1.0f}, {0, -1.0f}};
    for (auto [hint, seconds] : times)
    {
        float out = 0.0f;
        fn_fGetHintMinDisplayTime(m_Manager, &out, hint);
        EXPECT_EQ(out, seconds) << hint;
    }

    // Hint 12, requested in one frame only, stays 5 s; hint 40 meanwhile is ignored.
    Hold(12, 0.05f);
    for (int32_t i = 0; i < 90; i++)
        Hold(i < 40 ? -1 : 40, 0.05f);
    EXPECT_EQ(LastAlpha(), 255) << "4.55 s later";
    EXPECT_EQ(M("mi_Handled"), 12);
    Hold(40, 0.5f);
    EXPECT_EQ(M("mi_Handled"), 40) << "after 5 s the next request is taken";

    // A hint without a minimum time requested in one frame never reaches full opacity.
    Alphas(-1, 10);
    Alphas(41, 1);
    const std::vector<int32_t> after = Alphas(-1, 10);
    for (const int32_t alpha : after)
        EXPECT_LT(alpha, 255);
}

TEST_F(HintManager, AnEmphasisedHintGetsItsTextEffectAndAMissingTextIsNotHandedOn)
{
    Alphas(16, 6);
    const auto added = Calls("AI_TEXTAddEffect");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].Args, (std::vector<double>{2, 1, 0, -1}));
    const auto ints = Calls("AI_TEXTSetEffectInt");
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[0].Args, (std::vector<double>{7, 0, 1}));
    EXPECT_EQ(ints[1].Args, (std::vector<double>{7, 200, double(0xff6f787cu)}));
    EXPECT_EQ(ints[2].Args, (std::vector<double>{7, 201, double(0xc04f6c74u)}));
    const auto floats = Calls("AI_TEXTSetEffectFloat");
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_FLOAT_EQ(float(floats[0].Args[2]), 0.1f);
    const auto colours = Calls("AI_TEXTSetLettersColor");
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours[0].Args[3], double(0xff000000u));
    EXPECT_EQ(colours[1].Args[3], double(0xff5f7078u));

    // A plain hint gets none; a text of a bank not loaded leaves the strings
    // empty. (Hint 16 holds the screen 8 s first.)
    Alphas(-1, 1, 8.0f);
    Alphas(-1, 6);
    const AI_tdst_TextRef missing{0x0e02a0ff, 3};
    for (int32_t i = 0; i < 6; i++)
    {
        fn_RequestHint(m_Manager, 40, &missing);
        Step(1.0f / 32.0f);
    }
    EXPECT_TRUE(Logged("Hint fade-in: the hint's text is missing"));
    for (const std::string& s : Strings())
        EXPECT_NE(s, "<null>");
    EXPECT_EQ(Calls("AI_TEXTAddEffect").size(), 1u);
}

TEST_F(HintManager, TheDisplaySwitchAndTheInactiveInterface)
{
    auto flag = [&] { return Calls("AI_GFXSetFlag").back().Args[2]; };
    Hold(40);
    EXPECT_EQ(flag(), 1);
    StateInt("mi_TutorialsOn") = 0;
    Hold(40);
    EXPECT_EQ(flag(), 0);
    StateInt("mi_TutorialsOn") = 1;

    // Interface hidden outside the title map: requests are dropped.
    a.InterfaceActive = false;
    Hold(40);
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(M("mi_Handled"), -1);
    // In the title map without letterbox hints keep working.
    StateInt("mi_CurrentMap") = 0x0e00016c;
    Hold(40);
    EXPECT_EQ(flag(), 1);
    EXPECT_EQ(M("mi_Handled"), 40);
    gf::g.Letterbox = 0.1f;
    Hold(40);
    EXPECT_EQ(M("mi_Handled"), -1);
}

TEST_F(HintManager, TheCounterClearAndTheMessageDrain)
{
    M("mi_CounterClear") = 1;
    Step();
    for (const int32_t hint : {1, 2, 3, 5})
        EXPECT_EQ(Counter(hint), 0) << hint;
    EXPECT_EQ(Counter(4), 3);

    AI_MSGSendTypeId(m_Manager, 110, 0);
    AI_MSGSendTypeId(m_Manager, 2, 0);
    Run(m_Manager, Hint_C_Key_HintManager_Messages);
    EXPECT_EQ(M("mi_Message110"), 1);
}
