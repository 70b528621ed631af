// Action and kit files in both forms, and the references of kits, actions,
// their track data and shape tables.
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "ActionWriter.h"
#include "BIGio.h"
#include "Events/EVEtracks.h"
#include "LOAkeytable.h"
#include "WORskeleton.h"

#include "base/memory/Allocator.h"

namespace
{
// The setting is global and outlives the read, so callers switch it off again as soon as the
// streamed data has been read.
void SetStreaming(bool on)
{
    BIG_gb_SpeedModeAllowed = on ? 1 : 0;
    BIG_gi_SpeedMode = on ? BIG_SpeedMode_Streaming : BIG_SpeedMode_Idle;
}

ACT_tdst_Action* Read(const std::vector<uint8_t>& b)
{
    return ACT_pst_ReadAction(b.data(), static_cast<uint32_t>(b.size()));
}

// The first item carries custom fields and three transitions, the second has no transition table.
// LoopItem 7 lies past the two items on purpose, since reading must keep the number as it stands.
// The keys 0xFFFE and 0xFFFD are the ones looked up later as ACT_C_Key_BlendIn and
// ACT_C_Key_BlendOut.
fix::ActionFile TwoItems()
{
    fix::ActionFile a;
    a.LoopItem = 7;
    fix::ActionItemFile first;
    first.Frequency = 30.0f;
    first.Repeats = 0; // read as 1
    first.Flags = 0x26;
    first.CustomBits = 0x81;
    first.CustomFlags = 0xBEEF;
    first.Transitions = {{2, 1, 0x11, 0x3F}, {0xFFFE, -1, 0, 0x45}, {0xFFFD, -1, 0, 0x83}};
    fix::ActionItemFile second;
    second.Repeats = 3;
    a.Items = {first, second};
    return a;
}

// Releases an action that no holder has retained, so its count is still 0, and checks that the
// caller's pointer was cleared.
void FreeRead(ACT_tdst_Action* a)
{
    Ptr32<ACT_tdst_Action> slot = a;
    ACT_FreeAction(&slot, 0);
    EXPECT_EQ(slot.Get(), nullptr);
}
} // namespace

TEST(ActionLoad, BothFormsGiveTheSameAction)
{
    for (fix::DataForm form : {fix::DataForm::Direct, fix::DataForm::Stream})
    {
        SCOPED_TRACE(form == fix::DataForm::Direct ? "direct" : "stream");
        SetStreaming(form == fix::DataForm::Stream);
        ACT_tdst_Action* a = Read(fix::WriteAction(TwoItems(), form));
        SetStreaming(false);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->uc_ItemCount, 2);
        EXPECT_EQ(a->uc_LoopItem, 7);
        EXPECT_EQ(a->uw_RefCount, 0);
        const ACT_tdst_ActionItem& i0 = ACT_pst_Items(a)[0];
        EXPECT_EQ(i0.f_Frequency, 30.0f);
        EXPECT_EQ(i0.uc_Repeats, 1);
        EXPECT_EQ(i0.uc_ItemFlags, 0x26);
        EXPECT_EQ(i0.uc_CustomBits, 0x81);
        EXPECT_EQ(i0.uw_CustomFlags, 0xBEEF);
        EXPECT_EQ(i0.pst_ShapeTable.Get(), nullptr);
        EXPECT_EQ(ACT_pst_Items(a)[1].uc_Repeats, 3);
        EXPECT_EQ(ACT_pst_Items(a)[1].pst_Transitions.Get(), nullptr);

        // Transitions are looked up by kit, action index, item index and key, so the action needs
        // a kit around it, where it gets index 0.
        ACT_tdst_ActionKit* kit = MakeKit({a});
        const ACT_tdst_Transition* t = ACT_FindTransition(kit, 0, 0, 2);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->w_Action, 1);
        EXPECT_EQ(t->uc_Flags, 0x11);
        EXPECT_EQ(t->uc_Blend, 0x3F);
        EXPECT_EQ(ACT_FindTransition(kit, 0, 0, ACT_C_Key_BlendIn)->uc_Blend, 0x45);
        EXPECT_EQ(ACT_FindTransition(kit, 0, 0, ACT_C_Key_BlendOut)->uc_Blend, 0x83);
        EXPECT_EQ(ACT_FindTransition(kit, 0, 0, 5), nullptr);
        EXPECT_EQ(ACT_FindTransition(kit, 0, 1, 2), nullptr);      // item without table
        EXPECT_EQ(ACT_FindTransition(kit, 0, 2, 2), nullptr);      // item past the count
        EXPECT_EQ(ACT_FindTransition(kit, 0xFFFF, 0, 2), nullptr); // no current action
        EXPECT_EQ(ACT_FindTransition(kit, 1, 0, 2), nullptr);      // past the kit
        FreeRead(a);
        // The kit is given back as plain memory, because its only action was released just above
        // and must not be released a second time through the slot.
        nok::Free(kit);
    }
}

