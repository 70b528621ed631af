// The start of an action through the kit's transitions, and the step to the
// next item when an item ends.
#include "ACTmain.h"

#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ANIprivate.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "CVCRManager.h"
#include "DYNstruct.h"
#include "ENGloop.h"
#include "Events/EVEtracks.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "WORskeleton.h"

// While this is 0, ACT_SetAction looks for no transition and disregards a pending one, though it
// still clears it.
int32_t ACT_gi_TransitionsOn = 1;

namespace
{
constexpr uint32_t ForceBit = 0x80000000u;
constexpr uint32_t DynaItemShift = 18;
constexpr uint32_t DynaItemBits = 7u << DynaItemShift;

ANI_tdst_Channel* Channel0(const ANI_tdst_Player* p)
{
    return p->st_Channels.pst_Channels;
}

// Item flags bits 4-6 go to the dynamics, bits 0-3 are the root-motion mode.
void ApplyItemFlags(OBJ_tdst_GameObject* object, ANI_tdst_Player* p, const ACT_tdst_ActionItem& item)
{
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Base && object->pst_Base->pst_Dyna)
    {
        DYN_tdst_Dyna* d = object->pst_Base->pst_Dyna;
        // Item flags of 0x52 give 5 in bits 4-6, which lands in the dynamics flags as 0x140000.
        // The other dynamics flags are kept.
        d->ul_Flags = (d->ul_Flags & ~DynaItemBits) | (uint32_t((item.uc_ItemFlags >> 4) & 7) << DynaItemShift);
    }
    // The ended mark is removed together with the old root mode, so a player stopped by
    // ACT_NextItem counts as running again once an item is set.
    p->uw_PlayFlags = static_cast<uint16_t>((p->uw_PlayFlags & ~(ANI_C_Play_RootModeMask | ANI_C_Play_Ended)) |
                                            (item.uc_ItemFlags & ANI_C_Play_RootModeMask));
}

// Slot 0 is filled on the first start and the same player is reused by later ones.
ANI_tdst_Player* EnsureCurrentPlayer(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a)
{
    if (!ANI_pst_Player(a->apst_Players[0]))
        a->apst_Players[0] = ANI_CreatePlayer(object);
    return a->apst_Players[0];
}

// The current player becomes the blend source; the current player plays on
// with the source's former channel block.
void StartBlend(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a, const ACT_tdst_Transition& t)
{
    ANI_tdst_Player* current = ANI_pst_Player(a->apst_Players[0]);
    if (!current)
        return;
    // Must be read before the blend flag is set below; it decides whether the new source is marked
    // frozen.
    const bool inUse = a->uc_PlayerFlags & ANI_C_Player_Blend;
    if (!ANI_pst_Player(a->apst_Players[1]))
        a->apst_Players[1] = ANI_CreatePlayer(object);
    ANI_tdst_Player* source = a->apst_Players[1];
    if (ANI_IsBlendRunning(a))
    {
        // The running blend is worked out while its source is still intact, because the copy below
        // overwrites that player.
        OBJ_BlendSkeletonPlayers(object);
        a->ul_PoseFlags = 2;
    }
    a->uc_PlayerFlags |= ANI_C_Player_Blend;
    // The copy makes both players point at the current one's channels. The source's old block is
    // kept here and given to the current player, so that each again has a block of its own.
    ANI_tdst_Channel* freed = source->st_Channels.pst_Channels;
    *source = *current;
    ANI_SwapChannelBlock(&current->st_Channels, freed);

    ANI_tdst_Channel* c0 = Channel0(source);
    // The reference matrix of the source comes from one of three places: its own channels when
    // several are used and the first accumulates, else the object's third matrix, else its global
    // matrix.
    if (ANI_UsedChannelCount(&source->st_Channels) > 1 && (c0->uw_ChannelFlags & ANI_C_Channel_Accumulated))
    {
        c0->uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Accumulated);
        ANI_ComputeRootMatrix(&source->st_Channels, object, &source->st_Reference);
    }
    else if (const MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(object))
        MTX_Copy(&source->st_Reference, extra);
    else
        MTX_Copy(&source->st_Reference, OBJ_pst_GetGlobalMatrix(object));

    source->uc_BlendByte = t.uc_Blend;
    // Notes the action and item being left. This works because ACT_SetAction changes the current
    // action only after this call.
    source->uw_Action = a->uw_CurrentAction;
    source->uc_Item = a->uc_CurrentItem;
    source->uc_BlendFlags = static_cast<uint8_t>(t.uc_Flags | (inUse ? ANI_C_Blend_Frozen : 0));
    source->uw_BlendProgress = 0;
    source->uc_BlendMode = 0;
    float position = 0.0f;
    float total = 0.0f;
    ANI_GetChannelTimes(c0, &position, &total);
    // A source that has ended, or stands exactly at its total time, has no track left to play
    // during the blend, so it is marked for extrapolation.
    if ((source->uw_PlayFlags & ANI_C_Play_Ended) || (ANI_b_ChannelUsed(c0) && position == total))
    {
        source->uc_BlendFlags |= ANI_C_Blend_Extrapolated;
        source->uc_BlendMode = ANI_C_BlendMode_ComputeVelocity;
    }
}

