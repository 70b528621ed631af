// Blend channel sets: speeds shared out so that cycles end together, weights,
// re-synchronisation of a channel that starts to count.
#include "AnimTestSupport.h"

#include "ANIchannels.h"
#include "Events/EVEtracks.h"

namespace
{
// Works on a bare channel set, without object or player, so the tests set weights, times and flags
// directly and nothing moves between two calls.
class ChannelSet : public AnimTest
{
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        ANI_AllocChannels(&m_set, 1);
    }
    void TearDown() override
    {
        ANI_FreeChannels(&m_set, 1);
        AnimTest::TearDown();
    }
    // Channel i plays data of one event of `frames`; the channel holds it.
    void Use(uint32_t i, uint16_t frames)
    {
        EVE_tdst_ListTracksData* d = MakeTrackData({frames});
        d->ul_NbUsers = 1;
        ANI_SetChannelData(C(i), d);
    }
    ANI_tdst_Channel* C(uint32_t i) { return m_set.pst_Channels.Get() + i; }
    ANI_tdst_ChannelSet m_set{};
};
} // namespace

TEST_F(ChannelSet, SpeedsMakeBlendedCyclesEndTogether)
{
    Use(0, 60);
    Use(1, 30);
    Use(2, 0);
    // Channel 0 gets the rest, 0.5, so the weighted length is 45 frames. At 60 that gives k = 4/3
    // and speeds of 60 x 4/3 = 80 and 30 x 4/3 = 40: both cycles take 0.75 s.
    ANI_SetChannelWeight(&m_set, 1, 0.5f);
    EXPECT_FLOAT_EQ(C(0)->f_Weight, 0.5f);
    struct Case
    {
        float Frequency;
        float Speed0, Speed1;
    };
    // k = f / (60 x 0.5 + 30 x 0.5): both cycles last 45 / f seconds.
    for (const Case c : {Case{0.0f, 0.0f, 0.0f}, Case{60.0f, 80.0f, 40.0f}, Case{30.0f, 40.0f, 20.0f}})
    {
        AI_ANISetBlendFrequency(&m_set, c.Frequency);
        EXPECT_FLOAT_EQ(C(0)->f_Speed, c.Speed0) << c.Frequency;
        EXPECT_FLOAT_EQ(C(1)->f_Speed, c.Speed1) << c.Frequency;
        EXPECT_EQ(C(3)->f_Speed, 0.0f); // unused
    }
    // Only channels without length carry weight: nothing to share, no division.
    ANI_SetChannelWeight(&m_set, 1, 0.0f);
    // Channel 0 drops to 0 here, and the speeds are worked out again by the weight call itself,
    // with no new call for the frequency.
    ANI_SetChannelWeight(&m_set, 2, 1.0f);
    EXPECT_EQ(C(0)->f_Weight, 0.0f);
    EXPECT_EQ(C(0)->f_Speed, 0.0f);
    EXPECT_EQ(C(2)->f_Speed, 0.0f);
}

TEST_F(ChannelSet, ChannelZeroTakesWhatTheOthersLeaveAndTheSameWeightChangesNothing)
{
    Use(0, 60);
    Use(1, 60);
    Use(2, 60);
    AI_ANISetBlendFrequency(&m_set, 60.0f);
    ANI_SetChannelWeight(&m_set, 1, 0.7f);
    ANI_SetChannelWeight(&m_set, 2, 0.6f);
    // 1 - (0.7 + 0.6): the rest is not clamped. Channel 1 has the largest weight, so it alone of
    // the three lacks the flag.
    EXPECT_NEAR(C(0)->f_Weight, -0.3f, 1e-6f); // may go below 0
    EXPECT_TRUE(C(0)->uw_ChannelFlags & ANI_C_Channel_NotDominant);
    EXPECT_FALSE(C(1)->uw_ChannelFlags & ANI_C_Channel_NotDominant);
    EXPECT_TRUE(C(2)->uw_ChannelFlags & ANI_C_Channel_NotDominant);

    // A marker value: working the speeds out again would put 60 here, as all lengths are equal and
    // the weights add up to 1.
    C(1)->f_Speed = 123.0f;
    ANI_SetChannelWeight(&m_set, 1, 0.7f);
    EXPECT_EQ(C(1)->f_Speed, 123.0f);

    ANI_ResetChannelSet(&m_set);
    EXPECT_EQ(C(0)->f_Weight, 1.0f);
    EXPECT_EQ(C(1)->f_Weight, 0.0f);
    EXPECT_FALSE(C(0)->uw_ChannelFlags & ANI_C_Channel_NotDominant);
    EXPECT_TRUE(C(2)->uw_ChannelFlags & ANI_C_Channel_NotDominant);
}

TEST_F(ChannelSet, AChannelThatStartsToCountJoinsChannelZerosFraction)
{
    Use(0, 60);
    Use(1, 30);
    // Half of channel 0's one second. Channel 1 lasts 0.5 s, so the same fraction puts it at 0.25
    // s, not at the same time.
    EVE_SetListTime(&C(0)->st_Tracks, 0.5f);
    // The join depends on this flag and happens inside the weight call, without a step; it clears
    // the flag again.
    C(1)->uw_ChannelFlags |= ANI_C_Channel_Resync;
    ANI_SetChannelWeight(&m_set, 1, 0.5f);
    float position = 0.0f;
    float total = 0.0f;
    ANI_GetChannelTimes(C(1), &position, &total);
    EXPECT_FLOAT_EQ(total, 0.5f);
    EXPECT_FLOAT_EQ(position, 0.25f);
    EXPECT_FALSE(C(1)->uw_ChannelFlags & ANI_C_Channel_Resync);
}

TEST_F(ChannelSet, OneChannelBlockPlaysAtTheFrequency)
{
    ANI_tdst_ChannelSet one{};
    ANI_AllocChannels(&one, 0);
    EXPECT_EQ(ANI_GetChannelCount(&one), 1u);
    // With a single channel the frequency is its speed as it stands, even without track data,
    // whereas an unused channel of the larger block stays at 0.
    AI_ANISetBlendFrequency(&one, 45.0f);
    EXPECT_EQ(one.pst_Channels->f_Speed, 45.0f);
    ANI_FreeChannels(&one, 1);
    EXPECT_EQ(one.pst_Channels.Get(), nullptr);
    EXPECT_EQ(ANI_GetChannelCount(&one), 0u);
}
