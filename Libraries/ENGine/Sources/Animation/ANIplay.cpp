// The frame step of animated objects: the player loop, live and frozen
// blends between players, root motion and the pose pass.
#include "ANIplay.h"

#include "ACTmain.h"
#include "AIobject.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIprivate.h"
#include "ANIskeleton.h"
#include "DYNmain.h"
#include "DYNstruct.h"
#include "ENGloop.h"
#include "CVCRManager.h"
#include "Events/EVEtracks.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"
#include "Math/MATHvector.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "WORlists.h"
#include "WORskeleton.h"
#include "WORstruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Upper limit of the frequency SetRootVelocity hands out; steps shorter than 1/255 s run into it.
constexpr float RootModeCap = 255.0f;
// Bounds the passes of the item loop in ANI_PlayPlayer, and so the items a player can run through
// in one call.
constexpr uint32_t MaxItemsAFrame = 256;
constexpr uint32_t PoseBones = ANI_C_MaxBones;

// One bit per bone for bones 0 to 63: bone 35 is bit 3 of word 1. ANI_PlayPlayer sets it for the
// length of its play and MaskTracks reads it at each channel play, so a mask left behind would
// also silence tracks of the next object.
uint32_t s_aul_BoneMask[2] = {0, 0};

ANI_tdst_Channel* Channel0(const ANI_tdst_Player* p)
{
    return p->st_Channels.pst_Channels;
}

// Scales the progress of blends, live and frozen. The current player's own step does not go
// through it. Objects without the extended block count as 1.
float TimeFactor(const OBJ_tdst_GameObject* o)
{
    return o->pst_Extended ? o->pst_Extended->f_TimeFactor : 1.0f;
}

// True also guarantees that the hierarchy exists, which is why callers then dereference
// OBJ_pst_GetHierarchy(o) without a test of their own.
bool HasFather(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h && h->pst_Father;
}

// The masked bits are compared as they stand. In ANI_AdvanceObject mode 2 takes its frequency from
// the object's velocity, mode 6 has its root motion taken back, and mode 0 turns root motion into
// speed when the object has dynamics.
uint32_t RootMode(const ANI_tdst_Player* p)
{
    return p->uw_PlayFlags & ANI_C_Play_RootModeMask;
}

// The tracks of the data whose bone is masked, as the event-track player's
// disabled tracks.
void MaskTracks(const EVE_tdst_ListTracksData* data)
{
    // Cleared before the early return, so a play without a mask does not inherit the tracks
    // disabled by an earlier one.
    EVE_gaul_DisabledTracks[0] = EVE_gaul_DisabledTracks[1] = 0;
    if (!(s_aul_BoneMask[0] | s_aul_BoneMask[1]) || !data)
        return;
    const EVE_tdst_Track* tracks = data->pst_AllTracks;
    for (uint32_t i = 0; tracks && i < data->uw_NumTracks && i < 64; ++i)
    {
        // The mask goes by bone, the disabled words by track index: if track 40 moves a masked
        // bone, bit 8 of word 1 is set. Tracks from 64 on and bones from 64 on have no bit and
        // stay enabled.
        const uint32_t bone = tracks[i].uw_Gizmo;
        if (bone < 64 && (s_aul_BoneMask[bone >> 5] & (1u << (bone & 31))))
            EVE_gaul_DisabledTracks[i >> 5] |= 1u << (i & 31);
    }
}

// The evaluation context the animation changes around a play.
struct SavedContext
{
    // The values are taken by the member initializers, so the object must be declared before the
    // first change to the context. The destructor puts them back on every way out, early returns
    // included.
    float f_FrameTime = EVE_gf_FrameTime;
    uint32_t aul_Disabled[2] = {EVE_gaul_DisabledTracks[0], EVE_gaul_DisabledTracks[1]};
    int32_t i_LocalKeys = EVE_gi_LocalKeys;
    int32_t i_ScriptsOff = EVE_gi_AnimScriptsOff;
    ~SavedContext()
    {
        EVE_gf_FrameTime = f_FrameTime;
        EVE_gaul_DisabledTracks[0] = aul_Disabled[0];
        EVE_gaul_DisabledTracks[1] = aul_Disabled[1];
        EVE_gi_LocalKeys = i_LocalKeys;
        EVE_gi_AnimScriptsOff = i_ScriptsOff;
    }
};

// Plays a player against its own reference: the player's matrix stands in
// for the object's additional matrix for the length of the play.
struct ReferenceSwap
{
    OBJ_tdst_GameObject* pst_Object = nullptr;
    MATH_tdst_Matrix* pst_Player = nullptr;
    MATH_tdst_Matrix st_Kept{};
    ReferenceSwap(OBJ_tdst_GameObject* o, MATH_tdst_Matrix* reference)
    {
        MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(o);
        // Without a reference or an additional matrix pst_Object stays null, and the destructor
        // then leaves both matrices alone.
        if (!reference || !extra)
            return;
        pst_Object = o;
        pst_Player = reference;
        MTX_Copy(&st_Kept, extra);
        MTX_Copy(extra, reference);
    }
    ~ReferenceSwap()
    {
        if (!pst_Object)
            return;
        MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(pst_Object);
        // The order matters: what the play did to the additional matrix is first saved as the
        // player's reference, then the object's own is put back. Reversed, the player would
        // receive the object's reference and lose its own progress.
        MTX_Copy(pst_Player, extra);
        MTX_Copy(extra, &st_Kept);
    }
};

// One channel for `time` seconds of the player: the event-track player
// advances it by time x speed / 60.
// The channel whose animation plays now, for the scripts its events run.
const ANI_tdst_Channel* s_pst_Evaluated = nullptr;

bool ANI_PlayChannel(OBJ_tdst_GameObject* o, ANI_tdst_Channel* c, float time, float* unconsumed)
{
    // Taken before the frame time, the script switch and the disabled tracks are changed below;
    // all of them are back when this returns, whatever the event-track player did.
    const SavedContext saved;
    // A play can start inside another one, when an event runs a script that plays. The outer
    // channel is therefore kept and put back instead of null.
    const ANI_tdst_Channel* const outer = s_pst_Evaluated;
    s_pst_Evaluated = c;
    struct Restore
    {
        const ANI_tdst_Channel* p;
        ~Restore() { s_pst_Evaluated = p; }
    } restore{outer};
    // At speed 30 a player step of 0.02 s becomes 0.02 x 30 / 60 = 0.01 of track time.
    EVE_gf_FrameTime = time * c->f_Speed / ANI_C_Frequency;
    EVE_gi_AnimScriptsOff = (c->uw_ChannelFlags & ANI_C_Channel_NotDominant) ? 1 : 0;
    MaskTracks(c->st_Tracks.pst_Data);
    float left = 0.0f;
    // The remainder counts only when the tracks ended; callers can rely on 0 for a channel that is
    // still running.
    const bool ended = EVE_PlayListTracks(o, &c->st_Tracks, &left);
    *unconsumed = ended ? left : 0.0f;
    return ended;
}

// Seconds of the player from time the channel's event-track player did not use.
float ToPlayerTime(const ANI_tdst_Channel* c, float unconsumed)
{
    // The inverse of the scaling in ANI_PlayChannel: 0.01 of track time left at speed 30 is 0.02 s
    // of the player. A channel at speed 0 has no such inverse and reports nothing left.
    return c->f_Speed != 0.0f ? unconsumed * ANI_C_Frequency / c->f_Speed : 0.0f;
}

// The root tracks: track 0, and track 1 when it drives the root too (a
// bone's track 1 plays).
uint16_t RootTrackCount(const EVE_tdst_ListTracksData* data)
{
    // Gives at least 1, even for data without tracks, so callers clamp the result against the real
    // track or state count.
    return (data->uw_NumTracks > 1 && data->pst_AllTracks.Get()[1].uw_Gizmo == EVE_C_NoBone) ? 2 : 1;
}

