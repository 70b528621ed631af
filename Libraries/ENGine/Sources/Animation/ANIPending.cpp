// Animation is built by a later issue: no animation record exists until then.
#include "ANImain.h"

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
unsigned ANI_GetSkeletonMembers(const OBJ_tdst_GameObject*, OBJ_tdst_GameObject*** members)
{
    *members = nullptr;
    return 0;
}

void ANI_SetLoadedWords(ANI_tdst_Anim*, uint32_t, uint32_t, uint32_t) {}
bool ANI_TakeVisuals(ANI_tdst_Anim*, VIS_tdst_Visual**, uint32_t)
{
    return false;
}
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

void ANI_ShiftReferences(OBJ_tdst_GameObject*, const MATH_tdst_Vector*, int) {}
