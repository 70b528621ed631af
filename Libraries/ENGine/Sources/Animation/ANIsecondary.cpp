// The secondary player: an overlay action on the bones its animation names,
// faded in and out by its own transition table's blend bytes.
#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ANIprivate.h"
#include "ANIstruct.h"
#include "CVCRManager.h"
#include "Events/EVEtracks.h"
#include "OBJstruct.h"

namespace
{
// Null until the player has a channel array, so ANI_SetSecondaryAction, ANI_BuildBoneMask and
// ANI_SecondaryPlayer_Advance test the result before going on.
ANI_tdst_Channel* Channel0(const ANI_tdst_Player* p)
{
    return p->st_Channels.pst_Channels;
}

bool Ended(const ANI_tdst_Player* p)
{
    return p->uw_PlayFlags & ANI_C_Play_Ended;
}

// The recorder marks the change on the object's track when it records it.
void MarkKey(OBJ_tdst_GameObject* object)
{
    if (CVCRManager::IsRecording())
        CVCRManager::MarkObjectKey(object);
}
} // namespace

// One bit per bone in two 32-bit words, rebuilt from zero so bones of the previous overlay drop
// out. Bone 37 sets bit 5 of word 1 (37 >> 5 = 1, 37 & 31 = 5). Without a channel or track data
// the mask stays empty.
void ANI_BuildBoneMask(ANI_tdst_Player* p)
{
    ANI_tdst_Overlay& o = p->st_Overlay;
    o.aul_BoneMask[0] = o.aul_BoneMask[1] = 0;
    const ANI_tdst_Channel* c = Channel0(p);
    const EVE_tdst_ListTracksData* data = c ? c->st_Tracks.pst_Data.Get() : nullptr;
    const EVE_tdst_Track* tracks = data ? data->pst_AllTracks.Get() : nullptr;
    for (uint32_t i = 0; tracks && i < data->uw_NumTracks; ++i)
    {
        // Bones past 64 (and the root) are played but never masked.
        const uint32_t bone = tracks[i].uw_Gizmo;
        if (bone < 64)
            o.aul_BoneMask[bone >> 5] |= 1u << (bone & 31);
    }
}

// Starts an action's first item as the overlay, or switches the overlay off when the action has no
// items. An action outside the kit returns before anything is changed, so a running overlay goes
// on.
void ANI_SetSecondaryAction(ANI_tdst_Player* p, OBJ_tdst_GameObject* object, uint32_t action, int32_t force)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    if (!a || !p || !Channel0(p))
        return;
    // Bit 31 carries a force request inside the action number: 0x80000005 means action 5,
    // restarted even if it is already playing.
    if (action & 0x80000000u)
    {
        action &= 0x7FFFFFFFu;
        force = 1;
    }
    const bool active = a->uc_PlayerFlags & ANI_C_Player_Secondary;
    // Asking again for the running action does nothing, so a caller may repeat the request every
    // frame without restarting it.
    if (!force && action == p->uw_Action && !Ended(p) && active)
        return;
    const ACT_tdst_ActionKit* kit = a->pst_ActionKit;
    if (!kit || action >= kit->uw_ActionCount)
        return;
    p->uw_Action = static_cast<uint16_t>(action);
    const ACT_tdst_Action* act = ACT_pst_GetAction(kit, action);
    if (!act || act->uc_ItemCount == 0)
    {
        a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Secondary);
        MarkKey(object);
        return;
    }
    const ACT_tdst_ActionItem& item = ACT_pst_Items(act)[0];
    // The flag relies on the state sampled before this call changed it: an overlay that replaces
    // another fades in by the Frozen rule of ANI_UpdateSecondaryWeight.
    p->uc_BlendFlags = active ? ANI_C_Blend_Frozen : 0;
    ANI_SetChannelTracks(&p->st_Channels, object, item.apst_Tracks, 1, 0, 0);
    // Must follow ANI_SetChannelTracks, because the mask is read from the tracks now held by the
    // first channel.
    ANI_BuildBoneMask(p);
    p->uw_BlendProgress = 0;
    const ACT_tdst_Transition* in = ACT_FindTransition(kit, action, 0, ACT_C_Key_BlendIn);
    const ACT_tdst_Transition* out = ACT_FindTransition(kit, action, 0, ACT_C_Key_BlendOut);
    p->st_Overlay.uc_BlendIn = in ? in->uc_Blend : 0;
    p->st_Overlay.uc_BlendOut = out ? out->uc_Blend : 0;
    a->uc_PlayerFlags |= ANI_C_Player_Secondary;
    p->uc_Item = 0;
    p->st_Overlay.uc_OverlayRepeats = item.uc_Repeats;
    // Only the root mode bits are taken from the item. Ended is cleared, or
    // ANI_SecondaryPlayer_Advance would not play the new action; the other play flags survive.
    p->uw_PlayFlags = static_cast<uint16_t>((p->uw_PlayFlags & ~(ANI_C_Play_RootModeMask | ANI_C_Play_Ended)) |
                                            (item.uc_ItemFlags & ANI_C_Play_RootModeMask));
    AI_ANISetBlendFrequency(&p->st_Channels, item.f_Frequency);
    if (!ANI_IsBlendRunning(a))
        ANI_UpdateObjectNow(object);
    MarkKey(object);
}