// Root tracks only: the data's track count is lowered for the play.
bool ANI_PlayRootTracks(OBJ_tdst_GameObject* o, ANI_tdst_Channel* c, float time, float* unconsumed)
{
    // The lowered count sits in the track data itself, not in the channel, so it must be back
    // before anything else reads that data: no early return may come between the two assignments.
    // The data pointer is used untested; pass channels that have tracks.
    EVE_tdst_ListTracksData* data = c->st_Tracks.pst_Data;
    const uint16_t count = data->uw_NumTracks;
    const uint16_t roots = RootTrackCount(data);
    data->uw_NumTracks = count < roots ? count : roots;
    const bool ended = ANI_PlayChannel(o, c, time, unconsumed);
    data->uw_NumTracks = count;
    return ended;
}

// Bone tracks only: the root tracks stop playing for the play, and no
// reference is taken.
bool ANI_PlayBonesOnly(OBJ_tdst_GameObject* o, ANI_tdst_Channel* c, float time, float* unconsumed)
{
    EVE_tdst_TrackState* states = c->st_Tracks.pst_States;
    uint32_t n = RootTrackCount(c->st_Tracks.pst_Data);
    if (n > c->st_Tracks.uw_NumStates)
        n = c->st_Tracks.uw_NumStates;
    // Two entries are enough because RootTrackCount returns 1 or 2. Just the playing bit is
    // remembered and later ORed back, so a root track that was already stopped stays stopped and
    // other flag changes made by the play survive.
    uint16_t kept[2] = {0, 0};
    for (uint32_t i = 0; i < n; ++i)
    {
        kept[i] = states[i].uw_Flags & EVE_C_StateFlag_Playing;
        states[i].uw_Flags &= static_cast<uint16_t>(~EVE_C_StateFlag_Playing);
    }
    // ANI_PlayChannel restores the value it finds on entry, which is the 0 set here, so the
    // caller's value has to be put back by this function.
    const int32_t localKeys = EVE_gi_LocalKeys;
    EVE_gi_LocalKeys = 0;
    const bool ended = ANI_PlayChannel(o, c, time, unconsumed);
    EVE_gi_LocalKeys = localKeys;
    for (uint32_t i = 0; i < n; ++i)
        states[i].uw_Flags |= kept[i];
    return ended;
}

GRP_tdst_Group* Skeleton(const ANI_tdst_Anim* a)
{
    return a->pst_Skeleton;
}

// Each bone's matrix: its local matrix under a father, else its global one.
MATH_tdst_Matrix* BoneMatrix(OBJ_tdst_GameObject* bone)
{
    return ANI_pst_ObjectMatrix(bone);
}

// The clamp keeps member indices inside the pose buffers. CapturePose and ANI_BlendSkeletonPose
// both use this count, so entry i of a pose belongs to group member i in both.
uint32_t BoneCount(const ANI_tdst_Anim* a)
{
    const uint32_t n = GRP_MemberCount(Skeleton(a));
    return n < PoseBones ? n : PoseBones;
}

// Entries of empty group places are left unwritten. ANI_BlendSkeletonPose skips the same places,
// so they are not read there.
void CapturePose(const ANI_tdst_Anim* a, MATH_tdst_Matrix* pose)
{
    const GRP_tdst_Group* skeleton = Skeleton(a);
    const uint32_t count = BoneCount(a);
    for (uint32_t i = 0; i < count; ++i)
        if (OBJ_tdst_GameObject* bone = GRP_GetMember(skeleton, i))
            MTX_Copy(pose + i, BoneMatrix(bone));
}

// Blends every bone (bones without hierarchy skipped) with its kept matrix.
void ANI_BlendSkeletonPose(const ANI_tdst_Anim* a, MATH_tdst_Matrix* kept, float factor, bool blend)
{
    // Without blend the bones are copied into kept and stay as they are; with blend the result
    // goes to the bones and to kept. A run of calls over several channels thus accumulates in kept
    // while the skeleton shows the latest result.
    const GRP_tdst_Group* skeleton = Skeleton(a);
    const uint32_t count = BoneCount(a);
    for (uint32_t i = 0; i < count; ++i)
    {
        OBJ_tdst_GameObject* bone = GRP_GetMember(skeleton, i);
        if (bone && OBJ_pst_GetHierarchy(bone))
            ANI_BlendMatrix(BoneMatrix(bone), kept + i, factor, blend);
    }
}

void SetRootVelocity(float* frequency, const MATH_tdst_Vector* velocity, float step)
{
    // The quotient comes down to 1 over the length of the step: speed 3 with a step of 0.02 moves
    // 0.06, and 3 / 0.06 = 50. An object at rest or a step of 0 moves nothing and gets 1 instead
    // of a division by zero.
    MATH_tdst_Vector moved;
    VEC_Scale(&moved, velocity, step);
    const float length = VEC_Length(&moved);
    float f = length > 0.0f ? VEC_Length(velocity) / length : 1.0f;
    *frequency = f > RootModeCap ? RootModeCap : f;
}

// The weight a channel's root counts with in the blend: its accumulated
// weight in accumulated mode, else its weight.
float RootWeight(const ANI_tdst_Channel* c, bool accumulated)
{
    return accumulated ? c->f_AccumWeight : c->f_Weight;
}

// Blends the played channels' roots by weight, incrementally: rotations by
// the shortest slerp, translations by lerp. False when none weighs.
bool BlendRoots(const ANI_tdst_Channel* c, const bool* played, MATH_tdst_Quaternion* q, const MATH_tdst_Vector* t,
                bool accumulated, MATH_tdst_Matrix* out)
{
    // Weights need not add up to 1. With 1, 1 and 2 the factors are 1/1, 1/2 and 2/4, which leaves
    // shares of 1/4, 1/4 and 1/2. The slerp goes pair by pair, so the rotation depends on the
    // channel order.
    float sum = 0.0f;
    MATH_tdst_Quaternion qb{0, 0, 0, 1};
    MATH_tdst_Vector tb{0, 0, 0};
    for (uint32_t i = 0; i < 8; ++i)
    {
        const float w = RootWeight(c + i, accumulated);
        if (!played[i] || !(w > 0.0f))
            continue;
        sum += w;
        const float f = w / sum;
        // The first weighing channel lands here, as the sum is then its own weight: it is taken
        // over whole, and the start values of qb and tb do not enter the blend.
        if (f >= 1.0f)
        {
            qb = q[i];
            tb = t[i];
            continue;
        }
        MATH_tdst_Quaternion r;
        MATH_QuatSlerp(&r, &qb, &q[i], f, true);
        qb = r;
        VEC_Scale(&tb, &tb, 1.0f - f);
        VEC_AddScaled(&tb, &tb, &t[i], f);
    }
    // The output is untouched on failure, so the caller must already hold or put back a sensible
    // matrix.
    if (!(sum > 0.0f))
        return false;
    MATH_QuatToMatrix(out, &qb);
    out->st_T = tb;
    out->ul_Type |= MATH_Cul_Translation;
    return true;
}

