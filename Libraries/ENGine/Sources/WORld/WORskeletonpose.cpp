// The pose of a skeleton once a frame, one bone's pose, the blend of extra
// players and the display of the bones that carry visuals.
#include "WORskeleton.h"

#include "AIobject.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "CVCRManager.h"
#include "DISdata.h"
#include "DISobject.h"
#include "Events/EVEtracks.h"
#include "LIGHTobject.h"
#include "LOAhandle.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORdisplay.h"
#include "WORstruct.h"

#include <algorithm>

namespace
{
// Bones posed: every member of the group, and with a current player only
// those the additional matrices have room for.
uint32_t PosedBones(const OBJ_tdst_GameObject* owner, const ANI_tdst_Anim* a)
{
    // Without a player in slot 0 the count ignores the matrices, so it may exceed what PoseOf can
    // serve; the pose loop skips members whose slot comes back null.
    const uint32_t members = GRP_MemberCount(a->pst_Skeleton);
    if (!ANI_pst_Player(a->apst_Players[0]))
        return members;
    // A group of 20 members with room for 16 matrices gives 16. An owner without a base or without
    // matrices gives 0, so a playing skeleton then has no bone posed or displayed.
    const OBJ_tdst_AddMatrices* m = owner->pst_Base ? owner->pst_Base->pst_AddMatrices.Get() : nullptr;
    return std::min(members, m ? m->ul_Count : 0u);
}

// Slot i of the owner's additional matrices belongs to member i of the skeleton group and holds
// its pose relative to the owner. Null comes back for an owner without the flag, the base or the
// array and for an index past the count, so callers must test the result.
MATH_tdst_Matrix* PoseOf(const OBJ_tdst_GameObject* owner, uint32_t i)
{
    if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) || !owner->pst_Base)
        return nullptr;
    const OBJ_tdst_AddMatrices* m = owner->pst_Base->pst_AddMatrices;
    if (!m || i >= m->ul_Count || !m->p_Array)
        return nullptr;
    return reinterpret_cast<MATH_tdst_Matrix*>(m->p_Array.Get()) + i;
}

// The index found is also the bone's slot for PoseOf. The search is linear and runs for each bone
// that has a father, so the cost of a pose grows with the square of the group's size.
int32_t IndexInSkeleton(const ANI_tdst_Anim* a, const OBJ_tdst_GameObject* bone)
{
    const uint32_t n = GRP_MemberCount(a->pst_Skeleton);
    for (uint32_t i = 0; i < n; ++i)
        if (GRP_GetMember(a->pst_Skeleton, i) == bone)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace

// The bone's father decides the way: directly under the owner, the local matrix is the pose
// already; under another posed member, the local matrix is multiplied by that member's pose; in
// every other case the global matrix is brought back into the owner's frame.
void OBJ_ComputeBonePose(OBJ_tdst_GameObject* bone, OBJ_tdst_GameObject* owner, MATH_tdst_Matrix* out, int32_t apply)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner);
    const OBJ_tdst_GameObject* father = h ? h->pst_Father.Get() : nullptr;
    const int32_t fatherIndex = father && a ? IndexInSkeleton(a, father) : -1;
    // The father's slot is read as it stands, so it holds this frame's pose only if the father was
    // posed earlier, which in OBJ_ComputeSkeletonPose means a lower member index. The test against
    // out below keeps the product from reading the matrix it is writing.
    const MATH_tdst_Matrix* fatherPose = fatherIndex >= 0 ? PoseOf(owner, fatherIndex) : nullptr;
    if (h && father == owner)
        *out = h->st_LocalMatrix;
    else if (h && fatherPose && fatherPose != out)
        MATH_MulMatrix(out, &h->st_LocalMatrix, fatherPose);
    else
    {
        MATH_tdst_Matrix inverse;
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(owner));
        // With no rotation or scale, a bone at x = 12 under an owner at x = 10 gets a pose at x =
        // 2.
        MATH_MulMatrix(out, OBJ_pst_GetGlobalMatrix(bone), &inverse);
    }
    // A bone with the ClearedOnReset bit still gets its pose in out, but its global matrix is left
    // alone.
    if (apply && !(bone->ul_StatusFlags & OBJ_C_StatusFlag_ClearedOnReset))
        MATH_MulMatrix(OBJ_pst_GetGlobalMatrix(bone), out, OBJ_pst_GetGlobalMatrix(owner));
}

