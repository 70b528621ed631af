// The animation states the rewind recorder samples and plays back: the
// action being played (kind 1), the current player (kind 2), the blend
// weights (kind 7) and the secondary action (kind 8).
#include "ANImain.h"

#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANIplay.h"
#include "ANIprivate.h"
#include "ANIstruct.h"
#include "CVCRManager.h"
#include "Events/EVEtracks.h"
#include "OBJstruct.h"

#include <cstring>

namespace
{
// Capture and restore both switch on these values, and a kind outside the list is ignored by both.
enum : uint16_t
{
    KindAction = 1,
    KindPlayer = 2,
    KindBlend = 7,
    KindSecondary = 8,
};

struct ActionSample
{
    int32_t l_Action; // -1: none
    uint16_t uw_Item;
    uint16_t uw_Repeats;
    int16_t w_NextAction;
    uint16_t uw_Spare;
    float f_Frequency;
};
// Samples are copied as raw bytes in both directions, so this size is part of the recorded layout:
// a field added or widened has to change capture and restore together.
static_assert(sizeof(ActionSample) == 16);

struct PlayerSample
{
    uint16_t uw_PlayFlags;
    uint8_t uc_BlendFlags;
    uint8_t uc_BlendMode;
    uint8_t uc_BlendByte;
    // Taken from the object's animation record, unlike the fields around it, which come from the
    // player; only its low four bits are put back.
    uint8_t uc_PlayerFlags;
    uint16_t uw_BlendProgress;
    uint16_t uw_Action;
    uint8_t uc_Item;
    uint8_t uc_Spare;
    float f_CatchUpTime;
    float f_BlendFactor;
    float f_Time; // channel 0's position, seconds
};
static_assert(sizeof(PlayerSample) == 24);

struct BlendSample
{
    float af_Weights[7]; // channels 1 to 7
    // Counts channel 0 as well, so 3 means two stored weights; 0 means there was no player or no
    // channels.
    uint32_t ul_Count;
};
static_assert(sizeof(BlendSample) == 32);

template <class T> bool Fits(uint32_t size)
{
    return size >= sizeof(T);
}

// Copies the bytes out instead of casting the pointer, because a byte buffer promises no alignment
// for T.
template <class T> T Read(const uint8_t* values)
{
    T v;
    std::memcpy(&v, values, sizeof v);
    return v;
}

float PlaybackSpeed()
{
    // The result is used as a divisor, so a speed of zero is replaced by 1.
    return CVCRManager::m_f_RewindSpeed != 0.0f ? CVCRManager::m_f_RewindSpeed : 1.0f;
}

// Length in seconds of the item's first track list: 30 frames at frequency 60 give 0.5. A result
// of 0 means no usable length, which stops the walk in RestoreAction.
float ItemLength(const ACT_tdst_ActionItem& item)
{
    const EVE_tdst_ListTracksData* data = item.apst_Tracks[0];
    if (!data || item.f_Frequency <= 0.0f)
        return 0.0f;
    return static_cast<float>(EVE_GetTrackDurationFrames(data, 0)) / item.f_Frequency;
}

// The action again, and the item and time that `time` seconds into it fall on.
void RestoreAction(OBJ_tdst_GameObject* o, ANI_tdst_Anim* a, const ActionSample& s, float time)
{
    if (s.l_Action < 0)
        return;
    ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]);
    // Without an action kit or a player the action can't be set again, so the object just advances
    // by the current frame time.
    if (!a->pst_ActionKit || !p)
    {
        ANI_AdvanceObject(o, a, EVE_gf_FrameTime, nullptr);
        return;
    }
    // The switch is global, so it is off only around ACT_SetAction and gets its former value back
    // straight after.
    const int32_t transitions = ACT_gi_TransitionsOn;
    ACT_gi_TransitionsOn = 0;
    ACT_SetAction(o, static_cast<uint32_t>(s.l_Action), 0, nullptr);
    ACT_gi_TransitionsOn = transitions;
    // Fetched again because setting the action may have changed the player in the slot.
    p = ANI_pst_Player(a->apst_Players[0]);
    const ACT_tdst_Action* act = a->pst_CurrentAction;
    if (!p || !act || act->uc_ItemCount == 0)
        return;
    // Takes whole item lengths off the time until the rest falls inside an item. With lengths 0.5
    // and 1.0, loop item 1 and time 2.7, the rest goes 2.2, 1.2, 0.2 and the walk ends 0.2 s into
    // item 1.
    uint32_t item = 0;
    // Each item at most once round the loop: an item without length stops the walk.
    for (uint32_t steps = 0; steps < 2u * act->uc_ItemCount; ++steps)
    {
        const float length = ItemLength(ACT_pst_Items(act)[item]);
        if (length <= 0.0f || time < length)
            break;
        time -= length;
        if (item + 1u < act->uc_ItemCount)
            ++item;
        else if (act->uc_LoopItem != ACT_C_NoLoop)
            item = act->uc_LoopItem < act->uc_ItemCount ? act->uc_LoopItem : act->uc_ItemCount - 1u;
        else
        {
            // The last item of an action that doesn't loop is held at its end, however far past it
            // the time lies.
            time = length;
            break;
        }
    }
    const ACT_tdst_ActionItem& it = ACT_pst_Items(act)[item];
    // The tracks are replaced only when the walk ended on another item than the current one; the
    // stored index must follow them.
    if (item != a->uc_CurrentItem)
    {
        ANI_SetChannelTracks(&p->st_Channels, o, it.apst_Tracks, 0, 1, 0);
        a->uc_CurrentItem = static_cast<uint8_t>(item);
    }
    AI_ANISetBlendFrequency(&p->st_Channels, s.f_Frequency);
    // Turns real seconds into track time, which counts frames of 1/60 s: 1.0 s into an item of
    // frequency 30 is 30 frames, so 0.5.
    AI_ACTSetPlayerTime(p, time * it.f_Frequency / ANI_C_Frequency);
}
} // namespace