// The blended root of an 8-channel player: each channel's root tracks from
// the same start, rotations and translations blended by weight.
bool ANI_PlayBlendedRoot(ANI_tdst_ChannelSet* set, ANI_tdst_StepContext* ctx, MATH_tdst_Matrix* kept)
{
    ANI_tdst_Channel* c = set->pst_Channels;
    OBJ_tdst_GameObject* o = ctx->pst_Object;
    if (c[0].f_Weight < 0.0f)
        c[0].f_Weight = 0.0f;
    // The mark comes from an earlier step that reached the item's end. Forward time starts the
    // accumulated weights again from 0; a step of 0 just looks at the pose and leaves mark and
    // weights for the next real step.
    if (c[0].uw_ChannelFlags & ANI_C_Channel_AtEnd)
    {
        if (ctx->f_Time > 0.0f)
            for (uint32_t i = 0; i < 8; ++i)
                c[i].f_AccumWeight = 0.0f;
        if (ctx->f_Time != 0.0f)
            c[0].uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_AtEnd);
    }
    MATH_tdst_Matrix* m = ANI_pst_ObjectMatrix(o);
    // A copy, because each root play moves the object's matrix in place. Every channel is set back
    // to it first; otherwise the motions would add up instead of being blended.
    const MATH_tdst_Matrix start = *m;
    float accumStart = 0.0f;
    // The sum before this step. It is compared with the position after the step to find how far
    // the item moved.
    for (uint32_t i = 0; i < 8; ++i)
        accumStart += c[i].f_AccumWeight;

    bool ended = false;
    bool decided = false;
    uint32_t decider = 0;
    float unconsumed = 0.0f;
    MATH_tdst_Quaternion q[8];
    MATH_tdst_Vector t[8];
    bool played[8] = {};
    for (uint32_t i = 0; i < 8; ++i)
    {
        if (!ANI_b_ChannelUsed(c + i))
            continue;
        // A channel left out of this step stays behind the blend as one that
        // plays its root only does: it too is put in step when it gets weight
        // again. Left at its old time it would take over the item's time on
        // its first step and carry the root with it, metres in one frame.
        c[i].uw_ChannelFlags |= ANI_C_Channel_Resync;
        // In accumulated mode a channel whose weight fell to 0 still plays its root while it has
        // accumulated weight, since BlendRoots goes by that weight there.
        if (!(c[i].f_Weight > 0.0f || (kept && c[i].f_AccumWeight > 0.0f)))
            continue;
        *m = start;
        float left = 0.0f;
        const bool end = ANI_PlayRootTracks(o, c + i, ctx->f_Time, &left);
        // The decider is the first channel that ended, or the first played one if none did. If
        // channels 1 and 2 play and just 2 ends, channel 2 gives both the end and the unused time.
        if (!decided || (end && !ended))
        {
            ended = end;
            unconsumed = ToPlayerTime(c + i, left);
            decided = true;
            decider = i;
        }
        MATH_MatrixToQuat(&q[i], m);
        t[i] = m->st_T;
        played[i] = true;
        if (kept)
            MTX_Copy(kept + i, m);
    }
    // Channel 0 keeps the item's time: it follows the channel that decided.
    if (decider != 0 && ANI_b_ChannelUsed(c))
    {
        if (ended && ctx->i_BlendSource)
            EVE_GoToEnd(&c[0].st_Tracks);
        else
        {
            float position = 0.0f;
            float total = 0.0f;
            ANI_GetChannelTimes(c + decider, &position, &total);
            float own = 0.0f;
            float length = 0.0f;
            ANI_GetChannelTimes(c, &own, &length);
            // The time is carried over as a share of the length: a decider at 0.5 of 2.0 puts a
            // channel 0 of length 1.2 at 0.3. A decider without length puts it at 0.
            EVE_SetListTime(&c[0].st_Tracks, total > 0.0f ? position / total * length : 0.0f);
        }
    }
    if (kept)
    {
        float position = 0.0f;
        float total = 0.0f;
        ANI_GetChannelTimes(c, &position, &total);
        // Accumulated weights are counted in frames. If they summed to 28 and channel 0 now stands
        // at 0.5 s, which is 30 frames, delta is 2; weights 0.75 and 0.25 add 1.5 and 0.5, and the
        // sum is 30 again. Played backwards delta is negative, hence the floor at 0.
        const float delta = position * ANI_C_Frequency - accumStart;
        for (uint32_t i = 0; i < 8; ++i)
        {
            c[i].f_AccumWeight += c[i].f_Weight * delta;
            if (c[i].f_AccumWeight < 0.0f)
                c[i].f_AccumWeight = 0.0f;
        }
    }
    // If no channel weighs, the matrix may still hold the root of the last channel played, so the
    // object goes back to where it started.
    if (!BlendRoots(c, played, q, t, kept != nullptr, m))
        *m = start;
    if (unconsumed != 0.0f)
        c[0].uw_ChannelFlags |= ANI_C_Channel_AtEnd;
    ctx->f_Unconsumed = unconsumed;
    return ended;
}

bool ANI_PlayBlendedChannels(ANI_tdst_ChannelSet* set, ANI_tdst_StepContext* ctx)
{
    ANI_tdst_Channel* c = set->pst_Channels;
    OBJ_tdst_GameObject* o = ctx->pst_Object;
    ANI_tdst_Player* p = ctx->pst_Player;
    const ANI_tdst_Anim* a = ctx->pst_Anim;
    // A blend source is blended by its plain weights, whatever the flag of its channel 0 says.
    const bool accumulated = !ctx->i_BlendSource && (c[0].uw_ChannelFlags & ANI_C_Channel_Accumulated);
    MATH_tdst_Matrix keptRoots[8];
    bool ended = false;
    ctx->f_Unconsumed = 0.0f;
    // The root goes first, because the bones are played under its result. A blend source gets no
    // root motion here; ANI_StepBlendSource steps that separately.
    if (!ctx->i_BlendSource)
        ended = ANI_PlayBlendedRoot(set, ctx, accumulated ? keptRoots : nullptr);
    MATH_tdst_Matrix* m = ANI_pst_ObjectMatrix(o);
    const MATH_tdst_Matrix own = *m;
    MATH_tdst_Matrix pose[PoseBones + 1];
    float sum = 0.0f;
    for (uint32_t i = 0; i < 8; ++i)
    {
        if (!ANI_b_ChannelUsed(c + i) || !(c[i].f_Weight > 0.0f))
            continue;
        // ANI_PlayBlendedRoot marked every used channel; the mark goes only from those whose bones
        // play now. A channel without weight keeps it and is put in step when it weighs again.
        c[i].uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Resync);
        float time = ctx->f_Time;
        // An extrapolated source has used up its item, so its bones are evaluated where they stand
        // while the root goes on by velocity.
        if (ctx->i_BlendSource && (p->uc_BlendFlags & ANI_C_Blend_Extrapolated))
            time = 0.0f;
        // Each channel's bones play under that channel's own root. The entry has been written,
        // since ANI_PlayBlendedRoot plays every used channel with a weight above 0.
        if (accumulated)
            *m = keptRoots[i];
        float left = 0.0f;
        const bool end = ANI_PlayBonesOnly(o, c + i, time, &left);
        // Channel 0 alone decides the end of a blend source. When it has no weight, the source
        // reports no end.
        if (ctx->i_BlendSource && i == 0)
        {
            ended = end;
            ctx->f_Unconsumed = ToPlayerTime(c, left);
        }
        sum += c[i].f_Weight;
        // For the first channel sum equals its weight, so the pose is copied instead of blended
        // with an unwritten buffer. Weights 0.5, 0.25 and 0.25 then use the factors 1, 1/3 and
        // 1/4.
        ANI_BlendSkeletonPose(a, pose, c[i].f_Weight / sum, sum != c[i].f_Weight);
    }
    if (ctx->i_BlendSource)
        p->uc_BlendMode &= static_cast<uint8_t>(~ANI_C_BlendMode_CatchUp);
    if (accumulated)
        *m = own;
    // All channels go to their end together, so the last pose is that of the item's end. The mark
    // on channel 0 makes the next step with forward time restart the accumulated weights.
    if (ended || (c[0].uw_ChannelFlags & ANI_C_Channel_AtEnd))
    {
        ANI_GoToEndAll(set);
        c[0].uw_ChannelFlags |= ANI_C_Channel_AtEnd;
    }
    return ended;
}

