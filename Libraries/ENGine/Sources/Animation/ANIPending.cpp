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
void ANI_ShiftReferences(OBJ_tdst_GameObject*, const MATH_tdst_Vector*, int) {}
