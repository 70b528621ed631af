// Operations of modifier types and groups that are not built yet.
#include "MDFprivate.h"

void GRP_ObjDetachGroup(OBJ_tdst_GameObject*) {}

MDF_WindSlot* MDF_WindSlot_CreateFollower()
{
    return nullptr;
}
MDF_WindSlot* MDF_WindSlot_CreatePlain()
{
    return nullptr;
}
uint32_t* MDF_WindSlot_FollowerItem(MDF_WindSlot*)
{
    return nullptr;
}

// No particle generator loads yet, so none has graphic objects or an id.
void MDF_AfterLoadAttachedObjects(OBJ_tdst_GameObject*) {}
bool MDF_b_ParticleGeneratorId(const MDF_tdst_Modifier*, uint32_t*)
{
    return false;
}
// No type built yet has a group-changed operation.
void MDF_SetGroupOnObjects(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}
