// Action built-ins: the script end of actions. A start goes through the
// animation library's ACT_SetAction (transitions, blends, deferral while
// event tracks play); the readers look at the animation record; the kit
// editors move shared, reference-counted actions between slots.
#include "AIfunctions_act.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANIstruct.h"
#include "ENGloop.h"
#include "Events/EVEtracks.h"
#include "OBJstruct.h"

namespace
{
// Starts, queries and edits an object's actions for scripts. Small helpers walk from the object to
// its animation record, kit, current player or played item and give nullptr as soon as a link is
// missing, so callers can return a neutral value or do nothing. The starters pass the request to
// ACT_SetAction and then adjust the start frame or frequency on the record or player. The kit
// editors write slots through PutAction, which keeps the reference counts.
ANI_tdst_Anim* AnimOf(const OBJ_tdst_GameObject* o)
{
    return o ? OBJ_pst_GetAnim(o) : nullptr;
}

ACT_tdst_ActionKit* KitOf(const OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    return a ? a->pst_ActionKit.Get() : nullptr;
}

ANI_tdst_Player* CurrentPlayer(const ANI_tdst_Anim* a)
{
    return a ? ANI_pst_Player(a->apst_Players[0]) : nullptr;
}

// The item being played, or none.
const ACT_tdst_ActionItem* PlayedItem(const OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    const ACT_tdst_Action* action = a ? a->pst_CurrentAction.Get() : nullptr;
    // An item index at or past the count, as when no item is set, yields nullptr instead of a
    // pointer beyond the item array.
    if (!action || a->uc_CurrentItem >= action->uc_ItemCount)
        return nullptr;
    return ACT_pst_Items(action) + a->uc_CurrentItem;
}

// One repeat of an item, in seconds.
float ItemSeconds(const ACT_tdst_ActionItem& item)
{
    // Track 0 of the first track list sets the length: 45 frames at a frequency of 30 last 1.5
    // seconds. An item without track data counts as 0 seconds, as does one with frequency 0, which
    // cannot be divided by.
    const EVE_tdst_ListTracksData* data = item.apst_Tracks[0];
    if (!data || item.f_Frequency == 0.0f)
        return 0.0f;
    return static_cast<float>(EVE_GetTrackDurationFrames(data, 0)) / item.f_Frequency;
}

// Releases what the slot holds and takes a reference on what it gets.
void PutAction(Ptr32<ACT_tdst_Action>* slot, ACT_tdst_Action* action)
{
    if (*slot)
        ACT_FreeAction(slot, 0);
    *slot = action;
    if (action)
        AI_ACTRetainAction(action);
}

// Copies slots first to last, both ends included, sharing the actions rather than duplicating
// them. With exact set, an empty source slot empties the target slot too; otherwise the target
// keeps what it has.
void CopyRange(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source, int32_t first, int32_t last, bool exact)
{
    ACT_tdst_ActionKit* kit = KitOf(o);
    const ACT_tdst_ActionKit* from = KitOf(source);
    if (!kit || !from)
        return;
    // Runs before any slot is written, so this copy's own changes cannot end up in the saved
    // actions.
    ACT_SaveInitActions(kit);
    for (int32_t s = first < 0 ? 0 : first; s <= last; s++)
    {
        // The smaller kit sets the limit: with 10 slots here and 6 in the source, the range 4 to 8
        // copies slots 4 and 5 and stops at 6.
        if (s >= kit->uw_ActionCount || s >= from->uw_ActionCount)
            break;
        ACT_tdst_Action* action = ACT_pst_Actions(from)[s];
        if (action || exact)
            PutAction(&ACT_pst_Actions(kit)[s], action);
    }
}

void AI_ACTCopyActionRangeExact(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source, int32_t first, int32_t last)
{
    CopyRange(o, source, first, last, true);
}

// The start frame stays set: later starts begin at it too.
void AI_ACTSetActionAtFrame(OBJ_tdst_GameObject* o, int32_t action, int32_t frame)
{
    ANI_tdst_Anim* a = AnimOf(o);
    if (!a)
        return;
    // Set before the start so that ACT_SetAction can see it, and again below so that the value
    // stands whatever the call did to the field.
    a->uw_StartFrame = static_cast<uint16_t>(frame);
    ACT_SetAction(o, static_cast<uint32_t>(action), 1, nullptr);
    a->uw_StartFrame = static_cast<uint16_t>(frame);
}

void AI_ACTSetActionWithFrequency(OBJ_tdst_GameObject* o, int32_t action, float frequency)
{
    ANI_tdst_Anim* a = AnimOf(o);
    if (!a)
        return;
    ACT_SetAction(o, static_cast<uint32_t>(action), 1, nullptr);
    // During the event pass the start is only stored, so the current player must not get the new
    // frequency yet. The record keeps it as a whole number in a byte instead: 29.97 becomes 29.
    if (ENG_gi_InEventPass)
    {
        // The animation pass sets it when it starts the stored request.
        a->uc_DeferredStart = static_cast<uint8_t>(static_cast<int32_t>(frequency));
        return;
    }
    ANI_tdst_Player* p = CurrentPlayer(a);
    if (p && p->st_Channels.f_Frequency != frequency)
    {
        p->st_Channels.f_Frequency = frequency;
        ANI_SyncChannelSpeeds(&p->st_Channels);
    }
}
} // namespace

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    return a ? a->uw_CurrentAction : ANI_C_NoAction;
}

