// Animation records and players: creation, copy, release and the shift of
// the stored references.
#include "AnimTestSupport.h"

#include "ANIchannels.h"
#include "ANImain.h"
#include "Events/EVEtracks.h"
#include "OBJgameobject.h"

namespace
{
class AnimRecord : public AnimTest
{
};
} // namespace

TEST_F(AnimRecord, FreshRecordAndPlayersOfEightOrOneChannels)
{
    OBJ_tdst_GameObject* one = MakeAnimated(false);
    OBJ_tdst_GameObject* eight = MakeAnimated(true);
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(one);
    // 0xFFFF, 255 and -1 mean no action, no item and no pending transition. Zero would not do, as
    // it is a valid index for each.
    EXPECT_EQ(a->uw_CurrentAction, 0xFFFF);
    EXPECT_EQ(a->uc_CurrentItem, 255);
    EXPECT_EQ(a->st_PendingTransition.w_Action, -1);
    EXPECT_TRUE(a->uc_DisplayFlags & 8);
    EXPECT_EQ(a->apst_Players[0].Get(), nullptr);

    // The flag given to MakeAnimated decides how many channels ANI_CreatePlayer makes: one for
    // false, eight for true.
    for (auto [o, n] : {std::pair{one, 1u}, std::pair{eight, 8u}})
    {
        ANI_tdst_Player* p = ANI_CreatePlayer(o);
        EXPECT_EQ(ANI_GetChannelCount(&p->st_Channels), n);
        EXPECT_EQ(p->st_Channels.f_Frequency, 0.0f);
        OBJ_pst_GetAnim(o)->apst_Players[1] = p; // freed with the record
    }
}

TEST_F(AnimRecord, ReleaseTreatsMinusOneAsNoPlayerAndFreesTheRest)
{
    OBJ_tdst_GameObject* o = MakeAnimated();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    // This raw value is not null, so a plain null check would let the release follow it as a
    // pointer.
    a->apst_Players[1] = Ptr32<ANI_tdst_Player>::FromRaw(0xFFFFFFFFu);
    // A real player after the -1 slot shows that the release skips that slot and goes on, instead
    // of stopping there.
    a->apst_Players[2] = ANI_CreatePlayer(o);
    ANI_InitSecondaryPlayer(a);
    EXPECT_EQ(a->pst_SecondaryPlayer->uw_Action, 0xFFFF);
    EXPECT_EQ(a->pst_SecondaryPlayer->uc_Item, 255);
    EVE_tdst_ListTracksData* d = MakeTrackData({30});
    ANI_CreateDefaultPlayer(o, d);
    // The default player's channel counts as one user of the data, though no kit or action holds
    // it.
    EXPECT_EQ(d->ul_NbUsers, 1u);
    EXPECT_EQ(a->uc_AnimFlags, 1);
    // The record goes with the object; without a kit the channel's data goes too (ASan checks).
}

TEST_F(AnimRecord, ACopyOwnsItsPlayersAndKeepsOnlyTheCopiedPlayerBits)
{
    OBJ_tdst_GameObject* src = MakeAnimated(true);
    EVE_tdst_ListTracksData* d = MakeTrackData({60});
    ANI_CreateDefaultPlayer(src, d);
    ANI_tdst_Anim* s = OBJ_pst_GetAnim(src);
    s->apst_Players[1] = ANI_CreatePlayer(src);
    // With all bits set, the copy shows exactly which ones are dropped: 0xFF & 0xED leaves 0xED,
    // without 0x02 and 0x10.
    s->uc_PlayerFlags = 0xFF;
    ANI_InitSecondaryPlayer(s);
    // Moves the source away from 0, so that play states shared with or copied to the duplicate
    // would be noticed.
    EVE_SetListTime(&Channel(Current(src), 0)->st_Tracks, 0.5f);

    OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(m_world, src, 0, 0, nullptr);
    m_objects.push_back(copy);
    const ANI_tdst_Anim* c = OBJ_pst_GetAnim(copy);
    ASSERT_NE(c, s);
    EXPECT_EQ(c->uc_PlayerFlags, 0xFF & 0xED);
    // The player in slot 1 is left behind, while the current and the secondary player get new ones
    // of their own.
    EXPECT_EQ(c->apst_Players[1].Get(), nullptr);
    EXPECT_NE(c->pst_SecondaryPlayer.Get(), s->pst_SecondaryPlayer.Get());
    ANI_tdst_Player* p = Current(copy);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, Current(src));
    // The track data is shared and counted, the play states are separate. Sharing the states would
    // let one object's time move the other's.
    EXPECT_EQ(Channel(p, 0)->st_Tracks.pst_Data.Get(), d);
    EXPECT_NE(Channel(p, 0)->st_Tracks.pst_States.Get(), Channel(Current(src), 0)->st_Tracks.pst_States.Get());
    EXPECT_EQ(Position(p), 0.0f); // fresh play states
    EXPECT_FLOAT_EQ(Position(Current(src)), 0.5f);
    EXPECT_EQ(d->ul_NbUsers, 2u); // each record releases its own
    EXPECT_EQ(c->uw_CurrentAction, 0xFFFF);
}

TEST_F(AnimRecord, ReferencesFollowAShiftOnlyWhereAsked)
{
    OBJ_tdst_GameObject* o = MakeAnimated();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    a->apst_Players[0] = ANI_CreatePlayer(o);
    a->apst_Players[1] = ANI_CreatePlayer(o);
    const MATH_tdst_Vector v{1.0f, 2.0f, 3.0f};
    // Bit 1 of the mask shifts the third matrix, bit 2 the players' references. Both are asked for
    // here, but the references move only while a blend runs.
    ANI_ShiftReferences(o, &v, 3);
    EXPECT_EQ(OBJ_pst_GetThirdMatrix(o)->st_T.y, 2.0f);
    EXPECT_EQ(a->apst_Players[1]->st_Reference.st_T.y, 0.0f); // no blend runs

    a->uc_PlayerFlags |= ANI_C_Player_Blend;
    EXPECT_TRUE(ANI_IsBlendRunning(a));
    ANI_ShiftReferences(o, &v, 2);
    // Still 2 and not 4, as mask 2 leaves the third matrix alone.
    EXPECT_EQ(OBJ_pst_GetThirdMatrix(o)->st_T.y, 2.0f);
    EXPECT_EQ(a->apst_Players[1]->st_Reference.st_T.y, 2.0f);
    EXPECT_EQ(a->apst_Players[0]->st_Reference.st_Y.y, 2.0f);
    EXPECT_EQ(a->apst_Players[0]->st_Reference.st_T.z, 3.0f);

    // A blend counts as running only while the record's blend flag is set and the source in slot 1
    // is not frozen.
    a->apst_Players[1]->uc_BlendFlags |= ANI_C_Blend_Frozen;
    EXPECT_FALSE(ANI_IsBlendRunning(a));
}