// The end velocity of a blend source: from its root track's last key and
// the key before, over the duration of the event before, in world axes.
MATH_tdst_Vector EndVelocity(const ANI_tdst_Player* source)
{
    MATH_tdst_Vector v{0.0f, 0.0f, 0.0f};
    const ANI_tdst_Channel* c = Channel0(source);
    const EVE_tdst_ListTracksData* data = c ? c->st_Tracks.pst_Data.Get() : nullptr;
    const EVE_tdst_Track* track = data && data->uw_NumTracks ? data->pst_AllTracks.Get() : nullptr;
    if (!track || track->uw_Gizmo != EVE_C_NoBone || track->uw_NumEvents < 2 || !track->pst_AllEvents)
        return v;
    const EVE_tdst_Event* events = track->pst_AllEvents;
    int32_t last = track->uw_NumEvents - 1;
    // Looks backwards for the last event that holds keys. If that is event 0 there is no event
    // before it, and the velocity stays zero.
    while (last > 0 && EVE_uw_EventType(&events[last]) != EVE_C_EventFlag_Keys)
        --last;
    const int32_t before = last - 1;
    if (before < 0 || !events[before].uw_NumFrames)
        return v;
    const uint8_t* end = EVE_pc_GetEventKeyData(track, &events[last], static_cast<uint32_t>(last));
    const uint8_t* start = EVE_pc_GetEventKeyData(track, &events[before], static_cast<uint32_t>(before));
    if (!end || !start)
        return v;
    MATH_tdst_Vector a;
    MATH_tdst_Vector b;
    // The key data starts with the position. It is copied out bytewise because a byte pointer
    // promises no float alignment.
    std::memcpy(&a, start, sizeof a);
    std::memcpy(&b, end, sizeof b);
    MATH_tdst_Vector d;
    VEC_Sub(&d, &b, &a);
    // A distance over frames becomes one per second: 2 units across 10 frames at frequency 30 give
    // 2 x 30 / 10 = 6.
    VEC_Scale(&d, &d, source->st_Channels.f_Frequency / events[before].uw_NumFrames);
    MATH_TransformDirection(&v, &source->st_Reference, &d);
    return v;
}

// Extrapolation of a blend source that ran to its end: its end velocity,
// computed once, moves the object on from where the frame started.
void Extrapolate(OBJ_tdst_GameObject* o, ANI_tdst_Anim* a, ANI_tdst_Player* source, float step,
                 const MATH_tdst_Vector* frameStart)
{
    ANI_tdst_Player* current = ANI_pst_Player(a->apst_Players[0]);
    if (!current)
        return;
    if (source->uc_BlendMode & ANI_C_BlendMode_ComputeVelocity)
    {
        // The X row of the current player's reference serves as storage for the velocity between
        // frames. Swapping the flag from compute to extrapolate makes later frames reuse it.
        current->st_Reference.st_X = EndVelocity(source);
        source->uc_BlendMode = static_cast<uint8_t>((source->uc_BlendMode & ~ANI_C_BlendMode_ComputeVelocity) |
                                                    ANI_C_BlendMode_Extrapolate);
    }
    if (!(source->uc_BlendMode & ANI_C_BlendMode_Extrapolate))
        return;
    MATH_tdst_Vector d;
    VEC_Scale(&d, &current->st_Reference.st_X, step);
    MATH_tdst_Matrix* m = ANI_pst_ObjectMatrix(o);
    if (HasFather(o))
    {
        // The displacement is a world one: into the father's frame.
        const MATH_tdst_Matrix* father = OBJ_pst_GetGlobalMatrix(OBJ_pst_GetHierarchy(o)->pst_Father);
        MATH_tdst_Vector local;
        MATH_InverseTransformVector(&local, father, &d);
        VEC_Add(&m->st_T, frameStart, &local);
    }
    else
        VEC_Add(&m->st_T, frameStart, &d);
    ANI_ShiftReferences(o, &d, 2);
}

// The blend source's own next item once its item ended: false when it
// stopped (loop item 255, or nothing to play).
bool NextSourceItem(OBJ_tdst_GameObject* o, const ANI_tdst_Anim* a, ANI_tdst_Player* source)
{
    const ACT_tdst_Action* act = ACT_pst_GetAction(a->pst_ActionKit, source->uw_Action);
    if (!act || act->uc_ItemCount == 0)
        return false;
    uint32_t item = source->uc_Item + 1u;
    if (item >= act->uc_ItemCount)
    {
        if (act->uc_LoopItem == ACT_C_NoLoop)
            return false;
        // With 3 items and loop item 1, item 2 is followed by 1. A loop item past the end falls
        // back to the last item.
        item = act->uc_LoopItem < act->uc_ItemCount ? act->uc_LoopItem : act->uc_ItemCount - 1u;
    }
    source->uc_Item = static_cast<uint8_t>(item);
    ANI_SetChannelTracks(&source->st_Channels, o, ACT_pst_Items(act)[item].apst_Tracks, 0, 1, 0);
    return true;
}

void ANI_StepBlendSource(OBJ_tdst_GameObject* o, ANI_tdst_Anim* a, ANI_tdst_Player* source, float step, float factor,
                         const MATH_tdst_Vector* frameStart)
{
    MATH_tdst_Matrix* m = ANI_pst_ObjectMatrix(o);
    const MATH_tdst_Matrix kept = *m;
    const MATH_tdst_Vector p1 = m->st_T;
    // Such a source adds no root motion of its own. Its reference still follows the way the object
    // moved this frame, so that it does not stay behind.
    if ((source->uc_BlendFlags & ANI_C_Blend_RootOnly) || (RootMode(source) & 6))
    {
        MATH_tdst_Vector d;
        VEC_Sub(&d, &p1, frameStart);
        ANI_ShiftReferences(o, &d, 2);
        return;
    }
    // The source already ran out in an earlier frame; there is nothing left to play, just its end
    // velocity to go on with.
    if (source->uc_BlendMode & (ANI_C_BlendMode_ComputeVelocity | ANI_C_BlendMode_Extrapolate))
    {
        Extrapolate(o, a, source, step, frameStart);
        return;
    }
    ANI_tdst_StepContext ctx{o, a, source, step, 0.0f, 1};
    // The source took over in mid-frame, so it plays the rest of that frame instead of a full
    // step. The flag is cleared so that this happens once.
    if (source->uc_BlendMode & ANI_C_BlendMode_CatchUp)
    {
        ctx.f_Time = source->f_CatchUpTime;
        source->uc_BlendMode &= static_cast<uint8_t>(~ANI_C_BlendMode_CatchUp);
    }
    *m = source->st_Reference;
    {
        const ReferenceSwap swap(o, &source->st_Reference);
        *m = kept;
        // The source moves from the position at the start of the frame, not from where the current
        // player has already put the object. Both motions then cover the same frame and can be
        // blended.
        m->st_T = *frameStart;
        // Its items follow each other while time remains.
        for (uint32_t guard = 0; guard < 256 && ANI_PlayRootOnly(&source->st_Channels, &ctx); ++guard)
        {
            const float left = ctx.f_Unconsumed;
            if (!NextSourceItem(o, a, source))
            {
                source->uw_PlayFlags |= ANI_C_Play_Ended;
                source->uc_BlendFlags |= ANI_C_Blend_Extrapolated;
                source->uc_BlendMode |= ANI_C_BlendMode_ComputeVelocity;
                const MATH_tdst_Vector here = m->st_T;
                Extrapolate(o, a, source, left, &here);
                break;
            }
            if (left == 0.0f)
            {
                // The source's reference stands in the additional matrix
                // for the length of the play.
                if (MATH_tdst_Matrix* reference = OBJ_pst_GetThirdMatrix(o))
                    MTX_Copy(reference, m);
                break;
            }
            ctx.f_Time = left;
        }
    }
    // p1 is where the current player put the object, p2 where the source would. With 10, 6 and
    // factor 0.25 the result is 6 x 0.75 + 10 x 0.25 = 7. The matrix kept is put back around it,
    // so the rotation stays that of the current player.
    const MATH_tdst_Vector p2 = m->st_T;
    MATH_tdst_Vector blended;
    VEC_Scale(&blended, &p2, 1.0f - factor);
    VEC_AddScaled(&blended, &blended, &p1, factor);
    *m = kept;
    MATH_tdst_Vector d1;
    VEC_Sub(&d1, &blended, &p1);
    m->st_T = blended;
    if (ANI_tdst_Player* current = ANI_pst_Player(a->apst_Players[0]))
    {
        // Both players' references move to the blended place, in the example by -3 for the current
        // one and by +1 for the source. Otherwise the next step would start from the unblended
        // positions and the object would jump.
        VEC_AddTo(&current->st_Reference.st_Y, &d1);
        VEC_AddTo(&current->st_Reference.st_T, &d1);
    }
    if (MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(o))
        VEC_AddTo(&extra->st_T, &d1);
    MATH_tdst_Vector d2;
    VEC_Sub(&d2, &blended, &p2);
    VEC_AddTo(&source->st_Reference.st_T, &d2);
}
} // namespace

