// Animation is built by a later issue: no animation record exists until then.
#include "ANImain.h"

// Supplies inert bodies for the animation, action and skeleton-group calls, so the rest of the
// engine can link and run with no animation record in existence. Creation yields null, setters
// ignore their arguments, and queries hand back an empty answer through the return value or the
// out parameters. Nothing is stored, so the calls may come in whatever order and leave no trace.
ANI_tdst_Anim* ANI_Create()
{
    return nullptr;
}
void ANI_InitSecondaryPlayer(ANI_tdst_Anim*) {}
void ANI_ClearSecondaryPlayer(ANI_tdst_Anim*) {}
void ANI_SetChannelBlocks(ANI_tdst_Anim*, int) {}
void ANI_Free(ANI_tdst_Anim*) {}
void ANI_CopyAnimation(OBJ_tdst_GameObject*, const OBJ_tdst_GameObject*) {}
void ANI_ReferencesToWorld(OBJ_tdst_GameObject*) {}
// The null array goes with a count of 0, so a loop bounded by the count never touches the array.
unsigned ANI_GetSkeletonMembers(const OBJ_tdst_GameObject*, OBJ_tdst_GameObject*** members)
{
    *members = nullptr;
    return 0;
}

void ANI_SetLoadedWords(ANI_tdst_Anim*, uint32_t, uint32_t, uint32_t) {}
// False tells the caller that nothing was taken: the visuals are still the caller's to free.
bool ANI_TakeVisuals(ANI_tdst_Anim*, VIS_tdst_Visual**, uint32_t)
{
    return false;
}
// There is no slot to write an action kit into, so the result has to be tested before it is
// written through.
uint32_t* ANI_ActionKitSlot(ANI_tdst_Anim*)
{
    return nullptr;
}
uint32_t ACT_ul_CallbackLoadActionKit(uint32_t)
{
    return 0;
}
void ANI_ResolveTrackKeys(ANI_tdst_Anim*) {}
void ANI_StartAtAttach(OBJ_tdst_GameObject*, ANI_tdst_Anim*) {}
void ANI_ReleaseDisplayRefs(ANI_tdst_Anim*) {}

// No record exists, so none of these is reached before the animation
// module is built.
void ANI_GetSkeletonKeys(const ANI_tdst_Anim*, uint32_t* group, uint32_t* boneVisuals, uint32_t* animation)
{
    *group = *boneVisuals = *animation = 0xFFFFFFFF;
}
// The one query here that answers true: a skeleton that cannot exist leaves nothing to wait for.
bool ANI_b_SkeletonLoaded(const ANI_tdst_Anim*)
{
    return true;
}
void ANI_SetSkeletonLoaded(ANI_tdst_Anim*) {}
void ANI_ClearSkeleton(ANI_tdst_Anim*) {}
void ANI_SetSkeletonGroups(ANI_tdst_Anim*, GRP_tdst_Group*, GRP_tdst_Group*) {}
GRP_tdst_Group* ANI_GetGroupInstance(const ANI_tdst_Anim*)
{
    return nullptr;
}
void ANI_SetBoneVisualTable(ANI_tdst_Anim*, ANI_tdst_BoneVisuals*) {}
ANI_tdst_BoneVisuals* ANI_GetBoneVisualTable(const ANI_tdst_Anim*)
{
    return nullptr;
}
void ANI_SetSkeletonDisplayed(ANI_tdst_Anim*, bool) {}
void ANI_ResetBlend(ANI_tdst_Anim*) {}
bool ANI_b_HasActionKit(const ANI_tdst_Anim*)
{
    return false;
}
void ANI_CreatePlayer(ANI_tdst_Anim*, EVE_tdst_ListTracks*) {}
void ANI_SetBoneVisual(OBJ_tdst_GameObject*, uint32_t, uint8_t, int32_t) {}
void ANI_BindSkeleton(GRP_tdst_Group*, OBJ_tdst_GameObject*) {}
GRP_tdst_Group* GRP_Create()
{
    return nullptr;
}
void GRP_CopyMembers(WOR_tdst_World*, GRP_tdst_Group*, GRP_tdst_Group*) {}
void ANI_ShiftReferences(OBJ_tdst_GameObject*, const MATH_tdst_Vector*, int) {}
void ANI_WorldPass(WOR_tdst_World*) {}
void ANI_WorldPostPass(WOR_tdst_World*) {}

// No animation plays and no action kit exists before the animation module.
void ANI_Reinit(OBJ_tdst_GameObject*) {}
void ACT_SetAction(OBJ_tdst_GameObject*, int32_t) {}
