// Particle generators are built by a later issue. Until then their rows keep
// the defaults: such a resource loads as an empty object of type 0.
#include "GOBJtypes.h"
#include "VISstruct.h"

void GOBJ_RegisterParticles() {}

void VIS_ReleaseSharedRecord(VIS_tdst_SharedRecord* record)
{
    if (record)
        record->l_UseCount--;
}

VIS_tdst_SharedRecord* VIS_GetSharedRecord(uint32_t)
{
    return nullptr;
}
void VIS_ReadExtraData(VIS_tdst_Visual*, uint32_t) {}
void VIS_FinishAfterLoad(OBJ_tdst_GameObject*, VIS_tdst_Visual*) {}

void GOBJ_AfterLoad(GOBJ_tdst_Object*) {}
// No geometry exists to build a collision mesh from until then.
#include "GEOcollision.h"

int32_t GEO_GetCollisionSource(const GOBJ_tdst_Object*, GEO_tdst_CollisionSource*)
{
    return 0;
}