// The matrix that animation may write in place. Under a father this is the local one, so the
// global matrix is out of date after a write until OBJ_ComputeGlobalMatrix runs, as
// ANI_AdvanceObject does at its end.
MATH_tdst_Matrix* ANI_pst_ObjectMatrix(OBJ_tdst_GameObject* o)
{
    if (HasFather(o))
        return &OBJ_pst_GetHierarchy(o)->st_LocalMatrix;
    return OBJ_pst_GetGlobalMatrix(o);
}

// The stored length counts from 0: 5 means 6 frames, or 0.1 s. The result is therefore above 0 and
// can be divided by.
float ANI_f_BlendLength(uint8_t blendByte)
{
    return static_cast<float>((blendByte & ACT_C_Blend_LengthMask) + 1) / ANI_C_Frequency;
}

float ANI_ApplyEase(float f, bool easeIn, bool easeOut)
{
    if (easeIn && easeOut)
    {
        if (f < 0.5f)
            return 2.0f * f * f;
        if (f < 1.0f)
            return 1.0f - 2.0f * (1.0f - f) * (1.0f - f);
        return f;
    }
    if (easeIn)
        return f * f;
    if (easeOut)
        return 1.0f - (1.0f - f) * (1.0f - f);
    return f;
}

void ANI_SetBoneMask(const uint32_t mask[2])
{
    s_aul_BoneMask[0] = mask[0];
    s_aul_BoneMask[1] = mask[1];
}

void ANI_ClearBoneMask()
{
    s_aul_BoneMask[0] = s_aul_BoneMask[1] = 0;
}

// Factor 0 gives the kept matrix, 1 the new one. The result is built aside because both inputs are
// still needed for the translation, and it goes to both, so a following call can blend the next
// source on top.
void ANI_BlendMatrix(MATH_tdst_Matrix* matrix, MATH_tdst_Matrix* kept, float factor, bool blend)
{
    if (!blend)
    {
        MTX_Copy(kept, matrix);
        return;
    }
    MATH_tdst_Matrix r{};
    MATH_MatrixSlerp(&r, kept, matrix, factor, true);
    VEC_Scale(&r.st_T, &kept->st_T, 1.0f - factor);
    VEC_AddScaled(&r.st_T, &r.st_T, &matrix->st_T, factor);
    MTX_Copy(kept, &r);
    MTX_Copy(matrix, &r);
}

bool ANI_PlayChannels(ANI_tdst_ChannelSet* set, ANI_tdst_StepContext* ctx)
{
    ctx->f_Unconsumed = 0.0f;
    ANI_tdst_Channel* c = set->pst_Channels;
    // Reports no end and no time left, so a player without skeleton or tracks does not set off a
    // change of item.
    if (!Skeleton(ctx->pst_Anim) || !c || !ANI_b_ChannelUsed(c))
        return false;
    if (ANI_UsedChannelCount(set) > 1)
        return ANI_PlayBlendedChannels(set, ctx);
    ANI_tdst_Player* p = ctx->pst_Player;
    float left = 0.0f;
    bool ended = false;
    if (ctx->i_BlendSource)
    {
        float time = ctx->f_Time;
        if (p->uc_BlendMode & ANI_C_BlendMode_CatchUp)
        {
            time = p->f_CatchUpTime;
            p->uc_BlendMode &= static_cast<uint8_t>(~ANI_C_BlendMode_CatchUp);
        }
        // Tested after the catch-up time so that it wins: an extrapolated source stays at its last
        // pose even when a catch-up was pending.
        if (p->uc_BlendFlags & ANI_C_Blend_Extrapolated)
            time = 0.0f;
        const ReferenceSwap swap(ctx->pst_Object, &p->st_Reference);
        ended = ANI_PlayBonesOnly(ctx->pst_Object, c, time, &left);
    }
    else
    {
        // With a deferred start the old animation plays just up to the moment of the change.
        // ANI_PlayPlayer then starts the new action and gives it the rest of the frame.
        const float time = ctx->pst_Anim->uc_DeferredStart ? ctx->pst_Anim->f_DeferredTime : ctx->f_Time;
        ended = ANI_PlayChannel(ctx->pst_Object, c, time, &left);
    }
    ctx->f_Unconsumed = ToPlayerTime(c, left);
    return ended;
}

bool ANI_PlayRootOnly(ANI_tdst_ChannelSet* set, ANI_tdst_StepContext* ctx)
{
    ctx->f_Unconsumed = 0.0f;
    ANI_tdst_Channel* c = set->pst_Channels;
    if (!c || !ANI_b_ChannelUsed(c))
        return false;
    // Needs no skeleton, unlike ANI_PlayChannels. The null stands for no kept roots, so the blend
    // goes by the plain weights.
    if (ANI_UsedChannelCount(set) > 1)
        return ANI_PlayBlendedRoot(set, ctx, nullptr);
    float left = 0.0f;
    const bool ended = ANI_PlayRootTracks(ctx->pst_Object, c, ctx->f_Time, &left);
    ctx->f_Unconsumed = ToPlayerTime(c, left);
    return ended;
}

void ANI_ComputeRootMatrix(ANI_tdst_ChannelSet* set, OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out)
{
    // Finds the reference under which the root's present pose puts the object exactly where it
    // stands. Without rotation, a root at 2 and an object at 10 give a reference at 8. The
    // object's matrix is borrowed for the evaluation and put back.
    MATH_tdst_Matrix* m = ANI_pst_ObjectMatrix(o);
    const MATH_tdst_Matrix own = *m;
    MATH_tdst_Matrix identity{};
    MTX_SetIdentity(&identity);
    MATH_tdst_Matrix pose = identity;
    {
        // Evaluated against identity, the root's pose comes out free of the present reference. The
        // plays take time 0, so the tracks do not move on.
        const ReferenceSwap swap(o, &identity);
        const int32_t pass = ENG_gi_InEventPass;
        ENG_gi_InEventPass = 0;
        ANI_tdst_Channel* c = set->pst_Channels;
        if (c && ANI_b_ChannelUsed(c) && ANI_UsedChannelCount(set) > 1)
        {
            // The pose the blended root stands at, with the weights it blends
            // by: found with other weights, the reference would sit off the
            // blend, and the next step would shove the object by the gap.
            const bool accumulated = c[0].uw_ChannelFlags & ANI_C_Channel_Accumulated;
            MATH_tdst_Quaternion q[8];
            MATH_tdst_Vector t[8];
            bool played[8] = {};
            for (uint32_t i = 0; i < 8; ++i)
            {
                if (!ANI_b_ChannelUsed(c + i) || !(RootWeight(c + i, accumulated) > 0.0f))
                    continue;
                *m = identity;
                float left = 0.0f;
                ANI_PlayRootTracks(o, c + i, 0.0f, &left);
                MATH_MatrixToQuat(&q[i], m);
                t[i] = m->st_T;
                played[i] = true;
            }
            BlendRoots(c, played, q, t, accumulated, &pose);
        }
        else
        {
            *m = identity;
            ANI_tdst_StepContext ctx{o, OBJ_pst_GetAnim(o), nullptr, 0.0f, 0.0f, 0};
            ANI_PlayRootOnly(set, &ctx);
            pose = *m;
        }
        ENG_gi_InEventPass = pass;
    }
    *m = own;
    // Written after the swap has ended: out can be the object's additional matrix itself, and the
    // end of the swap would overwrite it with the old one.
    MATH_tdst_Matrix inverse{};
    MATH_InvertMatrix(&inverse, &pose);
    MATH_MulMatrix(out, &inverse, &own);
}