uint32_t ANI_ul_RecordedExtraBytes(const OBJ_tdst_GameObject*, uint16_t)
{
    // The player's blend state is in its own words: no buffer follows them.
    return 0;
}

// Writes the current state as one sample of the given kind. A buffer smaller than the sample is
// left untouched.
void ANI_CaptureRecorded(OBJ_tdst_GameObject* o, uint16_t kind, uint8_t* values, uint32_t size)
{
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    const ANI_tdst_Player* p = a ? ANI_pst_Player(a->apst_Players[0]) : nullptr;
    switch (kind)
    {
    case KindAction:
        if (Fits<ActionSample>(size))
        {
            // Written even when nothing plays: the action of -1 makes RestoreAction return without
            // touching the object.
            ActionSample s{-1, 0, 0, -1, 0, -1.0f};
            if (a && a->uw_CurrentAction != ANI_C_NoAction)
                s = {a->uw_CurrentAction,
                     a->uc_CurrentItem,
                     a->uc_RepeatsLeft,
                     static_cast<int16_t>(a->uw_NextAction),
                     0,
                     p ? p->st_Channels.f_Frequency : 0.0f};
            std::memcpy(values, &s, sizeof s);
        }
        break;
    case KindPlayer:
        // Without a player nothing is written and the buffer keeps its contents. A player implies
        // a record, so `a` needs no check of its own here.
        if (Fits<PlayerSample>(size) && p)
        {
            float position = 0.0f;
            float total = 0.0f;
            ANI_GetChannelTimes(p->st_Channels.pst_Channels, &position, &total);
            const PlayerSample s{p->uw_PlayFlags,  p->uc_BlendFlags,  p->uc_BlendMode,
                                 p->uc_BlendByte,  a->uc_PlayerFlags, p->uw_BlendProgress,
                                 p->uw_Action,     p->uc_Item,        0,
                                 p->f_CatchUpTime, p->f_BlendFactor,  position};
            std::memcpy(values, &s, sizeof s);
        }
        break;
    case KindBlend:
        if (Fits<BlendSample>(size))
        {
            BlendSample s{};
            const uint32_t n = p ? ANI_GetChannelCount(&p->st_Channels) : 0;
            s.ul_Count = n;
            for (uint32_t i = 1; i < n; ++i)
                s.af_Weights[i - 1] = p->st_Channels.pst_Channels.Get()[i].f_Weight;
            std::memcpy(values, &s, sizeof s);
        }
        break;
    case KindSecondary:
        if (Fits<int32_t>(size))
        {
            const ANI_tdst_Player* s = a ? a->pst_SecondaryPlayer.Get() : nullptr;
            // The secondary player can exist without running, so the flag decides whether its
            // action or -1 is recorded.
            const int32_t id = s && (a->uc_PlayerFlags & ANI_C_Player_Secondary) ? s->uw_Action : -1;
            std::memcpy(values, &id, sizeof id);
        }
        break;
    default:
        break;
    }
}

