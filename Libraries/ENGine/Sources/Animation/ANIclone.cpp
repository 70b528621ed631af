// An object given another's skeleton, shape and first pose; and the bone
// visuals an object file saved, put back after a world merge.
#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ANIprivate.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "Events/EVEtracks.h"
#include "GOBJtypes.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORskeleton.h"
#include "WORstruct.h"

namespace
{
// Gives one object the skeleton, shape and starting pose of another, and hands saved visuals back
// to the bones of a skeleton. The pose copy first drops what the target had, then builds a group
// of its own from the shared skeleton model, shares the counted shape, and last plays one step of
// zero length. The visual restore moves each saved visual onto a matching bone or frees it, and
// keeps the flag that says whether the skeleton shows geometry.
bool ShowsGeometry(const VIS_tdst_Visual* v)
{
    if (!v || !v->pst_Object || (v->uc_Flags & 0x40))
        return false;
    const uint32_t type = GOBJ_ul_GetType(v->pst_Object);
    return type == 1 || type == 8;
}
} // namespace

// Changes nothing when the source has no skeleton or the object carries the Visu flag. An action
// of 0xFFFFFFFF copies skeleton and shape but plays no pose.
void ANI_CopySkeletonPose(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, uint32_t action)
{
    const ANI_tdst_Anim* s = OBJ_pst_GetAnim(source);
    if (!s || !s->pst_Skeleton || (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu))
        return;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(object);
    if (a)
    {
        GRP_Release(a->pst_OwnSkeleton ? a->pst_OwnSkeleton.Get() : a->pst_Skeleton.Get(), 0);
        GRP_Release(a->pst_SkeletonModel, 0);
        ANI_ReleaseShape(&a->pst_DefaultShape);
        a->pst_Skeleton = a->pst_OwnSkeleton = a->pst_SkeletonModel = nullptr;
        a->pst_Shape = a->pst_DefaultShape;
    }
    else
    {
        OBJ_ChangeIdentityFlags(object,
                                object->ul_IdentityFlags | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims,
                                object->ul_IdentityFlags);
        // The flag change is expected to give the object a record, so the pointer is read again
        // and the copy stops if it is still null.
        a = OBJ_pst_GetAnim(object);
        if (!a)
            return;
    }

    if (GRP_tdst_Group* model = s->pst_SkeletonModel)
    {
        // The model is shared and counted, while the group made from it belongs to this object and
        // carries its own bones.
        GRP_AddRef(model);
        a->pst_SkeletonModel = model;
        GRP_tdst_Group* group = GRP_Create();
        GRP_CopyMembers(WOR_gpst_CurrentWorld, model, group);
        GRP_SetModifierGroup(object, group);
        GRP_AddRef(group);
        a->pst_Skeleton = group;
        OBJ_AllocAdditionalMatrices(object, GRP_MemberCount(model), 0);
        ANI_BindSkeleton(group, object);
    }
    if (s->pst_DefaultShape)
    {
        a->pst_DefaultShape = s->pst_DefaultShape;
        a->pst_Shape = s->pst_Shape;
        a->pst_DefaultShape->uw_NbRefs++;
        OBJ_UpdateBoneVisuals(object);
    }

    if (action == 0xFFFFFFFFu || !s->pst_ActionKit)
        return;
    const ACT_tdst_ActionKit* kit = s->pst_ActionKit;
    const ACT_tdst_Action* act = nullptr;
    // The kit's initial action table is preferred when there is one, so the pose does not depend
    // on later changes to the current table.
    if (action < kit->uw_ActionCount)
        act = kit->ppst_InitActions ? kit->ppst_InitActions.Get()[action].Get() : ACT_pst_Actions(kit)[action].Get();
    if (!act || act->uc_ItemCount == 0 || !ACT_pst_Items(act)[0].apst_Tracks[0])
        return;
    if (!ANI_pst_Player(a->apst_Players[0]))
        a->apst_Players[0] = ANI_CreatePlayer(object);
    ANI_tdst_Player* p = a->apst_Players[0];
    const ACT_tdst_ActionItem& item = ACT_pst_Items(act)[0];
    ANI_SetChannelTracks(&p->st_Channels, object, item.apst_Tracks, 1, 0, 0);
    // Without a kit of its own the object's channels hold their data.
    if (!a->pst_ActionKit)
        for (uint32_t i = 0; i < ANI_GetChannelCount(&p->st_Channels); ++i)
            if (EVE_tdst_ListTracksData* data = p->st_Channels.pst_Channels.Get()[i].st_Tracks.pst_Data)
                data->ul_NbUsers++;
    // Assigned, not added, so blend and secondary flags from earlier play are dropped.
    a->uc_PlayerFlags = ANI_C_Player_Current;
    EVE_SetObjectExtraMatrix(object, OBJ_pst_GetGlobalMatrix(object));
    AI_ANISetBlendFrequency(&p->st_Channels, ANI_C_Frequency);
    const float frame = EVE_gf_FrameTime;
    // A frame time of zero evaluates the pose without moving time on. The value is global, so it
    // is put back straight after the call.
    EVE_gf_FrameTime = 0.0f;
    ANI_PlayPlayer(object, a, p);
    EVE_gf_FrameTime = frame;
    // Frequency 0 makes all channel speeds 0, so the object holds this pose.
    AI_ANISetBlendFrequency(&p->st_Channels, 0.0f);
}

void ANI_RestoreBoneVisuals(ANI_tdst_Anim* a)
{
    a->uc_SkeletonFlags &= static_cast<uint8_t>(~ANI_C_Skeleton_HasGeometry);
    Ptr32<VIS_tdst_Visual>* saved = a->apst_SavedBoneVisuals;
    // Runs only when nothing was saved; the flag then comes from the visuals the bones already
    // have.
    for (uint32_t i = 0; !saved && i < GRP_MemberCount(a->pst_Skeleton); ++i)
        if (const OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, i))
            if (ShowsGeometry(OBJ_pst_GetVisual(bone)))
                a->uc_SkeletonFlags |= ANI_C_Skeleton_HasGeometry;
    if (!saved)
        return;
    for (uint32_t i = 0; i < a->ul_SavedBoneVisualCount; ++i)
    {
        VIS_tdst_Visual* v = saved[i];
        if (!v)
            continue;
        OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, i);
        VIS_tdst_Visual* current = bone ? OBJ_pst_GetVisual(bone) : nullptr;
        // The saved visual is used only if the bone still shows the same object and material. A
        // missing bone or a changed visual leads to the saved one being freed.
        if (current && current->pst_Object == v->pst_Object && current->pst_Material == v->pst_Material)
        {
            // The old visual goes before its pointer is overwritten, and the bone then owns the
            // saved one.
            OBJ_FreeVisual(current);
            bone->pst_Base->p_VisuOrAnim = reinterpret_cast<uint8_t*>(v);
            if (!(v->uc_Flags & 0x40))
                a->uc_SkeletonFlags |= ANI_C_Skeleton_HasGeometry;
        }
        else
            OBJ_FreeVisual(v);
    }
    // Only the array is freed, as its visuals have been moved or freed by now. Clearing pointer
    // and count keeps ANI_Free from freeing them a second time.
    nok::Free(saved);
    a->apst_SavedBoneVisuals = nullptr;
    a->ul_SavedBoneVisualCount = 0;
}