int32_t ANI_IsSecondaryRunning(const ANI_tdst_Anim* a)
{
    return a && (a->uc_PlayerFlags & ANI_C_Player_Secondary) && ANI_pst_Player(a->pst_SecondaryPlayer) ? 1 : 0;
}

// Only the object's flag is cleared; the player keeps its action and channels. The same action can
// still be started afterwards, because the early return in ANI_SetSecondaryAction needs that flag.
void ANI_StopSecondaryAction(OBJ_tdst_GameObject* object)
{
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(object))
        a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Secondary);
    MarkKey(object);
}

// Derives the overlay's weight from its place in the item: fade in, full weight, fade out, and 0
// outside the item. Times are converted from channel units and looked at one frame ahead.
void ANI_UpdateSecondaryWeight(ANI_tdst_Player* p)
{
    ANI_tdst_Overlay& o = p->st_Overlay;
    const ANI_tdst_Channel* c = Channel0(p);
    float position = 0.0f;
    float total = 0.0f;
    ANI_GetChannelTimes(c, &position, &total);
    // A channel speed of 0 gives a factor of 0 instead of a division by zero; t is then just the
    // frame time and the length 0.
    const float toReal = c->f_Speed != 0.0f ? ANI_C_Frequency / c->f_Speed : 0.0f;
    const float dt = EVE_gf_FrameTime;
    const float t = position * toReal + dt;
    const float length = total * toReal;
    if (t <= 0.0f)
    {
        o.f_OverlayWeight = 0.0f;
        return;
    }
    const float in = ANI_f_BlendLength(o.uc_BlendIn);
    if (t < in)
    {
        if (p->uc_BlendFlags & ANI_C_Blend_Frozen)
        {
            // Carries on from the weight the previous overlay left.
            const float d = in - t + dt;
            // The weight is this frame's share of the fade time still left. With a fade of 0.4 and
            // frames of 0.1, t = 0.1, 0.2 and 0.3 give 0.25, 0.33 and 0.5.
            o.f_OverlayWeight = d > 0.0f ? dt / d : 1.0f;
        }
        else
            o.f_OverlayWeight =
                ANI_ApplyEase(t / in, o.uc_BlendIn & ACT_C_Blend_EaseIn, o.uc_BlendIn & ACT_C_Blend_EaseOut);
        return;
    }
    const float r = length - t;
    if (r <= 0.0f)
    {
        o.f_OverlayWeight = 0.0f;
        return;
    }
    const float outLength = ANI_f_BlendLength(o.uc_BlendOut);
    if (r < outLength)
    {
        // The ratio falls from 1 to 0 as the item runs out, so the curve is walked backwards and
        // the two ease flags swap places.
        o.f_OverlayWeight =
            ANI_ApplyEase(r / outLength, o.uc_BlendOut & ACT_C_Blend_EaseOut, o.uc_BlendOut & ACT_C_Blend_EaseIn);
        return;
    }
    o.f_OverlayWeight = 1.0f;
    p->uc_BlendFlags &= static_cast<uint8_t>(~ANI_C_Blend_Frozen);
}

void ANI_SecondaryPlayer_Advance(ANI_tdst_Player* p, OBJ_tdst_GameObject* object, ANI_tdst_Anim* a)
{
    ANI_tdst_Channel* c = Channel0(p);
    if (!c || !ANI_b_ChannelUsed(c))
        return;
    if (p->st_Overlay.f_OverlayWeight <= 0.0f)
        ANI_SetBoneMask(p->st_Overlay.aul_BoneMask);
    // Both globals are put back after the loop, so whatever playback does to them does not reach
    // the code that runs next.
    const float frame = EVE_gf_FrameTime;
    const int32_t localKeys = EVE_gi_LocalKeys;
    EVE_gi_LocalKeys = 0;
    float remaining = frame;
    while (remaining != 0.0f && !Ended(p))
    {
        ANI_tdst_StepContext ctx{object, a, p, remaining, 0.0f, 0};
        // The overlay plays its item once: an end stops it.
        const uint8_t deferred = a->uc_DeferredStart;
        // Held at 0 only during the overlay's playback, then restored, so the object's own
        // deferred start is kept.
        a->uc_DeferredStart = 0;
        const bool ended = ANI_PlayChannels(&p->st_Channels, &ctx);
        a->uc_DeferredStart = deferred;
        if (!ended)
            break;
        // This also makes the loop condition fail, so playback stops here even if part of the
        // frame is left.
        p->uw_PlayFlags |= ANI_C_Play_Ended;
        remaining = ctx.f_Unconsumed;
    }
    EVE_gf_FrameTime = frame;
    EVE_gi_LocalKeys = localKeys;
    ANI_ClearBoneMask();
    if (Ended(p))
    {
        a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Secondary);
        MarkKey(object);
    }
}