// The order matters: keys, then the blend of the players, then modifiers and callback 3, and the
// bone matrices last, because they are built from what the earlier steps leave in the bones.
void OBJ_ComputeSkeletonPose(OBJ_tdst_GameObject* o)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!a)
        return;
    // Read before the work below sets the bit, so keys that were already evaluated are not played
    // a second time.
    const bool evaluated = (a->uc_AnimFlags & ANI_C_Anim_KeysEvaluated) != 0;
    a->uc_AnimFlags |= ANI_C_Anim_PoseComputed;
    ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[0]);
    if (!evaluated && p)
    {
        // The pose shows the current time without moving it on.
        float position = 0.0f, total = 0.0f;
        if (p->st_Channels.pst_Channels)
            ANI_GetChannelTimes(p->st_Channels.pst_Channels.Get(), &position, &total);
        // The position stays 0 for a player without channels; otherwise the player is set to the
        // time it already had.
        AI_ACTSetPlayerTime(p, position);
        a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Blend);
        a->uc_AnimFlags |= ANI_C_Anim_KeysEvaluated;
        // The frame time is a global that other passes read as well, so it is zero only around
        // this one call and must be put back at once.
        const float frame = EVE_gf_FrameTime;
        EVE_gf_FrameTime = 0.0f;
        ANI_PlayPlayer(o, a, p);
        EVE_gf_FrameTime = frame;
    }
    if (ANI_IsBlendRunning(a))
        OBJ_BlendSkeletonPlayers(o);
    // Bit 0 holds back the modifiers and the callback for a single pose: the flags are cleared
    // right after, before the exit for a missing skeleton, so the bit cannot linger.
    if (!(a->ul_PoseFlags & 1))
    {
        MDF_ApplySkeletonModifiers(o, a->pst_Skeleton);
        AI_RunCallback(o, 3);
    }
    a->ul_PoseFlags = 0;
    if (!a->pst_Skeleton)
    {
        if (DISP_gpst_Current)
            DISP_gpst_Current->pst_CurrentGameObject = nullptr;
        return;
    }
    const uint32_t n = PosedBones(o, a);
    for (uint32_t i = 0; i < n; ++i)
    {
        OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, i);
        MATH_tdst_Matrix* pose = PoseOf(o, i);
        if (!bone || !pose)
            continue;
        if (bone->pst_Extended && bone->pst_Extended->pst_Modifiers)
        {
            // Both calls come before the pose is computed, so the pose takes the bone's matrices
            // as they stand after them.
            MDF_ApplyPass(bone, 0x9000000);
            MDF_UnapplyDisplayPass(bone);
        }
        OBJ_ComputeBonePose(bone, o, pose, 1);
    }
}