void AI_ACTSetAction(OBJ_tdst_GameObject* o, int32_t action)
{
    ANI_tdst_Anim* a = AnimOf(o);
    if (!a)
        return;
    ACT_SetAction(o, static_cast<uint32_t>(action), 0, nullptr);
    a->uw_StartFrame = 0;
}

int32_t AI_ACTGetCurrentItemFlags(OBJ_tdst_GameObject* o)
{
    const ACT_tdst_ActionItem* item = PlayedItem(o);
    return item ? item->uc_CustomBits : 0;
}

int32_t AI_ACTTestCurrentItemFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    // Returns the matching bits, not 0 or 1: flags 5 tested with mask 6 give 4.
    return mask & AI_ACTGetCurrentItemFlags(o);
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Player* p = CurrentPlayer(AnimOf(o));
    return p && (p->uw_PlayFlags & ANI_C_Play_Ended) ? 1 : 0;
}

int32_t AI_ACTHasPendingAction(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    // The pending action is a signed field in which no action reads as -1; the cast turns that
    // into 65535 so that the comparison works.
    return a && static_cast<uint16_t>(a->st_PendingTransition.w_Action) != ANI_C_NoAction ? 1 : 0;
}

int32_t AI_ACTGetCurrentItem(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    return a ? a->uc_CurrentItem : ANI_C_NoItem;
}

int32_t AI_ACTGetNextAction(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    return a ? a->uw_NextAction : ANI_C_NoAction;
}

void AI_ACTCopyActionRange(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source, int32_t first, int32_t last)
{
    CopyRange(o, source, first, last, false);
}

void AI_ACTRestoreInitActions(OBJ_tdst_GameObject* o)
{
    if (ACT_tdst_ActionKit* kit = KitOf(o))
        ACT_ActionRestoreInit(kit, 0);
}

int32_t AI_ACTGetNextItemFlags(OBJ_tdst_GameObject* o)
{
    // Also reads the item being played; the difference from AI_ACTGetCurrentItemFlags is the field
    // returned, uw_CustomFlags instead of uc_CustomBits.
    const ACT_tdst_ActionItem* item = PlayedItem(o);
    return item ? item->uw_CustomFlags : 0;
}

int32_t AI_ACTTestNextItemFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    return mask & AI_ACTGetNextItemFlags(o);
}

int32_t AI_ACTHasActionKit(OBJ_tdst_GameObject* o)
{
    return KitOf(o) ? 1 : 0;
}

