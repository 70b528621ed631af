// The rewind manager: starting a rewind, the playback speed, its end, and
// the block time that keeps the history short.
#include "AIcompiled.h"
#include "CVCRManager.h"
#include "GameFlowBench.h"
#include "AIfunctions_msg.h"
#include "GameFlowKeys.h"
#include "InterfaceVars.h"
#include "OBJstruct.h"

#include <gtest/gtest.h>

namespace
{
using gf::g;

constexpr int32_t ExtFlagRecorded = 0x4000;

// Fixture for the rewind manager. Cases call its procedures directly or put its playback on track
// 2, let Step run a frame, and then read three places: the manager's script variables, the list of
// recorded engine calls and the script tracks.
class Vcr : public gf::GameFlowTest
{
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        // Raised before the tests so that a start can be seen to clear it and an end to put it
        // back. OR-ing it in keeps the object's other flag bits.
        m_Vcr->pst_Extended->uw_FlagsA |= ExtFlagRecorded;
    }
    bool Recorded() const { return (m_Vcr->pst_Extended->uw_FlagsA & ExtFlagRecorded) != 0; }
    // Reads the function held by one track of the manager's script instance. A null result means
    // the track has none, which is how the tests see that playback has ended.
    AI_tdst_Function* Track(int32_t t) const { return fix::ScriptBench::Instance(m_Vcr)->apst_Tracks[t].Get(); }
};

TEST_F(Vcr, StartRewindStopsVoicesPausesTheRestAndStartsThePlayback)
{
    // A length of 0 takes the default of 10 seconds. The third argument is the hold mode and the
    // fourth ends up in mi_ClearAfter, which decides whether the recorded time is dropped when the
    // rewind ends.
    EXPECT_EQ(fn_StartRewind(m_Vcr, 0.0f, 0, 1), 1);
    EXPECT_EQ(VcrFloat("mf_RequestedLength"), 10.0f);
    EXPECT_EQ(VcrInt("mi_ClearAfter"), 1);
    EXPECT_EQ(VcrFloat("mf_Speed"), 0.01f);
    // The speed lives twice, in the script variable and in the static member of CVCRManager, and
    // the two must agree after the start as well as after playback steps.
    EXPECT_EQ(CVCRManager::m_f_RewindSpeed, 0.01f);
    EXPECT_EQ(VcrFloat("mf_RewindStart"), Clock());
    EXPECT_EQ(Calls("SOUND_StopGroup").at(0).Args, std::vector<double>{1});
    EXPECT_EQ(Calls("SOUND_PauseAllButGroup").at(0).Args, std::vector<double>{1});
    const auto sounds = m_Bench->SoundsStarted();
    // An ASSERT, because the lines below index both entries and would read past the vector if a
    // sound were missing.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].Event, 0xf0030003u);
    EXPECT_EQ(sounds[1].Event, 0xf0030001u);
    EXPECT_EQ(sounds[0].Group, 2);
    EXPECT_EQ(sounds[0].Object, m_Vcr);
    // The rewind effect: kind 0, started, at the starting speed, with its object.
    EXPECT_EQ(Calls("AI_GFXCreateDynamic").at(0).Args, std::vector<double>{26});
    const double effect = VcrInt("mi_EffectId");
    EXPECT_EQ(Calls("AI_GFXSetIntParam").at(0).Args, (std::vector<double>{effect, 26101, 0}));
    EXPECT_EQ(Calls("AI_GFXSetIntParam").at(1).Args, (std::vector<double>{effect, 26100, 1}));
    // The recorded argument is a float widened to double, so the expected value needs the f
    // suffix: 0.01f widens to about 0.00999999978, which is not equal to the double 0.01.
    EXPECT_EQ(Calls("AI_GFXSetFloatParam").at(0).Args, (std::vector<double>{effect, 26000, 0.01f}));
    EXPECT_EQ(Calls("AI_GFXSetObjectParam").at(0).Args, (std::vector<double>{effect, 26301, 0}));
    EXPECT_EQ(Calls("AI_VCRStartRewind").size(), 1u);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(GameFlow_C_Key_VCR_Playback));
    EXPECT_FALSE(Recorded());

    // A second start while rewinding is refused and changes nothing.
    m_Bench->Calls.clear();
    // Length, hold mode and clear flag differ from those of the first start, so a refused call
    // that still wrote one of the variables checked below would show, for example as 3 in place of
    // 10.
    EXPECT_EQ(fn_StartRewind(m_Vcr, 3.0f, 1, 0), 0);
    EXPECT_EQ(VcrFloat("mf_RequestedLength"), 10.0f);
    EXPECT_EQ(VcrInt("mi_HoldMode"), 0);
    EXPECT_TRUE(m_Bench->Calls.empty());
}