// The transition for a start, or null: a direct one out of the current
// item, else the target's entry transition.
const ACT_tdst_Transition* ChooseTransition(const ANI_tdst_Anim* a, uint32_t action, bool force,
                                            const ACT_tdst_Transition* override, bool hadPending,
                                            const ACT_tdst_Transition& pending)
{
    // With no current action there is nothing to leave, so the start is a plain cut.
    if (!ACT_gi_TransitionsOn || a->uw_CurrentAction == ANI_C_NoAction)
        return nullptr;
    const ACT_tdst_ActionKit* kit = a->pst_ActionKit;
    const ACT_tdst_Transition* t = nullptr;
    // An override that leads straight to the requested action is set aside here, but may still be
    // taken below as an entry transition.
    if (override)
        t = static_cast<uint32_t>(override->w_Action) == action ? nullptr : override;
    else
        t = ACT_FindTransition(kit, a->uw_CurrentAction, a->uc_CurrentItem, action);
    // On a restart of the current action, an entry transition found here is dropped, so that the
    // stricter test below decides on it.
    if (t && action == a->uw_CurrentAction && (t->uc_Flags & ACT_C_Transition_Entry))
        t = nullptr;
    // An entry is normally not looked for while a transition is pending, or the action it leads to
    // would begin with its entry again. It is allowed when the pending one has the
    // EntryWhenCurrent flag or another action had been requested.
    if (!t && (!hadPending || (pending.uc_Flags & ACT_C_Transition_EntryWhenCurrent) ||
               (a->uw_NextAction != ANI_C_NoAction && a->uw_NextAction != action)))
    {
        // An action keeps its entry transition in its own item 0 under its own number: for action
        // 7, key 7 of its first item.
        const ACT_tdst_Transition* e = override ? override : ACT_FindTransition(kit, action, 0, action);
        if (e && (e->uc_Flags & ACT_C_Transition_Entry) &&
            (force || action != a->uw_CurrentAction || (e->uc_Flags & ACT_C_Transition_EntryWhenCurrent)))
            t = e;
    }
    // A transition through an action the kit does not have is not taken.
    if (t && (t->w_Action < 0 || static_cast<uint32_t>(t->w_Action) >= kit->uw_ActionCount))
        t = nullptr;
    return t;
}
} // namespace

