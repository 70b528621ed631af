// Blends between players: a blend over a running one is frozen, a source
// that ran to its end is extrapolated; and an 8-channel player with one used
// channel plays like a one-channel player.
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "ANImain.h"
#include "ANIchannels.h"
#include "ANIplay.h"
#include "ANIskeleton.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"

namespace
{
class Blend : public AnimTest
{
protected:
    // Action 0 loops 1 s; action 1 walks x by 1 every 0.5 s and stops after
    // its item; the blend bytes of the transitions between them.
    OBJ_tdst_GameObject* Actor(uint8_t blend, bool eight = false, uint8_t blendBack = 0xFF)
    {
        OBJ_tdst_GameObject* o = MakeAnimated(eight);
        GiveSkeleton(o, 1);
        ItemDesc idle = Item({MakeTrackData({60})});
        idle.Transitions = {{1, {1, 0, blend}}};
        ItemDesc walk = Item({MakeTrackData({30, 30})});
        walk.Transitions = {{0, {0, 0, blendBack == 0xFF ? blend : blendBack}}};
        GiveKit(o, MakeKit({MakeAction({idle}), MakeAction({walk}, 255)}));
        return o;
    }
    // An 8-channel walker: channel 0 stands, channel 1 walks x at 2 units a
    // second and channel 2 at 4 (over their first key event).
    OBJ_tdst_GameObject* Walker()
    {
        OBJ_tdst_GameObject* o = MakeAnimated(true);
        GiveSkeleton(o, 1);
        GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({30, 30}, {}, 0.0f), MakeTrackData({30, 30}),
                                              MakeTrackData({30, 30}, {}, 2.0f)})})}));
        return o;
    }
    // Its weights set again, as the hero's fight stance sets its own each
    // frame: reset, the accumulated mode on, then the walking channels.
    static void Weigh(OBJ_tdst_GameObject* o, float one, float two)
    {
        ANI_tdst_ChannelSet* set = &Current(o)->st_Channels;
        ANI_ResetChannelSet(set);
        Channel(Current(o), 0)->uw_ChannelFlags |= ANI_C_Channel_Accumulated;
        ANI_SetChannelWeight(set, 1, one);
        ANI_SetChannelWeight(set, 2, two);
    }
    ANI_tdst_Anim* A(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAnim(o); }
    ANI_tdst_Player* Source(OBJ_tdst_GameObject* o) { return A(o)->apst_Players[1]; }
};
} // namespace

TEST_F(Blend, ABlendOverARunningBlendIsFrozenAndLastsItsLength)
{
    OBJ_tdst_GameObject* o = Actor(0x0F); // 16 frames
    ACT_SetAction(o, 1, 0, nullptr);
    ASSERT_TRUE(ANI_IsBlendRunning(A(o)));
    Step(o, 0.1f);
    ACT_SetAction(o, 0, 0, nullptr);
    ASSERT_TRUE(A(o)->uc_PlayerFlags & ANI_C_Player_Blend);
    EXPECT_TRUE(Source(o)->uc_BlendFlags & ANI_C_Blend_Frozen);
    EXPECT_FALSE(ANI_IsBlendRunning(A(o)));
    EXPECT_EQ(Source(o)->uw_Action, 1);
    Step(o, 0.1f);
    EXPECT_EQ(Source(o)->uw_BlendProgress, 1536);
    EXPECT_EQ(A(o)->ul_PoseFlags, 2u); // no pose callback for a blend restarted over a running one
    Step(o, 0.2f);
    EXPECT_FALSE(A(o)->uc_PlayerFlags & ANI_C_Player_Blend);
}

TEST_F(Blend, ASourceThatRanToItsEndMovesOnAtItsEndVelocity)
{
    OBJ_tdst_GameObject* o = Actor(0, false, 0x3F);
    ACT_SetAction(o, 1, 0, nullptr);
    Step(o, 1.5f); // past the end of the walk
    ASSERT_TRUE(Current(o)->uw_PlayFlags & ANI_C_Play_Ended);
    ACT_SetAction(o, 0, 0, nullptr);
    ASSERT_TRUE(ANI_IsBlendRunning(A(o)));
    EXPECT_TRUE(Source(o)->uc_BlendFlags & ANI_C_Blend_Extrapolated);
    // The start's zero-time step has already turned the end keys into a velocity.
    EXPECT_EQ(Source(o)->uc_BlendMode, ANI_C_BlendMode_Extrapolate);
    // 1 unit over the 30 frames before the last key, at 60 frames a second.
    EXPECT_NEAR(Current(o)->st_Reference.st_X.x, 2.0f, 1e-4f);
}