float AI_ACTGetActionDuration(OBJ_tdst_GameObject* o, int32_t n)
{
    const ACT_tdst_Action* action = n >= 0 ? ACT_pst_GetAction(KitOf(o), static_cast<uint32_t>(n)) : nullptr;
    if (!action)
        return 0.0f;
    float seconds = 0.0f;
    for (uint32_t i = 0; i < action->uc_ItemCount; i++)
    {
        const ACT_tdst_ActionItem& item = ACT_pst_Items(action)[i];
        // Repeats count here, unlike in AI_ACTGetItemDuration: a 1.5 second item with 3 repeats
        // adds 4.5 seconds.
        seconds += ItemSeconds(item) * static_cast<float>(item.uc_Repeats);
    }
    return seconds;
}

float AI_ACTGetItemDuration(OBJ_tdst_GameObject* o, int32_t n, int32_t k)
{
    const ACT_tdst_Action* action = n >= 0 ? ACT_pst_GetAction(KitOf(o), static_cast<uint32_t>(n)) : nullptr;
    if (!action || k < 0 || k >= action->uc_ItemCount)
        return 0.0f;
    return ItemSeconds(ACT_pst_Items(action)[k]);
}

void AI_ACTSetActionEx(OBJ_tdst_GameObject* o, int32_t action, uint16_t transitionAction, uint8_t flags,
                       uint8_t blend)
{
    ANI_tdst_Anim* a = AnimOf(o);
    if (!a)
        return;
    // A transition action of 65535 becomes -1 in the signed field. The record is a local, valid
    // only until ACT_SetAction returns.
    const ACT_tdst_Transition record = {static_cast<int16_t>(transitionAction), flags, blend};
    ACT_SetAction(o, static_cast<uint32_t>(action), 0, &record);
    a->uw_StartFrame = 0;
}

AI_tdst_Node* AI_EvalFunc_ACTSetActionEx(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* o = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    // Arguments come off the stack last one first. The casts below keep only the low bits, so a
    // blend of 300 arrives as 44.
    const int32_t blend = AI_PopInt();
    const int32_t flags = AI_PopInt();
    const int32_t transition = AI_PopInt();
    const int32_t action = AI_PopInt();
    AI_ACTSetActionEx(o, action, static_cast<uint16_t>(transition), static_cast<uint8_t>(flags),
                      static_cast<uint8_t>(blend));
    return node + 1;
}

int32_t AI_ACTGetActionItemCount(OBJ_tdst_GameObject* o, int32_t n)
{
    const ACT_tdst_Action* action = n >= 0 ? ACT_pst_GetAction(KitOf(o), static_cast<uint32_t>(n)) : nullptr;
    return action ? action->uc_ItemCount : 0;
}

void AI_ACTRemoveKitActions(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    ACT_tdst_ActionKit* kit = KitOf(o);
    const ACT_tdst_ActionKit* from = KitOf(source);
    if (!kit || !from)
        return;
    for (uint32_t s = 0; s < from->uw_ActionCount && s < kit->uw_ActionCount; s++)
    {
        // Only whether the source slot is filled matters, not which action it holds: the same slot
        // here is emptied even if its action is a different one.
        if (!ACT_pst_Actions(from)[s])
            continue;
        PutAction(&ACT_pst_Actions(kit)[s], nullptr);
        // The initial table loses the slot as well, so it does not go on holding an action removed
        // from the live one.
        if (kit->ppst_InitActions)
            PutAction(&kit->ppst_InitActions.Get()[s], nullptr);
    }
}

void AI_ACTImportKitActions(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    ACT_tdst_ActionKit* kit = KitOf(o);
    const ACT_tdst_ActionKit* from = KitOf(source);
    if (!kit || !from)
        return;
    for (uint32_t s = 0; s < from->uw_ActionCount && s < kit->uw_ActionCount; s++)
    {
        ACT_tdst_Action* action = ACT_pst_Actions(from)[s];
        if (!action)
            continue;
        // The live and initial slots each go through PutAction, so each table takes its own
        // reference on the shared action.
        PutAction(&ACT_pst_Actions(kit)[s], action);
        if (kit->ppst_InitActions)
            PutAction(&kit->ppst_InitActions.Get()[s], action);
    }
}

AI_FUNCTIONS_ACT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