// Applies one sample, `t` being the time since it and `d` the span to the next one; only the blend
// weights read `next`. No size is passed, so the buffers must hold full samples of the kind.
void ANI_RestoreRecorded(OBJ_tdst_GameObject* o, uint16_t kind, const uint8_t* values, const uint8_t* next, float t,
                         float d)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!a)
        return;
    ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]);
    switch (kind)
    {
    case KindAction:
        RestoreAction(o, a, Read<ActionSample>(values), t / PlaybackSpeed());
        break;
    case KindPlayer:
        if (p)
        {
            const PlayerSample s = Read<PlayerSample>(values);
            p->uw_PlayFlags = s.uw_PlayFlags;
            p->uc_BlendFlags = s.uc_BlendFlags;
            p->uc_BlendMode = s.uc_BlendMode;
            p->uc_BlendByte = s.uc_BlendByte;
            p->uw_BlendProgress = s.uw_BlendProgress;
            p->uw_Action = s.uw_Action;
            p->uc_Item = s.uc_Item;
            p->f_CatchUpTime = s.f_CatchUpTime;
            p->f_BlendFactor = s.f_BlendFactor;
            // The upper bits stay as they are, because the secondary player's running flag (0x10)
            // is handled by its own kind: 0x12 now and 0x05 in the sample give 0x15.
            a->uc_PlayerFlags = static_cast<uint8_t>((a->uc_PlayerFlags & ~0x0F) | (s.uc_PlayerFlags & 0x0F));
            AI_ACTSetPlayerTime(p, s.f_Time);
        }
        break;
    case KindBlend:
        if (p)
        {
            const BlendSample here = Read<BlendSample>(values);
            const BlendSample there = Read<BlendSample>(next);
            // Share of the earlier sample: with d = 0.5 and t = 0.125 it is 0.75, so weights 1.0
            // and 0.2 blend to 0.8. A span of zero takes the later sample alone.
            const float f = d > 0.0f ? (d - t) / d : 0.0f;
            const uint32_t n =
                ANI_GetChannelCount(&p->st_Channels) < here.ul_Count ? ANI_GetChannelCount(&p->st_Channels) : here.ul_Count;
            // Channel 0 has no recorded weight, and the limit of 8 keeps the index within the
            // seven stored ones.
            for (uint32_t i = 1; i < n && i < 8; ++i)
                ANI_SetChannelWeight(&p->st_Channels, i,
                                     f * here.af_Weights[i - 1] + (1.0f - f) * there.af_Weights[i - 1]);
        }
        break;
    case KindSecondary:
    {
        const int32_t id = Read<int32_t>(values);
        ANI_tdst_Player* s = a->pst_SecondaryPlayer;
        // A negative id means no overlay was running at the sample, so one running now is stopped.
        if (id < 0 || !s)
        {
            ANI_StopSecondaryAction(o);
            break;
        }
        ANI_SetSecondaryAction(s, o, static_cast<uint32_t>(id), 0);
        // Checked after the action is set, so the time is applied only if the overlay really runs
        // and has channels. With t = 1.0, speed 2 and frequency 30 the player is put at 0.25.
        if ((a->uc_PlayerFlags & ANI_C_Player_Secondary) && s->st_Channels.pst_Channels)
            AI_ACTSetPlayerTime(s, t / PlaybackSpeed() * s->st_Channels.f_Frequency / ANI_C_Frequency);
        break;
    }
    default:
        break;
    }
}
