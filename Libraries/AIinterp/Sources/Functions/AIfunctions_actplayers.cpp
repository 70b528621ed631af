// Animation player and skeleton built-ins: the time, frame, frequency, flags
// and root-motion mode of an object's players, its last frame, the visuals
// of skeleton bones, shared and copied skeletons, and players kept in step
// with the music.
#include "AIfunctions.h"
#include "AIfunctions_act.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "Events/EVEtracks.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"
#include "WORlists.h"
#include "WORskeleton.h"

namespace
{
constexpr float Frequency = 60.0f;

ANI_tdst_Anim* AnimOf(const OBJ_tdst_GameObject* o)
{
    return o ? OBJ_pst_GetAnim(o) : nullptr;
}

ANI_tdst_Player* PlayerOf(const OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    if (!a || n < 0 || n > 3)
        return nullptr;
    return ANI_pst_Player(a->apst_Players[n]);
}

ANI_tdst_Channel* Channel0(const ANI_tdst_Player* p)
{
    return p ? p->st_Channels.pst_Channels.Get() : nullptr;
}

int32_t AI_ACTReturnMinusOne(uint32_t)
{
    return -1;
}

int32_t AI_ACTGetPlayerFlags(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Player* p = PlayerOf(o, n);
    return p ? p->uw_PlayFlags : 0;
}

// Clear wins.
void AI_ACTChangePlayerFlags(OBJ_tdst_GameObject* o, int32_t n, int32_t set, int32_t clear)
{
    if (ANI_tdst_Player* p = PlayerOf(o, n))
        p->uw_PlayFlags = static_cast<uint16_t>((p->uw_PlayFlags | set) & ~clear);
}

int32_t AI_ACTTestPlayerFlags(OBJ_tdst_GameObject* o, int32_t n, int32_t mask)
{
    return AI_ACTGetPlayerFlags(o, n) & mask;
}

// Every track of channel 0 with events on its last event, at its end.
void AI_ACTGoToAnimationEnd(OBJ_tdst_GameObject* o)
{
    ANI_tdst_Channel* c = Channel0(PlayerOf(o, 0));
    if (c && ANI_b_ChannelUsed(c))
        EVE_GoToEnd(&c->st_Tracks);
}

void AI_ACTShareSkeleton(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    if (AnimOf(o) && AnimOf(source))
        ANI_ShareSkeleton(o, source);
}

void AI_ACTUnshareSkeleton(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other)
{
    if (AnimOf(o))
        ANI_UnshareSkeleton(o, other);
}

void AI_ACTCopySkeletonPose(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source, int32_t action)
{
    if (o && source)
        ANI_CopySkeletonPose(o, source, static_cast<uint32_t>(action));
}

// The member the current shape table records for the bone; -1 without one.
int32_t AI_ACTGetBoneVisualChoice(OBJ_tdst_GameObject* o, int32_t bone)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    if (!a || !a->pst_Shape)
        return -1;
    const uint8_t index = ANI_GetBoneIndexById(o, static_cast<uint8_t>(bone));
    return index < ANI_C_MaxBones ? a->pst_Shape->auc_VisualChoices[index] : -1;
}

// Member k of the bone's own group; with -1 the member the bone shows.
OBJ_tdst_GameObject* AI_ACTGetBoneVisual(OBJ_tdst_GameObject* o, int32_t bone, int32_t member)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    if (!a || !a->pst_Shape)
        return nullptr;
    OBJ_tdst_GameObject* b = ANI_GetBoneById(o, static_cast<uint8_t>(bone));
    if (!b)
        return nullptr;
    if (member == -1)
    {
        const int32_t choice = AI_ACTGetBoneVisualChoice(o, bone);
        if (choice < 0 || choice > 240)
            return nullptr;
        member = choice;
    }
    const OBJ_tdst_Extended* e = b->pst_Extended;
    const GRP_tdst_Group* group = e ? e->pst_Group.Get() : nullptr;
    if (!group || member < 0 || static_cast<uint32_t>(member) >= GRP_MemberCount(group))
        return nullptr;
    return GRP_GetMember(group, static_cast<uint32_t>(member));
}

int32_t AI_ACTIsBlendSourceFrozen(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Player* p = PlayerOf(o, 1);
    return AI_ACTIsBlending(o) && p && (p->uc_BlendFlags & ANI_C_Blend_Frozen) ? 1 : 0;
}
} // namespace

float AI_ACTGetPlayerFrequency(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Player* p = PlayerOf(o, n);
    return p ? p->st_Channels.f_Frequency : 0.0f;
}