TEST_F(Vcr, AnOverLongRewindIsReportedAndHeldToTenSeconds)
{
    // Twelve seconds exceeds the limit of ten: the request is logged and shortened, yet the rewind
    // still starts and returns 1.
    EXPECT_EQ(fn_StartRewind(m_Vcr, 12.0f, 0, 0), 1);
    EXPECT_TRUE(Logged("VCR_Manager : Invalid rewind time."));
    EXPECT_EQ(VcrFloat("mf_RequestedLength"), 10.0f);
    // The start above left the rewind running, and a start during a rewind returns 0, so the flag
    // is lowered before the second request.
    g.Rewinding = false;
    EXPECT_EQ(fn_StartRewind(m_Vcr, 4.0f, 0, 0), 1);
    EXPECT_EQ(VcrFloat("mf_RequestedLength"), 4.0f);
}

// Runs one playback frame per case from a speed of 0.4 and compares it with a blend toward the
// case's target. The first second ignores the stick; after it, hold mode lets the stick choose the
// target, and without hold the target is 0.5.
TEST_F(Vcr, PlaybackSpeedFollowsTheFirstSecondThenTheStick)
{
    struct Case
    {
        const char* Name;
        int32_t Hold;
        float Stick;
        float Since; // seconds after the start
        // In hold mode the expected targets lie on a line from 0.5 at deflection 0.3 to 2.0 at
        // deflection 1. For 0.65 that is 0.5 + 1.5 * 0.35 / 0.7 = 1.25, and 1.6 is held to 2.0.
        float Target;
        float RatePerSecond;
    };
    const Case cases[] = {
        {"first second", 0, 0.0f, 0.5f, 0.7f, 2.0f},
        {"first second, stick ignored", 1, 1.0f, 0.5f, 0.7f, 2.0f},
        {"no hold settles at half speed", 0, 0.0f, 1.5f, 0.5f, 5.0f},
        {"hold, small deflection", 1, 0.3f, 1.5f, 0.5f, 5.0f},
        {"hold, half way", 1, 0.65f, 1.5f, 1.25f, 2.0f},
        {"hold, full deflection", 1, 1.0f, 1.5f, 2.0f, 2.0f},
        {"hold, beyond the circle", 1, 1.6f, 1.5f, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        g.Rewinding = true;
        // The rewind action stays pressed, since releasing it ends a rewind in hold mode and
        // mi_Finished must remain 0 here.
        Press(1u << 4);
        VcrInt("mi_HoldMode") = c.Hold;
        VcrInt("mi_Finished") = 0;
        VcrFloat("mf_Speed") = 0.4f;
        // Step moves the clock on by 0.1 s, so that much is added in advance. With Since at 0.5
        // the start lies 0.4 s back now and 0.5 s back when playback reads it.
        VcrFloat("mf_RewindStart") = Clock() + 0.1f - c.Since;
        g.Sticks[0] = {c.Stick, 0.0f, 0.0f};
        fix::ScriptBench::SetTrack(m_Vcr, 2, GameFlow_C_Key_VCR_Playback);
        Step(0.1f);
        const float t = c.RatePerSecond * 0.1f;
        // For the first case t is 2 * 0.1 = 0.2, giving 0.8 * 0.4 + 0.2 * 0.7 = 0.46. For the
        // settling case t is 0.5, giving 0.45.
        EXPECT_NEAR(VcrFloat("mf_Speed"), (1.0f - t) * 0.4f + t * c.Target, 1e-5f);
        EXPECT_EQ(CVCRManager::m_f_RewindSpeed, VcrFloat("mf_Speed"));
        EXPECT_EQ(VcrInt("mi_Finished"), 0);
    }
}

TEST_F(Vcr, ReleasingTheRewindActionEndsTheRewindOnThatFrame)
{
    Press(1u << 4);
    ASSERT_EQ(fn_StartRewind(m_Vcr, 0.0f, 1, 1), 1);
    // A known id replaces the one from the start, so the stop call can be matched to it and the
    // reset to -1 is visible.
    VcrInt("mi_EffectId") = 7;
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Interface), SCR_Var(Interface_Vars, "mi_GaugeMode")) = 3;
    Step();
    EXPECT_EQ(VcrInt("mi_Finished"), 0);
    m_Bench->Calls.clear();
    Press(0);
    Step();
    EXPECT_EQ(VcrInt("mi_Finished"), 1);
    EXPECT_EQ(Calls("AI_VCRStopRewind").size(), 1u);
    EXPECT_EQ(Calls("AI_GFXSetIntParam").at(0).Args, (std::vector<double>{7, 26100, 2}));
    EXPECT_EQ(VcrInt("mi_EffectId"), -1);
    EXPECT_EQ(VcrFloat("mf_LastRewindEnd"), Clock());
    EXPECT_EQ(VcrFloat("mf_RewindEnd"), Clock());
    const auto forced = Calls("AI_SNDPlayForced");
    ASSERT_EQ(forced.size(), 2u);
    EXPECT_EQ(forced[0].Args, (std::vector<double>{2, 0xf0030004}));
    EXPECT_EQ(forced[1].Args, (std::vector<double>{2, 0xf0030002}));
    // Called because this rewind was started with 1 as its last argument; the next test passes 0
    // and expects no such call.
    EXPECT_EQ(Calls("AI_VCRClearRecordedTime").size(), 1u);
    // The rewind gauge is back in its normal mode.
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Interface), SCR_Var(Interface_Vars, "mi_GaugeMode")), 0);
    EXPECT_TRUE(Recorded());
    EXPECT_EQ(Track(2), nullptr);
    // The sound groups stopped and paused at the start stay so.
    EXPECT_TRUE(Calls("SOUND_StopGroup").empty());
}

