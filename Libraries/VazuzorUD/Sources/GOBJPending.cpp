// The graphic-object type table is built by a later issue. Until then the
// rows behave as the default row: no creation, counted references.
#include "GOBJtypes.h"
#include "VISstruct.h"

#include "base/memory/Allocator.h"

GOBJ_tdst_Object* GOBJ_CreateOfType(uint32_t)
{
    return nullptr;
}

GOBJ_tdst_Object* GOBJ_AddRef(GOBJ_tdst_Object* object)
{
    if (object)
        object->l_RefCount++;
    return object;
}

void GOBJ_Release(GOBJ_tdst_Object* object)
{
    if (object && object->l_RefCount-- <= 1)
        nok::Free(object);
}

void VIS_ReleaseSharedRecord(VIS_tdst_SharedRecord* record)
{
    if (record)
        record->l_UseCount--;
}

void VIS_ReleaseKeyedTextures(VIS_tdst_Visual* visual)
{
    visual->p_KeyedTextures = nullptr;
}

// Geometries, level-of-detail sets and lights come with the later issue.
const MATH_tdst_Vector* GEO_GetPoints(const GOBJ_tdst_Object*, uint32_t* count)
{
    *count = 0;
    return nullptr;
}
GOBJ_tdst_Object* GOBJ_GetFirstLevel(const GOBJ_tdst_Object*)
{
    return nullptr;
}
int32_t LGT_GetKind(const GOBJ_tdst_Object*, float* farDistance)
{
    *farDistance = 0.0f;
    return -1;
}

// Graphic-object files are read by the later issue: none loads until then.
uint32_t GOBJ_LoadCallback(uint32_t)
{
    return 0;
}
VIS_tdst_SharedRecord* VIS_GetSharedRecord(uint32_t)
{
    return nullptr;
}
void VIS_ReadExtraData(VIS_tdst_Visual*, uint32_t) {}
void VIS_FinishAfterLoad(OBJ_tdst_GameObject*, VIS_tdst_Visual*) {}

void GOBJ_AfterLoad(GOBJ_tdst_Object*) {}
void TEX_LoadDisplayTextures(WOR_tdst_World*) {}
// No effect exists until the effects are built.
void GFX_ClearList(Ptr32<GFX_tdst_Effect>*, int32_t) {}
void GFX_ResetPaletteIndexes(GFX_tdst_Effect*) {}

// No geometry exists to build a collision mesh from until then.
#include "GEOcollision.h"

int32_t GEO_GetCollisionSource(const GOBJ_tdst_Object*, GEO_tdst_CollisionSource*)
{
    return 0;
}
