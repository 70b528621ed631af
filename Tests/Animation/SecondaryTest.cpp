// The secondary player: an overlay action on its bones, with its fades.
#include "AnimTestSupport.h"

#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "Events/EVEtracks.h"

namespace
{
// Gives the tests an actor with three actions and a ready secondary player. Tests start an overlay
// with ANI_SetSecondaryAction and then either step the whole object or use WeightAt to look at the
// fade at one chosen position.
class Secondary : public AnimTest
{
protected:
    // Action 0 plays under the overlay; action 1 (1 s, bones 3 and 70) has
    // no fade keys; action 2 (1 s) fades in over 6 frames and out over 3.
    OBJ_tdst_GameObject* Actor()
    {
        OBJ_tdst_GameObject* o = MakeAnimated();
        GiveSkeleton(o, 1);
        ItemDesc faded = Item({MakeTrackData({60}, {3})});
        // The last number of each key comes back as uc_BlendIn or uc_BlendOut and is the fade
        // length in frames less one: 5 means 6 frames, 2 means 3.
        faded.Transitions = {{ACT_C_Key_BlendIn, {-1, 0, 0x05}}, {ACT_C_Key_BlendOut, {-1, 0, 0x02}}};
        GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({60})})}),
                            MakeAction({Item({MakeTrackData({60}, {3, 70})})}), MakeAction({faded})}));
        ANI_InitSecondaryPlayer(OBJ_pst_GetAnim(o));
        return o;
    }
    ANI_tdst_Player* Overlay(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAnim(o)->pst_SecondaryPlayer; }
    // Puts the overlay's tracks at a position directly, without playing up to it, and updates the
    // weight for one step of dt. EVE_gf_FrameTime is global, so it is put back before returning;
    // otherwise the dt would leak into later updates.
    float WeightAt(ANI_tdst_Player* p, float position, float dt)
    {
        EVE_SetListTime(&Channel(p, 0)->st_Tracks, position);
        const float frame = EVE_gf_FrameTime;
        EVE_gf_FrameTime = dt;
        ANI_UpdateSecondaryWeight(p);
        EVE_gf_FrameTime = frame;
        return p->st_Overlay.f_OverlayWeight;
    }
    bool Active(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAnim(o)->uc_PlayerFlags & ANI_C_Player_Secondary; }
};
} // namespace

TEST_F(Secondary, TheMaskHoldsTheAnimationsBonesBelow64)
{
    OBJ_tdst_GameObject* o = Actor();
    ANI_SetSecondaryAction(Overlay(o), o, 1, 0);
    ASSERT_TRUE(Active(o));
    // The mask is two words of 32 bits, so bone 70 has no place in it. It must not wrap round
    // either: 70 modulo 32 or 64 would set bit 6 of the first word.
    EXPECT_EQ(Overlay(o)->st_Overlay.aul_BoneMask[0], 1u << 3);
    EXPECT_EQ(Overlay(o)->st_Overlay.aul_BoneMask[1], 0u);
    EXPECT_EQ(Overlay(o)->uw_Action, 1);
    EXPECT_EQ(Overlay(o)->uc_Item, 0);
}

TEST_F(Secondary, FadesLastAFrameWithoutKeysAndTheirLengthWithThem)
{
    OBJ_tdst_GameObject* o = Actor();
    ANI_SetSecondaryAction(Overlay(o), o, 1, 0);
    ANI_tdst_Player* p = Overlay(o);
    const float frame = 1.0f / 60.0f;
    EXPECT_EQ(WeightAt(p, 0.0f, 0.0f), 0.0f);
    // With no fade keys the fade takes one frame, so half a frame of dt gives half the weight.
    EXPECT_NEAR(WeightAt(p, 0.0f, frame / 2), 0.5f, 1e-4f);
    EXPECT_EQ(WeightAt(p, 0.5f, frame), 1.0f);
    // One frame before the end, a step of a quarter frame leaves three quarters of the closing
    // fade: 0.75.
    EXPECT_NEAR(WeightAt(p, 1.0f - frame, frame / 4), 0.75f, 1e-3f);
    EXPECT_EQ(WeightAt(p, 1.0f, frame), 0.0f);

    ANI_SetSecondaryAction(p, o, 2, 0);
    EXPECT_EQ(p->st_Overlay.uc_BlendIn, 0x05);
    EXPECT_EQ(p->st_Overlay.uc_BlendOut, 0x02);
    EXPECT_TRUE(p->uc_BlendFlags & ANI_C_Blend_Frozen); // it replaced an active overlay
    // Cleared by hand so that the weights below are measured without the frozen blend left by the
    // replacement.
    p->uc_BlendFlags = 0;
    EXPECT_NEAR(WeightAt(p, 0.05f, 0.0f), 0.5f, 1e-4f);         // 3 of 6 frames in
    EXPECT_NEAR(WeightAt(p, 1.0f - 0.025f, 0.0f), 0.5f, 1e-3f); // 1.5 of 3 frames left
}

TEST_F(Secondary, AnUnforcedRestartDoesNothingAndTheOverlayEndsWithItsItem)
{
    OBJ_tdst_GameObject* o = Actor();
    ANI_SetSecondaryAction(Overlay(o), o, 1, 0);
    Step(o, 0.5f);
    EXPECT_NEAR(Position(Overlay(o)), 0.5f, 1e-4f);
    ANI_SetSecondaryAction(Overlay(o), o, 1, 0);
    EXPECT_NEAR(Position(Overlay(o)), 0.5f, 1e-4f);
    // Bit 31 on top of action number 1 forces the restart that the plain number was refused just
    // above.
    ANI_SetSecondaryAction(Overlay(o), o, 0x80000001u, 0);
    EXPECT_EQ(Position(Overlay(o)), 0.0f);
    Step(o, 0.5f);
    // The two steps add up to 1.1 s, past the 1 s item, so the overlay ends without a call to stop
    // it.
    Step(o, 0.6f);
    EXPECT_FALSE(Active(o));
    ANI_SetSecondaryAction(Overlay(o), o, 1, 0);
    EXPECT_TRUE(Active(o));
    ANI_StopSecondaryAction(o);
    EXPECT_FALSE(Active(o));
}
