// Secondary action and blend-channel built-ins: the overlay player that runs
// an action of the kit on top of the current one, and the weights and keep
// bits of the current player's blend channels.
#include "AIfunctions.h"
#include "AIfunctions_act.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "ANIchannels.h"
#include "ANIplay.h"
#include "ANIstruct.h"
#include "OBJstruct.h"

namespace
{
// Gives scripts control of the overlay player and of the current player's blend channels. Channel
// built-ins go from the object to its record, to player 0 and to that player's channel block,
// while secondary built-ins mostly go through RunningSecondary, so a stopped overlay looks the
// same as a missing one. Readers return a neutral value when a link is missing, and writers then
// do nothing.
ANI_tdst_Anim* AnimOf(const OBJ_tdst_GameObject* o)
{
    return o ? OBJ_pst_GetAnim(o) : nullptr;
}

ANI_tdst_ChannelSet* ChannelsOf(const OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    ANI_tdst_Player* p = a ? ANI_pst_Player(a->apst_Players[0]) : nullptr;
    return p && p->st_Channels.pst_Channels ? &p->st_Channels : nullptr;
}

// Channel n (its low byte) of the current player's block, or none.
ANI_tdst_Channel* ChannelOf(const OBJ_tdst_GameObject* o, int32_t n)
{
    ANI_tdst_ChannelSet* set = ChannelsOf(o);
    // Only the low byte counts: 257 means channel 1, and -1 means 255, which the count check then
    // refuses for a block of one or eight.
    const uint32_t index = static_cast<uint32_t>(n) & 0xFF;
    if (!set || index >= ANI_GetChannelCount(set))
        return nullptr;
    return set->pst_Channels.Get() + index;
}

// The secondary player while it runs, or none.
ANI_tdst_Player* RunningSecondary(const OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    // The record is dereferenced only after ANI_IsSecondaryRunning has said yes, so this relies on
    // that function answering no for a null record.
    return ANI_IsSecondaryRunning(a) ? ANI_pst_Player(a->pst_SecondaryPlayer) : nullptr;
}

// Item 0 of the running secondary player's action, or none.
const ACT_tdst_ActionItem* SecondaryItem(const OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Player* p = RunningSecondary(o);
    // AnimOf(o) needs no check of its own here: a non-null player was reached through that same
    // record.
    const ACT_tdst_Action* action = p ? ACT_pst_GetAction(AnimOf(o)->pst_ActionKit, p->uw_Action) : nullptr;
    return action && action->uc_ItemCount ? ACT_pst_Items(action) : nullptr;
}

int32_t AI_ACTGetChannelDropKeep(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Channel* c = ChannelOf(o, n);
    // The inverse of the keep bit. A missing channel also gives 0, so 0 alone does not prove that
    // the channel is kept.
    return c && !(c->uw_ChannelFlags & ANI_C_Channel_KeepOnRestart) ? 1 : 0;
}

int32_t AI_ACTGetBlendMode(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Channel* c = ChannelOf(o, 0);
    // Channel 0 stands for the whole mode, and the result is the raw flag bit rather than 1.
    return c ? (c->uw_ChannelFlags & ANI_C_Channel_Accumulated) : 0;
}

int32_t AI_ACTGetSecondaryItem(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Player* p = RunningSecondary(o);
    return p ? p->uc_Item : -1;
}

int32_t AI_ACTGetSecondaryItemFlags(OBJ_tdst_GameObject* o)
{
    const ACT_tdst_ActionItem* item = SecondaryItem(o);
    return item ? item->uc_CustomBits : 0;
}

int32_t AI_ACTTestSecondaryItemFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    return mask & AI_ACTGetSecondaryItemFlags(o);
}

int32_t AI_ACTGetSecondaryItemFlagWord(OBJ_tdst_GameObject* o)
{
    const ACT_tdst_ActionItem* item = SecondaryItem(o);
    return item ? item->uw_CustomFlags : 0;
}

int32_t AI_ACTTestSecondaryItemFlagWord(OBJ_tdst_GameObject* o, int32_t mask)
{
    return mask & AI_ACTGetSecondaryItemFlagWord(o);
}
} // namespace