// Starts the action, or first the one its transition passes through. If action 7 is requested and
// the transition names 12, then 12 starts now, 7 waits in uw_NextAction, and ACT_NextItem calls
// back here when 12 runs out. An object without animation or kit is left alone.
void ACT_SetAction(OBJ_tdst_GameObject* object, uint32_t action, int32_t force, const ACT_tdst_Transition* override)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    if (!a || !a->pst_ActionKit)
        return;
    ACT_tdst_ActionKit* kit = a->pst_ActionKit;
    if (action & ForceBit)
    {
        action &= ~ForceBit;
        force = 1;
    }
    else if (!force && action == a->uw_CurrentAction)
    {
        // A request for the action already playing changes nothing, so it can be repeated each
        // frame. Once the player has ended, the same request restarts it.
        if (const ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]))
        {
            if (!(p->uw_PlayFlags & ANI_C_Play_Ended))
                return;
            force = 1;
        }
    }
    if (ENG_gi_InEventPass)
    {
        // Only the action number is noted for later; force and override are not kept with it.
        a->uc_DeferredStart = 255;
        // The event-track player does not tell how far into its event it
        // was: the new action takes the whole frame.
        a->f_DeferredTime = 0.0f;
        a->uw_NextAction = static_cast<uint16_t>(action);
        return;
    }
    if (action >= kit->uw_ActionCount)
        return;

    // Copied because the field is cleared below, while ChooseTransition still needs the old flags.
    ACT_tdst_Transition pending = a->st_PendingTransition;
    const bool hadPending = ACT_gi_TransitionsOn && pending.w_Action != -1;
    // The requested action is already on its way behind a transition, which is left to play out.
    if (hadPending && a->uw_NextAction == action)
        return;
    a->st_PendingTransition.w_Action = -1;

    const ACT_tdst_Transition* chosen = ChooseTransition(a, action, force != 0, override, hadPending, pending);
    ACT_tdst_Transition t = chosen ? *chosen : ACT_tdst_Transition{-1, 0, 0};
    uint32_t started = action;
    float oldPosition = 0.0f;
    float oldLength = 0.0f;
    // A start without a transition also stops a blend in progress, so that the old source no
    // longer mixes in.
    if (!chosen && (a->uc_PlayerFlags & ANI_C_Player_Blend))
        ANI_EndBlend(object);
    else if (chosen)
    {
        // The old times must be read before StartBlend, which gives the current player another
        // channel block.
        const ANI_tdst_Player* current = ANI_pst_Player(a->apst_Players[0]);
        if ((t.uc_Flags & (ACT_C_Transition_SameFraction | ACT_C_Transition_InverseFraction)) && current)
            ANI_GetChannelTimes(Channel0(current), &oldPosition, &oldLength);
        // Length bits of 0 mean no blend: the transition then only chooses the action to pass
        // through.
        if (t.uc_Blend & ACT_C_Blend_LengthMask)
            StartBlend(object, a, t);
        a->uw_NextAction = static_cast<uint16_t>(action);
        a->st_PendingTransition = t;
        started = static_cast<uint32_t>(t.w_Action);
    }

    ACT_tdst_Action* act = ACT_pst_GetAction(kit, started);
    a->pst_CurrentAction = act;
    a->uw_CurrentAction = static_cast<uint16_t>(started);
    // The action number is already recorded at this point; with no item to play, both player flags
    // go off.
    if (!act || act->uc_ItemCount == 0)
    {
        a->uc_PlayerFlags &= static_cast<uint8_t>(~(ANI_C_Player_Current | ANI_C_Player_Blend));
        return;
    }
    ANI_tdst_Player* p = EnsureCurrentPlayer(object, a);
    const ACT_tdst_ActionItem& item = ACT_pst_Items(act)[0];
    ANI_SetChannelTracks(&p->st_Channels, object, item.apst_Tracks, 1, 0, force ? 0 : 1);
    ANI_SetShape(object, item.pst_ShapeTable);
    a->uc_PlayerFlags |= ANI_C_Player_Current;
    a->uc_CurrentItem = 0;
    a->uc_RepeatsLeft = item.uc_Repeats;
    ApplyItemFlags(object, p, item);
    AI_ANISetBlendFrequency(&p->st_Channels, item.f_Frequency);

    if (chosen)
    {
        if (t.uc_Flags & (ACT_C_Transition_SameFraction | ACT_C_Transition_InverseFraction))
        {
            // At 0.5 of a length of 2.0 the fraction is 0.25; in a new action of length 4.0 the
            // same fraction starts at 1.0 and the inverse at 3.0. An old length of 0 counts as
            // fraction 0. If both flags are set, the same fraction wins.
            const float w = oldLength > 0.0f ? oldPosition / oldLength : 0.0f;
            float position = 0.0f;
            float length = 0.0f;
            ANI_GetChannelTimes(Channel0(p), &position, &length);
            const float start = length * ((t.uc_Flags & ACT_C_Transition_SameFraction) ? w : 1.0f - w);
            AI_ACTSetPlayerTime(p, start);
            for (uint32_t i = 0; i < ANI_GetChannelCount(&p->st_Channels); ++i)
            {
                ANI_tdst_Channel* c = p->st_Channels.pst_Channels.Get() + i;
                // The jump skips the time before the start, so the accumulated weight is set to
                // that time in frames multiplied by the channel's weight.
                if (ANI_b_ChannelUsed(c))
                    c->f_AccumWeight = start * ANI_C_Frequency * c->f_Weight;
            }
            ANI_UpdateReferenceMatrices(object, 1);
        }
        // The transition led straight to the requested action, so nothing is left for ACT_NextItem
        // to start.
        if (a->uw_NextAction == started)
        {
            a->st_PendingTransition.w_Action = -1;
            a->uw_NextAction = ANI_C_NoAction;
        }
    }
    // Turns the start frame into a time. It comes after the fraction above and so overrides it; 0
    // leaves the time alone.
    if (ENG_gi_InScriptPass && a->uw_StartFrame)
        AI_ACTSetPlayerTime(p, a->uw_StartFrame / ANI_C_Frequency);
    if (ANI_UsedChannelCount(&p->st_Channels) == 1)
        ANI_UpdateObjectNow(object);
    // The recorder keeps the start on the object's track when it records it.
    if (CVCRManager::IsRecording())
        CVCRManager::RecordActionKey(object);
}