TEST_F(Vcr, TheRecorderReachingTheStartEndsARewindWithoutHold)
{
    // Without hold mode the action button plays no part: this test presses nothing, and the rewind
    // goes on until the recorder's own flag drops.
    ASSERT_EQ(fn_StartRewind(m_Vcr, 0.0f, 0, 0), 1);
    Step();
    EXPECT_EQ(VcrInt("mi_Finished"), 0);
    g.Rewinding = false;
    Step();
    EXPECT_EQ(VcrInt("mi_Finished"), 1);
    EXPECT_TRUE(Calls("AI_VCRClearRecordedTime").empty());
}

TEST_F(Vcr, CutHistoryRaisesTheBlockOnlyAboveItAndAlwaysEndsSlowMotion)
{
    struct Case
    {
        float Block;
        float Cut;
        float BlockAfter;
        bool Consumed;
    };
    // The block rises only when the cut is strictly larger: 3 over 2 raises it, while 5 over 5 and
    // 3 under 5 leave it and consume nothing.
    for (const Case c : {Case{0.0f, 5.0f, 5.0f, true}, Case{0.0f, 0.0f, 0.0f, false}, Case{5.0f, 3.0f, 5.0f, false},
                         Case{5.0f, 5.0f, 5.0f, false}, Case{2.0f, 3.0f, 3.0f, true}})
    {
        SCOPED_TRACE(std::to_string(c.Block) + " cut " + std::to_string(c.Cut));
        m_Bench->Calls.clear();
        VcrFloat("mf_BlockTime") = c.Block;
        fn_CutRewindHistory(m_Vcr, c.Cut);
        EXPECT_EQ(VcrFloat("mf_BlockTime"), c.BlockAfter);
        const auto consumed = Calls("AI_VCRConsumeTime");
        EXPECT_EQ(consumed.size(), c.Consumed ? 1u : 0u);
        if (c.Consumed)
        {
            // The amount consumed is 15 for a cut of 5 and for a cut of 3 alike; it does not
            // follow the cut's length.
            EXPECT_EQ(consumed[0].Args, std::vector<double>{15.0});
        }
        ASSERT_EQ(Calls("fn_StopSlowMotion").size(), 1u);
        EXPECT_EQ(Calls("fn_StopSlowMotion")[0].Object, m_Hero);
        EXPECT_EQ(Calls("fn_StopSlowMotion")[0].Args, std::vector<double>{0});
    }
}