void ANI_UpdateReferenceMatrices(OBJ_tdst_GameObject* o, int32_t which)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(o);
    if (!a || !extra)
        return;
    const SavedContext saved;
    // Bit 1 renews the current player's reference, which stands in the object's additional matrix;
    // bit 2 that of a running blend source, which is kept in the source. The matrix to fit must be
    // in place before the call.
    if (which & 1)
        if (ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]); p && ANI_b_ChannelUsed(Channel0(p)))
            ANI_ComputeRootMatrix(&p->st_Channels, o, extra);
    if ((which & 2) && ANI_IsBlendRunning(a))
    {
        ANI_tdst_Player* source = ANI_pst_Player(a->apst_Players[1]);
        if (ANI_b_ChannelUsed(Channel0(source)))
            ANI_ComputeRootMatrix(&source->st_Channels, o, &source->st_Reference);
    }
}

// For a displayed object the next ANI_UpdateObject then sets the player to its own time again and
// ends a running blend.
void ANI_ClearEventsPlayed(OBJ_tdst_GameObject* o)
{
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o))
        a->uc_AnimFlags &= static_cast<uint8_t>(~ANI_C_Anim_KeysEvaluated);
}

// Just the bit goes; the source stays in player slot 1. A filled slot therefore does not mean that
// a blend runs, and the bit has to be tested too.
void ANI_EndBlend(OBJ_tdst_GameObject* o)
{
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o))
        a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Blend);
}

void ANI_PlayPlayer(OBJ_tdst_GameObject* o, ANI_tdst_Anim* a, ANI_tdst_Player* p)
{
    ANI_tdst_Player* secondary = (a->uc_PlayerFlags & ANI_C_Player_Secondary) ? a->pst_SecondaryPlayer.Get() : nullptr;
    // A secondary player that rules its bones alone takes them from this one. At a weight below 1
    // the bones still play here, because both poses are needed for the blend.
    if (secondary && ((secondary->uc_BlendFlags & ANI_C_Blend_Frozen) || secondary->st_Overlay.f_OverlayWeight >= 1.0f))
        ANI_SetBoneMask(secondary->st_Overlay.aul_BoneMask);
    else
        ANI_ClearBoneMask();

    ANI_tdst_Player* source = ANI_pst_Player(a->apst_Players[1]);
    const bool frozen = (a->uc_PlayerFlags & ANI_C_Player_Blend) && source &&
                        (source->uc_BlendFlags & ANI_C_Blend_Frozen) && Skeleton(a);
    MATH_tdst_Matrix pose[PoseBones + 1];
    bool captured = false;
    if (frozen)
    {
        // Must come before the play, which overwrites the bones; this is the pose last shown, from
        // which the frozen blend moves away.
        CapturePose(a, pose);
        captured = true;
    }

    const float frame = EVE_gf_FrameTime;
    float remaining = frame;
    uint32_t passes = 0;
    do
    {
        if (!(p->uw_PlayFlags & ANI_C_Play_Ended))
        {
            const float before = remaining;
            ANI_tdst_StepContext ctx{o, a, p, remaining, 0.0f, 0};
            const bool ended = ANI_PlayChannels(&p->st_Channels, &ctx);
            remaining = 0.0f;
            if (ended)
            {
                // What the ended item did not use goes to the next one: if an item ends with 0.01
                // s of the frame left, the next pass plays 0.01 s.
                remaining = ctx.f_Unconsumed;
                EVE_gf_FrameTime = remaining != 0.0f ? remaining : frame;
                CVCRManager::m_f_ActionTimeOffset = remaining;
                ACT_NextItem(o, a);
                CVCRManager::m_f_ActionTimeOffset = 0.0f;
                EVE_gf_FrameTime = frame;
                if ((a->uc_PlayerFlags & ANI_C_Player_Blend) && remaining != 0.0f && source)
                {
                    // The source of a blend begun at this change of item has to cover just the
                    // rest of the frame, not all of it.
                    source->f_CatchUpTime = remaining;
                    source->uc_BlendMode |= ANI_C_BlendMode_CatchUp;
                }
                // Items without length would end again and again without
                // using any time: the rest of the frame goes.
                if (!std::isfinite(remaining) || std::fabs(remaining) >= std::fabs(before))
                    remaining = 0.0f;
            }
        }
        if (a->uc_DeferredStart)
        {
            // One field serves as both switch and frequency: 0 means no deferred start, 255 leaves
            // the new action's own frequency. It is cleared together with the action number before
            // the action starts, so the request is used once.
            const uint8_t frequency = a->uc_DeferredStart;
            a->uc_DeferredStart = 0;
            const uint16_t action = a->uw_NextAction;
            a->uw_NextAction = ANI_C_NoAction;
            MATH_tdst_Matrix* m = ANI_pst_ObjectMatrix(o);
            // Setting the action and its time can move the object. It is put back to where the old
            // animation left it, and the references are then fitted to that place; the order of
            // these two steps must stay.
            const MATH_tdst_Matrix kept = *m;
            ACT_SetAction(o, action, 0, nullptr);
            p = ANI_pst_Player(a->apst_Players[0]);
            if (p && a->uw_StartFrame)
                AI_ACTSetPlayerTime(p, a->uw_StartFrame / ANI_C_Frequency);
            if (p && frequency != 255)
                AI_ANISetBlendFrequency(&p->st_Channels, frequency);
            *m = kept;
            ANI_UpdateReferenceMatrices(o, 3);
            source = ANI_pst_Player(a->apst_Players[1]);
            // The new action may itself have begun a frozen blend. Its start pose is taken now,
            // before the next pass plays over the bones.
            if (!captured && (a->uc_PlayerFlags & ANI_C_Player_Blend) && source &&
                (source->uc_BlendFlags & ANI_C_Blend_Frozen) && Skeleton(a))
            {
                CapturePose(a, pose);
                captured = true;
            }
            // The old animation used the frame up to the deferred time: with a frame of 0.04 and a
            // deferred time of 0.01 the new action gets 0.03.
            remaining = frame - a->f_DeferredTime + remaining;
            a->f_DeferredTime = 0.0f;
            if (!p)
                break;
        }
        // However short its items, a frame passes a bounded number of them.
        if (++passes >= MaxItemsAFrame)
            remaining = 0.0f;
    } while (remaining != 0.0f && !(p->uw_PlayFlags & ANI_C_Play_Ended));
    EVE_gf_FrameTime = frame;

    // Read again, because the items and actions started in the loop may have changed the players
    // or ended the blend.
    source = ANI_pst_Player(a->apst_Players[1]);
    if (captured && (a->uc_PlayerFlags & ANI_C_Player_Blend) && source && (source->uc_BlendFlags & ANI_C_Blend_Frozen))
    {
        if (!(a->ul_PoseFlags & 2))
        {
            // Modifiers and the callback act on the new pose before it is blended with the kept
            // one, which is the pose as last shown. The flag bit records that they have run.
            MDF_ApplySkeletonModifiers(o, a->pst_Skeleton);
            AI_RunCallback(o, 3);
            a->ul_PoseFlags |= 1;
        }
        float step = frame;
        if (source->uc_BlendMode & ANI_C_BlendMode_CatchUp)
        {
            step = source->f_CatchUpTime;
            source->uc_BlendMode &= static_cast<uint8_t>(~ANI_C_BlendMode_CatchUp);
        }
        step *= TimeFactor(o);
        // Played backwards, a blend stays at its start.
        const float progress = std::max(0.0f, source->uw_BlendProgress / ANI_C_ProgressUnit + step);
        const float length = ANI_f_BlendLength(source->uc_BlendByte);
        if (progress < length)
        {
            // Linear in time from whatever pose the last frame showed.
            const float denominator = step + length - progress;
            ANI_BlendSkeletonPose(a, pose, denominator > 0.0f ? step / denominator : 1.0f, true);
            source->uw_BlendProgress = static_cast<uint16_t>(progress * ANI_C_ProgressUnit);
        }
        else
            ANI_EndBlend(o);
    }
    ANI_ClearBoneMask();
}