void AI_ACTSetPlayerFrequency(OBJ_tdst_GameObject* o, int32_t n, float frequency)
{
    ANI_tdst_Player* p = PlayerOf(o, n);
    if (!p || p->st_Channels.f_Frequency == frequency)
        return;
    p->st_Channels.f_Frequency = frequency;
    ANI_SyncChannelSpeeds(&p->st_Channels);
}

float AI_ACTGetPlayerFrame(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Channel* c = Channel0(PlayerOf(o, n));
    if (!c)
        return 0.0f;
    float position, total;
    ANI_GetChannelTimes(c, &position, &total);
    return position * Frequency;
}

void AI_ACTSetPlayerFrame(OBJ_tdst_GameObject* o, int32_t n, float frame, int32_t options)
{
    ANI_tdst_Player* p = PlayerOf(o, n);
    if (!Channel0(p))
        return;
    AI_ACTSetPlayerTime(p, frame * (1.0f / Frequency));
    if (options & 3)
        ANI_UpdateReferenceMatrices(o, 3);
}

int32_t AI_ACTGetPlayerFrameCount(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Channel* c = Channel0(PlayerOf(o, n));
    return c && ANI_b_ChannelUsed(c) ? EVE_GetTrackDurationFrames(c->st_Tracks.pst_Data, 0) : 0;
}

// The animation's event tracks each keep a value word that their script
// events leave behind: value n is that of track n of the current player's
// first channel. A ring track's word holds its ring, not a value.
int32_t AI_ACTGetAnimValue(OBJ_tdst_GameObject* o, int32_t n)
{
    const ANI_tdst_Channel* c = Channel0(PlayerOf(o, 0));
    if (!c || !ANI_b_ChannelUsed(c) || n < 0)
        return 0;
    const EVE_tdst_ListTracks& list = c->st_Tracks;
    const EVE_tdst_ListTracksData* data = list.pst_Data;
    const auto i = static_cast<uint32_t>(n);
    if (i >= data->uw_NumTracks || i >= list.uw_NumStates || !data->pst_AllTracks ||
        (data->pst_AllTracks.Get()[i].uw_Flags & EVE_C_TrackFlag_Ring))
        return 0;
    return static_cast<int32_t>(list.pst_States.Get()[i].ul_Value);
}

int32_t AI_ACTGetPlayerMotionMode(OBJ_tdst_GameObject* o, int32_t n)
{
    return (AI_ACTGetPlayerFlags(o, n) >> 1) & 7;
}

void AI_ACTSetPlayerMotionMode(OBJ_tdst_GameObject* o, int32_t n, int32_t mode)
{
    if (ANI_tdst_Player* p = PlayerOf(o, n))
        p->uw_PlayFlags = static_cast<uint16_t>((p->uw_PlayFlags & 0xFFF0) | (mode * 2));
}

void AI_ACTSetBoneVisual(OBJ_tdst_GameObject* o, int32_t bone, int32_t member)
{
    if (AnimOf(o))
        ANI_SetBoneVisual(o, static_cast<uint32_t>(bone), static_cast<uint8_t>(member), 1);
}

OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject* o, int32_t bone)
{
    return AnimOf(o) ? ANI_GetBoneById(o, static_cast<uint8_t>(bone)) : nullptr;
}

int32_t AI_ACTIsBlending(OBJ_tdst_GameObject* o)
{
    const ANI_tdst_Anim* a = AnimOf(o);
    return a && (a->uc_PlayerFlags & ANI_C_Player_Blend) ? 1 : 0;
}

// Player 0 of each of the first count objects of the array at the music's
// position plus the offset (in the player's own time); nothing when that
// lies before 0.
void AI_ACTSyncToMusic(char* array, int32_t count, float offset)
{
    const float t = SOUND_f_GetMusicPlayPosition() + offset;
    if (t < 0.0f || !array)
        return;
    for (int32_t i = 0; i < count; i++)
    {
        uint32_t word;
        std::memcpy(&word, AI_GetArrayElement1(AI_C_TypeIdx_Object, array, i), 4);
        const OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(word);
        if (ANI_tdst_Player* p = PlayerOf(o, 0); p && Channel0(p))
            AI_ACTSetPlayerTime(p, t * p->st_Channels.f_Frequency / Frequency);
    }
}

AI_tdst_Node* AI_EvalFunc_ACTSyncToMusic(AI_tdst_Node* node)
{
    AI_ResetTarget();
    const float offset = AI_PopFloat();
    const int32_t count = AI_PopInt();
    AI_ACTSyncToMusic(AI_PopTypedRef().p_Value.Get(), count, offset);
    return node + 1;
}

AI_FUNCTIONS_ACTPLAYERS(AI_DEFINE_EVALUATOR, AI_NO_ROW)