TEST_F(Vcr, ANegativeBlockTimeIsReportedAndStoredAsZero)
{
    fn_SetRewindBlockTime(m_Vcr, -2.0f);
    EXPECT_TRUE(Logged("AI VCR Error: NO Negative time available"));
    EXPECT_EQ(VcrFloat("mf_BlockTime"), 0.0f);
    EXPECT_EQ(Calls("fn_StopSlowMotion").size(), 1u);
    // A later cut compares with a block of 0, not with a negative one.
    fn_CutRewindHistory(m_Vcr, 0.5f);
    EXPECT_EQ(VcrFloat("mf_BlockTime"), 0.5f);
    fn_SetRewindBlockTime(m_Vcr, 20.0f);
    EXPECT_EQ(VcrFloat("mf_BlockTime"), 20.0f);
}

TEST_F(Vcr, TheBlockCountdownEmptiesTheHistoryEachFrameUntilItRunsOut)
{
    gf::GameFlowTest::Run(m_Vcr, GameFlow_C_Key_VCR_Init);
    EXPECT_EQ(StateInt("mi_VcrManagerPresent"), 1);
    EXPECT_EQ(m_Vcr->pst_Extended->uc_AiPrio, 2);
    EXPECT_EQ(Track(4), AI_pst_FunctionOfKey(GameFlow_C_Key_fn_TickRewindBlock));
    EXPECT_EQ(Track(0), AI_pst_FunctionOfKey(GameFlow_C_Key_VCR_EffectMessages));
    // With steps of 0.1 the block goes 0.25, 0.15, 0.05 and then stops at exactly 0 instead of
    // going negative. The first two frames cut the history.
    VcrFloat("mf_BlockTime") = 0.25f;
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(Calls("AI_VCRConsumeTime").size(), 2u);
    Step(0.1f); // runs out on this frame: no cut
    EXPECT_EQ(VcrFloat("mf_BlockTime"), 0.0f);
    Step(0.1f);
    EXPECT_EQ(Calls("AI_VCRConsumeTime").size(), 2u);
}

TEST_F(Vcr, EffectMessagesRemakeOrEndTheRewindEffect)
{
    fix::ScriptBench::SetTrack(m_Vcr, 0, GameFlow_C_Key_VCR_EffectMessages);
    AI_MSGSendTypeId(m_Vcr, 150, 0);
    Step();
    EXPECT_EQ(Calls("AI_GFXCreateDynamic").size(), 1u);
    m_Bench->Calls.clear();
    for (const int32_t type : {151, 3})
    {
        // Set again on each pass, because the previous message has already put the id back to -1
        // and a second end would otherwise prove nothing.
        VcrInt("mi_EffectId") = 9;
        AI_MSGSendTypeId(m_Vcr, type, 0);
        Step();
        EXPECT_EQ(VcrInt("mi_EffectId"), -1) << type;
    }
    EXPECT_EQ(Calls("AI_GFXSetIntParam").size(), 2u);
}
} // namespace