TEST_F(Blend, AnEightChannelPlayerWithOneUsedChannelPlaysLikeOneChannel)
{
    OBJ_tdst_GameObject* one = Actor(0);
    OBJ_tdst_GameObject* eight = Actor(0, true);
    for (OBJ_tdst_GameObject* o : {one, eight})
    {
        ACT_SetAction(o, 1, 0, nullptr);
        Step(o, 0.25f);
        Step(o, 0.5f);
    }
    EXPECT_NEAR(Position(Current(eight)), Position(Current(one)), 1e-5f);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(eight)->st_T.x, OBJ_pst_GetGlobalMatrix(one)->st_T.x, 1e-4f);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(one)->st_T.x, 0.5f, 1e-3f); // from 1 back toward the first key
}

TEST_F(Blend, TwoWeightedChannelsBlendTheirRootMotion)
{
    OBJ_tdst_GameObject* o = MakeAnimated(true);
    GiveSkeleton(o, 1);
    GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({60, 60}), MakeTrackData({60, 60}, {}, 3.0f)})})}));
    ANI_tdst_Player* p = Current(o);
    ANI_SetChannelWeight(&p->st_Channels, 1, 0.25f);
    EXPECT_FLOAT_EQ(Channel(p, 0)->f_Speed, 60.0f); // equal lengths: both at the set frequency
    Step(o, 0.5f);
    // x = 0.75 x 0.5 + 0.25 x 1.5 half-way through the first event.
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T.x, 0.75f, 1e-3f);
}

// A weighted (accumulated) blend, as the hero's fight stance keeps one: the
// channels are reset and weighted again each frame. A channel that stood out
// of the blend and gets weight again (a walking channel, or channel 0, which
// stands and meanwhile only followed the others' time) joins it in step,
// without taking the reference again mid-cycle, so the blended root goes on
// at the pace of the channels that weigh: it neither stops nor jumps.
TEST_F(Blend, AChannelWeightedAgainAfterStandingOutKeepsTheBlendsPace)
{
    struct Case
    {
        float One, Two;         // the walking channels' weights; channel 0 takes the rest
        float Slowest, Fastest; // units a second
    };
    for (const Case k : {Case{0.5f, 0.5f, 2.0f, 4.0f}, Case{0.0f, 0.5f, 0.0f, 4.0f}})
    {
        OBJ_tdst_GameObject* o = Walker();
        const float frame = 1.0f / 60.0f;
        for (int i = 0; i < 15; i++)
        {
            Weigh(o, 0.0f, 1.0f);
            Step(o, frame);
        }
        ASSERT_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T.x, 1.0f, 1e-3f);
        // Within the first key event the walking channels walk forward.
        for (int i = 0; i < 10; i++)
        {
            const float x = OBJ_pst_GetGlobalMatrix(o)->st_T.x;
            Weigh(o, k.One, k.Two);
            Step(o, frame);
            const float moved = OBJ_pst_GetGlobalMatrix(o)->st_T.x - x;
            EXPECT_GE(moved, k.Slowest * frame - 1e-4f) << "weights " << k.One << ", " << k.Two << " frame " << i;
            EXPECT_LE(moved, k.Fastest * frame + 1e-4f) << "weights " << k.One << ", " << k.Two << " frame " << i;
        }
    }
}