void ANI_AdvanceObject(OBJ_tdst_GameObject* o, ANI_tdst_Anim* a, float step, const MATH_tdst_Vector* velocity)
{
    const float frame = EVE_gf_FrameTime;
    MATH_tdst_Matrix* m = ANI_pst_ObjectMatrix(o);
    // Two start positions are needed: this one in the frame the animation writes in, for the blend
    // source, and p0 in the world, to measure the root motion at the end.
    const MATH_tdst_Vector frameStart = m->st_T;
    const MATH_tdst_Vector p0 = OBJ_pst_GetGlobalMatrix(o)->st_T;
    // The event tracks read the step from this global, so each way out of the method puts the old
    // value back.
    EVE_gf_FrameTime = step;

    ANI_tdst_Player* secondary = (a->uc_PlayerFlags & ANI_C_Player_Secondary) ? a->pst_SecondaryPlayer.Get() : nullptr;
    if (secondary)
        ANI_UpdateSecondaryWeight(secondary);
    ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]);
    if (!p)
    {
        EVE_gf_FrameTime = frame;
        return;
    }
    if (RootMode(p) == 2 && velocity && !(p->uw_PlayFlags & ANI_C_Play_Ended))
    {
        float f = 0.0f;
        SetRootVelocity(&f, velocity, step);
        AI_ANISetBlendFrequency(&p->st_Channels, f);
    }
    // A player that has ended is still entered for a deferred start, since the new action is begun
    // inside ANI_PlayPlayer.
    if (!(p->uw_PlayFlags & ANI_C_Play_Ended) || a->uc_DeferredStart)
        ANI_PlayPlayer(o, a, p);
    // The play may have started another action, so the old pointer is not used any further.
    p = ANI_pst_Player(a->apst_Players[0]);

    ANI_tdst_Player* source = ANI_pst_Player(a->apst_Players[1]);
    const bool live = ANI_IsBlendRunning(a);
    if (live)
    {
        // If the blend began within this frame, its progress counts just the time since then.
        const float blendStep = (source->uc_BlendMode & ANI_C_BlendMode_CatchUp) ? source->f_CatchUpTime : step;
        const float scaled = blendStep * TimeFactor(o);
        // Played backwards, a blend stays at its start.
        const float progress = std::max(0.0f, source->uw_BlendProgress / ANI_C_ProgressUnit + scaled);
        const float length = ANI_f_BlendLength(source->uc_BlendByte);
        if (progress < length)
        {
            // The stored progress stays linear and the ease is applied anew each time: 0.05 of 0.2
            // is 0.25, and with both eases the factor is 0.125.
            source->f_BlendFactor = ANI_ApplyEase(progress / length, source->uc_BlendByte & ACT_C_Blend_EaseIn,
                                                  source->uc_BlendByte & ACT_C_Blend_EaseOut);
            source->uw_BlendProgress = static_cast<uint16_t>(progress * ANI_C_ProgressUnit);
            if (RootMode(source) == 2 && velocity)
            {
                float f = 0.0f;
                SetRootVelocity(&f, velocity, scaled);
                AI_ANISetBlendFrequency(&source->st_Channels, f);
            }
            ANI_StepBlendSource(o, a, source, scaled, source->f_BlendFactor, &frameStart);
        }
        else
            ANI_EndBlend(o);
    }
    if (secondary && (a->uc_PlayerFlags & ANI_C_Player_Secondary) && !live)
    {
        // A partial weight needs a blend of both poses; at 0 or below, or 1 or above, the
        // secondary player is advanced directly, except while rewinding. A live blend leaves out
        // both.
        const float w = secondary->st_Overlay.f_OverlayWeight;
        if (w > 0.0f && w < 1.0f)
            OBJ_BlendSkeletonPlayers(o);
        else if (!CVCRManager::IsRewinding())
            ANI_SecondaryPlayer_Advance(secondary, o, a);
    }
    // So far the animation wrote the local matrix; the motion measured next is taken from the
    // global one.
    if (HasFather(o))
        OBJ_ComputeGlobalMatrix(o);

    if (p)
    {
        MATH_tdst_Vector d;
        VEC_Sub(&d, &OBJ_pst_GetGlobalMatrix(o)->st_T, &p0);
        const uint32_t mode = RootMode(p);
        // Without a step there is no speed to derive, so the division by step below is reached
        // only with a step other than 0.
        const bool dyna = velocity && step != 0.0f && o->pst_Base && o->pst_Base->pst_Dyna;
        if (mode == 6 || (mode == 0 && dyna))
        {
            // The animation's motion is taken out of the position. In mode 0 dynamics gets it as
            // speed instead: 0.1 in a step of 0.02 is 5 per second. Left in as well, the motion
            // would count twice.
            OBJ_pst_GetGlobalMatrix(o)->st_T = p0;
            MATH_tdst_Vector back;
            VEC_Scale(&back, &d, -1.0f);
            // A child's references stand in its father's frame.
            if (HasFather(o))
            {
                OBJ_ComputeLocalMatrix(o);
                MATH_InverseTransformVector(&back, OBJ_pst_GetGlobalMatrix(OBJ_pst_GetHierarchy(o)->pst_Father),
                                            &back);
            }
            // Both references go back by the same way. Otherwise the next evaluation would put the
            // object at the place it was just taken from.
            ANI_ShiftReferences(o, &back, 3);
            if (mode == 0)
            {
                MATH_tdst_Vector speed;
                VEC_Scale(&speed, &d, 1.0f / step);
                DYN_SetSpeedKeepVertical(o->pst_Base->pst_Dyna, &speed);
            }
        }
    }
    EVE_gf_FrameTime = frame;
}

void ANI_UpdateObject(OBJ_tdst_GameObject* o)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!a)
        return;
    MATH_tdst_Vector speed;
    const MATH_tdst_Vector* velocity = nullptr;
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && o->pst_Base && o->pst_Base->pst_Dyna)
    {
        const DYN_tdst_Dyna* d = o->pst_Base->pst_Dyna;
        // Momentum times inverse mass is the velocity. The pointer stays null for objects without
        // dynamics, which turns off the speed-driven modes in ANI_AdvanceObject.
        VEC_Scale(&speed, &d->st_Momentum, d->f_InvMass);
        velocity = &speed;
    }
    ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]);
    const bool displayed =
        (o->ul_StatusFlags & OBJ_C_StatusFlag_Visible) && !(o->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
    // The object is shown but its tracks were not evaluated, so its bones may not match the
    // player's time. Setting the player to the time it already has brings them in line, and the
    // flag keeps this from being repeated each frame.
    if (displayed && p && !(a->uc_AnimFlags & ANI_C_Anim_KeysEvaluated))
    {
        float position = 0.0f;
        float total = 0.0f;
        ANI_GetChannelTimes(Channel0(p), &position, &total);
        AI_ACTSetPlayerTime(p, position);
        ANI_EndBlend(o);
        a->uc_AnimFlags |= ANI_C_Anim_KeysEvaluated;
        if (p->uw_PlayFlags & ANI_C_Play_Ended)
        {
            // ANI_PlayPlayer skips ended players, so the flag is lifted for one play of 0 s that
            // shows the end pose, and then set again.
            p->uw_PlayFlags &= static_cast<uint16_t>(~ANI_C_Play_Ended);
            const float frame = EVE_gf_FrameTime;
            EVE_gf_FrameTime = 0.0f;
            ANI_PlayPlayer(o, a, p);
            EVE_gf_FrameTime = frame;
            p->uw_PlayFlags |= ANI_C_Play_Ended;
        }
    }
    ANI_AdvanceObject(o, a, EVE_gf_FrameTime, velocity);
}

