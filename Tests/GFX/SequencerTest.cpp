// The screen-effect sequencer: its commands and the curves of its three modes
// as the driver's screen-effect slots receive them.
#include "DISplay/DRVservices.h"
#include "GfxTestSupport.h"

namespace
{
// What the sequencer sent to each slot, whatever the driver's effect keeps of it.
float g_af_Sent[c_l_ScreenEffectCount][16];
bool g_ab_Enabled[c_l_ScreenEffectCount];
const PCAfterEffectsMgr::Observer c_st_Recorder{
    [](ScreenEffectId s, bool on) { g_ab_Enabled[s] = on; },
    [](ScreenEffectId s, int32_t p, float v)
    {
        if (p >= 0 && p < 16)
            g_af_Sent[s][p] = v;
    }};

// The pulse's rise and fall, (1 - cos(t * 2 pi / 0.3)) / 2, at steps of 1/16 s.
constexpr float kPulse[5] = {0.0f, 0.37059f, 0.933013f, 0.853553f, 0.25f};

class SequencerTest : public GfxTest
{
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        for (ScreenEffectId s = 0; s < c_l_ScreenEffectCount; s++)
        {
            PCAfterEffectsMgr::Enable(s, false);
            for (int32_t p = 0; p < 16; p++)
                PCAfterEffectsMgr::SetParam(s, p, 0.0f);
            g_ab_Enabled[s] = false;
            for (float& v : g_af_Sent[s])
                v = 0.0f;
        }
        PCAfterEffectsMgr::SetObserver(&c_st_Recorder);
    }
    void TearDown() override
    {
        PCAfterEffectsMgr::SetObserver(nullptr);
        GfxTest::TearDown();
    }
    // The radial slot's step as the driver reports it (its parameter 7
    // reads back what parameter 8 was given).
    static void RadialStep(float step)
    {
        PCAfterEffectsMgr::SetObserver(nullptr);
        PCAfterEffectsMgr::SetParam(21, 8, step);
        PCAfterEffectsMgr::SetObserver(&c_st_Recorder);
    }
    static bool Enabled(ScreenEffectId slot) { return g_ab_Enabled[slot]; }
    // A sequencer of a mode, given a command for its first draw.
    void Start(int32_t mode, int32_t command, float value = 0.5f)
    {
        ASSERT_EQ(GFX_Create(&list, GFX_C_Sequencer, 1, nullptr), 1);
        GFX_SetFloatParam(&list, 1, 26000, value);
        GFX_SetIntParam(&list, 1, 26101, mode);
        GFX_SetIntParam(&list, 1, 26100, command);
    }
    void Command(int32_t command) { GFX_SetIntParam(&list, 1, 26100, command); }
    static float Param(ScreenEffectId slot, int32_t p) { return g_af_Sent[slot][p]; }
    bool Finished() { return Find(1) == nullptr || (Find(1)->uw_Flags & GFX_C_Finished) != 0; }
};

TEST_F(SequencerTest, ModeOneFadesSlotOneInAndOut)
{
    g_PCClock.m_f_FrameSeconds = 0.09f;
    Start(1, 1);
    EXPECT_EQ(Find(1)->uw_Flags, GFX_C_Drawn | GFX_C_RemoveWhenFinished);
    // Draws at 0, 0.09 .. 0.36 s ramp to 0.7; at 0.45 s the level holds.
    const float in[7] = {0.0f, 0.1575f, 0.315f, 0.4725f, 0.63f, 0.7f, 0.7f};
    for (float level : in)
    {
        Frame(1);
        EXPECT_TRUE(Enabled(1));
        EXPECT_NEAR(Param(1, 0), level, 1e-4f);
    }
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 26100), 0); // consumed
    Command(2);
    const float out[5] = {0.7f, 0.5425f, 0.385f, 0.2275f, 0.07f};
    for (float level : out)
    {
        Frame(1);
        EXPECT_NEAR(Param(1, 0), level, 1e-4f);
        EXPECT_FALSE(Finished());
    }
    // 0.45 s into the fade out: slot 1 off and the effect over.
    Frame(1);
    EXPECT_FALSE(Enabled(1));
    EXPECT_TRUE(Finished());
}

TEST_F(SequencerTest, ModeTwoFlashAndKick)
{
    g_PCClock.m_f_FrameSeconds = 0.05f;
    Start(2, 1);
    for (int32_t i = 0; i < 10; i++)
        Frame(1);
    EXPECT_TRUE(Enabled(5));
    EXPECT_NEAR(Param(5, 0), 0.1f, 1e-5f);
    // The flash rises to 0.6 at 0.15 s and is back to 0 at 0.3 s, over the base 0.1.
    Command(3);
    const float flash[8] = {0.1f, 0.3f, 0.5f, 0.7f, 0.5f, 0.3f, 0.1f, 0.1f};
    for (float level : flash)
    {
        Frame(1);
        EXPECT_NEAR(Param(5, 0), level, 1e-4f);
    }
    // Without a kick slot 21 stays at (1, 4); a kick gives (0, 2) for one frame.
    EXPECT_EQ(Param(21, 0), 1.0f);
    EXPECT_EQ(Param(21, 7), 4.0f);
    Command(4);
    Frame(1);
    EXPECT_EQ(Param(21, 0), 0.0f);
    EXPECT_EQ(Param(21, 7), 2.0f);
    Frame(1);
    EXPECT_EQ(Param(21, 0), 1.0f);
    EXPECT_EQ(Param(21, 7), 4.0f);
    // The pulse of command 5 peaks at 0.15 s and switches slot 5 off after 0.3 s.
    g_PCClock.m_f_FrameSeconds = 0.0625f;
    Command(5);
    for (float c : kPulse)
    {
        Frame(1);
        EXPECT_NEAR(Param(5, 0), c * 0.1f, 1e-5f);
    }
    EXPECT_FALSE(Finished());
    Frame(1);
    EXPECT_FALSE(Enabled(5));
    EXPECT_TRUE(Finished());
}