// The scripts find the reference again whenever they set the object's place
// (as when they turn him to face his target): for an object standing
// where its weighted blend put it, the reference found is the one it has,
// though the blend's weights now differ from its accumulated ones.
TEST_F(Blend, TheReferenceFoundForAWeightedBlendIsTheOneItPlaysFrom)
{
    OBJ_tdst_GameObject* o = Walker();
    // Channel 2 leads for the first 15 frames, channel 1 after.
    for (int i = 0; i < 20; i++)
    {
        Weigh(o, i < 15 ? 0.0f : 1.0f, i < 15 ? 1.0f : 0.0f);
        Step(o, 1.0f / 60.0f);
    }
    const MATH_tdst_Vector before = OBJ_pst_GetThirdMatrix(o)->st_T;
    ANI_UpdateReferenceMatrices(o, 1);
    const MATH_tdst_Vector after = OBJ_pst_GetThirdMatrix(o)->st_T;
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
}

TEST_F(Blend, APlayerLaidOverTheSkeletonMovesEachBoneByItsWeight)
{
    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveSkeleton(o, 1);
    GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({30, 30}, {0}, 1.0f)})})}));
    Step(o, 0.25f); // the bone's key: x = 0.5
    GRP_tdst_Group* skeleton = A(o)->pst_Skeleton;
    OBJ_tdst_GameObject* bone = GRP_GetMember(skeleton, 0);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(bone)->st_T.x, 0.5f, 1e-4f);
    OBJ_pst_GetGlobalMatrix(bone)->st_T.x = 4.0f;
    MATH_tdst_Matrix work[65];
    const ANI_tdst_SkeletonBlend blend{o, skeleton, &Current(o)->st_Channels, 0.5f, work, nullptr};
    ANI_BlendPlayerIntoSkeleton(&blend);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(bone)->st_T.x, 2.25f, 1e-4f);
    EXPECT_NEAR(Position(Current(o)), 0.25f, 1e-5f); // the player did not move on
}

TEST_F(Blend, ChannelZeroFollowsTheChannelThatCarriesTheItem)
{
    OBJ_tdst_GameObject* o = MakeAnimated(true);
    GiveSkeleton(o, 1);
    GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({60}), MakeTrackData({30})})})}));
    ANI_tdst_Player* p = Current(o);
    ANI_SetChannelWeight(&p->st_Channels, 1, 1.0f); // channel 0 weighs nothing
    Step(o, 0.25f);
    // Channel 1 (0.5 s at its speed of 60) is half-way: so is channel 0 of 1 s.
    EXPECT_NEAR(Position(p), 0.5f, 1e-4f);
}

TEST_F(Blend, PlayedBackwardsABlendStaysAtItsStart)
{
    OBJ_tdst_GameObject* o = Actor(0x3F);
    ACT_SetAction(o, 1, 0, nullptr);
    ASSERT_TRUE(ANI_IsBlendRunning(A(o)));
    Step(o, -0.2f);
    EXPECT_EQ(Source(o)->uw_BlendProgress, 0);
    EXPECT_EQ(Source(o)->f_BlendFactor, 0.0f);
    Step(o, 0.5f);
    EXPECT_EQ(Source(o)->uw_BlendProgress, 7680);
}

// The references of an object carried as a child (the hero on a lift) are
// found from a pose played in place: its world matrix stays where its father
// puts it, not at the pose.
TEST_F(Blend, TheReferencesOfAChildAreFoundWithoutMovingItOffItsFather)
{
    OBJ_tdst_GameObject* o = Actor(0);
    ACT_SetAction(o, 1, 0, nullptr);
    Step(o, 0.25f);
    OBJ_tdst_GameObject* father = MakeInWorld(OBJ_C_IdentityFlag_BaseObject);
    const MATH_tdst_Vector lift = {10.0f, 20.0f, 5.0f}, on = {10.5f, 19.0f, 5.25f};
    OBJ_SetPosition(father, &lift);
    OBJ_SetPosition(o, &on);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
    OBJ_pst_GetHierarchy(o)->pst_Father = father;
    OBJ_ComputeLocalMatrix(o);
    ANI_UpdateReferenceMatrices(o, 3);
    const MATH_tdst_Vector at = OBJ_pst_GetGlobalMatrix(o)->st_T;
    EXPECT_NEAR(at.x, on.x, 1e-4f);
    EXPECT_NEAR(at.y, on.y, 1e-4f);
    EXPECT_NEAR(at.z, on.z, 1e-4f);
}
