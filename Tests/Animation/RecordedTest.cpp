// What the rewind recorder samples of animation and plays back.
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"

#include <cstring>

namespace
{
// Each test captures samples with ANI_CaptureRecorded, changes the object, and checks what
// ANI_RestoreRecorded brings back. The number passed to both calls picks what is sampled: 1 the
// playing action, 7 the blend weights, 8 the secondary action. Restoring takes two samples, so a
// value can also land between them.
class Recorded : public AnimTest
{
protected:
    // Action 0 loops 1 s; action 1 has three items of 0.5 s and stops.
    OBJ_tdst_GameObject* Actor(bool eight = false)
    {
        OBJ_tdst_GameObject* o = MakeAnimated(eight);
        GiveSkeleton(o, 1);
        GiveKit(
            o,
            MakeKit({MakeAction({Item({MakeTrackData({60}), MakeTrackData({60})})}),
                     MakeAction({Item({MakeTrackData({30})}), Item({MakeTrackData({30})}), Item({MakeTrackData({30})})},
                                255)}));
        return o;
    }
    ANI_tdst_Anim* A(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAnim(o); }
};
} // namespace

TEST_F(Recorded, AnActionSampleRestoresTheActionItemAndTime)
{
    OBJ_tdst_GameObject* o = Actor();
    uint8_t none[16];
    // Taken while action 0 still plays, so its first four bytes hold id 0 until the end of the
    // test overwrites them.
    ANI_CaptureRecorded(o, 1, none, sizeof none);
    ACT_SetAction(o, 1, 0, nullptr);
    uint8_t sample[16];
    ANI_CaptureRecorded(o, 1, sample, sizeof sample);
    ACT_SetAction(o, 0, 0, nullptr);

    // Both slots get the same sample, taken at the start of action 1. Going 0.75 s on uses up the
    // first 0.5 s item and leaves 0.25 s in item 1.
    ANI_RestoreRecorded(o, 1, sample, sample, 0.75f, 1.0f);
    EXPECT_EQ(A(o)->uw_CurrentAction, 1);
    EXPECT_EQ(A(o)->uc_CurrentItem, 1);
    EXPECT_NEAR(Position(Current(o)), 0.25f, 1e-4f);
    // A sample of no action changes nothing.
    int32_t id = 0;
    std::memcpy(&id, none, sizeof id);
    ASSERT_EQ(id, 0); // action 0 was playing then
    // Four 0xFF bytes read as id -1, which the restore must take as no action.
    std::memset(none, 0xFF, 4);
    ANI_RestoreRecorded(o, 1, none, none, 0.1f, 1.0f);
    EXPECT_EQ(A(o)->uw_CurrentAction, 1);
}

TEST_F(Recorded, BlendWeightsMeetHalfwayBetweenTwoSamples)
{
    OBJ_tdst_GameObject* o = Actor(true);
    ANI_tdst_ChannelSet* set = &Current(o)->st_Channels;
    uint8_t first[32];
    uint8_t second[32];
    ANI_SetChannelWeight(set, 1, 0.2f);
    ANI_CaptureRecorded(o, 7, first, sizeof first);
    ANI_SetChannelWeight(set, 1, 0.6f);
    ANI_CaptureRecorded(o, 7, second, sizeof second);
    // Halfway from 0.2 to 0.6 is 0.4; channel 0 is expected to hold the rest up to 1, which is
    // 0.6.
    ANI_RestoreRecorded(o, 7, first, second, 0.5f, 1.0f);
    EXPECT_NEAR(set->pst_Channels.Get()[1].f_Weight, 0.4f, 1e-6f);
    EXPECT_NEAR(set->pst_Channels.Get()[0].f_Weight, 0.6f, 1e-6f);
}

TEST_F(Recorded, TheSecondaryActionIsStartedAgainOrStopped)
{
    OBJ_tdst_GameObject* o = Actor();
    ANI_InitSecondaryPlayer(A(o));
    uint8_t off[4];
    // Captured before any secondary action starts, so this sample stands for the stopped state.
    ANI_CaptureRecorded(o, 8, off, sizeof off);
    ANI_SetSecondaryAction(A(o)->pst_SecondaryPlayer, o, 0, 0);
    uint8_t on[4];
    ANI_CaptureRecorded(o, 8, on, sizeof on);
    ANI_RestoreRecorded(o, 8, off, off, 0.0f, 0.0f);
    EXPECT_FALSE(A(o)->uc_PlayerFlags & ANI_C_Player_Secondary);
    // The player was stopped just above, so this restore has to start the action again and also
    // move it on to 0.5 s.
    ANI_RestoreRecorded(o, 8, on, on, 0.5f, 1.0f);
    EXPECT_TRUE(A(o)->uc_PlayerFlags & ANI_C_Player_Secondary);
    EXPECT_NEAR(Position(A(o)->pst_SecondaryPlayer), 0.5f, 1e-4f);
}