int32_t AI_ACTIsMultiChannel(OBJ_tdst_GameObject* o)
{
    return ANI_GetChannelCount(ChannelsOf(o)) == 8 ? 1 : 0;
}

int32_t AI_ACTIsChannelUsed(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Channel* c = ChannelOf(o, n);
    return c && ANI_b_ChannelUsed(c) ? 1 : 0;
}

void AI_ACTResetChannels(OBJ_tdst_GameObject* o)
{
    if (ANI_tdst_ChannelSet* set = ChannelsOf(o))
        ANI_ResetChannelSet(set);
}

void AI_ACTSetChannelWeight(OBJ_tdst_GameObject* o, int32_t n, float weight)
{
    ANI_tdst_ChannelSet* set = ChannelsOf(o);
    if (!set)
        return;
    // Clamped before it is stored: 1.7 becomes 1 and -0.2 becomes 0.
    weight = weight < 0.0f ? 0.0f : weight > 1.0f ? 1.0f : weight;
    ANI_SetChannelWeight(set, static_cast<uint32_t>(n) & 0xFF, weight);
}

float AI_ACTGetChannelWeight(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Channel* c = ChannelOf(o, n);
    return c ? c->f_Weight : 0.0f;
}

void AI_ACTSetChannelFlags(OBJ_tdst_GameObject* o, int32_t n, int32_t keepWeight, int32_t dropAtNextAction)
{
    ANI_tdst_Channel* c = ChannelOf(o, n);
    if (!c)
        return;
    // Both bits are cleared first, so each call decides both and leaves the other flags alone. The
    // second argument works in reverse: keepWeight 1 with dropAtNextAction 0 sets both bits, while
    // 0 with 1 leaves both clear.
    uint16_t flags = c->uw_ChannelFlags & static_cast<uint16_t>(~(ANI_C_Channel_KeepWeight | ANI_C_Channel_KeepOnRestart));
    if (keepWeight)
        flags |= ANI_C_Channel_KeepWeight;
    if (!dropAtNextAction)
        flags |= ANI_C_Channel_KeepOnRestart;
    c->uw_ChannelFlags = flags;
}

int32_t AI_ACTGetChannelKeepWeight(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Channel* c = ChannelOf(o, n);
    return c ? (c->uw_ChannelFlags & ANI_C_Channel_KeepWeight) : 0;
}

void AI_ACTUpdatePoseNow(OBJ_tdst_GameObject* o)
{
    if (AnimOf(o))
        ANI_UpdateObjectNow(o);
}

void AI_ACTSetBlendMode(OBJ_tdst_GameObject* o, int32_t on)
{
    ANI_tdst_Channel* c = ChannelOf(o, 0);
    if (!c)
        return;
    if (on)
        c->uw_ChannelFlags |= ANI_C_Channel_Accumulated;
    else
        c->uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Accumulated);
}

int32_t AI_ACTGetSecondaryAction(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Player* p = RunningSecondary(o);
    // Action numbers are unsigned, so -1 cannot be mistaken for one.
    return p ? p->uw_Action : -1;
}

void AI_ACTSetSecondaryAction(OBJ_tdst_GameObject* o, int32_t action)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    // Takes the player straight from the record instead of through RunningSecondary, because a
    // start must also work while the overlay is stopped.
    if (ANI_tdst_Player* p = a ? ANI_pst_Player(a->pst_SecondaryPlayer) : nullptr)
        ANI_SetSecondaryAction(p, o, static_cast<uint32_t>(action), 0);
}

int32_t AI_ACTIsSecondaryStopped(OBJ_tdst_GameObject* o)
{
    // An object without a record or secondary player counts as stopped too.
    return RunningSecondary(o) ? 0 : 1;
}

void AI_ACTStopSecondaryAction(OBJ_tdst_GameObject* o, int32_t)
{
    if (RunningSecondary(o))
        ANI_StopSecondaryAction(o);
}

AI_FUNCTIONS_ACTCHANNELS(AI_DEFINE_EVALUATOR, AI_NO_ROW)
