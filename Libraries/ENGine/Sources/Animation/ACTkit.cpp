// References of actions, kits and shape tables, the kit's saved initial
// actions and the transition look-up.
#include "ACTmain.h"

#include "ANIprivate.h"
#include "cLoader.h"
#include "Events/EVEtracks.h"
#include "LOAdefs.h"
#include "LOAkeytable.h"
#include "WORskeleton.h"

namespace
{
void Report(int32_t report, const char* name, uint32_t step)
{
    if (report)
        cLoader::CheckTimeSlice(name, step);
}
} // namespace

// Only the release that frees the table clears the slot. While other references remain, the
// caller's pointer is left as it was.
void ANI_ReleaseShape(Ptr32<ANI_tdst_BoneVisuals>* slot)
{
    ANI_tdst_BoneVisuals* shape = *slot;
    if (!shape)
        return;
    // A table nobody counted is left to its loader.
    if (shape->uw_NbRefs == 0 || --shape->uw_NbRefs == 0)
    {
        LOA_DeleteAddress(host::Addr32(shape));
        nok::Free(shape);
        *slot = nullptr;
    }
}

// Takes one reference on the action and one more on each track list and shape table its items
// name, so a list used by two channels is counted twice. ACT_FreeAction gives back the same set
// per call, so the two must change together.
void AI_ACTRetainAction(ACT_tdst_Action* action)
{
    if (!action)
        return;
    action->uw_RefCount++;
    for (uint32_t i = 0; i < action->uc_ItemCount; ++i)
    {
        ACT_tdst_ActionItem& item = ACT_pst_Items(action)[i];
        for (Ptr32<EVE_tdst_ListTracksData>& data : item.apst_Tracks)
            if (data)
                data->ul_NbUsers++;
        if (item.pst_ShapeTable)
            item.pst_ShapeTable->uw_NbRefs++;
    }
}

// Empty slots are fine, as AI_ACTRetainAction ignores null. ACT_FreeActionKit undoes exactly this:
// one reference on the kit and one on each action.
void ACT_RetainActionKit(ACT_tdst_ActionKit* kit)
{
    if (!kit)
        return;
    kit->uw_RefCount++;
    for (uint32_t i = 0; i < kit->uw_ActionCount; ++i)
        AI_ACTRetainAction(ACT_pst_Actions(kit)[i]);
}

// Gives up one reference. The items' tracks and shapes are released first, even when the action
// itself lives on, because each retain counted them too. The slot is cleared only when the action
// is freed.
void ACT_FreeAction(Ptr32<ACT_tdst_Action>* slot, int32_t report)
{
    ACT_tdst_Action* action = *slot;
    if (!action)
        return;
    for (uint32_t i = 0; i < action->uc_ItemCount; ++i)
    {
        ACT_tdst_ActionItem& item = ACT_pst_Items(action)[i];
        for (Ptr32<EVE_tdst_ListTracksData>& data : item.apst_Tracks)
            if (data && data->ul_NbUsers)
                EVE_ReleaseListData(data);
        // An uncounted table is passed over here, since ANI_ReleaseShape would free it at once.
        if (item.pst_ShapeTable && item.pst_ShapeTable->uw_NbRefs)
        {
            // A local copy is handed over, so the item's own pointer is not changed.
            Ptr32<ANI_tdst_BoneVisuals> shape = item.pst_ShapeTable;
            ANI_ReleaseShape(&shape);
        }
        Report(report, "ACT_FreeAction", i);
    }
    // A count of 2 falls to 1 and the action stays; a count of 1 or 0 goes on to the free.
    if (action->uw_RefCount && --action->uw_RefCount)
        return;
    // Transitions have no count of their own; they belong to the action and go only with it.
    for (uint32_t i = 0; i < action->uc_ItemCount; ++i)
        ACT_FreeItemTransitions(&ACT_pst_Items(action)[i]);
    LOA_DeleteAddress(host::Addr32(action));
    nok::Free(action);
    *slot = nullptr;
}

// Does nothing while an earlier save exists, so the first set of actions is the one kept until
// ACT_ActionRestoreInit drops it.
void ACT_SaveInitActions(ACT_tdst_ActionKit* kit)
{
    if (!kit || kit->ppst_InitActions)
        return;
    const uint32_t n = kit->uw_ActionCount;
    auto* saved = static_cast<Ptr32<ACT_tdst_Action>*>(ANI_p_AllocZero((n ? n : 1) * sizeof(Ptr32<ACT_tdst_Action>)));
    for (uint32_t i = 0; i < n; ++i)
    {
        saved[i] = ACT_pst_Actions(kit)[i];
        // The extra reference keeps the action alive if its slot in the kit is given another one.
        AI_ACTRetainAction(saved[i]);
    }
    kit->ppst_InitActions = saved;
}

// Puts the saved actions back and discards the save. The saved array has as many entries as the
// kit had actions when saved, so uw_ActionCount must not grow in between.
void ACT_ActionRestoreInit(ACT_tdst_ActionKit* kit, int32_t report)
{
    if (!kit || !kit->ppst_InitActions)
        return;
    Ptr32<ACT_tdst_Action>* saved = kit->ppst_InitActions;
    for (uint32_t i = 0; i < kit->uw_ActionCount; ++i)
    {
        Ptr32<ACT_tdst_Action>& slot = ACT_pst_Actions(kit)[i];
        if (slot.Get() != saved[i].Get())
        {
            // The replacement loses the slot's reference, and the save's reference passes to the
            // slot without a new retain.
            ACT_FreeAction(&slot, 0);
            slot = saved[i];
        }
        else
        {
            // The save's own reference goes; the slot keeps the action.
            Ptr32<ACT_tdst_Action> copy = saved[i];
            ACT_FreeAction(&copy, 0);
        }
        Report(report, "ACT_ActionRestoreInit", i);
    }
    nok::Free(saved);
    kit->ppst_InitActions = nullptr;
}

void ACT_FreeActionKit(Ptr32<ACT_tdst_ActionKit>* slot, int32_t report)
{
    ACT_tdst_ActionKit* kit = *slot;
    *slot = nullptr;
    if (!kit)
        return;
    // The restore comes first, so that the loop below releases the original actions and the save's
    // references are already settled.
    ACT_ActionRestoreInit(kit, report);
    for (uint32_t i = 0; i < kit->uw_ActionCount; ++i)
    {
        Ptr32<ACT_tdst_Action>& action = ACT_pst_Actions(kit)[i];
        if (action)
            ACT_FreeAction(&action, report);
        Report(report, "ACT_FreeActionKit", i);
    }
    if (kit->uw_RefCount && --kit->uw_RefCount)
        return;
    LOA_DeleteAddress(host::Addr32(kit));
    nok::Free(kit);
}

ACT_tdst_Transition* ACT_FindTransition(const ACT_tdst_ActionKit* kit, uint32_t fromAction, uint32_t fromItem,
                                        uint32_t key)
{
    if (fromAction == 0xFFFF)
        return nullptr;
    const ACT_tdst_Action* action = ACT_pst_GetAction(kit, fromAction);
    if (!action || fromItem >= action->uc_ItemCount)
        return nullptr;
    LOA_tdst_KeyTable* table = ACT_pst_Items(action)[fromItem].pst_Transitions;
    if (!table)
        return nullptr;
    // Keys are compared on their low 16 bits only. The value found is the 32-bit address of a
    // transition that ReadTransitions stored.
    const uint32_t value = LOA_KeyTable_Find(key & 0xFFFF, table);
    return value == LOA_KeyTable_NotFound ? nullptr : host::FromAddr32<ACT_tdst_Transition>(value);
}
