// Operations of modifier types and groups that are not built yet.
#include "MDFprivate.h"

void GRP_ObjDetachGroup(OBJ_tdst_GameObject*) {}

// No particle generator loads yet, so none has graphic objects or an id.
void MDF_AfterLoadAttachedObjects(OBJ_tdst_GameObject*) {}
bool MDF_b_ParticleGeneratorId(const MDF_tdst_Modifier*, uint32_t*)
{
    return false;
}
// No type built yet has a group-changed operation.
void MDF_SetGroupOnObjects(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}

// No particle generator loads yet: nothing to draw.
void MDF_ParticleGenerator_DrawAll() {}