void ACT_SetAction(OBJ_tdst_GameObject* object, int32_t index)
{
    ACT_SetAction(object, static_cast<uint32_t>(index), 0, nullptr);
}

// Handles the end of an item in a fixed order: remaining repeats, the neighbouring item, a waiting
// action, then the loop item or the end.
void ACT_NextItem(OBJ_tdst_GameObject* object, ANI_tdst_Anim* a)
{
    const ACT_tdst_Action* act = a->pst_CurrentAction;
    ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]);
    if (!act || !p)
        return;
    // An item with 3 repeats is counted down to 2 and 1 at its first two ends and left at the
    // third.
    if (a->uc_RepeatsLeft > 1)
    {
        a->uc_RepeatsLeft--;
        return;
    }
    a->uc_RepeatsLeft = 0;
    // A negative frame time plays the items in reverse, so the step past the first one gives -1.
    const bool backwards = EVE_gf_FrameTime < 0.0f;
    int32_t next = a->uc_CurrentItem + (backwards ? -1 : 1);
    if (next < 0 || next >= act->uc_ItemCount)
    {
        // A waiting action is started only when the items run out forwards; in reverse the loop
        // rule applies instead.
        if (!backwards && a->st_PendingTransition.w_Action != -1)
        {
            const uint16_t requested = a->uw_NextAction;
            // Cleared before the call, or ACT_SetAction would see the same action still waiting
            // and return. The pending transition stays set, which tells it that a transition has
            // just been played.
            a->uw_NextAction = ANI_C_NoAction;
            ACT_SetAction(object, requested, 0, nullptr);
            return;
        }
        if (act->uc_LoopItem == ACT_C_NoLoop)
        {
            p->uw_PlayFlags |= ANI_C_Play_Ended;
            return;
        }
        // A loop item outside the action falls back to the last one: item 9 of 5 becomes item 4.
        next = act->uc_LoopItem < act->uc_ItemCount ? act->uc_LoopItem : act->uc_ItemCount - 1;
    }
    const ACT_tdst_ActionItem& item = ACT_pst_Items(act)[next];
    // An action that loops on a single item comes back to the same one, and the track call is told
    // so.
    const bool changes = next != a->uc_CurrentItem;
    ANI_SetChannelTracks(&p->st_Channels, object, item.apst_Tracks, 0, changes ? 0 : 1, 0);
    if (changes)
        a->uc_CurrentItem = static_cast<uint8_t>(next);
    ANI_SetShape(object, item.pst_ShapeTable);
    a->uc_RepeatsLeft = item.uc_Repeats;
    // In reverse the new item has to be entered at its end.
    if (backwards)
        ANI_GoToEndAll(&p->st_Channels);
    ApplyItemFlags(object, p, item);
    AI_ANISetBlendFrequency(&p->st_Channels, item.f_Frequency);
}