TEST(ActionLoad, EmptyFileAndEveryTruncation)
{
    // No data at all is valid input and gives an action without items, not null.
    ACT_tdst_Action* empty = ACT_pst_ReadAction(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->uc_ItemCount, 0);
    EXPECT_EQ(empty->uc_LoopItem, 0);
    FreeRead(empty);

    const std::vector<uint8_t> whole = fix::WriteAction(TwoItems());
    // Starts at 1 because size 0 is the valid empty file. Each shorter prefix must be refused with
    // null, not returned as a partly filled action.
    for (size_t n = 1; n < whole.size(); ++n)
    {
        // The prefix gets a buffer of its own, so a read past its end also leaves the vector's
        // contents instead of finding the rest of the file there.
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_EQ(Read(part), nullptr) << n;
    }
}

TEST(ActionLoad, KitSlotsInBothForms)
{
    for (fix::DataForm form : {fix::DataForm::Direct, fix::DataForm::Stream})
    {
        SetStreaming(form == fix::DataForm::Stream);
        // The slot holding 0xFFFFFFFF is read as null but keeps its place, so the count stays 3
        // and later actions keep their index.
        const std::vector<uint8_t> b = fix::WriteActionKit({0, 0xFFFFFFFF, 0}, form);
        ACT_tdst_ActionKit* kit = ACT_pst_ReadActionKit(b.data(), static_cast<uint32_t>(b.size()));
        SetStreaming(false);
        EXPECT_EQ(kit->uw_ActionCount, 3);
        EXPECT_EQ(kit->uw_RefCount, 0);
        EXPECT_EQ(ACT_pst_Actions(kit)[1].Get(), nullptr);
        Ptr32<ACT_tdst_ActionKit> slot = kit;
        ACT_FreeActionKit(&slot, 0);
        EXPECT_EQ(slot.Get(), nullptr);
    }
    ACT_tdst_ActionKit* empty = ACT_pst_ReadActionKit(nullptr, 0);
    EXPECT_EQ(empty->uw_ActionCount, 0);
    nok::Free(empty);
}

TEST(ActionLoad, EachHolderCountsAndTheLastReleaseFreesEverything)
{
    EVE_tdst_ListTracksData* d = MakeTrackData({30});
    auto* shape = static_cast<ANI_tdst_BoneVisuals*>(
        Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(ANI_tdst_BoneVisuals)));
    *shape = {};
    // The same track data sits in two channels of one item, so one retain of the action counts it
    // twice.
    ACT_tdst_Action* a = MakeAction({Item({d, d})});
    ACT_pst_Items(a)[0].pst_ShapeTable = shape;
    ACT_tdst_ActionKit* kit = MakeKit({a, nullptr});

    // Retaining the kit reaches down to what it holds: after two calls the kit, action and shape
    // stand at 2 and the track data at 2 x 2 = 4.
    ACT_RetainActionKit(kit);
    ACT_RetainActionKit(kit);
    EXPECT_EQ(kit->uw_RefCount, 2);
    EXPECT_EQ(a->uw_RefCount, 2);
    EXPECT_EQ(d->ul_NbUsers, 4u); // two channels of one item, twice
    EXPECT_EQ(shape->uw_NbRefs, 2);

    // A script swaps action 0, dropping its reference, and the kit restores it.
    ACT_SaveInitActions(kit);
    // The saved list holds a reference of its own, which raises the count from 2 to 3. It keeps
    // the action alive while a script has replaced it in the slot.
    EXPECT_EQ(a->uw_RefCount, 3);
    Ptr32<ACT_tdst_Action> dropped = a;
    ACT_FreeAction(&dropped, 0);
    ACT_tdst_Action* other = MakeAction({Item({})});
    // The new action needs a reference for the slot it goes into, as the restore replaces it
    // there.
    AI_ACTRetainAction(other);
    ACT_pst_Actions(kit)[0] = other;
    ACT_ActionRestoreInit(kit, 0);
    EXPECT_EQ(ACT_pst_Actions(kit)[0].Get(), a);
    EXPECT_EQ(kit->ppst_InitActions.Get(), nullptr);
    // The count was 3, fell to 2 with the dropped reference and stays there, as the saved
    // reference passes back to the slot instead of a new one being added.
    EXPECT_EQ(a->uw_RefCount, 2);
    EXPECT_EQ(d->ul_NbUsers, 4u);

    Ptr32<ACT_tdst_ActionKit> slot = kit;
    ACT_FreeActionKit(&slot, 0);
    EXPECT_EQ(slot.Get(), nullptr);
    // Clearing the caller's pointer does not mean the kit is gone. One holder is left, so the kit
    // can still be read here, and the track data has lost one holder's two references, from 4 to
    // 2.
    EXPECT_EQ(kit->uw_RefCount, 1);
    EXPECT_EQ(d->ul_NbUsers, 2u);
    // The release above cleared the slot, so it has to be filled again for the second holder.
    // After the next call neither kit nor a may be touched.
    slot = kit;
    ACT_FreeActionKit(&slot, 0); // the last: kit, action, data and shape go (ASan checks)
}