void ANI_UpdateObjectNow(OBJ_tdst_GameObject* o)
{
    const SavedContext saved;
    // A step of 0 brings the pose up to date without letting time pass; the saved context puts the
    // frame time back on return.
    EVE_gf_FrameTime = 0.0f;
    ANI_UpdateObject(o);
}

void ANI_WorldPass(WOR_tdst_World* world)
{
    const float frame = EVE_gf_FrameTime;
    EVE_gf_FrameTime = g_PCClock.m_f_FrameSeconds;
    const TAB_tdst_Table* t = &world->st_AnimTable;
    // Table and end index are read anew on each turn, because updating an object can run scripts,
    // and these may change the table.
    for (uint32_t i = 0; t->p_Table && i < TAB_EndIndex(t); ++i)
    {
        const uint32_t word = TAB_PairTable_First(t)[i].ul_Ptr;
        if (TAB_IsFreeOrEmpty(word))
            continue;
        auto* o = host::FromAddr32<OBJ_tdst_GameObject>(word);
        if (OBJ_pst_GetAnim(o) && (o->ul_StatusFlags & OBJ_C_StatusFlag_Present))
            ANI_UpdateObject(o);
    }
    EVE_gf_FrameTime = frame;
}

void ANI_ComputePoseWithFathers(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_GameObject* owner = OBJ_pst_GetHierarchy(o) ? OBJ_pst_GetHierarchy(o)->pst_Father.Get() : nullptr;
    // Climbs from bone to bone until it reaches the object that the skeleton belongs to.
    while (owner && (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) && HasFather(owner))
        owner = OBJ_pst_GetHierarchy(owner)->pst_Father;
    if (owner && owner != o)
        if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner); a && !(a->uc_AnimFlags & ANI_C_Anim_PoseComputed))
        {
            const OBJ_tdst_GameObject* father =
                OBJ_pst_GetHierarchy(owner) ? OBJ_pst_GetHierarchy(owner)->pst_Father.Get() : nullptr;
            // The owner may hang on a bone of yet another object, whose pose must then come first.
            // For a lamp on a rider's hand, with the rider on a bone of a horse, the order is
            // horse, rider, lamp.
            if (father && (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
                ANI_ComputePoseWithFathers(owner);
            OBJ_ComputeSkeletonPose(owner);
        }
    OBJ_ComputeGlobalMatrix(o);
}

void ANI_WorldPostPass(WOR_tdst_World* world)
{
    const TAB_tdst_Table* t = &world->st_AnimTable;
    if (!t->p_Table)
        return;
    auto each = [&](auto&& f)
    {
        for (uint32_t i = 0; i < TAB_EndIndex(t); ++i)
        {
            const uint32_t word = TAB_PairTable_First(t)[i].ul_Ptr;
            if (!TAB_IsFreeOrEmpty(word))
                f(host::FromAddr32<OBJ_tdst_GameObject>(word));
        }
    };
    // A walk of its own, before any pose is computed: the second walk can compute an owner ahead
    // of its place in the table, and clearing in the same walk would wipe that mark and compute
    // the pose twice.
    each(
        [](OBJ_tdst_GameObject* o)
        {
            if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o))
                a->uc_AnimFlags &= static_cast<uint8_t>(~ANI_C_Anim_PoseComputed);
        });
    each(
        [](OBJ_tdst_GameObject* o)
        {
            const ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
            // An object may already have its pose here, because one attached to its bones came
            // earlier in the table and asked for it.
            if ((o->ul_StatusFlags & OBJ_C_StatusFlag_Culled) || !a || (a->uc_AnimFlags & ANI_C_Anim_PoseComputed))
                return;
            const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
            if (h && h->pst_Father && (h->pst_Father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
                ANI_ComputePoseWithFathers(o);
            OBJ_ComputeSkeletonPose(o);
        });
}

bool ANI_AdvancePlayer(ANI_tdst_Player* p, ANI_tdst_StepContext* ctx)
{
    return ANI_PlayChannels(&p->st_Channels, ctx);
}

void ANI_SecondaryPlayer_Advance(OBJ_tdst_GameObject* o, ANI_tdst_Anim* a)
{
    if (ANI_tdst_Player* s = a->pst_SecondaryPlayer; s && (a->uc_PlayerFlags & ANI_C_Player_Secondary))
        ANI_SecondaryPlayer_Advance(s, o, a);
}

void ANI_BlendPlayerIntoSkeleton(const ANI_tdst_SkeletonBlend* b)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(b->pst_Object);
    ANI_tdst_Channel* c = b->pst_Channels ? b->pst_Channels->pst_Channels.Get() : nullptr;
    // The work buffer belongs to the caller and must hold a matrix for each bone, up to the limit
    // of the pose buffers.
    if (!a || !b->pst_Skeleton || !b->pst_Work || !c || !ANI_b_ChannelUsed(c))
        return;
    const uint32_t n = GRP_MemberCount(b->pst_Skeleton) < PoseBones ? GRP_MemberCount(b->pst_Skeleton) : PoseBones;
    auto bone = [&](uint32_t i) { return GRP_GetMember(b->pst_Skeleton, i); };
    // Keeps the pose the skeleton has now, since the plays below write over the same bones.
    for (uint32_t i = 0; i < n; ++i)
        if (OBJ_tdst_GameObject* m = bone(i); m && OBJ_pst_GetHierarchy(m))
            MTX_Copy(b->pst_Work + i, BoneMatrix(m));
    // The player's bones at their current time; the object stays where it is.
    MATH_tdst_Matrix* own = ANI_pst_ObjectMatrix(b->pst_Object);
    const MATH_tdst_Matrix kept = *own;
    for (uint32_t i = 0; i < ANI_GetChannelCount(b->pst_Channels); ++i)
    {
        float left = 0.0f;
        // Channel 0 plays even without weight, the others only with some. Time 0 evaluates the
        // bones without moving the channels on.
        if (ANI_b_ChannelUsed(c + i) && (i == 0 || c[i].f_Weight > 0.0f))
            ANI_PlayBonesOnly(b->pst_Object, c + i, 0.0f, &left);
    }
    // Played last, so the secondary's tracks overwrite the bones they share with the main
    // channels.
    if (ANI_tdst_Channel* s = b->pst_Secondary ? b->pst_Secondary->pst_Channels.Get() : nullptr;
        s && ANI_b_ChannelUsed(s))
    {
        float left = 0.0f;
        ANI_PlayBonesOnly(b->pst_Object, s, 0.0f, &left);
    }
    *own = kept;
    for (uint32_t i = 0; i < n; ++i)
        if (OBJ_tdst_GameObject* m = bone(i); m && OBJ_pst_GetHierarchy(m))
        {
            // A local copy, as ANI_BlendMatrix writes its result into kept too; the work buffer
            // goes on holding the pose from before. Weight 0 gives that pose, 1 the player's.
            MATH_tdst_Matrix kept = b->pst_Work[i];
            ANI_BlendMatrix(BoneMatrix(m), &kept, b->f_Weight, true);
        }
}

// Answers only during a play by ANI_PlayChannel, for instance to a script run by one of its
// events. Otherwise it returns false and leaves both outputs unwritten.
bool ANI_b_GetEvaluation(float* elapsed, uint32_t* frames)
{
    if (!s_pst_Evaluated)
        return false;
    float total;
    ANI_GetChannelTimes(s_pst_Evaluated, elapsed, &total);
    *frames = s_pst_Evaluated->uw_FrameCount;
    return true;
}