void OBJ_UpdateSkeletonDisplay(OBJ_tdst_GameObject* o)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!d || !a)
        return;
    // The owner stays the display's current object while its bones are drawn, and both exits below
    // set it back to null.
    d->pst_CurrentGameObject = o;
    if (MDF_b_HasModifierType(o, 6))
        d->ul_DisplayFlags |= DISP_C_Type6Pass;
    else
        d->ul_DisplayFlags &= ~DISP_C_Type6Pass;
    if (!a->pst_Skeleton)
    {
        d->pst_CurrentGameObject = nullptr;
        return;
    }
    // The light choice is shared by the bones: the record holds the object
    // that gave it.
    if (a->uc_DisplayBits & 1)
    {
        OBJ_tdst_GameObject* light = nullptr;
        LIGHT_GatherObject(o, &light);
        // The record holds one handle at a time, so the old one is released before the new one is
        // taken. When no light is found, the former choice stays.
        if (light && light != a->pst_LightObject.Get())
        {
            if (a->pst_Handle)
                LOA_Handle_Release(a->pst_Handle);
            a->pst_Handle = LOA_Handle_GetByAddress(host::Addr32(light));
            a->pst_LightObject = light;
        }
        a->aul_DisplayValues[0] = d->ul_FrameCounter;
    }
    const WOR_tdst_World* w = d->pst_World;
    WOR_tdst_View* view = w && w->pst_View ? w->pst_View.Get() : nullptr;
    const MATH_tdst_Vector& eye = d->st_Camera.st_Matrix.st_T;
    const uint32_t n = PosedBones(o, a);
    for (uint32_t i = 0; i < n; ++i)
    {
        OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, i);
        if (!bone)
            continue;
        const MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(bone)->st_T;
        // The distance goes on squared, without a root: offsets of 3, 4 and 0 give 25. Without a
        // view the bone keeps its former display level.
        const float dx = t.x - eye.x, dy = t.y - eye.y, dz = t.z - eye.z;
        if (view)
            bone->uc_DisplayLevel = OBJ_ComputeDisplayLevel(bone, view, dx * dx + dy * dy + dz * dz);
        const bool visual = OBJ_pst_GetVisual(bone) != nullptr;
        const bool hidden = (bone->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0;
        // A bone with more than one matrix of its own takes the owner's global matrix even when it
        // is hidden, and its drawing does not depend on the owner's Visible bit as the plain
        // bones' does.
        const OBJ_tdst_AddMatrices* own = bone->pst_Base ? bone->pst_Base->pst_AddMatrices.Get() : nullptr;
        if ((bone->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) && own && own->ul_Count > 1)
        {
            // A skinned part: drawn in the owner's frame.
            *OBJ_pst_GetGlobalMatrix(bone) = *OBJ_pst_GetGlobalMatrix(o);
            if (!hidden && visual)
                DISP_DrawObject(bone);
        }
        else if (visual && (o->ul_StatusFlags & OBJ_C_StatusFlag_Visible) && !hidden)
            DISP_DrawObject(bone);
    }
    d->pst_CurrentGameObject = nullptr;
    d->ul_DisplayFlags &= ~DISP_C_Type6Pass;
}

void OBJ_BlendSkeletonPlayers(OBJ_tdst_GameObject* o)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!a || !a->pst_Skeleton)
        return;
    ANI_tdst_Player* secondary = (a->uc_PlayerFlags & ANI_C_Player_Secondary) ? a->pst_SecondaryPlayer.Get() : nullptr;
    const float weight = secondary ? secondary->st_Overlay.f_OverlayWeight : 0.0f;
    // A weight of 0.4 turns the overlay on; 0 and 1 both leave it off, and so does a missing
    // secondary player, whose weight counts as 0.
    const bool overlay = weight > 0.0f && weight < 1.0f;
    const bool sourcePlays = ANI_IsBlendRunning(a);
    // The bones' pose before each blend: 64 bones and one.
    MATH_tdst_Matrix work[65];
    // Stays true past empty and frozen slots, so full weight goes to the first player that really
    // takes part.
    bool first = true;
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        if (!(a->uc_PlayerFlags & (1u << slot)))
            continue;
        ANI_tdst_Player* p = ANI_pst_Player(a->apst_Players[slot]);
        if (!p || (p->uc_BlendFlags & ANI_C_Blend_Frozen))
            continue;
        if (!first)
        {
            // Only players after the first are advanced here; the first is blended from its
            // channels as they stand.
            ANI_tdst_StepContext step{o, a, p, EVE_gf_FrameTime, 0.0f, 0};
            ANI_AdvancePlayer(p, &step);
            // Its root keys went into a child's local matrix: the world
            // matrix follows now, as an object without a father's does, or
            // the next frame's step would take the move for root motion
            // (the hero on a lift was thrown up by it).
            OBJ_ComputeGlobalMatrix(o);
        }
        const ANI_tdst_SkeletonBlend blend{o,
                                           a->pst_Skeleton,
                                           &p->st_Channels,
                                           first ? 1.0f : p->f_BlendFactor,
                                           work,
                                           secondary && !sourcePlays && overlay ? &secondary->st_Channels : nullptr};
        ANI_BlendPlayerIntoSkeleton(&blend);
        first = false;
    }
    if (secondary && !CVCRManager::IsRewinding())
    {
        ANI_SecondaryPlayer_Advance(secondary, o, a);
        // The overlay comes after the four slots and so lies over their joint result. The
        // secondary player advances even when its weight adds nothing.
        if (overlay)
        {
            const ANI_tdst_SkeletonBlend blend{o, a->pst_Skeleton, &secondary->st_Channels, weight, work, nullptr};
            ANI_BlendPlayerIntoSkeleton(&blend);
        }
    }
}