TEST_F(SequencerTest, ModeZeroRampsAtOnceAndHolds)
{
    g_PCClock.m_f_FrameSeconds = 0.125f;
    Start(0, 0, 0.7f); // v = 0.2
    const float t[3] = {0.0f, 0.125f, 0.25f};
    for (float time : t)
    {
        Frame(1);
        EXPECT_TRUE(Enabled(17));
        EXPECT_NEAR(Param(17, 5), 0.006f + time * 0.75f, 1e-5f);
        EXPECT_NEAR(Param(21, 5), 3.0f + time * 112.5f, 1e-4f);
        EXPECT_EQ(Param(21, 0), 0.0f);
        EXPECT_NEAR(Param(24, 5), time * 450.0f, 1e-3f);
        EXPECT_NEAR(Param(24, 3), 351.8592f, 1e-3f);
        EXPECT_EQ(Param(17, 0), 10.0f);
        EXPECT_EQ(Param(17, 9), 255.0f);
    }
    Frame(1); // 0.375 s
    Frame(1); // 0.5 s: the hold begins with the angle at 180
    EXPECT_EQ(Param(24, 5), 180.0f);
    // The hold's first draw comes a frame after it began: at 0.125 s,
    // A = 0.006 + sin(0.625) 0.15 + 0.3, B = 3 + sin(0.375) 10 + 45 and the
    // angle sin(0.03125) 6.2832.
    Frame(1);
    EXPECT_NEAR(Param(17, 5), 0.393765f, 1e-5f);
    EXPECT_NEAR(Param(21, 5), 51.66273f, 1e-4f);
    EXPECT_NEAR(Param(24, 7), 0.196318f, 1e-5f);
    // The radial slot still winding down holds the ramp back: its last
    // step clears its level and restarts the phase.
    GFX_RemoveById(&list, 1);
    EXPECT_EQ(Param(21, 0), 1.0f);
    RadialStep(1.0f);
    Start(0, 1);
    Frame(1);
    EXPECT_EQ(Param(21, 8), 0.0f);
    EXPECT_EQ(Param(21, 5), 0.0f);
    EXPECT_EQ(Param(21, 0), 1.0f); // the ramp did not run
    EXPECT_EQ(Param(24, 5), 0.0f);
}

TEST_F(SequencerTest, ModeZeroFadeOutEndsWhenTheRadialSlotIsDone)
{
    g_PCClock.m_f_FrameSeconds = 0.125f;
    Start(0, 0);
    for (int32_t i = 0; i < 6; i++)
        Frame(1);
    Command(2);
    Frame(1); // time 0: k = 1
    const float b = Param(21, 5);
    EXPECT_GT(b, 0.0f);
    EXPECT_EQ(Param(24, 5), 180.0f);
    Frame(1); // 0.125 s: k = 0.6875
    EXPECT_NEAR(Param(21, 5), 0.6875f * b, 1e-4f);
    EXPECT_NEAR(Param(24, 5), 0.6875f * 180.0f, 1e-3f);
    Frame(1);
    Frame(1);
    Frame(1); // 0.5 s: over
    EXPECT_EQ(Param(21, 0), 1.0f);
    EXPECT_EQ(Param(21, 5), 128.0f);
    EXPECT_FALSE(Enabled(17));
    EXPECT_FALSE(Enabled(24));
    // Slot 21's parameter 7 is not 4: the sequencer keeps stepping parameter 8.
    EXPECT_EQ(Param(21, 8), 1.0f);
    EXPECT_FALSE(Finished());
    RadialStep(4.0f);
    Frame(1);
    EXPECT_TRUE(Finished());
}

TEST_F(SequencerTest, CommandFiveInModeOnePulsesAsModeZero)
{
    g_PCClock.m_f_FrameSeconds = 0.0625f;
    Start(1, 5);
    for (float c : kPulse)
    {
        Frame(1);
        EXPECT_EQ(GFX_GetIntParam(&list, 1, 26101), 0);
        EXPECT_NEAR(Param(17, 5), c * 0.3f, 1e-5f);
        EXPECT_NEAR(Param(17, 9), c * 200.0f, 1e-3f);
    }
    EXPECT_TRUE(Enabled(17));
    Frame(1); // 0.3125 s
    EXPECT_FALSE(Enabled(17));
    EXPECT_TRUE(Finished());
}

TEST_F(SequencerTest, DestroySwitchesTheModesSlotsOff)
{
    Start(0, 1);
    Frame(1);
    PCAfterEffectsMgr::Enable(24, true);
    EXPECT_TRUE(Enabled(17));
    GFX_RemoveById(&list, 1);
    EXPECT_FALSE(Enabled(17));
    EXPECT_FALSE(Enabled(24));
    EXPECT_EQ(Param(21, 0), 1.0f);
    EXPECT_EQ(Param(21, 5), 128.0f);
    EXPECT_EQ(Param(21, 8), 4.0f);
    const std::pair<int32_t, ScreenEffectId> modes[2] = {{1, 1}, {2, 5}};
    for (auto [mode, slot] : modes)
    {
        Start(mode, 1);
        Frame(1);
        EXPECT_TRUE(Enabled(slot));
        GFX_RemoveById(&list, 1);
        EXPECT_FALSE(Enabled(slot)) << mode;
    }
}
} // namespace
